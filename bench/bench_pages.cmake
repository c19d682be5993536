# Pages: laying out a 60-line form, drawing a page, saving and loading held page files, printing a
# long held invoice.
varnol_bench(bench_pages
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_pages.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
  LIBS varnol_pages varnol_files varnol_printing varnol_bench_support Qt6::Widgets)

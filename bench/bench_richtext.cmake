# Rich-text control: loading and saving a 50-page letter as RTF.
varnol_bench(bench_richtext
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_richtext.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
  LIBS varnol_richtext varnol_printing varnol_bench_support Qt6::Widgets)

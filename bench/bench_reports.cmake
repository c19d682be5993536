# Sales history and reports on a generated database of 1,000,000 Sales rows over ten years (ten
# million with VARNOL_BENCH_X10=1), CSV export, and printing a 100,000-row master grid to PDF.
varnol_bench(bench_reports
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_reports.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
  LIBS varnol_contacts varnol_data_widgets varnol_reports varnol_spread varnol_bench_support Qt6::Widgets Qt6::Sql)
target_compile_definitions(bench_reports PRIVATE VARNOL_BENCH_DATA="${CMAKE_BINARY_DIR}/bench-data")

# Letter window: opening it, form letters and the merge, spelling, the preview, printing to PDF and
# the ruler on a 50-page letter (500 pages with VARNOL_BENCH_X10=1).
varnol_bench(bench_letter
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_letter.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
  LIBS varnol_letter varnol_bench_program Qt6::Widgets Qt6::PrintSupport)
add_dependencies(bench_letter trovel)
target_compile_definitions(bench_letter PRIVATE VARNOL_BENCH_PROGRAM_DIR="${VARNOL_PROGRAM_DIR}")

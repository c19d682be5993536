# The settings store: a window's Save (one command of many values) and its load.
varnol_bench(bench_settings
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_settings.cpp
  LIBS shell_common varnol_bench_program)

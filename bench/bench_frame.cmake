# The quoting program's frame: start-up to the main window, and opening quote windows.
varnol_bench(bench_frame
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_frame.cpp
  LIBS varnol_frame varnol_quote varnol_bench_program Qt6::Widgets)

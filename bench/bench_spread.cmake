# Spreadsheet engine: load, save, recalculation and sort of a 100,000-row inventory sheet.
varnol_bench(bench_spread
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_spread.cpp
  LIBS varnol_spread_engine varnol_inventory_fixture varnol_bench_support)

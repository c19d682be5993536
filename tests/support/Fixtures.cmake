# Inventory sheets in the 18-column layout, made up from a seed. Test code: built only with the
# tests or the benchmarks, and linked by nothing the programs ship.
varnol_library(varnol_inventory_fixture
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InventoryFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/SheetSamples.cpp
  LIBS varnol_spread_engine varnol_rules)

# Quote grids built by the quote window's own commands.
varnol_library(varnol_quote_fixture
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuoteFixture.cpp
  LIBS varnol_quote varnol_spread_engine varnol_rules)

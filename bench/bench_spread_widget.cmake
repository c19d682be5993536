# Grid control: showing and scrolling a 100,000-row inventory sheet.
if(TARGET varnol_spread AND TARGET varnol_inventory_fixture)
  varnol_bench(bench_spread_widget
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_spread_widget.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
    LIBS varnol_spread varnol_inventory_fixture)
endif()

# The price-list editor on lists of 100,000 and 1,000,000 records: open, save, adding and deleting
# a record, reorder highlighting, the items-to-reorder list, and the resident size with a list open.
if(TARGET pelkin_app AND TARGET varnol_inventory_fixture)
  varnol_bench(bench_pelkin
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_pelkin.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
    LIBS pelkin_app varnol_inventory_fixture varnol_bench_program)
endif()

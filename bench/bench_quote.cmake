# The quote worksheet on 100,000- and 1,000,000-record price lists: File Open >> with the index,
# Find, a pattern search, Paste Selection, the write-back into ten quote windows and their memory.
if(TARGET varnol_frame AND TARGET varnol_inventory_fixture)
  varnol_bench(bench_quote
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_quote.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
    LIBS varnol_frame varnol_quote varnol_inventory_fixture varnol_bench_program Qt6::Widgets)
endif()

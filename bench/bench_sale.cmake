# The sale and the invoice: a 50-line sale on 100,000- and 1,000,000-record price lists with ten
# quote windows reloaded; laying out and drawing invoices; Sales rows written in one transaction;
# held invoices saved and read back.
if(TARGET varnol_frame AND TARGET varnol_inventory_fixture AND TARGET varnol_pages)
  varnol_bench(bench_sale
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_sale.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
    LIBS varnol_frame varnol_quote varnol_invoice varnol_pages varnol_inventory_fixture varnol_quote_fixture
      varnol_contacts_generator varnol_bench_program Qt6::Widgets)
  target_compile_definitions(bench_sale PRIVATE VARNOL_BENCH_DATA="${CMAKE_BINARY_DIR}/bench-data")
endif()

# The contacts window on a generated database of 100,000 contacts and 1,000,000 correspondence rows
# (and ten times that with --benchmark_filter=X10 and VARNOL_BENCH_X10=1); the generator itself.
add_library(varnol_contacts_generator STATIC ${CMAKE_CURRENT_SOURCE_DIR}/ContactsGenerator.cpp)
target_link_libraries(varnol_contacts_generator PUBLIC varnol_options varnol_bench_support varnol_contacts)

add_executable(make_contacts_db ${CMAKE_CURRENT_SOURCE_DIR}/make_contacts_db.cpp)
target_link_libraries(make_contacts_db PRIVATE varnol_options varnol_contacts_generator)
set_target_properties(make_contacts_db PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/tools)

varnol_bench(bench_contacts
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_contacts.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_bench_main.cpp
  LIBS varnol_contacts_generator varnol_contacts varnol_bench_program Qt6::Widgets)
target_compile_definitions(bench_contacts PRIVATE VARNOL_BENCH_DATA="${CMAKE_BINARY_DIR}/bench-data")

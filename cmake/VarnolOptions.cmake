# One options target that every target of the project links: language level, warnings, Qt's strict
# string rules and, when asked for, the sanitizers.
add_library(varnol_options INTERFACE)
target_compile_features(varnol_options INTERFACE cxx_std_20)
target_compile_options(varnol_options INTERFACE -Wall -Wextra)
target_compile_definitions(varnol_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_FOREACH)
if(VARNOL_WERROR)
  target_compile_options(varnol_options INTERFACE -Werror)
endif()
# With the sanitizers the product's code is optimized at -O1, as the build users run is optimized:
# some faults (a reference to a temporary that is gone) show only in optimized code. The code that
# only drives it (tests and benchmarks, marked VARNOL_HARNESS) is not optimized: in this build it
# is compiled to be run once, and -O0 spares a third of its compile time.
if(VARNOL_SANITIZE)
  target_compile_options(varnol_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    $<IF:$<BOOL:$<TARGET_PROPERTY:VARNOL_HARNESS>>,-O0,-O1>)
  target_link_options(varnol_options INTERFACE -fsanitize=address,undefined)
endif()

if(VARNOL_FUZZ)
  target_compile_options(varnol_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
  target_link_options(varnol_options INTERFACE -fsanitize=address,undefined)
endif()

# varnol_library(NAME [SHARED] SOURCES ... LIBS ...)
function(varnol_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC varnol_options ${ARG_LIBS})
  varnol_export_headers(${name})
endfunction()

# Each library exports only its own headers, so that `#include "quote/frmVDoc.h"` compiles only in
# code that links the library of quote/. Its include path is a folder of the build that holds, under
# the path they have in the tree, links to the headers beside its sources
# (include/varnol_quote/quote/frmVDoc.h -> quote/frmVDoc.h). A folder shared by two libraries
# exports its headers from both; scripts/check-layers.sh tells them apart.
function(varnol_export_headers name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  get_target_property(sources ${name} SOURCES)
  get_target_property(source_dir ${name} SOURCE_DIR)
  set(folders)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(GET path PARENT_PATH folder)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.hpp)
    file(MAKE_DIRECTORY ${root}/${relative})
    foreach(header IN LISTS headers)
      cmake_path(GET header FILENAME file)
      file(CREATE_LINK ${header} ${root}/${relative}/${file} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# Test, benchmark and fuzz code includes any file of its own folder (tests/, bench/, fuzz/): `name`
# exports that whole folder the same way.
function(varnol_export_folder name folder)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
endfunction()

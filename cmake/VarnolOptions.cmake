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
if(VARNOL_SANITIZE)
  target_compile_options(varnol_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
  target_link_options(varnol_options INTERFACE -fsanitize=address,undefined)
endif()

if(VARNOL_FUZZ)
  target_compile_options(varnol_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g)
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
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

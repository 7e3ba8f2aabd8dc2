# Our warning set. Warnings fail the build only where asked (CI, QUOR_WERROR):
# a distribution's compiler and flags may warn where ours do not. GCC 12's
# -Wrestrict misfires at -O3 on a literal plus a string (GCC bug 105329: every
# one of its 17 warnings in a Release build), so it is off there.
option(QUOR_WERROR "Treat compiler warnings as errors" OFF)
set(QUOR_WARNINGS -Wall -Wextra
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
if(QUOR_WERROR)
  list(APPEND QUOR_WARNINGS -Werror)
endif()

# quor_module(name DEPS ...) builds every .cpp of the calling folder into the
# static library quor_<name> with our warning set, headers reached as <name>/x.h.
function(quor_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  add_library(quor_${name} STATIC ${srcs})
  target_include_directories(quor_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(quor_${name} PRIVATE ${QUOR_WARNINGS})
  target_link_libraries(quor_${name} PUBLIC ${M_DEPS})
endfunction()

# quor_warnings(target) turns on our warning set for an executable.
function(quor_warnings target)
  target_compile_options(${target} PRIVATE ${QUOR_WARNINGS})
endfunction()

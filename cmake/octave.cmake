# Builds build/torvak_s.mex and build/torvak_eigs.mex against Octave's own
# mex.h with the flags that mkoctfile reports, and registers the Octave
# end-to-end tests and examples.

execute_process(COMMAND ${MKOCTFILE} -p INCFLAGS OUTPUT_VARIABLE OCT_INCFLAGS
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${MKOCTFILE} -p DL_LDFLAGS OUTPUT_VARIABLE OCT_DL_LDFLAGS
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${MKOCTFILE} -p OCTLIBDIR OUTPUT_VARIABLE OCT_LIBDIR
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${MKOCTFILE} -p OCTAVE_LIBS OUTPUT_VARIABLE OCT_LIBS
                OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(OCT_LIBS UNIX_COMMAND "${OCT_LIBS}")
separate_arguments(OCT_INCFLAGS UNIX_COMMAND "${OCT_INCFLAGS}")
separate_arguments(OCT_DL_LDFLAGS UNIX_COMMAND "${OCT_DL_LDFLAGS}")
set(OCT_INCLUDE_DIRS "")
foreach(flag IN LISTS OCT_INCFLAGS)
  if(flag MATCHES "^-I(.*)")
    list(APPEND OCT_INCLUDE_DIRS "${CMAKE_MATCH_1}")
  endif()
endforeach()

# One module built from a MEX entry of src/mex/ and the host code both
# entries share (host_io.cpp): target, module name, output folder, entry
# source and extra compile definitions. Each entry defines mexFunction, so a
# module links its own entry alone.
function(torvak_octave_entry_module target name folder entry)
  add_library(${target} MODULE ${SRC}/mex/${entry} ${SRC}/mex/host_io.cpp)
  target_include_directories(${target} SYSTEM PRIVATE ${OCT_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE MEX_DEBUG TORVAK_HOST_OCTAVE ${ARGN})
  target_link_libraries(${target} PRIVATE torvak_gateway)
  # Linking against Octave's libraries lets --no-undefined prove that every
  # symbol of the core is present in the module.
  # The version script keeps every symbol but mexFunction local to the module.
  target_link_options(${target} PRIVATE ${OCT_DL_LDFLAGS} -L${OCT_LIBDIR} -Wl,--no-undefined
                      -Wl,--version-script=${SRC}/mex/exports.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SRC}/mex/exports.map)
  target_link_libraries(${target} PRIVATE ${OCT_LIBS})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".mex" OUTPUT_NAME ${name}
                        LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()

# A module of torvak_s (mex_entry.cpp): target, module name, output folder and
# extra compile definitions.
function(torvak_octave_module target name folder)
  torvak_octave_entry_module(${target} ${name} ${folder} mex_entry.cpp ${ARGN})
endfunction()

torvak_octave_module(torvak_s_mex torvak_s ${CMAKE_BINARY_DIR})
# The solver for a caller's own K and M, on the same core.
torvak_octave_entry_module(torvak_eigs_mex torvak_eigs ${CMAKE_BINARY_DIR} eigs_entry.cpp)
# For the tests only, in a folder of its own so that it never sits beside the
# real module: raises a host error at a chosen point of the call.
torvak_octave_module(torvak_s_throwing_mex torvak_s_throwing ${CMAKE_BINARY_DIR}/test_modules
                     TORVAK_TEST_THROW_AT)

set(OCTAVE_RUN ${OCTAVE_CLI} --no-gui --norc --no-history --path ${CMAKE_BINARY_DIR}
)

file(GLOB OCTAVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/octave/test_*.m)
foreach(t IN LISTS OCTAVE_TESTS)
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME octave.${name}
           COMMAND ${OCTAVE_RUN} --path ${CMAKE_SOURCE_DIR}/tests/octave ${t})
endforeach()

# Ctrl-C end to end: a driver sends signals to octave-cli during long calls.
# It kills each Octave run after 60 s, so it ends well within the timeout.
add_test(NAME octave.interrupt
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/octave/interrupt_check.sh
                 ${CMAKE_SOURCE_DIR}/tests/octave ${OCTAVE_RUN})
set_tests_properties(octave.interrupt PROPERTIES TIMEOUT 300)

file(GLOB EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.m)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/examples)
foreach(ex IN LISTS EXAMPLES)
  get_filename_component(name ${ex} NAME_WE)
  add_test(NAME example.${name} COMMAND ${OCTAVE_RUN} ${ex}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/examples)
endforeach()

# The help texts of torvak_s and torvak_eigs live in their .m files beside the
# modules, and the toolbox functions (plotting, modal quantities, the build
# from the prompt) go beside them too, so that addpath of this folder gives
# all of them.
configure_file(${SRC}/mex/torvak_s.m ${CMAKE_BINARY_DIR}/torvak_s.m COPYONLY)
configure_file(${SRC}/mex/torvak_eigs.m ${CMAKE_BINARY_DIR}/torvak_eigs.m COPYONLY)
file(GLOB TOOLBOX CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/toolbox/*.m)
# (torvak_build's copies of the help texts, which may be there, are not.)
list(REMOVE_ITEM TOOLBOX ${CMAKE_SOURCE_DIR}/toolbox/torvak_s.m
     ${CMAKE_SOURCE_DIR}/toolbox/torvak_eigs.m)
foreach(m IN LISTS TOOLBOX)
  get_filename_component(name ${m} NAME)
  configure_file(${m} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()

# Each module defines mexFunction and nothing else.
add_test(NAME module.exports_only_mexfunction
         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:torvak_s_mex>
                 -P ${CMAKE_SOURCE_DIR}/tests/mex/exports_check.cmake)
add_test(NAME module.eigs_exports_only_mexfunction
         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:torvak_eigs_mex>
                 -P ${CMAKE_SOURCE_DIR}/tests/mex/exports_check.cmake)

# The Octave package (scripts/package.sh, pkg install, pkg load) and
# torvak_build each compile the whole module again from the sources and
# compare its results bit for bit with this tree's module: the normal tree
# only, whose flags they follow (pkg install runs make with one job per core).
if(NOT TORVAK_SANITIZE)
  # Each also checks what the module exports (as module.exports_only_mexfunction)
  # and that its sources were compiled with hidden symbols.
  add_test(NAME package.install
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/package_check.sh ${CMAKE_BINARY_DIR}
                   ${OCTAVE_CLI} ${CMAKE_COMMAND} ${CMAKE_NM} ${CMAKE_READELF})
  add_test(NAME package.torvak_build
           COMMAND ${OCTAVE_RUN} --path ${CMAKE_SOURCE_DIR}/tests/octave
                   --path ${CMAKE_SOURCE_DIR}/tests/package
                   ${CMAKE_SOURCE_DIR}/tests/package/test_torvak_build.m)
  set_tests_properties(package.install package.torvak_build PROPERTIES TIMEOUT 300)
  set_tests_properties(package.torvak_build PROPERTIES ENVIRONMENT
                       "TORVAK_CMAKE=${CMAKE_COMMAND};TORVAK_NM=${CMAKE_NM};TORVAK_READELF=${CMAKE_READELF}")
endif()

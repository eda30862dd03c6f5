# Builds build/torvak_s.mex against Octave's own mex.h with the flags that
# mkoctfile reports, and registers the Octave end-to-end tests and examples.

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

add_library(torvak_s_mex MODULE ${SRC}/mex/mex_entry.cpp)
target_include_directories(torvak_s_mex SYSTEM PRIVATE ${OCT_INCLUDE_DIRS})
target_compile_definitions(torvak_s_mex PRIVATE MEX_DEBUG)
target_link_libraries(torvak_s_mex PRIVATE torvak_gateway)
# Linking against Octave's libraries lets --no-undefined prove that every
# symbol of the core is present in the module.
# The version script keeps every symbol but mexFunction local to the module.
target_link_options(torvak_s_mex PRIVATE ${OCT_DL_LDFLAGS} -L${OCT_LIBDIR} -Wl,--no-undefined
                    -Wl,--version-script=${SRC}/mex/exports.map)
set_property(TARGET torvak_s_mex APPEND PROPERTY LINK_DEPENDS ${SRC}/mex/exports.map)
target_link_libraries(torvak_s_mex PRIVATE ${OCT_LIBS})
set_target_properties(torvak_s_mex PROPERTIES PREFIX "" SUFFIX ".mex" OUTPUT_NAME torvak_s
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(OCTAVE_RUN ${OCTAVE_CLI} --no-gui --norc --no-history --path ${CMAKE_BINARY_DIR}
)

file(GLOB OCTAVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/octave/test_*.m)
foreach(t IN LISTS OCTAVE_TESTS)
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME octave.${name}
           COMMAND ${OCTAVE_RUN} --path ${CMAKE_SOURCE_DIR}/tests/octave ${t})
endforeach()

file(GLOB EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.m)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/examples)
foreach(ex IN LISTS EXAMPLES)
  get_filename_component(name ${ex} NAME_WE)
  add_test(NAME example.${name} COMMAND ${OCTAVE_RUN} ${ex}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/examples)
endforeach()

# The help text of torvak_s lives in torvak_s.m beside the module.
configure_file(${SRC}/mex/torvak_s.m ${CMAKE_BINARY_DIR}/torvak_s.m COPYONLY)

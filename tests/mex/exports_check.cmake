# Fails unless mexFunction is the only symbol that the module defines in its
# dynamic symbol table (a unique or exported symbol of the core would keep the
# module loaded or clash with the host's).
#   cmake -DNM=<nm> -DMODULE=<file.mex> -P exports_check.cmake
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}: ${problem}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected line of ${NM}: ${line}")
  endif()
endforeach()
if(NOT names STREQUAL "mexFunction")
  message(FATAL_ERROR "${MODULE} defines [${names}], not mexFunction alone:\n${listing}")
endif()
message(STATUS "${MODULE}: mexFunction is its only defined symbol")

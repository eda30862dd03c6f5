# Passes when the Octave code CODE, run by the sanitizer's Octave command
# OCTAVE with the folder MODULES on its path, fails (non-zero exit) with a
# report that matches REPORT. With HALTS on, the report must also have
# stopped Octave: the line the code prints after the fault must be missing.
#   cmake -DOCTAVE=<command> -DMODULES=<dir> -DCODE=<code> -DREPORT=<regex>
#         [-DHALTS=ON] -P expect_report.cmake
execute_process(COMMAND ${OCTAVE} --no-gui --norc --no-history --path ${MODULES}
                        --eval "${CODE}; disp('after the fault')"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "Octave ended normally after ${CODE}:\n${all}")
endif()
if(NOT all MATCHES "${REPORT}")
  message(FATAL_ERROR "no report matching '${REPORT}' after ${CODE}:\n${all}")
endif()
if(HALTS AND all MATCHES "after the fault")
  message(FATAL_ERROR "Octave ran on after the report of ${CODE}:\n${all}")
endif()
message(STATUS "${CODE}: reported (exit status ${status})")

# The sanitizer tree (TORVAK_SANITIZE) runs the real modules in Octave.
# octave.cmake builds torvak_s.mex and torvak_eigs.mex (whose end-to-end
# test, test_torvak_eigs.m, runs here like the others; the randomised calls
# and the leak probe of the real module are torvak_s's) here from the
# sanitized core and sources
# (-fsanitize=address,undefined -fno-sanitize-recover=all
# -fno-omit-frame-pointer, the other flags as in every tree) and registers
# the Octave tests; this file, included before it, points OCTAVE_CLI at the
# wrapper octave-cli-sanitized of this tree, so that every Octave run of the
# tree loads the sanitizer runtimes, and adds the tests of the settings
# themselves and the randomised call script. Nothing of it reaches a tree
# without TORVAK_SANITIZE.
#
# Settings that work with GCC 12 and Octave 7.3 (Debian 12), and why:
# - LD_PRELOAD=libasan.so libubsan.so: octave-cli is not built with the
#   sanitizers, and the ASan runtime must come first in the process (it
#   replaces malloc from the start; loading an instrumented module into a
#   process without it aborts). libubsan, which the module needs as well,
#   comes along so that both runtimes are set up before Octave starts.
# - detect_leaks=1 with tests/octave/sanitizer/lsan.supp and
#   malloc_context_size=2: at exit Octave drops its type table and classdef
#   setup, about 2900 blocks, the same in every run. Each block that heads
#   such a chain was obtained by a function of liboctinterp, which the
#   suppressions name; LSan then counts the blocks of suppressed stacks as
#   reachable and checks again, so what hangs off them (a string that
#   libstdc++ made for Octave) goes with them. Suppressions match any frame
#   of a stack, and every block of the module has the host's call_mex just
#   above mexFunction, so the stacks are cut to the allocating call (frame 0
#   the allocator, frame 1 its caller): a block is suppressed only when the
#   host's own code asked for it. With 3 frames the leak of a block that
#   mexFunction obtains directly is hidden; the test sanitizer.probe_leak
#   shows that it is reported, sanitizer.module_leak that the blocks of the
#   real module are. The price: a report names only the caller of
#   an allocation or release. For deeper stacks run the failing script
#   through the wrapper with ASAN_OPTIONS=detect_leaks=0:malloc_context_size=30
#   (the caller's options are appended, so they win).
# - halt_on_error=1, and UBSAN_OPTIONS halt_on_error=1: the first report ends
#   Octave with exit status 1 (the code is built with
#   -fno-sanitize-recover=all as well); print_stacktrace=1 gives UBSan's
#   report a stack.
# - allocator_may_return_null=1, as for the unit tests: a request that the
#   allocator cannot serve (a sparse 1e6 x 1e6 input converted to full)
#   returns NULL, as it does without the sanitizers, so that the module's
#   memory paths run instead of ASan ending the process (ASan still prints a
#   warning line for each).
# Not needed: detect_odr_violation=0 (only the module is instrumented),
# alloc_dealloc_mismatch=0 and new_delete_type_mismatch=0 (Octave's own
# releases raise no report), anything for a JIT (Octave 7 has none).
if(NOT TORVAK_SANITIZE)
  return()
endif()

foreach(lib asan ubsan)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${lib}.so
                  OUTPUT_VARIABLE TORVAK_LIB_${lib} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
set(TORVAK_OCTAVE_SANITIZED ${CMAKE_BINARY_DIR}/octave-cli-sanitized)
set(TORVAK_LSAN_SUPP ${CMAKE_SOURCE_DIR}/tests/octave/sanitizer/lsan.supp)
# Options set by the caller are appended, so that they win.
file(GENERATE OUTPUT ${TORVAK_OCTAVE_SANITIZED} CONTENT "#!/bin/sh
# octave-cli with the sanitizer runtimes; settings in cmake/octave_sanitized.cmake.
LD_PRELOAD=\"${TORVAK_LIB_asan} ${TORVAK_LIB_ubsan}\${LD_PRELOAD:+ \$LD_PRELOAD}\"
ASAN_OPTIONS=\"detect_leaks=1:halt_on_error=1:allocator_may_return_null=1:malloc_context_size=2\${ASAN_OPTIONS:+:\$ASAN_OPTIONS}\"
LSAN_OPTIONS=\"suppressions=${TORVAK_LSAN_SUPP}:print_suppressions=0\${LSAN_OPTIONS:+:\$LSAN_OPTIONS}\"
UBSAN_OPTIONS=\"halt_on_error=1:print_stacktrace=1\${UBSAN_OPTIONS:+:\$UBSAN_OPTIONS}\"
export LD_PRELOAD ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
exec ${OCTAVE_CLI} \"\$@\"
" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)
# The plan of the randomised calls needs no sanitizer: plain octave-cli.
set(TORVAK_OCTAVE_PLAIN ${OCTAVE_CLI})
set(OCTAVE_CLI ${TORVAK_OCTAVE_SANITIZED})

# Runs once octave.cmake has registered its tests.
function(torvak_sanitized_octave_tests)
  set(dir ${CMAKE_SOURCE_DIR}/tests/octave/sanitizer)
  # The settings catch a fault of each kind inside Octave and fail the run.
  add_library(sanitizer_probe MODULE ${dir}/sanitizer_probe.cpp)
  target_include_directories(sanitizer_probe SYSTEM PRIVATE ${OCT_INCLUDE_DIRS})
  target_link_options(sanitizer_probe PRIVATE ${OCT_DL_LDFLAGS} -L${OCT_LIBDIR})
  target_link_libraries(sanitizer_probe PRIVATE ${OCT_LIBS})
  set_target_properties(sanitizer_probe PROPERTIES PREFIX "" SUFFIX ".mex"
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test_modules)
  foreach(probe "leak|Direct leak of 4321 byte|OFF"
                "overflow|ERROR: AddressSanitizer: heap-buffer-overflow|ON"
                "signed|runtime error: signed integer overflow|ON")
    string(REPLACE "|" ";" probe "${probe}")
    list(GET probe 0 what)
    list(GET probe 1 report)
    list(GET probe 2 halts)
    add_test(NAME sanitizer.probe_${what}
             COMMAND ${CMAKE_COMMAND} -DOCTAVE=${OCTAVE_CLI} -DMODULES=${CMAKE_BINARY_DIR}/test_modules
                     "-DCODE=sanitizer_probe('${what}')" "-DREPORT=${report}" -DHALTS=${halts}
                     -P ${dir}/expect_report.cmake)
  endforeach()
  # The real module with every release of zero_free dropped: its blocks are
  # reported as leaks (the host's stay suppressed).
  torvak_octave_module(torvak_s_leaking_mex torvak_s_leaking ${CMAKE_BINARY_DIR}/test_modules)
  target_sources(torvak_s_leaking_mex PRIVATE ${dir}/drop_zero_free.cpp)
  target_link_options(torvak_s_leaking_mex PRIVATE -Wl,--wrap=_ZN6torvak9zero_freeEPv)
  add_test(NAME sanitizer.module_leak
           COMMAND ${CMAKE_COMMAND} -DOCTAVE=${OCTAVE_CLI} -DMODULES=${CMAKE_BINARY_DIR}/test_modules
                   "-DCODE=[n, w] = torvak_s_leaking(1, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0])"
                   "-DREPORT=Direct leak of [0-9]+ byte" -P ${dir}/expect_report.cmake)

  # Several thousand randomised calls; any report ends a shard with a
  # failure. The shards run consecutive slices of the one sequence side by
  # side; drawing the calls takes about as long as making them here, so the
  # plan draws the whole sequence once, in Octave without the sanitizers, and
  # gives each later shard the generator's state at its start (the first
  # starts from the seed, beside the plan); the last test checks that the
  # shards made every call of the sequence once and together reached every
  # outcome (FUZZ_SHARD in fuzz_calls.m). A count of 2e9 asks for blocks
  # of gigabytes, which ASan would map and poison (2 to 3 GB resident and
  # seconds per call, eight shards side by side); no call of the script
  # needs a block near 1 GB, so the shards refuse larger ones as NULL, as an
  # allocator without that memory does: such calls end in noMemory at once,
  # on every machine alike.
  set(shards 8)
  set(fuzz sanitizer.fuzz_calls)
  set(fuzz_env FUZZ_SHARDS=${shards} FUZZ_OUTCOMES=${CMAKE_BINARY_DIR}/fuzz_calls)
  add_test(NAME ${fuzz}_plan
           COMMAND ${CMAKE_COMMAND} -E env ${fuzz_env} FUZZ_SHARD=plan
                   ${TORVAK_OCTAVE_PLAIN} --no-gui --norc --no-history
                   --path ${CMAKE_SOURCE_DIR}/tests/octave ${dir}/fuzz_calls.m)
  set_tests_properties(${fuzz}_plan PROPERTIES FIXTURES_SETUP torvak_fuzz_plan TIMEOUT 900)
  foreach(k RANGE 1 ${shards})
    add_test(NAME ${fuzz}_${k}
             COMMAND ${CMAKE_COMMAND} -E env ${fuzz_env} FUZZ_SHARD=${k}
                     ASAN_OPTIONS=max_allocation_size_mb=1024
                     ${OCTAVE_RUN} --path ${CMAKE_SOURCE_DIR}/tests/octave ${dir}/fuzz_calls.m)
    set_tests_properties(${fuzz}_${k} PROPERTIES FIXTURES_SETUP torvak_fuzz_shards TIMEOUT 900)
    if(k GREATER 1)
      set_tests_properties(${fuzz}_${k} PROPERTIES FIXTURES_REQUIRED torvak_fuzz_plan)
    endif()
  endforeach()
  add_test(NAME ${fuzz}_outcomes
           COMMAND ${CMAKE_COMMAND} -E env ${fuzz_env} FUZZ_SHARD=merge
                   ${TORVAK_OCTAVE_PLAIN} --no-gui --norc --no-history
                   --path ${CMAKE_SOURCE_DIR}/tests/octave ${dir}/fuzz_calls.m)
  set_tests_properties(${fuzz}_outcomes PROPERTIES
                       FIXTURES_REQUIRED "torvak_fuzz_plan;torvak_fuzz_shards" TIMEOUT 300)

  # The resident-size bounds of these tests (100 MB over 200 calls that each
  # free a model of 5 to 8 MB) lie below the 256 MB of freed blocks that
  # ASan holds back by default to catch a use after free: they run with a
  # quarantine of 64 MB, still eight such models.
  foreach(t octave.test_argument_errors octave.test_host_error)
    if(TEST ${t})
      set_tests_properties(${t} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=64")
    endif()
  endforeach()
  # Not run here: the soak test measures the resident size over tens of
  # thousands of calls to a few MB, which the quarantine alone exceeds (the
  # leak check at exit and the randomised calls cover it here); the examples
  # and test_plot (of torvak_plot) make figures with the gnuplot toolkit,
  # which starts gnuplot: it inherits the preloaded runtime from Octave's
  # environment and fails its own leak check, and Octave's font setup for
  # the axes leaves blocks of libfontconfig at exit.
  get_property(registered DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY TESTS)
  foreach(t IN LISTS registered)
    if(t STREQUAL "octave.test_soak" OR t STREQUAL "octave.test_plot" OR t MATCHES "^example\\.")
      set_tests_properties(${t} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL torvak_sanitized_octave_tests)

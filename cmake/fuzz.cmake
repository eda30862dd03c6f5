# The libFuzzer harness of the platform-free core, core_fuzzer
# (tests/fuzz/core_fuzzer.cpp; scripts/fuzz.sh builds and runs it). With
# TORVAK_FUZZ=ON, and clang as the C++ compiler, every target of the tree is
# built with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzer's
# coverage instrumentation, so the unit tests built there run under clang's
# sanitizers too. The Octave module and the benchmarks are left out.
option(TORVAK_FUZZ "Build the libFuzzer harness core_fuzzer (clang only)" OFF)
if(NOT TORVAK_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "torvak_s: TORVAK_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
set(TORVAK_OCTAVE OFF)
set(TORVAK_BENCHMARKS OFF)

add_executable(core_fuzzer ${CMAKE_SOURCE_DIR}/tests/fuzz/core_fuzzer.cpp
                           ${CMAKE_SOURCE_DIR}/tests/fuzz/dense_oracle.cpp)
target_include_directories(core_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_options(core_fuzzer PRIVATE -fsanitize=fuzzer)
# torvak_gateway is defined further down; the link is resolved at the end.
target_link_libraries(core_fuzzer PRIVATE torvak_gateway)

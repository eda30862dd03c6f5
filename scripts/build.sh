#!/bin/sh
# Builds the core, the unit tests and the Octave module build/torvak_s.mex.
# With "asan" as first argument it builds the sanitizer tree build-asan/
# instead. Further arguments go to CMake (the test command passes
# -DTORVAK_WERROR=ON).
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$1" = "asan" ]; then
    shift
    cmake -S . -B build-asan -DTORVAK_SANITIZE=ON "$@"
    cmake --build build-asan -j "$jobs"
else
    cmake -S . -B build "$@"
    cmake --build build -j "$jobs"
fi

#!/bin/sh
# Sets up, builds, and runs every test: the unit tests, the Octave end-to-end
# tests and the randomised calls of tests/octave/sanitizer under
# AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer, then
# the unit, Octave end-to-end (the soak test too) and example tests of the
# normal build, ending with CTest's summary, and a minute of the core fuzzer
# (scripts/fuzz.sh, skipped without clang++).
cd "$(dirname "$0")/.." || exit 1
scripts/setup.sh || exit 1
scripts/build.sh asan -DTORVAK_WERROR=ON || exit 1
scripts/build.sh -DTORVAK_WERROR=ON || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
(cd build-asan && ctest --output-on-failure -j "$jobs")
asan=$?
(cd build && ctest --output-on-failure -j "$jobs")
plain=$?
scripts/fuzz.sh 1
fuzz=$?
if [ $asan -ne 0 ]; then
    echo "Sanitizer tests FAILED (see above)."
fi
[ $asan -eq 0 ] && [ $plain -eq 0 ] && [ $fuzz -eq 0 ]

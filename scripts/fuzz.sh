#!/bin/sh
# Builds the libFuzzer harness of the core (build-fuzz/core_fuzzer: clang++,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs it for the given
# minutes (default 10) on all cores, starting from a scratch copy of the seed
# corpus tests/fuzz/corpus. The seeds are first replayed one by one, so that a
# seed that fails (a fixed fault come back) is reported as such. Fails on any
# crash, leak, timeout, out-of-memory or sanitizer report, and names the
# reproducer, which is left in build-fuzz/findings/. Without clang++ it says
# so and succeeds.
# With TORVAK_FUZZ_SPECTRUM=1 the decoded Lanczos calls also ask for the
# options free and range; the seeds are replayed both ways in any case.
#   scripts/fuzz.sh [minutes]
# Further arguments go to libFuzzer (e.g. -seed=1).
set -e
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null 2>&1; then
    echo "core_fuzzer: clang++ not found, the fuzzer run is skipped."
    exit 0
fi
minutes=${1:-10}
[ $# -gt 0 ] && shift
jobs=$(nproc 2>/dev/null || echo 2)
dir=build-fuzz
mkdir -p "$dir"
{ cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DTORVAK_FUZZ=ON &&
    cmake --build "$dir" --target core_fuzzer -j "$jobs"; } >"$dir/build.log" 2>&1 ||
    { tail -40 "$dir/build.log"; echo "core_fuzzer: build FAILED (log: $dir/build.log)"; exit 1; }

corpus="$dir/corpus"
findings="$dir/findings"
rm -rf "$corpus" "$findings"
mkdir -p "$corpus" "$findings"
cp tests/fuzz/corpus/* "$corpus"/

# Names the files that reproduce a finding and how to replay one.
report() {
    echo "core_fuzzer: FAILED ($1). Reproducer(s):"
    shift
    for f in "$@"; do
        [ -e "$f" ] && echo "  $f"
    done
    echo "Replay: TORVAK_FUZZ_VERBOSE=1 $dir/core_fuzzer <reproducer>"
    exit 1
}

"$dir/core_fuzzer" -timeout=10 -rss_limit_mb=2048 tests/fuzz/corpus/* >"$dir/replay.log" 2>&1 ||
    { tail -40 "$dir/replay.log"
      report "a seed fails" "$(sed -n 's/^Running: //p' "$dir/replay.log" | tail -1)"; }
# The seeds once more as calls with free and range, which decode them so:
# the findings of such runs stay fixed whatever the run below decodes.
TORVAK_FUZZ_SPECTRUM=1 "$dir/core_fuzzer" -timeout=10 -rss_limit_mb=2048 tests/fuzz/corpus/* \
    >"$dir/replay_spectrum.log" 2>&1 ||
    { tail -40 "$dir/replay_spectrum.log"
      report "a seed fails with free and range (TORVAK_FUZZ_SPECTRUM=1)" \
          "$(sed -n 's/^Running: //p' "$dir/replay_spectrum.log" | tail -1)"; }

"$dir/core_fuzzer" -fork="$jobs" -max_total_time=$((minutes * 60)) -timeout=10 \
    -rss_limit_mb=2048 -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus" >"$dir/fuzz.log" 2>&1 ||
    { tail -60 "$dir/fuzz.log"; report "fuzzing" "$findings"/*; }
# A run that never loaded the seeds (all its jobs then start from nothing)
# has tested next to nothing.
stats=$(sed -n 's/^\(#[0-9]*: cov: .*exec\/s [0-9]*\).*/\1/p' "$dir/fuzz.log" | tail -1)
case "$stats" in
"" | *" corp: 0 "*)
    tail -20 "$dir/fuzz.log"
    echo "core_fuzzer: FAILED (the seeds were not loaded; log: $dir/fuzz.log)"
    exit 1
    ;;
esac
echo "$stats"
echo "core_fuzzer: no findings in $minutes minute(s) on $jobs processes (log: $dir/fuzz.log)"

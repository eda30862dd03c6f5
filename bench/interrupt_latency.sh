#!/bin/sh
# How long Ctrl-C takes to end a long call: runs interrupt_latency.m in
# octave-cli and sends SIGINT at a random moment of each call (uniform
# between 5 % and 90 % of the first call's duration), then prints the
# delays from the signal to the caught error: p50, p99 and the largest.
#
# Usage: interrupt_latency.sh MODULE_DIR TRIALS M NEIG 'OPTIONS'
#   MODULE_DIR  the folder of torvak_s.mex
#   M, NEIG     the triangle square (2(M + 1)^2 DOFs) and the modes asked
#   OPTIONS     Octave code for the options struct
# Example: bench/interrupt_latency.sh build 30 60 300 "struct('solver','lanczos')"
mex=$(cd "$1" && pwd)
trials=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvak_latency.XXXXXX") || exit 1
trap 'kill -9 $pid 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
LATENCY_M=$3 LATENCY_NEIG=$4 LATENCY_OPTS=$5 LATENCY_TRIALS=$trials \
    octave-cli -q --eval "addpath('$mex', '$here/../tests/octave'); source('$here/interrupt_latency.m')" \
    >out 2>err &
pid=$!
while [ ! -e warmup ]; do
    kill -0 "$pid" 2>/dev/null || { cat err; exit 1; }
    sleep 0.1
done
took=$(cat warmup)
i=1
while [ "$i" -le "$trials" ]; do
    while [ ! -e "$i.started" ]; do sleep 0.01; done
    wait_s=$(awk -v t="$took" -v s="$(od -An -N4 -tu4 /dev/urandom)" \
        'BEGIN { printf "%.3f", t * (0.05 + 0.85 * (s / 4294967296)) }')
    sleep "$wait_s"
    sent=$(date +%s.%N)
    [ -e "$i.ended" ] || kill -s INT "$pid"
    echo "$sent" >"$i.tmp" && mv "$i.tmp" "$i.sent"
    i=$((i + 1))
done
wait "$pid"
grep -E '^(missed|error)' out
sort -k3 -g out | awk -v took="$took" '/^latency/ { d[n++] = $3 }
    END {
        if (n == 0) { print "no trial was interrupted"; exit 1 }
        p50 = d[int((n - 1) * 0.5)]; p99 = d[int((n - 1) * 0.99 + 0.999)]
        printf "call %.2f s, %d trials: p50 %.3f s, p99 %.3f s, max %.3f s\n", took, n, p50, p99, d[n - 1]
    }'

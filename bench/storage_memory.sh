#!/bin/sh
# Peak memory of one call with sparse (or automatic) storage against eigs on
# the same model, each in an octave-cli process of its own, measured by GNU
# time (maximum resident set size); the process that only builds the model
# and reads K and M is the baseline of eigs' run.
#   sh bench/storage_memory.sh <module folder> <model> [k] [storage]
# e.g. sh bench/storage_memory.sh build square 10 sparse
set -e
here=$(cd "$(dirname "$0")" && pwd)
module=$1
model=$2
k=${3:-10}
storage=${4:-sparse}
run() {
    /usr/bin/time -f "%M" octave-cli --no-gui --norc --no-history --path "$module" \
        --path "$here" --eval "$1" 2>&1 >/dev/null | tail -1
}
setup="m = storage_models('$model'); o = m.opts; o.solver = 'lanczos'; o.report = 0;"
kept="$setup o.storage = 'sparse'; [~, ~, ~, info] = torvak_s(0, m.xy, m.km, m.ep, m.kr, m.mk, o); f = find(reshape(m.kr', [], 1) != 1); K = info.K(f, f); M = info.M(f, f); clear info;"
base=$(run "$setup")
torvak=$(run "$setup o.storage = '$storage'; [n, w] = torvak_s($k, m.xy, m.km, m.ep, m.kr, m.mk, o);")
with_km=$(run "$kept")
eigs=$(run "$kept [V, D] = eigs(K, M, $k, 'sm');")
echo "$model k $k: peak resident MB: model alone $((base / 1024)), torvak_s ($storage) $((torvak / 1024)) (+$(((torvak - base) / 1024))); K, M read $((with_km / 1024)), eigs $((eigs / 1024)) (+$(((eigs - with_km) / 1024)))"

#!/bin/sh
# Ctrl-C in Octave, end to end: starts octave-cli on interrupt_calls.m and
# signals it from outside while torvak_s computes. It checks that
#  - one SIGINT during the iteration (two threads) and one during the
#    band factorisation end the call in torvak_s:interrupted with the German
#    message, within LIMIT seconds of the signal (Octave compares its time()
#    in the catch with the send time that this script wrote);
#  - three SIGINTs at once give one such error and leave nothing pending;
#  - SIGCHLD sent again and again during a call leaves the call's result as
#    it is without signals;
#  - Octave then still computes a single bar right, and exits with 0;
#  - SIGTERM during a call (inside try) ends Octave exactly as SIGTERM ends
#    it while it waits in pause(): same exit status, same stderr, neither the
#    call nor the pause returns, and the call adds less than LIMIT seconds
#    to the time Octave takes to end.
# Each Octave run is killed after HARD_LIMIT seconds; all its files, the
# octave-workspace that Octave saves on SIGTERM included, live in a folder
# of its own under mktemp, removed at the end.
#
# Usage: interrupt_check.sh SCRIPT_DIR OCTAVE_CLI [OCTAVE_FLAG ...]
#   SCRIPT_DIR  the folder of interrupt_calls.m; the Octave command after it
#               must put torvak_s on the path.

LIMIT=1
HARD_LIMIT=60

scripts=$1
shift
started_at=$(date +%s.%N)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvak_interrupt.XXXXXX") || exit 1
pid=
failures=0

cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

now() { date +%s.%N; }

# b − a in seconds, and whether seconds $1 are below LIMIT
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
below_limit() { awk -v d="$1" -v l="$LIMIT" 'BEGIN { exit !(d < l) }'; }

# 0 while process $1 runs (a zombie has ended)
alive() {
    s=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    s=${s##*) }
    [ "${s%% *}" != Z ]
}

# start CASE OCTAVE_COMMAND...: runs interrupt_calls.m with INTERRUPT_CASE
# in $tmp/CASE, output to out and err there; sets pid and dir. A watchdog
# kills Octave after HARD_LIMIT seconds.
start() {
    c=$1
    shift
    dir=$tmp/$c
    mkdir "$dir" || exit 1
    (cd "$dir" && INTERRUPT_CASE=$c INTERRUPT_LIMIT=$LIMIT exec "$@" \
        "$scripts/interrupt_calls.m" >out 2>err) &
    pid=$!
    (
        deadline=$(($(date +%s) + HARD_LIMIT))
        while alive "$pid"; do
            if [ "$(date +%s)" -ge "$deadline" ]; then
                kill -9 "$pid"
                echo "killed after $HARD_LIMIT s" >"$dir/killed"
                break
            fi
            sleep 0.2
        done
    ) >/dev/null 2>&1 &
    watchdog=$!
}

# Waits for $dir/$1 while Octave runs; then $2 seconds more (default 1), for
# the call that follows the marker to be well under way.
wait_started() {
    while [ ! -e "$dir/$1" ]; do
        if ! alive "$pid"; then
            fail "Octave ended before it created $1"
            return 1
        fi
        sleep 0.02
    done
    sleep "${2:-1}"
}

# Writes the epoch times $2... to $dir/$1 in one piece.
write_times() {
    f=$dir/$1
    shift
    echo "$*" >"$f.tmp" && mv "$f.tmp" "$f"
}

# Waits for Octave and its watchdog, shows what Octave wrote; sets rc and
# ended (the time Octave was seen to end).
finish() {
    wait "$pid"
    rc=$?
    ended=$(now)
    wait "$watchdog"
    pid=
    sed "s/^/  $1 stdout: /" "$dir/out"
    sed "s/^/  $1 stderr: /" "$dir/err"
    [ -e "$dir/killed" ] && fail "$1: Octave $(cat "$dir/killed")"
}

# ---- SIGINT and SIGCHLD in one Octave session ---------------------------
# Each case with the seconds it runs before the signal. The factorisation
# starts only once K and M (90 MB each) are assembled and their supports
# removed: after 0.2 s, after up to 2 s on a loaded machine.
start signals "$@"
for c in iteration:1 factorisation:3 sparse:2 window:2 triple:1; do
    wait_started "${c%:*}.started" "${c#*:}" || break
    sent=$(now)
    if [ "${c%:*}" = triple ]; then
        kill -s INT "$pid" "$pid" "$pid"
    else
        kill -s INT "$pid"
    fi
    write_times "${c%:*}.sent" "$sent"
done
if wait_started sigchld.started 0.2; then
    times=
    for i in 1 2 3 4 5 6 7 8 9 10; do
        times="$times $(now)"
        kill -s CHLD "$pid" 2>/dev/null || break
        sleep 0.05
    done
    write_times sigchld.sent $times
fi
finish signals
[ "$rc" -eq 0 ] || fail "signals: Octave exited with $rc"
grep -q '^interrupt checks: all passed$' "$dir/out" || fail "signals: the script did not reach its end"

# ---- SIGTERM: during a call, and while Octave waits on its own ----------
# term CASE OCTAVE_COMMAND...: SIGTERM once CASE has marked term.started;
# sets rc and took (seconds from the signal to Octave's end); Octave's
# stderr is left in $dir/err.
term() {
    start "$@"
    sent=
    if wait_started term.started; then
        sent=$(now)
        kill -s TERM "$pid"
    fi
    finish "$1"
    took=$(seconds "${sent:-0}" "$ended")
    grep -q 'ended' "$dir/out" && fail "$1: what SIGTERM interrupted ran to its end"
}

term term_pause "$@"
pause_rc=$rc
pause_took=$took
pause_err=$dir/err
term term_call "$@"
if [ "$rc" -ne "$pause_rc" ] || [ "$rc" -eq 0 ]; then
    fail "SIGTERM in a call: exit status $rc, in pause() $pause_rc"
fi
if [ ! -s "$dir/err" ] || ! cmp -s "$dir/err" "$pause_err"; then
    fail "SIGTERM in a call: stderr differs from that in pause()"
fi
# Octave's own way out (saving the workspace, and the leak check at exit in
# the sanitizer tree) takes its time in both runs: the call may add LIMIT.
extra=$(seconds "$pause_took" "$took")
below_limit "$extra" ||
    fail "SIGTERM in a call: Octave ended $took s after the signal, in pause() $pause_took s"
echo "SIGTERM in a call: Octave ended $took s after the signal (in pause() $pause_took s), status $rc (in pause(): $pause_rc)"

took=$(seconds "$started_at" "$(now)")
if [ "$failures" -ne 0 ]; then
    echo "interrupt_check: $failures failure(s) in $took s"
    exit 1
fi
echo "interrupt_check: all cases passed in $took s"

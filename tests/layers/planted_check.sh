#!/bin/sh
# The include check on a planted tree of layers (planted/), whose includes
# and folders break the layering in every way the check knows: it must fail,
# report exactly the lines of planted_expected.txt (file, line and reason)
# and no other, and allow every other include of the tree.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "$here" || exit 1
output=$(sh check_includes.sh planted 2>&1)
status=$?
echo "$output"
if [ $status -ne 1 ]; then
    echo "planted_check: FAILED: check_includes.sh ended with status $status, not 1" >&2
    exit 1
fi
reported=$(echo "$output" | grep -v '^check_includes: ' | LC_ALL=C sort)
expected=$(LC_ALL=C sort planted_expected.txt)
if [ "$reported" != "$expected" ]; then
    echo "planted_check: FAILED: the report differs from planted_expected.txt:" >&2
    printf '%s\n' "$expected" >"${TMPDIR:-/tmp}/planted_expected.$$"
    printf '%s\n' "$reported" | diff "${TMPDIR:-/tmp}/planted_expected.$$" - >&2
    rm -f "${TMPDIR:-/tmp}/planted_expected.$$"
    exit 1
fi
count=$(echo "$expected" | grep -c .)
echo "planted_check: check_includes.sh fails on the planted tree with its $count reports"

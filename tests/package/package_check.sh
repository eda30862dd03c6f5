#!/bin/sh
# The Octave package end to end:
#   sh package_check.sh <build folder> <octave-cli> <cmake> <nm> <readelf>
# builds the package with scripts/package.sh into <build folder>/package_check,
# installs it there with pkg install (which compiles the modules torvak_s
# and torvak_eigs anew with the package's Makefile), checks that each module
# exports mexFunction alone (tests/mex/exports_check.cmake, as for CMake's
# modules) and that every source of the package that it holds was compiled
# with hidden symbols (visibility_check.sh), loads it in a fresh session,
# checks where the module and the functions come from and their help, and
# compares the cantilever's results of the package's modules with those of
# the build folder's modules (CMake's) bit for bit; then pkg uninstall. Every run of
# Octave has HOME in the scratch folder and pkg pointed at lists and
# prefixes there; the user's and the system's package lists are checked to
# be unchanged after the install and at the end.
set -u
if [ $# -ne 5 ]; then
    echo "usage: sh package_check.sh <build folder> <octave-cli> <cmake> <nm> <readelf>" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
octave=$2
cmake=$3
nm=$4
readelf=$5
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch="$build/package_check"
rm -rf "$scratch"
mkdir -p "$scratch/home"
# Octave puts the current folder first on its path: not the build folder.
cd "$scratch"

fail() {
    echo "package_check: FAILED: $*" >&2
    exit 1
}

# Runs Octave code in a fresh octave-cli with the scratch home; its output
# goes to $scratch/<first argument>.log, which is shown when it fails.
octave_run() {
    log="$scratch/$1.log"
    shift
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
        XDG_DATA_HOME="$scratch/home/.local/share" \
        "$octave" --no-gui --norc --no-history "$@" >"$log" 2>&1 || {
        cat "$log"
        return 1
    }
}

# The package lists a default session of this user reads, and a fingerprint
# of each (absent, or size and checksum).
lists=$("$octave" --no-gui --norc --no-history \
    --eval "disp(pkg('local_list')); disp(pkg('global_list'))") ||
    fail "octave-cli did not name its package lists"
fingerprint() {
    for f in $lists "$HOME/.octave_packages"; do
        if [ -e "$f" ]; then echo "$f $(cksum <"$f")"; else echo "$f absent"; fi
    done
}
before=$(fingerprint)
# Fails unless those lists are as they were and pkg has written no list into
# the scratch home (where a default session would have put it).
check_lists() {
    found=$(find "$scratch/home" -name 'octave_packages*')
    [ -z "$found" ] || fail "$1: pkg wrote a package list into the scratch home: $found"
    [ "$(fingerprint)" = "$before" ] ||
        fail "$1: the user's or the system's package lists changed:
$before
now:
$(fingerprint)"
}

"$root/scripts/package.sh" "$scratch/dist" >"$scratch/package.log" 2>&1 || {
    cat "$scratch/package.log"
    fail "scripts/package.sh did not build the package"
}
tarball=$(tail -n 1 "$scratch/package.log")
[ -f "$tarball" ] || fail "scripts/package.sh named no tarball: $tarball"

octave_run install --path "$here" \
    --eval "pkg_scratch('$scratch'); pkg('install', '-local', '$tarball')" ||
    fail "pkg install $tarball"
check_lists "after pkg install"
mkdir -p "$scratch/sources"
tar -xzf "$tarball" -C "$scratch/sources" || fail "cannot unpack $tarball"
# Each module, with the MEX entry of the other, which it leaves out.
for pair in torvak_s:mex/eigs_entry.cpp torvak_eigs:mex/mex_entry.cpp; do
    name=${pair%%:*}
    module=$(find "$scratch/prefix-arch" -name "$name.mex")
    [ -n "$module" ] && [ "$(echo "$module" | wc -l)" -eq 1 ] ||
        fail "pkg install left not one $name.mex below $scratch/prefix-arch: $module"
    "$cmake" -DNM="$nm" -DMODULE="$module" -P "$root/tests/mex/exports_check.cmake" \
        >>"$scratch/exports.log" 2>&1 || {
        cat "$scratch/exports.log"
        fail "the package's module $name exports more than mexFunction"
    }
    sh "$here/visibility_check.sh" "$readelf" "$module" \
        "$scratch/sources/$(basename "$tarball" .tar.gz)/src" "${pair#*:}" \
        >>"$scratch/visibility.log" 2>&1 || {
        cat "$scratch/visibility.log"
        fail "the package's Makefile compiled sources of $name without hidden symbols"
    }
done
octave_run load --path "$here" --path "$root/tests/octave" \
    --eval "check_package('$scratch', '$scratch/package.mat')" ||
    fail "the installed package (pkg load, which, help, the cantilever)"
octave_run compare --path "$build" --path "$here" --path "$root/tests/octave" \
    --eval "load('$scratch/package.mat'); \
            expect_same_outputs('package against $build', cantilever_outputs(), r)" ||
    fail "the package's module and the build folder's give different results"
octave_run uninstall --path "$here" --eval "check_uninstall('$scratch')" ||
    fail "pkg uninstall torvak_s"

check_lists "after pkg uninstall"
cat "$scratch/exports.log" "$scratch/visibility.log" "$scratch/load.log"
echo "package_check: $(basename "$tarball") installs, loads, gives the bits of $build/torvak_s.mex and uninstalls"

#!/bin/sh
# Builds the Octave package torvak_s-<version>.tar.gz (the version of
# project() in CMakeLists.txt) in the given folder (default build/package):
#   scripts/package.sh [folder]
# Octave then installs it with pkg install <folder>/torvak_s-<version>.tar.gz,
# which compiles the module with the Makefile in the package's src/.
# Layout:
#   DESCRIPTION   packaging/DESCRIPTION.in with version and date filled in
#   COPYING       LICENSE
#   INDEX         packaging/INDEX
#   inst/         the help texts src/mex/torvak_s.m and src/mex/torvak_eigs.m
#                 and the toolbox's .m files but torvak_build.m (the package
#                 builds its modules itself)
#   src/          the C++ sources and headers of src/<layer>/, exports.map,
#                 and packaging/Makefile
# Only files tracked by git go in, as they are in the working tree.
set -e
out=${1:-build/package}
case $out in
/*) ;;
*) out="$PWD/$out" ;;
esac
cd "$(dirname "$0")/.."

fail() {
    echo "package.sh: $*" >&2
    exit 1
}

git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    fail "not a git checkout: the package takes the files git tracks"
version=$(sed -n 's/^project(torvak_s VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no 'project(torvak_s VERSION x.y.z' in CMakeLists.txt"
date=$(git log -1 --format=%cd --date=short)
name="torvak_s-$version"
stage="$out/$name"
rm -rf "$stage" "$out/$name.tar.gz"
mkdir -p "$stage/inst" "$stage/src"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" packaging/DESCRIPTION.in >"$stage/DESCRIPTION"
cp LICENSE "$stage/COPYING"
cp packaging/INDEX "$stage/INDEX"
cp packaging/Makefile "$stage/src/Makefile"

# Copies the tracked files among the given paths to the package folder,
# below the folder named first; each path ends up there without its first
# $strip components.
copy_tracked() {
    dest=$1
    strip=$2
    shift 2
    git ls-files -- "$@" | while read -r f; do
        target="$dest/$(echo "$f" | cut -d/ -f"$((strip + 1))"-)"
        mkdir -p "$(dirname "$target")"
        cp "$f" "$target"
    done
}
copy_tracked "$stage/inst" 2 src/mex/torvak_s.m src/mex/torvak_eigs.m
copy_tracked "$stage/inst" 1 'toolbox/*.m' ':!toolbox/torvak_build.m'
copy_tracked "$stage/src" 1 'src/*.cpp' 'src/*.h' src/mex/exports.map

# INDEX names each function of inst/ once: a function missing from it would
# be left out of the package's help, a name without a file is an error.
listed=$(sed -n 's/^ \{1,\}\([A-Za-z0-9_]\{1,\}\).*/\1/p' packaging/INDEX | sort)
shipped=$(cd "$stage/inst" && ls -- *.m | sed 's/\.m$//' | sort)
[ "$listed" = "$shipped" ] ||
    fail "packaging/INDEX lists: $(echo $listed); inst/ holds: $(echo $shipped)"
# The package has no torvak_build, so no help text in it may point there.
pointing=$(cd "$stage/inst" && grep -il 'torvak_build' -- *.m || true)
[ -z "$pointing" ] ||
    fail "the help of $(echo $pointing) mentions torvak_build, which the package lacks"

tar -C "$out" -cf - "$name" | gzip -9n >"$out/$name.tar.gz"
rm -rf "$stage"
echo "$out/$name.tar.gz"

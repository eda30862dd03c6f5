#!/bin/sh
# Fails unless every include of the layers points down:
#   sh check_includes.sh <source root>
# The source root (src/ of the checkout) holds one folder per layer. A file
# of a layer may include its own layer's headers and those of the layers
# below it, as the diagram in docs/DESIGN.md orders them:
#
#   mex -> gateway -> analysis -> band    -> elements -> base
#                              -> lanczos -> eigen    -> base
#                                 lanczos -> sparse   -> band
#
# "Below" is the closure of those arrows (analysis may include elements and
# eigen too, gateway everything under analysis). Every "..." include, and
# every <...> include that names a header of the source root, is resolved as
# the compiler does (the including file's folder first, then the source
# root, the only include folder of the layers). Each of these fails, with its
# file and line:
# - a header of a layer that is not below (above it: "up"; beside it:
#   "sideways");
# - a header of a folder that is not a layer, or of no folder, or outside the
#   source root;
# - a "..." include that names no file there, except the host's headers of
#   the MEX adapter (mex.h, matrix.h, octave/*.h) in mex/;
# and so does a folder of the source root that is not a layer, and a source
# file directly in the source root.
set -u
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: sh check_includes.sh <source root>" >&2
    exit 2
fi
root=${1%/}
real_root=$(cd "$root" && pwd -P)

layers="base elements eigen band sparse lanczos analysis gateway mex"

# The layers that the given layer may include besides itself.
below() {
    case $1 in
    base) echo "" ;;
    elements) echo "base" ;;
    eigen) echo "base" ;;
    band) echo "elements base" ;;
    sparse) echo "band elements base" ;;
    lanczos) echo "eigen sparse band elements base" ;;
    analysis) echo "band sparse lanczos elements eigen base" ;;
    gateway) echo "analysis band sparse lanczos elements eigen base" ;;
    mex) echo "gateway analysis band sparse lanczos elements eigen base" ;;
    esac
}

is_in() {
    [ -n "$1" ] || return 1
    case " $2 " in
    *" $1 "*) return 0 ;;
    esac
    return 1
}

# Headers of the host that only the MEX adapter includes.
host_header() {
    case $1 in
    mex.h | matrix.h | octave/*.h) return 0 ;;
    esac
    return 1
}

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

# The folder of the source root that the existing file $1 lies in ('' when
# the file lies directly in the source root, '..' when outside it).
layer_of() {
    dir=$(cd "$(dirname "$1")" && pwd -P)
    case $dir in
    "$real_root") echo "" ;;
    "$real_root"/*)
        rest=${dir#"$real_root"/}
        echo "${rest%%/*}"
        ;;
    *) echo ".." ;;
    esac
}

# Checks the includes of file $1 of layer $2.
check_file() {
    file=$1
    own=$2
    allowed=$(below "$own")
    here=$(dirname "$file")
    includes=$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "$file" |
        sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">].*/\1 \2 \3/')
    [ -n "$includes" ] || return 0
    while read -r line kind name; do
        if [ "$kind" = '<' ]; then close='>'; else close='"'; fi
        where="$file:$line: #include $kind$name$close"
        if [ "$kind" = '"' ] && [ -f "$here/$name" ]; then
            target="$here/$name"
        elif [ -f "$root/$name" ]; then
            target="$root/$name"
        elif [ "$kind" = '<' ]; then
            continue # a system header
        elif [ "$own" = mex ] && host_header "$name"; then
            continue
        else
            first=${name%%/*}
            if host_header "$name"; then
                fail "$where: a header of the host, which only mex/ includes"
            elif [ "$first" = "$name" ]; then
                fail "$where: no header $name in $own/"
            elif is_in "$first" "$layers"; then
                fail "$where: no header ${name#*/} in $first/"
            else
                fail "$where: $first/ is not a layer (the layers: $layers)"
            fi
            continue
        fi
        checked=$((checked + 1))
        to=$(layer_of "$target")
        if [ "$to" = "$own" ] || is_in "$to" "$allowed"; then
            continue
        fi
        if [ "$to" = ".." ]; then
            fail "$where: a header outside the source root $root"
        elif [ -z "$to" ]; then
            fail "$where: a header of no layer (directly in $root)"
        elif ! is_in "$to" "$layers"; then
            fail "$where: $to/ is not a layer (the layers: $layers)"
        elif is_in "$own" "$(below "$to")"; then
            fail "$where: points up, to $to/ (below $own/: ${allowed:-nothing})"
        else
            fail "$where: points sideways, to $to/ (below $own/: ${allowed:-nothing})"
        fi
    done <<EOF
$includes
EOF
}

files=0
checked=0
for entry in "$root"/*; do
    [ -e "$entry" ] || continue
    folder=$(basename "$entry")
    if [ ! -d "$entry" ]; then
        case $folder in
        *.c | *.cc | *.cpp | *.cxx | *.h | *.hh | *.hpp | *.inc)
            fail "$entry: a source file in no layer (each belongs in one folder of $root)"
            ;;
        esac
        continue
    fi
    if ! is_in "$folder" "$layers"; then
        fail "$entry/: not a layer (the layers: $layers)"
        continue
    fi
    list=$(find "$entry" -type f | LC_ALL=C sort)
    [ -n "$list" ] || continue
    while read -r source; do
        files=$((files + 1))
        check_file "$source" "$folder"
    done <<EOF
$list
EOF
done

if [ "$failures" -ne 0 ]; then
    echo "check_includes: $failures include(s) or folder(s) of $root break the layering" >&2
    exit 1
fi
if [ "$checked" -eq 0 ]; then
    echo "check_includes: no include found in $root: not a source root of layers" >&2
    exit 1
fi
echo "check_includes: the $checked includes of headers of $root in its $files files point down"

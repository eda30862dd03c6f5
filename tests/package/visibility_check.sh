#!/bin/sh
# Fails unless every source of the module was compiled with hidden symbols:
#   sh visibility_check.sh <readelf> <module> <source root> [<source> ...]
# The version script leaves mexFunction the only exported symbol even
# without -fvisibility=hidden (tests/mex/exports_check.cmake cannot see that
# flag go), but the flag still decides how the core's own calls are compiled:
# a default-visibility function of a shared object may be interposed, so GCC
# neither inlines it nor binds calls to it directly. GCC records each
# compilation's switches in the debug information (DW_AT_producer); this
# check wants, for every .cpp of src/<layer>/, one compile unit of the module
# whose switches end with -fvisibility=hidden (no later -fvisibility=) and
# hold -fvisibility-inlines-hidden. The sources named after the root
# (<layer>/<file>.cpp) are not part of this module: the MEX entry of the
# other module, each of which defines mexFunction.
set -u
if [ $# -lt 3 ]; then
    echo "usage: sh visibility_check.sh <readelf> <module> <source root> [<source> ...]" >&2
    exit 2
fi
readelf=$1
module=$2
root=${3%/}
shift 3
others=" $* "
[ -f "$module" ] || {
    echo "visibility_check: no module $module" >&2
    exit 1
}

# One line per compile unit: its name, a tab, its switches.
units=$("$readelf" --debug-dump=info --dwarf-depth=1 "$module" 2>/dev/null | awk '
    function value(line) {
        sub(/^[^:]*:[ \t]*/, "", line)
        sub(/^\(indirect[^)]*\):[ \t]*/, "", line)
        return line
    }
    /DW_TAG_compile_unit/ { if (name != "") print name "\t" producer; name = ""; producer = "" }
    /DW_AT_producer/ { producer = value($0) }
    /DW_AT_name/ { name = value($0) }
    END { if (name != "") print name "\t" producer }')
if [ -z "$units" ]; then
    echo "visibility_check: $module has no debug information to read the switches from" >&2
    exit 1
fi

failures=0
sources=0
list=$(cd "$root" && find . -mindepth 2 -maxdepth 2 -name '*.cpp' | sed 's|^\./||' | LC_ALL=C sort)
while read -r source; do
    [ -n "$source" ] || continue
    case $others in
    *" $source "*) continue ;;
    esac
    sources=$((sources + 1))
    # The unit's name is the source as the compiler was given it: relative to
    # src/ (the package's make) or a full path (CMake, torvak_build).
    producers=$(printf '%s\n' "$units" | awk -F '\t' -v s="$source" '
        $1 == s || substr($1, length($1) - length(s)) == "/" s { print $2 }')
    count=$(printf '%s' "$producers" | grep -c .)
    if [ "$count" -ne 1 ]; then
        echo "visibility_check: $source: $count compile units of it in $module, not 1" >&2
        failures=$((failures + 1))
        continue
    fi
    last=$(printf '%s\n' "$producers" | tr ' ' '\n' | grep '^-fvisibility=' | tail -n 1)
    if [ "$last" != "-fvisibility=hidden" ] ||
        ! printf '%s\n' "$producers" | tr ' ' '\n' | grep -qx -- '-fvisibility-inlines-hidden'; then
        echo "visibility_check: $source was compiled without -fvisibility=hidden" \
            "-fvisibility-inlines-hidden: $producers" >&2
        failures=$((failures + 1))
    fi
done <<EOF
$list
EOF
if [ "$sources" -eq 0 ]; then
    echo "visibility_check: no source in $root" >&2
    exit 1
fi
if [ "$failures" -ne 0 ]; then
    echo "visibility_check: $failures of the $sources sources of $root not compiled with hidden symbols into $module" >&2
    exit 1
fi
echo "visibility_check: the $sources sources of $root are compiled with hidden symbols into $module"

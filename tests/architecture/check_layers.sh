#!/usr/bin/env bash
# Fails, naming file and line, on an include in src/ that crosses the layering of
# src/layers.txt: a folder may include its own headers and those of the folders listed
# for it, nothing else. Usage: check_layers.sh [src-dir]
set -euo pipefail
src=${1:-$(dirname "$0")/../../src}
cd "$src"

declare -A uses
while IFS= read -r line; do
    case $line in '#'* | '') continue ;; esac
    name=${line%%:*}
    uses[$name]=" $name ${line#*:} "
done <layers.txt

status=0
for dir in */; do
    dir=${dir%/}
    if [ -z "${uses[$dir]+x}" ]; then
        echo "src/$dir: a folder missing from src/layers.txt"
        status=1
    fi
done

check() {  # check <layer> <file>
    local layer=$1 file=$2 n=0 line target
    while IFS= read -r line; do
        n=$((n + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]] || continue
        target=${BASH_REMATCH[1]}
        if [[ $target != */* || $target == ./* || $target == *..* ]]; then
            # A step up through a view's link would reach any folder.
            echo "src/$file:$n: include \"$target\" names no folder of src/ plainly"
            status=1
        elif [[ ${uses[$layer]} != *" ${target%%/*} "* ]]; then
            echo "src/$file:$n: $layer may not include $target"
            status=1
        fi
    done <"$file"
}

while IFS= read -r file; do
    layer=${file%%/*}
    [ "$layer" = "$file" ] && layer=$file  # a file at the top, such as main.cpp
    if [ -z "${uses[$layer]+x}" ]; then
        [ "$layer" = "$file" ] && echo "src/$file: a file missing from src/layers.txt"
        continue  # a folder missing from the table is named above
    fi
    check "$layer" "$file"
done < <(find . -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.inc' \) | sed 's|^\./||' | sort)

if [ -z "${uses[main.cpp]+x}" ]; then
    echo "src/layers.txt: no line for main.cpp"
    status=1
fi
exit $status

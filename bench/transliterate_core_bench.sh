#!/bin/sh
# Instructions per input byte of cyrillic_to_latin alone, counted by
# callgrind over the calls only, and its speed without valgrind, for dense
# Serbian Cyrillic, English ASCII and mixed text.
# Usage: bench/transliterate_core_bench.sh [MEGABYTES]   (default 16)
set -eu
megabytes=${1:-16}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

${CXX:-g++} -std=c++20 -O3 -DNDEBUG -fno-exceptions -fno-rtti \
    -I"$source_dir" -c "$source_dir/translitor/transliterate.cc" \
    -o "$work/transliterate.o"
${CXX:-g++} -std=c++20 -O2 -I"$source_dir" \
    "$source_dir/bench/transliterate_core_bench.cc" "$work/transliterate.o" \
    "$source_dir/support/xalloc.cc" -o "$work/bench"

for kind in cyrillic mixed ascii; do
    "$work/bench" "$kind" "$megabytes"
    if command -v valgrind > /dev/null; then
        valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
            --toggle-collect='cyrillic_to_latin*' "$work/bench" "$kind" \
            "$megabytes" > "$work/run.txt" 2> "$work/valgrind.txt"
        bytes=$(sed -n 's/^[a-z]*: \([0-9]*\) bytes in.*/\1/p' "$work/run.txt")
        instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' \
            "$work/valgrind.txt")
        if [ -z "$instructions" ]; then
            instructions=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$work/cg.out")
        fi
        awk -v i="$instructions" -v b="$bytes" -v k="$kind" \
            'BEGIN { printf "%s: %.2f instructions per input byte\n", k, i / b }'
    fi
done

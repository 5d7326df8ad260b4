#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and memory of the Latin-to-Cyrillic engine on Latin Serbian prose,
# beside ICU's uconv -x Latin-Cyrillic.
# Usage: bench/lat2cyr_bench.sh [BUILD-DIR] [MEGABYTES]   (build, 64)
#
# The prose is translitor's Latin for generated Cyrillic sentences (with
# capitals, lj, nj, dž and words of the digraph list), on tmpfs. The
# engine runs in memory through the lat2cyr_bench program of the build;
# then the lat2cyr program itself filters it from a file, once with lines
# of prose and once with the whole input on one line, where the cut rule
# keeps memory flat, each with the driver's workers and on one CPU
# (taskset -c 0), where it keeps to one thread; then uconv, in the same
# run. Where the gnome-user-docs help pages are unpacked beside the
# development cache ($XDG_CACHE_HOME/lexora-tools/gnome-user-docs/tree),
# their sr@latin pages, repeated to the same size, go through --xml and
# through plain mode, each on one CPU, since --xml reads serially.
set -eu
build=${1:-build}
megabytes=${2:-64}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
bench="$build/bench/lat2cyr_bench"
# The build keeps lat2cyr where it finds the build's word lists.
program="$build/tree/bin/lat2cyr"
# The lists and word sets as the build keeps them for the built program.
data="$build/tree/share/lexora-tools"
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" prose "$megabytes" > "$work/prose.txt"
tr '\n' ' ' < "$work/prose.txt" > "$work/one-line.txt"
echo "" >> "$work/one-line.txt"
bytes=$(wc -c < "$work/prose.txt")

echo "engine in memory:"
for run in 1 2 3; do
    "$bench" speed "$data" "$megabytes"
done

measure() { # NAME COMMAND...
    name=$1
    shift
    best=
    for run in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null
        read -r seconds kib < "$work/time"
        if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc)" = 1 ]; then
            best=$seconds
            peak=$kib
        fi
    done
    awk -v n="$name" -v s="$best" -v b="$bytes" -v k="$peak" 'BEGIN {
        printf "%s: %.2f s, %.1f MB/s, peak %d KiB\n", n, s, b / s / 1e6, k }'
}

export LC_ALL=C.UTF-8
for input in prose one-line; do
    name="lat2cyr, $input"
    measure "$name" sh -c "'$program' < '$work/$input.txt'"
    if command -v taskset > /dev/null; then
        measure "$name, 1 CPU" \
            sh -c "taskset -c 0 '$program' < '$work/$input.txt'"
    fi
done
# A PO comment and a line of blanks as long as the input, through a pipe:
# lines without a quote are cut anywhere, so time is linear and memory flat.
{ printf '# '; cat "$work/one-line.txt"; } > "$work/comment.po"
tr -c '\n' ' ' < "$work/one-line.txt" > "$work/blanks.po"
measure "lat2cyr --po, one comment line" \
    sh -c "cat '$work/comment.po' | '$program' --po"
measure "lat2cyr --po, one line of blanks" \
    sh -c "cat '$work/blanks.po' | '$program' --po"
help="${XDG_CACHE_HOME:-$HOME/.cache}/lexora-tools/gnome-user-docs/tree"
help="$help/usr/share/help/sr@latin/gnome-help"
if [ -d "$help" ]; then
    cat "$help"/*.page > "$work/pages.xml"
    page_bytes=$(wc -c < "$work/pages.xml")
    copies=$((megabytes * 1000000 / page_bytes + 1))
    : > "$work/help.xml"
    i=0
    while [ "$i" -lt "$copies" ]; do
        cat "$work/pages.xml" >> "$work/help.xml"
        i=$((i + 1))
    done
    bytes=$(wc -c < "$work/help.xml")
    pin=
    command -v taskset > /dev/null && pin="taskset -c 0"
    measure "lat2cyr, help pages, plain mode, 1 CPU" \
        sh -c "$pin '$program' < '$work/help.xml'"
    measure "lat2cyr --xml, help pages, 1 CPU" \
        sh -c "$pin '$program' --xml < '$work/help.xml'"
    measure "lat2cyr --xml, help pages, through a pipe" \
        sh -c "cat '$work/help.xml' | '$program' --xml"
    bytes=$(wc -c < "$work/prose.txt")
else
    echo "gnome-user-docs help pages not unpacked in $help"
fi
if command -v uconv > /dev/null; then
    /usr/bin/time -f '%e %M' -o "$work/time" \
        uconv -f utf-8 -t utf-8 -x Latin-Cyrillic < "$work/prose.txt" > /dev/null
    read -r seconds kib < "$work/time"
    awk -v s="$seconds" -v b="$bytes" -v k="$kib" 'BEGIN {
        printf "uconv -x Latin-Cyrillic: %.2f s, %.1f MB/s, peak %d KiB\n",
        s, b / s / 1e6, k }'
else
    echo "uconv not installed (Debian: icu-devtools)"
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time and peak memory of lat2cyr --po and translitor --po, reading through
# a pipe, on the two inputs whose text the PO syntax must hold until it
# knows what it is: a msgstr continued by 4 Mi empty strings, one a line,
# and a msgstr keyword followed by 80 MiB of blanks before its string.
# Goal: linear time and flat memory, the peak about that of a small file.
#
#   bench/po_held_text.sh [BUILD-DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PYTHON'
import sys
work = sys.argv[1]
with open(work + "/empty-strings.po", "w") as f:
    f.write('msgid "a"\nmsgstr ""\n' + '""\n' * (4 << 20) + '"reč"\n')
with open(work + "/keyword-blanks.po", "w") as f:
    f.write('msgid "a"\nmsgstr' + " " * (80 << 20) + '"reč"\n')
with open(work + "/small.po", "w") as f:
    f.write('msgid "a"\nmsgstr "reč"\n')
PYTHON

export LC_ALL=C.UTF-8
for program in "$build/tree/bin/lat2cyr" "$build/translitor/translitor"; do
    for input in small empty-strings keyword-blanks; do
        printf '%-12s %-16s ' "${program##*/}" "$input"
        # The program reads a pipe, as in a shell pipeline.
        cat "$work/$input.po" |
            /usr/bin/time -f '%e s, peak %M KiB' "$program" --po 2>&1 \
                >/dev/null | tail -n 1
    done
done

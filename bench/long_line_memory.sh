#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The peak memory (maximum resident set) of translitor and lat2cyr on one
# line of about 200 MB, in UTF-8 and in GB18030, whose text goes through
# iconv. Usage: bench/long_line_memory.sh [BUILD-DIR] [MEGABYTES]
set -eu
build=${1:-build}
megabytes=${2:-200}
translitor=$build/translitor/translitor
lat2cyr=$build/tree/bin/lat2cyr
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
localedef -i zh_CN -f GB18030 "$work/bench.GB18030" 2>/dev/null || true
# One line of Serbian words, in each script and each encoding.
python3 - "$work" "$megabytes" <<'PYTHON'
import random, sys
work, megabytes = sys.argv[1], int(sys.argv[2])
random.seed(1)
cyrillic = ["љубав", "њива", "џак", "ђак", "шума", "жаба", "чаша", "ћуп",
            "реч", "и", "Њива", "ЉУБАВ"]
latin = ["ljubav", "njiva", "džak", "đak", "šuma", "žaba", "čaša", "ćup",
         "reč", "i", "Njiva", "LJUBAV"]
for name, words in (("cyrillic", cyrillic), ("latin", latin)):
    out, size = [], 0
    while size < megabytes << 20:
        word = random.choice(words)
        out.append(word)
        size += len(word.encode()) + 1
    line = " ".join(out) + "\n"
    with open(f"{work}/{name}.UTF-8", "w", encoding="utf-8") as f:
        f.write(line)
    with open(f"{work}/{name}.GB18030", "w", encoding="gb18030") as f:
        f.write(line)
PYTHON
measure() { # program input locale
    [ -f "$2" ] || return 0
    LOCPATH=$work /usr/bin/time -f "%M" -o "$work/peak" env LC_ALL="$3" \
        "$1" < "$2" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 0; }
    printf '%-11s %-18s %8s KiB\n' "$(basename "$1")" "$3" "$(cat "$work/peak")"
}
for encoding in UTF-8 GB18030; do
    locale=C.UTF-8
    [ $encoding = UTF-8 ] || locale=bench.$encoding
    measure "$translitor" "$work/cyrillic.$encoding" $locale
    measure "$lat2cyr" "$work/latin.$encoding" $locale
done

#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file that git tracks in SOURCE_DIR names its licence in one
# of its first three lines. Exits 77 (skipped) where git or the history is
# missing, as in an unpacked source tarball.
set -eu
cd "$1"
if ! command -v git >/dev/null 2>&1 || ! git rev-parse --git-dir >/dev/null 2>&1
then
    echo "skipped: not a git checkout, so the list of source files is unknown"
    exit 77
fi
missing=0
for file in $(git ls-files -- '*.cc' '*.h' '*.h.in' '*.py' '*.sh' '*.cmake' \
              'CMakeLists.txt' '*/CMakeLists.txt' 'man/*.1' 'completions/*' \
              '.ci/run' 'lat2cyr/lat2cyr-*'); do
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'
    then
        echo "$file: no SPDX-License-Identifier line at the top"
        missing=1
    fi
done
exit $missing

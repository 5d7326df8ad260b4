#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time of each program next to a minimal C program that does
# nothing but exit. Goal: each program within 1.15x of it. Then lat2cyr
# and translitor filtering an empty input (hyperfine gives the commands
# /dev/null as standard input; so does the loop below).
#
#   bench/startup.sh [BUILD-DIR]     (default: build)
#
# Uses hyperfine when installed, else a timed loop.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'int main(void) { return 0; }\n' > "$work/minimal.c"
cc -O2 -o "$work/minimal" "$work/minimal.c"

export LC_ALL=C
commands=(
    "$work/minimal"
    "$build/hostname/hostname --help"
    "$build/translitor/translitor --help"
    "$build/pagefetch/pagefetch --help"
    # Filtering an empty input: lat2cyr loads its lists and maps its word
    # sets first (the build's copy of them); translitor has none.
    "$build/translitor/translitor"
    "$build/tree/bin/lat2cyr"
)

if command -v hyperfine >/dev/null; then
    hyperfine --shell=none --warmup 200 --runs 2000 --export-json \
        "$work/result.json" --output=null "${commands[@]}" >/dev/null
    python3 - "$work/result.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["mean"]
print(f"{'command':45} {'mean':>10} {'ratio':>7}")
for r in results:
    name = r["command"].split("/")[-1]
    print(f"{name:45} {r['mean'] * 1e6:8.0f}us {r['mean'] / base:7.3f}")
print(f"lat2cyr / translitor on an empty input: "
      f"{results[-1]['mean'] / results[-2]['mean']:.3f}")
PY
else
    for c in "${commands[@]}"; do
        start=$(date +%s%N)
        for _ in $(seq 1000); do $c </dev/null >/dev/null; done
        end=$(date +%s%N)
        echo "$c: $(( (end - start) / 1000000 ))us per run"
    done
fi

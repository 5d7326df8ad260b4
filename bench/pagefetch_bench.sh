#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# pagefetch's costs next to what it stands in for:
#
#   1. a 64 MB document from a loopback HTTP server: pagefetch (which probes
#      wget, runs it with the capture file as its output, and copies that
#      out once wget has succeeded) against wget run directly with the same
#      options, output through a pipe as to a reader. Goal: at most 1.25x.
#   2. the same with output into a regular file, as "pagefetch URL FILE >
#      out" (out on tmpfs where /dev/shm is one, else beside the capture
#      file; BENCH_OUT_DIR chooses), and again with TMPDIR on that tmpfs
#      when TMPDIR is elsewhere. Goal: at most 1.25x.
#   3. a small document through a pipe: start-up and the probe dominate.
#      Goal: at most 1.3x.
#   4. the fallback copy of a 64 MB FILE, no download tool on the search
#      path: pagefetch against cat. Goal: at most 1.1x.
#
#   bench/pagefetch_bench.sh [BUILD-DIR]     (default: build)
#
# The capture file goes to TMPDIR, or /tmp. Uses hyperfine when installed,
# else a timed loop; the figures are medians, which a busy machine spreads
# less than means. Runs as root inside a network namespace of its own with
# the loopback interface alone, so that nothing it starts can reach another
# machine; the server listens on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${PAGEFETCH_BENCH_NETNS:-} != 1 ]]; then
    [[ $(id -u) == 0 ]] || { echo "needs root for a network namespace" >&2; exit 1; }
    PAGEFETCH_BENCH_NETNS=1 exec unshare -n "$0" "$@"
fi
ip link set lo up
build=${1:-build}
pagefetch=$(realpath "$build/pagefetch/pagefetch")
work=$(mktemp -d)
server_pid=
cleanup() {
    exec 3>&- 2>/dev/null || true
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
    [[ -n ${out_dir:-} && $out_dir != "${BENCH_OUT_DIR:-}" ]] && rm -rf "$out_dir"
    rm -rf "$work"
}
trap cleanup EXIT

command -v wget >/dev/null || { echo "wget is not installed" >&2; exit 1; }
wget=$(command -v wget)
export LC_ALL=C

# The server ends when the descriptor 3 kept open here is closed.
mkfifo "$work/control"
/usr/bin/python3 tests/pagefetch_server.py < "$work/control" > "$work/port" &
server_pid=$!
exec 3> "$work/control"
for _ in $(seq 100); do
    [[ -s $work/port ]] && break
    sleep 0.05
done
port=$(head -n 1 "$work/port")
size=$((64 * 1024 * 1024))
large_url="http://127.0.0.1:$port/large?$size"
small_url="http://127.0.0.1:$port/doc"

out_dir=${BENCH_OUT_DIR:-}
if [[ -z $out_dir ]]; then
    out_dir=$work
    [[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs ]] &&
        out_dir=$(mktemp -d /dev/shm/pagefetch-bench-XXXXXX)
fi
out_file=$out_dir/out

printf 'fallback\n' > "$work/small-file"
head -c "$size" /dev/urandom > "$work/big-file"
mkdir "$work/no-tools"
# Only wget on the search path, as for a user who has it installed.
mkdir "$work/wget-only"
ln -s "$wget" "$work/wget-only/wget"

# Each command runs with the search path given before it: only wget for
# the fetch, no tool at all for the copy. Everything else is named by path.
# wget gets the options that pagefetch gives it.
fetch_path=$work/wget-only
wget_options="--no-show-progress --output-document - --dns-timeout 30 --connect-timeout 30 --tries 1 --user-agent pagefetch --"
large_pagefetch="$pagefetch -q $large_url $work/small-file"
large_wget="$wget $wget_options $large_url"
small_pagefetch="$pagefetch -q $small_url $work/small-file"
small_wget="$wget $wget_options $small_url"
copy_path=$work/no-tools
copy_pagefetch="$pagefetch -q http://127.0.0.1:1/ $work/big-file"
copy_cat="$(command -v cat) $work/big-file"
probe_wget="$wget --version"

# Sanity: each command delivers what it should.
cmp -s <(PATH=$fetch_path $large_pagefetch) <($large_wget 2>/dev/null) ||
    { echo "pagefetch and wget deliver different documents" >&2; exit 1; }
cmp -s <(PATH=$copy_path $copy_pagefetch) "$work/big-file" ||
    { echo "pagefetch's copy differs from FILE" >&2; exit 1; }

hyperfine=$(command -v hyperfine || true)
cat=$(command -v cat)

# run_once OUTPUT COMMAND: one run, its output into a pipe ("pipe") or
# into the file OUTPUT, made anew.
run_once() {
    if [[ $1 == pipe ]]; then
        $2 2>/dev/null | "$cat" >/dev/null
    else
        $2 2>/dev/null >"$1"
    fi
}

# measure PATH OUTPUT RUNS WARMUP COMMAND...: the median time of each
# command in milliseconds, one line each; OUTPUT as for run_once.
measure() {
    local path=$1 output=$2 runs=$3 warmup=$4
    shift 4
    if [[ -n $hyperfine ]]; then
        PATH=$path "$hyperfine" --shell=none --warmup "$warmup" \
            --runs "$runs" --output="$output" --export-json "$work/result.json" \
            "$@" >/dev/null 2>&1
        python3 -c '
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%.3f" % (r["median"] * 1000))' "$work/result.json"
    else
        local command run start end
        for command in "$@"; do
            for _ in $(seq "$warmup"); do
                PATH=$path run_once "$output" "$command"
            done
            : > "$work/times"
            for _ in $(seq "$runs"); do
                start=$(date +%s%N)
                PATH=$path run_once "$output" "$command"
                end=$(date +%s%N)
                echo $((end - start)) >> "$work/times"
            done
            python3 -c 'import statistics, sys; print("%.3f" % (statistics.median(int(l) for l in open(sys.argv[1])) / 1e6))' "$work/times"
        done
    fi
}

report() {
    local name=$1 goal=$2 ours=$3 theirs=$4 other=$5
    python3 -c '
import sys
name, goal, ours, theirs, other = sys.argv[1:]
ratio = float(ours) / float(theirs)
verdict = "within goal" if ratio <= float(goal) else "OVER GOAL"
print("%-34s pagefetch %8.3f ms  %-4s %8.3f ms  %.2fx (goal %sx, %s)"
      % (name, float(ours), other, float(theirs), ratio, goal, verdict))' \
        "$name" "$goal" "$ours" "$theirs" "$other"
}

mapfile -t large < <(measure "$fetch_path" pipe 30 3 "$large_pagefetch" \
    "$large_wget")
report "64 MB document, into a pipe" 1.25 "${large[0]}" "${large[1]}" wget
mapfile -t large < <(measure "$fetch_path" "$out_file" 30 3 \
    "$large_pagefetch" "$large_wget")
report "64 MB document, into a file" 1.25 "${large[0]}" "${large[1]}" wget
echo "  (the file on $(stat -f -c %T "$out_dir"), the capture file on" \
    "$(stat -f -c %T "${TMPDIR:-/tmp}"))"
if [[ $(stat -f -c %T "$out_dir") == tmpfs &&
      $(stat -f -c %T "${TMPDIR:-/tmp}") != tmpfs ]]; then
    env=$(command -v env)
    mapfile -t large < <(measure "$fetch_path" "$out_file" 30 3 \
        "$env TMPDIR=$out_dir $large_pagefetch" \
        "$env TMPDIR=$out_dir $large_wget")
    report "  the same, TMPDIR on tmpfs" 1.25 "${large[0]}" "${large[1]}" wget
fi
mapfile -t small < <(measure "$fetch_path" pipe 300 30 "$small_pagefetch" \
    "$small_wget" "$probe_wget")
report "small document from loopback" 1.3 "${small[0]}" "${small[1]}" wget
echo "  of which the wget probe alone (wget --version): ${small[2]} ms"
mapfile -t copy < <(measure "$copy_path" pipe 30 3 "$copy_pagefetch" \
    "$copy_cat")
report "fallback copy of 64 MB" 1.1 "${copy[0]}" "${copy[1]}" cat

#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang in BUILD_DIR and runs each for SECONDS
# (default 60) over a copy of its seed corpus; further arguments go to cmake.
# Exits non-zero when the build fails or the fuzzer finds a failing input;
# the input is left in BUILD_DIR.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS [CMAKE-OPTION...]]" >&2
    exit 2
fi
build=$1
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
source_dir=$(cd "$(dirname "$0")/.." && pwd)

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -DLEXORA_FUZZ=ON \
    -DLEXORA_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --target transliterate_fuzz lat2cyr_fuzz -j "$(nproc)"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/transliterate" "$corpus/lat2cyr"
cp "$source_dir"/fuzz/corpus/* "$corpus/transliterate"/
cp "$source_dir"/fuzz/lat2cyr_corpus/* "$corpus/lat2cyr"/
cd "$build"
./fuzz/transliterate_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -dict="$source_dir/fuzz/transliterate.dict" \
    -artifact_prefix="$PWD/" "$corpus/transliterate"
# Lines longer than a chunk may be reach the cut rule's fallback.
./fuzz/lat2cyr_fuzz -max_total_time="$seconds" -max_len=12000 -timeout=10 \
    -artifact_prefix="$PWD/lat2cyr-" "$corpus/lat2cyr"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the package and runs its whole test suite.
#
#   tests/run.sh [CMAKE-OPTION...]
#
# BUILD_DIR names the build directory (default: build). When run as root on
# a machine that lacks what the build and the tests use, the missing Debian
# packages are installed first.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}

# hunspell-sr and hunspell-en-us are the dictionaries lat2cyr's word sets
# are made from when it is built; icu-devtools gives the benchmarks uconv.
packages=(cmake g++ googletest libgtest-dev locales binutils
          python3 wget curl lynx groff-base man-db dpkg-dev tmux
          bash-completion git hunspell-sr hunspell-en-us icu-devtools)
# Status 1: not root, so the tests that need a missing package skip.
tests/install_packages.sh "${packages[@]}" || (($? == 1))

cmake -S . -B "$build_dir" "$@"
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

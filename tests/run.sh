#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the package with its tests and runs the test suite.
#
#   tests/run.sh [CMAKE-OPTION...]
#
# BUILD_DIR names the build directory (default: build). When run as root on
# a machine that lacks what the build and the tests use, the missing Debian
# packages are installed first. The tests labelled "ci", which build the
# package again from copies of its sources, are left to .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}

# What the tests run besides the programs; ./build.sh installs what the
# build itself needs. file is what CPack's Debian generator reads the
# programs with; icu-devtools gives the benchmarks uconv.
packages=(googletest libgtest-dev locales binutils wget curl lynx
          groff-base man-db dpkg-dev file tmux bash-completion zsh fish git
          icu-devtools)
# Status 1: not root, so the tests that need a missing package skip.
tests/install_packages.sh "${packages[@]}" || (($? == 1))

./build.sh -DLEXORA_TESTS=ON "$@"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" -LE '^ci$'

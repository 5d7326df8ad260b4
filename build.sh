#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds the package on every core.
#
#   ./build.sh [CMAKE-OPTION...]
#
# BUILD_DIR names the build directory (default: build). Run as root, it
# first installs the Debian packages that the build needs and that are
# missing; run as another user without them, it names them and stops.
set -euo pipefail
cd "$(dirname "$0")"
build_dir=${BUILD_DIR:-build}

# hunspell-sr and hunspell-en-us are the dictionaries lat2cyr's word sets
# are made from.
packages=(cmake g++ make python3 hunspell-sr hunspell-en-us)
tests/install_packages.sh "${packages[@]}"

cmake -S . -B "$build_dir" "$@"
cmake --build "$build_dir" -j "$(nproc)"

# SPDX-License-Identifier: GPL-3.0-or-later
# The part of a cross toolchain that every Debian cross compiler shares;
# the toolchain file of each processor sets LEXORA_TARGET_TRIPLET and
# LEXORA_TARGET_QEMU first, then includes this.
#
#   cmake -S . -B BUILD -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x.cmake \
#         [-DLEXORA_TARGET_ROOT=DIR]
#
# LEXORA_TARGET_ROOT is the run-time root of the target: its C library,
# libstdc++, gconv modules and locales in the places the target's own
# Debian puts them; tests/cross.sh unpacks one from the target's packages.
# qemu-user looks there first for every file the program opens, so that
# the target's programs find the target's own files instead of the host's,
# whose byte order may differ. Without it the cross packages' directory
# serves, which has no gconv modules and no locales: a big-endian build
# then stops where it runs translitor in C.UTF-8 to make sr@latin.po.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${LEXORA_TARGET_PROCESSOR})
set(CMAKE_C_COMPILER ${LEXORA_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LEXORA_TARGET_TRIPLET}-g++)

set(LEXORA_TARGET_ROOT /usr/${LEXORA_TARGET_TRIPLET} CACHE PATH
    "Run-time root of the target, for qemu-user's -L")
# Every program that the build or the tests run goes through qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR ${LEXORA_TARGET_QEMU} -L
    ${LEXORA_TARGET_ROOT})

# Libraries and headers (GoogleTest too) only of the target; programs, such
# as python3 or readelf, of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LEXORA_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

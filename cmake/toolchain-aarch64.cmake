# SPDX-License-Identifier: GPL-3.0-or-later
# 64-bit Arm: Debian's g++-aarch64-linux-gnu, run under qemu-aarch64.
set(LEXORA_TARGET_PROCESSOR aarch64)
set(LEXORA_TARGET_TRIPLET aarch64-linux-gnu)
set(LEXORA_TARGET_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)

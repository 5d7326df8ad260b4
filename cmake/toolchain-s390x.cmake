# SPDX-License-Identifier: GPL-3.0-or-later
# IBM Z, big-endian: Debian's g++-s390x-linux-gnu, run under qemu-s390x.
set(LEXORA_TARGET_PROCESSOR s390x)
set(LEXORA_TARGET_TRIPLET s390x-linux-gnu)
set(LEXORA_TARGET_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)

// SPDX-License-Identifier: GPL-3.0-or-later
// Writes GNU MO message catalogues, the binary form in which the C library's
// message lookup reads translations. Shared by the build, which compiles the
// package's catalogues, and by the tests, which write small ones of their own.
#pragma once

#include <string>
#include <utility>
#include <vector>

// (original, translation) pairs. The header entry is the one whose original
// is empty.
using mo_messages = std::vector<std::pair<std::string, std::string>>;

// The order of the bytes of each number in the file. Readers tell it by the
// magic number, so either is read anywhere; the build writes little-endian
// catalogues on every processor, so that they are the same bytes wherever
// they are made.
enum class mo_byte_order { little_endian, big_endian };

// The bytes of an MO file that holds the messages, given in any order. The
// originals must be distinct.
std::string mo_image(mo_messages messages,
                     mo_byte_order order = mo_byte_order::little_endian);

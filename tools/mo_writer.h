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

// The bytes of an MO file that holds the messages, given in any order. The
// originals must be distinct.
std::string mo_image(mo_messages messages);

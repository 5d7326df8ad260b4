// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine's tests share: the shipped lists and conversions, which
// compare the fast path with the general one, as checks of GoogleTest.
#pragma once

#include "lat2cyr/engine_paths.h"
#include "translitor/transliterate.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <stdint.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// The shipped lists and word sets, checked to have loaded.
inline const lat2cyr_lexicon &shipped()
{
    const shipped_lists &lists = load_shipped();
    static bool checked = [&] {
        EXPECT_EQ(lists.status, LAT2CYR_LOADED)
            << lists.failed << ":" << lists.bad_line;
        return true;
    }();
    (void)checked;
    return lists.lexicon;
}

// The conversion, checked to be the same bytes and state on every path.
inline std::string convert(const std::string &text, lat2cyr_state *state,
                           const lat2cyr_lexicon &lexicon = shipped())
{
    path_conversion c =
        convert_on_every_path(text.data(), text.size(), state, lexicon);
    EXPECT_TRUE(c.agreement != path_agreement::other_bytes)
        << "fast path" << (c.setting.sse2 ? " with SSE2" : "") << " on "
        << text;
    EXPECT_TRUE(c.agreement != path_agreement::other_state)
        << "state after the fast path on " << text;
    return c.bytes;
}

inline std::string convert(const std::string &text,
                           const lat2cyr_lexicon &lexicon = shipped())
{
    lat2cyr_state state = {};
    return convert(text, &state, lexicon);
}

inline std::string to_latin(const std::string &text)
{
    size_t length;
    char *out = cyrillic_to_latin(text.data(), text.size(), &length);
    std::string bytes(out, length);
    free(out);
    return bytes;
}

// A row of a unit's table: the input and the bytes it gives.
struct engine_case {
    const char *name;
    std::string input;
    std::string output;
};

inline void PrintTo(const engine_case &c, std::ostream *os)
{
    *os << c.name << ": " << c.input;
}

inline std::string
engine_case_name(const testing::TestParamInfo<engine_case> &info)
{
    return info.param.name;
}

// A lexicon of the given lines alone, for tests of the rules that must not
// depend on the shipped lists.
inline lat2cyr_lexicon small_lexicon(
    std::initializer_list<std::pair<lat2cyr_list, const char *>> lines)
{
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    for (const auto &[list, line] : lines)
        EXPECT_EQ(lat2cyr_add_line(&lexicon, list, line, strlen(line)),
                  LAT2CYR_LOADED)
            << line;
    return lexicon;
}

// What a compiled catalogue holds: its messages split into lines, or why
// it is no catalogue.
struct mo_text {
    bool present = false; // the file could be opened
    std::string problem;  // empty for a well-formed catalogue
    std::vector<std::string> lines;
};

// Reads the catalogue at path. Its numbers are in the byte order of the
// machine that wrote it, which the magic number shows: read in the other
// order, 0x950412de is 0xde120495.
inline mo_text mo_lines(const std::string &path)
{
    mo_text mo;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return mo;
    mo.present = true;
    std::string data((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
    const uint32_t magic = 0x950412de;
    bool swapped = false;
    auto word = [&](size_t at) {
        uint32_t value;
        memcpy(&value, data.data() + at, 4);
        return swapped ? __builtin_bswap32(value) : value;
    };
    if (data.size() < 28) {
        mo.problem = "shorter than the header of a catalogue";
        return mo;
    }
    swapped = word(0) == __builtin_bswap32(magic);
    if (word(0) != magic) {
        mo.problem = "no catalogue's magic number in either byte order";
        return mo;
    }
    uint32_t count = word(8), translations = word(16);
    if (translations > data.size() ||
        count > (data.size() - translations) / 8) {
        mo.problem = "the table of translations runs past the end";
        return mo;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint32_t length = word(translations + 8 * i);
        uint32_t offset = word(translations + 8 * i + 4);
        if ((size_t)offset + length > data.size()) {
            mo.problem =
                "translation " + std::to_string(i) + " runs past the end";
            return mo;
        }
        std::istringstream text(data.substr(offset, length));
        for (std::string line; std::getline(text, line);)
            for (size_t from = 0;;) {
                size_t nul = line.find('\0', from);
                mo.lines.push_back(line.substr(from, nul - from));
                if (nul == std::string::npos)
                    break;
                from = nul + 1;
            }
    }
    return mo;
}

// Only these catalogues of the system may be read here.
inline const char *const development_domains[] = {
    "glib20",    "gtk20-properties", "gdk-pixbuf", "avahi",
    "appstream", "iso_3166-1",       "iso_4217",   nullptr,
};

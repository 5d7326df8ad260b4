// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine's tests share: the shipped lists and conversions.
#pragma once

#include "lat2cyr/latin_to_cyrillic.h"
#include "translitor/transliterate.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

// The shipped lists and word sets, loaded from the build tree once.
inline const lat2cyr_lexicon &shipped()
{
    static lat2cyr_lexicon lexicon = [] {
        lat2cyr_lexicon l;
        lat2cyr_lexicon_init(&l);
        char *failed = nullptr;
        size_t bad_line = 0;
        int status =
            lat2cyr_load_defaults(&l, LAT2CYR_DATA_DIR, &failed, &bad_line);
        EXPECT_EQ(status, 0) << (failed ? failed : "") << ":" << bad_line;
        free(failed);
        return l;
    }();
    return lexicon;
}

inline std::string convert(const std::string &text, lat2cyr_state *state,
                           const lat2cyr_lexicon &lexicon = shipped())
{
    size_t length = 12345;
    char *out = latin_to_cyrillic(&lexicon, state, text.data(), text.size(),
                                  &length);
    std::string bytes(out, length);
    free(out);
    return bytes;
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

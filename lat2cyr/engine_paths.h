// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped lists and the conversion on every setting of the fast path,
// without GoogleTest, so that the unit tests and the fuzz target load and
// compare the same way.
#pragma once

#include "lat2cyr/fast_path.h"
#include "lat2cyr/latin_to_cyrillic.h"
#include "lat2cyr/lexicon.h"

#include <stdlib.h>
#include <string.h>

#include <string>

// The shipped lists and word sets, loaded from the build tree once, and
// how the loading went.
struct shipped_lists {
    lat2cyr_lexicon lexicon;
    lat2cyr_load_result status = LAT2CYR_LOADED;
    std::string failed; // the file it could not load
    size_t bad_line = 0;
};

inline const shipped_lists &load_shipped()
{
    static shipped_lists lists = [] {
        shipped_lists l;
        lat2cyr_lexicon_init(&l.lexicon);
        char *failed = nullptr;
        l.status = lat2cyr_load_defaults(&l.lexicon, LAT2CYR_DATA_DIR, &failed,
                                         &l.bad_line);
        if (failed)
            l.failed = failed;
        free(failed);
        return l;
    }();
    return lists;
}

// The settings of the fast path that some processor runs: the general path
// alone, the fast path without its SSE2 part, and (where built) with it.
inline const lat2cyr_engine::fast_path_switch path_settings[] = {
    {.words = false, .sse2 = false},
    {.words = true, .sse2 = false},
#if LAT2CYR_SSE2
    {.words = true, .sse2 = true},
#endif
};

// The conversion with the fast path set as given, which is put back after.
inline std::string convert_on(lat2cyr_engine::fast_path_switch setting,
                              const char *text, size_t length,
                              lat2cyr_state *state,
                              const lat2cyr_lexicon &lexicon)
{
    lat2cyr_engine::fast_path_switch saved = lat2cyr_engine::fast_path;
    lat2cyr_engine::fast_path = setting;
    size_t out_length = 12345;
    char *out = latin_to_cyrillic(&lexicon, state, text, length, &out_length);
    lat2cyr_engine::fast_path = saved;
    std::string bytes(out, out_length);
    free(out);
    return bytes;
}

// Whether the fast path gave what the general path gave.
enum class path_agreement {
    same,
    other_bytes, // other output
    other_state, // the same output, another state after it
};

struct path_conversion {
    std::string bytes; // the general path's
    path_agreement agreement = path_agreement::same;
    // The first setting that disagreed, when one did.
    lat2cyr_engine::fast_path_switch setting = {};
};

// The conversion on the general path, which leaves its state in state,
// compared with every other setting of the fast path from the same state.
inline path_conversion convert_on_every_path(const char *text, size_t length,
                                             lat2cyr_state *state,
                                             const lat2cyr_lexicon &lexicon)
{
    lat2cyr_state before = *state;
    path_conversion result;
    for (const lat2cyr_engine::fast_path_switch &setting : path_settings) {
        lat2cyr_state path_state = before;
        std::string bytes =
            convert_on(setting, text, length, &path_state, lexicon);
        if (!setting.words) {
            result.bytes = bytes;
            *state = path_state;
            continue;
        }
        if (result.agreement != path_agreement::same)
            continue;
        if (bytes != result.bytes)
            result.agreement = path_agreement::other_bytes;
        else if (memcmp(&path_state, state, sizeof *state) != 0)
            result.agreement = path_agreement::other_state;
        else
            continue;
        result.setting = setting;
    }
    return result;
}

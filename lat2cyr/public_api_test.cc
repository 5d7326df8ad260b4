// SPDX-License-Identifier: GPL-3.0-or-later
// The engine as a program outside it sees it: the public header alone,
// which keeps the lexicon's layout to the engine.

#include "lat2cyr/latin_to_cyrillic.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

// Asking for the size of a type that is only declared makes the requirement fail, so the concept
// yields false instead of a compile error.
template <class T>
concept complete_type = requires
{
    sizeof(T);
};
static_assert(!complete_type<lat2cyr_lexicon>,
              "the lexicon's layout is the engine's own");

// Each call starts from a zeroed state, so nothing carries over between conversions. The result is
// built from the returned length before the buffer, which the caller owns, is freed.
std::string convert(const lat2cyr_lexicon *lexicon, const std::string &text)
{
    lat2cyr_state state = {};
    size_t length = 0;
    char *out =
        latin_to_cyrillic(lexicon, &state, text.data(), text.size(), &length);
    std::string result(out, length);
    free(out);
    return result;
}

TEST(PublicApi, LoadsSetsOptionsAndConverts)
{
    lat2cyr_lexicon *lexicon = lat2cyr_lexicon_new();
    char *failed = nullptr;
    size_t bad_line = 0;
    ASSERT_EQ(
        lat2cyr_load_defaults(lexicon, LAT2CYR_DATA_DIR, &failed, &bad_line),
        LAT2CYR_LOADED)
        << (failed ? failed : "");
    EXPECT_EQ(convert(lexicon, "HTML i reka\n"), "ХТМЛ и река\n");
    // English words are not kept here, so HTML staying Latin below comes from the acronym option
    // alone.
    lat2cyr_set_word_options(lexicon,
                             {.keep_acronyms = true, .keep_english = false});
    EXPECT_EQ(convert(lexicon, "HTML i reka\n"), "HTML и река\n");
    lat2cyr_lexicon_delete(lexicon);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The letters: UTF-8, the one two-byte encoder, the letter table, and
// accent marks, which stay on the converted letter.

#include "lat2cyr/letters.h"

#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace lat2cyr_engine;

TEST(Letters, EncoderAndDecoderAgreeOnEveryTwoByteCharacter)
{
    for (uint32_t cp = 0x80; cp < 0x800; cp++) {
        unsigned char bytes[2];
        encode_two(cp, bytes);
        uint32_t back = 0;
        ASSERT_EQ(decode(bytes, bytes + 2, &back), 2u) << cp;
        EXPECT_EQ(back, cp);
    }
}

TEST(Letters, TableIsTheLetterFunction)
{
    for (uint32_t b = 0; b < 128; b++) {
        uint32_t cp = cyrillic_letter(b);
        uint32_t from_table = 0;
        if (ascii_bytes[b][0])
            decode(ascii_bytes[b], ascii_bytes[b] + 2, &from_table);
        EXPECT_EQ(from_table, cp) << b;
    }
}

// Words with accent marks, by the letters they are written with: a
// combining mark as translitor writes it, and the letters with a macron, a
// double grave or an inverted breve in one character.
class accent : public testing::TestWithParam<engine_case> {};

TEST_P(accent, Converts)
{
    lat2cyr_lexicon none = small_lexicon({});
    EXPECT_EQ(convert(GetParam().input, none), GetParam().output);
    lat2cyr_lexicon_free(&none);
}

const engine_case accent_cases[] = {
    {"circumflex_combining",
     "ko\xCC\x82"
     "d",
     "ко\xCC\x82"
     "д"},
    {"acute_combining",
     "ru\xCC\x81"
     "ka",
     "ру\xCC\x81"
     "ка"},
    {"grave_combining",
     "vo\xCC\x80"
     "da",
     "во\xCC\x80"
     "да"},
    {"macron_combining",
     "gra\xCC\x84"
     "d",
     "гра\xCC\x84"
     "д"},
    {"double_grave_combining",
     "gra\xCC\x8F"
     "d",
     "гра\xCC\x8F"
     "д"},
    {"inverted_breve_combining",
     "ru\xCC\x91"
     "ka",
     "ру\xCC\x91"
     "ка"},
    {"syllabic_r",
     "sr\xCC\x8F"
     "p",
     "ср\xCC\x8F"
     "п"},
    {"capital_with_mark",
     "KO\xCC\x82"
     "D",
     "КО\xCC\x82"
     "Д"},
    {"two_marks",
     "ra\xCC\x84\xCC\x81"
     "d",
     "ра\xCC\x84\xCC\x81"
     "д"},
    {"double_grave_precomposed", "grȁd",
     "гра\xCC\x8F"
     "д"},
    {"inverted_breve_precomposed", "rȗka Ȑt",
     "ру\xCC\x91"
     "ка Р\xCC\x8F"
     "т"},
    {"macron_precomposed", "rāka",
     "ра\xCC\x84"
     "ка"},
    {"macron_letters_of_their_own", "ī ū", "ӣ ӯ"},
    {"grave_letters_of_their_own", "sè", "сѐ"},
    {"mark_on_a_consonant_is_foreign",
     "k\xCC\x82"
     "od",
     "k\xCC\x82"
     "od"},
    {"caron_is_no_accent",
     "c\xCC\x8C"
     "as",
     "c\xCC\x8C"
     "as"},
    {"acute_precomposed_is_foreign", "café Réunion", "café Réunion"},
    {"circumflex_precomposed_is_foreign", "Côte", "Côte"},
};

INSTANTIATE_TEST_SUITE_P(Letters, accent, testing::ValuesIn(accent_cases),
                         engine_case_name);

// Cyrillic words with accent marks come back through translitor.
TEST(Letters, AccentedCyrillicComesBack)
{
    lat2cyr_lexicon none = small_lexicon({});
    const char *const words[] = {
        "ко\xCC\x82"
        "д",
        "гра\xCC\x8F"
        "д",
        "ру\xCC\x81"
        "ка",
        "во\xCC\x80"
        "да",
        "ср\xCC\x8F"
        "п",
        "Ру\xCC\x91"
        "ка",
        "ра\xCC\x84"
        "д",
        "КО\xCC\x82"
        "Д",
        nullptr,
    };
    for (const char *const *word = words; *word; word++)
        EXPECT_EQ(convert(to_latin(*word), none), *word) << to_latin(*word);
    lat2cyr_lexicon_free(&none);
}

} // namespace

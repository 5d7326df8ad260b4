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

// Of all 256 bytes, the letters that Serbian does not write, in either
// case, and nothing else.
TEST(Letters, ForeignAsciiIsQWXYAlone)
{
    const std::string foreign = "qwxyQWXY";
    for (unsigned b = 0; b < 256; b++)
        EXPECT_EQ(is_foreign_ascii((unsigned char)b),
                  b != 0 && foreign.find((char)b) != std::string::npos)
            << b;
}

// Words with accent marks, by the letters they are written with: a
// combining mark as translitor writes it, and the letters with a macron, a
// double grave or an inverted breve in one character.
class Accent : public testing::TestWithParam<engine_case> {};

TEST_P(Accent, Converts)
{
    lat2cyr_lexicon none = small_lexicon({});
    EXPECT_EQ(convert(GetParam().input, none), GetParam().output);
    lat2cyr_lexicon_free(&none);
}

const engine_case accent_cases[] = {
    {"CircumflexCombining",
     "ko\xCC\x82"
     "d",
     "ко\xCC\x82"
     "д"},
    {"AcuteCombining",
     "ru\xCC\x81"
     "ka",
     "ру\xCC\x81"
     "ка"},
    {"GraveCombining",
     "vo\xCC\x80"
     "da",
     "во\xCC\x80"
     "да"},
    {"MacronCombining",
     "gra\xCC\x84"
     "d",
     "гра\xCC\x84"
     "д"},
    {"DoubleGraveCombining",
     "gra\xCC\x8F"
     "d",
     "гра\xCC\x8F"
     "д"},
    {"InvertedBreveCombining",
     "ru\xCC\x91"
     "ka",
     "ру\xCC\x91"
     "ка"},
    {"SyllabicR",
     "sr\xCC\x8F"
     "p",
     "ср\xCC\x8F"
     "п"},
    {"CapitalWithMark",
     "KO\xCC\x82"
     "D",
     "КО\xCC\x82"
     "Д"},
    {"TwoMarks",
     "ra\xCC\x84\xCC\x81"
     "d",
     "ра\xCC\x84\xCC\x81"
     "д"},
    {"DoubleGravePrecomposed", "grȁd",
     "гра\xCC\x8F"
     "д"},
    {"InvertedBrevePrecomposed", "rȗka Ȑt",
     "ру\xCC\x91"
     "ка Р\xCC\x8F"
     "т"},
    {"MacronPrecomposed", "rāka",
     "ра\xCC\x84"
     "ка"},
    {"MacronLettersOfTheirOwn", "ī ū", "ӣ ӯ"},
    {"GraveLettersOfTheirOwn", "sè", "сѐ"},
    {"MarkOnAConsonantIsForeign",
     "k\xCC\x82"
     "od",
     "k\xCC\x82"
     "od"},
    {"CaronIsNoAccent",
     "c\xCC\x8C"
     "as",
     "c\xCC\x8C"
     "as"},
    {"AcutePrecomposedIsForeign", "café Réunion", "café Réunion"},
    {"CircumflexPrecomposedIsForeign", "Côte", "Côte"},
};

INSTANTIATE_TEST_SUITE_P(Letters, Accent, testing::ValuesIn(accent_cases),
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

// The byte tests that every unit asks: one of Č Ć Đ Š Ž, and where lj, nj
// or dž stands.
TEST(LetterBytes, SerbianLettersAndNoOthers)
{
    for (const char *letter :
         {"Č", "Ć", "Đ", "Š", "Ž", "č", "ć", "đ", "š", "ž"})
        EXPECT_TRUE(serbian_letter_bytes(letter[0], letter[1])) << letter;
    for (const char *letter : {"Ī", "ī", "Ū", "Ď", "ď", "Ň"})
        EXPECT_FALSE(serbian_letter_bytes(letter[0], letter[1])) << letter;
    unsigned char lower[2];
    lower_word((const unsigned char *)"Đ", 2, lower);
    EXPECT_EQ(std::string((char *)lower, 2), "đ");
}

TEST(LetterBytes, Digraphs)
{
    struct {
        const char *text;
        size_t small, any_case;
    } rows[] = {
        {"lj", 2, 2}, {"nj", 2, 2}, {"dž", 3, 3}, {"Lj", 0, 2}, {"NJ", 0, 2},
        {"DŽ", 0, 3}, {"dŽ", 0, 3}, {"l", 0, 0},  {"jl", 0, 0}, {"dz", 0, 0},
    };
    for (const auto &row : rows) {
        const unsigned char *p = (const unsigned char *)row.text;
        const unsigned char *end = p + strlen(row.text);
        EXPECT_EQ(digraph_length_at(p, end), row.small) << row.text;
        EXPECT_EQ(digraph_length_in_any_case(p, end), row.any_case) << row.text;
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The word sets that the build makes from dictionaries, and the rules that
// read them, on a small lexicon of the tests' own (testdata/): its affix
// rules have conditions, a prefix and cross products.
#include "lat2cyr/latin_to_cyrillic.h"

#include "lat2cyr/lexicon.h"
#include "lat2cyr/test_support.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <string>

namespace {

const lat2cyr_lexicon &small_lexicon()
{
    static lat2cyr_lexicon lexicon = [] {
        lat2cyr_lexicon l;
        lat2cyr_lexicon_init(&l);
        EXPECT_EQ(lat2cyr_map(&l, LAT2CYR_TEST_WORD_SETS), 0)
            << LAT2CYR_TEST_WORD_SETS << ": " << strerror(errno);
        return l;
    }();
    return lexicon;
}

struct rule_case {
    const char *name;
    std::string input;
    std::string output;
};

void PrintTo(const rule_case &c, std::ostream *os)
{
    *os << c.name << ": " << c.input;
}

std::string rule_name(const testing::TestParamInfo<rule_case> &info)
{
    return info.param.name;
}

class dictionary_rule : public testing::TestWithParam<rule_case> {};

TEST_P(dictionary_rule, Converts)
{
    EXPECT_EQ(convert(GetParam().input, small_lexicon()), GetParam().output);
}

const rule_case dictionary_cases[] = {
    // The English letter pair ee yields to the dictionary.
    {"serbian_form_with_english_pair", "višeetažni", "вишеетажни"},
    {"suffix_form_with_english_pair", "freeom", "фрееом"},
    // "em" follows only c: freeem is no form, so the pair rules.
    {"suffix_whose_condition_fails", "freeem", "freeem"},
    {"pair_in_no_form", "freeze", "freeze"},
    // lj, nj, dž as the Cyrillic forms have them.
    {"two_letters_in_stem", "injekcija", "инјекција"},
    {"two_letters_after_prefix_and_suffix", "nekonjugovanom", "неконјугованом"},
    {"two_letters_in_capitals", "NEKONJUGOVAN", "НЕКОНЈУГОВАН"},
    {"two_letters_in_name", "Andžejom", "Анджејом"},
    {"one_letter_in_known_form", "konjom", "коњом"},
    {"one_letter_in_unknown_form", "injekcijem", "ињекцијем"},
    // English words stay Latin in quotes only.
    {"quoted_english_word", "„default“ i \"the\"", "„default“ и \"the\""},
    {"english_word_outside_quotes", "default", "дефаулт"},
    {"quoted_serbian_form", "„stil“ i „vremena“", "„стил“ и „времена“"},
    {"quoted_english_and_serbian_form", "„free“", "„free“"},
    {"quoted_english_with_hyphen", "„local-the“,", "„local-the“,"},
    {"hyphen_compound_with_latin_part", "local-only", "local-only"},
    {"hyphen_compound_serbian", "stil-vremena", "стил-времена"},
    // Settings: name=value.
    {"setting", "free=the", "free=the"},
    {"setting_with_translated_placeholder", "bs=VREMENA", "bs=ВРЕМЕНА"},
    {"setting_in_serbian_words", "„stil=vremena“", "„стил=времена“"},
    // Shapes.
    {"letter_and_number", "B5, a2 i D65", "Б5, а2 и Д65"},
    {"letter_and_long_number", "i386", "i386"},
    {"serbian_word_and_number", "vremena12 stil3", "времена12 стил3"},
    {"other_word_and_number", "spark64", "spark64"},
    {"hyphen_compound_with_serbian_part", "ppc-stil", "ppc-стил"},
    {"constant_name", "PANGO_STRETCH", "PANGO_STRETCH"},
    {"translated_constant", "STIL_VREMENA", "СТИЛ_ВРЕМЕНА"},
    {"english_identifier", "the_local_only i local_t",
     "the_local_only и local_t"},
    {"serbian_identifier", "stil_vremena i free_stil",
     "стил_времена и фрее_стил"},
    {"translated_constant_with_serbian_letter", "G_GNUC_VREMENŠ",
     "Г_ГНУЦ_ВРЕМЕНШ"},
    {"acronym_with_case_ending", "PANGO-om", "ПАНГО-ом"},
    {"acronym_converted", "HTML i GMT", "ХТМЛ и ГМТ"},
    {"copyright_sign", "(C) 2026, (c), C i (C++)", "(C) 2026, (c), Ц и (Ц++)"},
};
INSTANTIATE_TEST_SUITE_P(SmallLexicon, dictionary_rule,
                         testing::ValuesIn(dictionary_cases), rule_name);

// Lines that a translation left in English keep their Latin, judged by
// their first eight words.
const rule_case line_cases[] = {
    {"english_line", "the local only default.\n", "the local only default.\n"},
    {"english_line_without_line_end", "The local, default",
     "The local, default"},
    {"two_english_words_are_not_enough", "the local stil\n",
     "тхе лоцал стил\n"},
    {"serbian_word_in_it", "the local only default i stil\n",
     "тхе лоцал only дефаулт и стил\n"},
    {"serbian_letter_in_it", "the local default vremenaž\n",
     "тхе лоцал дефаулт временаж\n"},
    {"each_line_alone", "stil i vremena\nthe local default\nstil\n",
     "стил и времена\nthe local default\nстил\n"},
    {"words_past_the_eighth_are_not_judged",
     "the local default the local default the local i stil\n",
     "the local default the local default the local i stil\n"},
    {"chunks_with_other_letters_convert",
     "the local default the only ko\xCC\x82"
     "d\n",
     "the local default the only ко\xCC\x82"
     "д\n"},
};
INSTANTIATE_TEST_SUITE_P(EnglishLines, dictionary_rule,
                         testing::ValuesIn(line_cases), rule_name);

TEST(EnglishLines, LongLineIsNeverEnglish)
{
    std::string line;
    while (line.size() < lat2cyr_long_line)
        line += "the local default ";
    std::string converted = convert(line + "\n", small_lexicon());
    EXPECT_TRUE(converted.starts_with("тхе лоцал дефаулт тхе лоцал "))
        << converted.substr(0, 80);
    // One byte shorter than the limit, it is English.
    std::string short_line = line.substr(0, lat2cyr_long_line - 2);
    EXPECT_EQ(convert(short_line + "\n", small_lexicon()), short_line + "\n");
}

TEST(EnglishLines, EmptyPoMessage)
{
    // Two empty pieces: a message with no text at all.
    lat2cyr_state state = {};
    state.po = true;
    std::string po = "msgid \"x\"\nmsgstr \"\"\n\"\"\n";
    EXPECT_EQ(convert(po, &state, small_lexicon()), po);
}

TEST(EnglishLines, PoMessageAsPlainText)
{
    lat2cyr_state state = {};
    state.po = true;
    std::string po = "msgid \"x\"\n"
                     "msgstr \"\"\n"
                     "\"stil\\n\"\n"
                     "\"the local \"\n"
                     "\"default\\n\"\n";
    EXPECT_EQ(convert(po, &state, small_lexicon()), "msgid \"x\"\n"
                                                    "msgstr \"\"\n"
                                                    "\"стил\\n\"\n"
                                                    "\"the local \"\n"
                                                    "\"default\\n\"\n");
}

TEST(KeepAcronyms, EveryWordInCapitalsStaysLatin)
{
    lat2cyr_lexicon lexicon = small_lexicon();
    lexicon.keep_acronyms = true;
    EXPECT_EQ(convert("HTML, GMT i ČKD; Lj. Vreme XVI", lexicon),
              "HTML, GMT и ČKD; Љ. Време XVI");
    EXPECT_EQ(convert("PANGO_STRETCH STIL_VREMENA", lexicon),
              "PANGO_STRETCH STIL_VREMENA");
}

struct map_case {
    const char *name;
    std::string content; // the file's bytes; "" with missing: no file
    bool missing;
    int status;
};

std::string map_name(const testing::TestParamInfo<map_case> &info)
{
    return info.param.name;
}

class word_set_file : public testing::TestWithParam<map_case> {};

TEST_P(word_set_file, IsMappedOrRefused)
{
    const map_case &c = GetParam();
    temp_dir dir;
    std::string path = dir.path + "/words.bin";
    if (!c.missing)
        path = dir.file("words.bin", c.content);
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    errno = 0;
    EXPECT_EQ(lat2cyr_map(&lexicon, path.c_str()), c.status);
    if (c.missing) {
        EXPECT_EQ(errno, ENOENT);
    }
    // A refused file leaves the lexicon empty.
    if (c.status != 0) {
        EXPECT_EQ(lexicon.map, nullptr);
    }
    lat2cyr_lexicon_free(&lexicon);
}

// The header alone: the magic and three empty sets (one unused edge).
std::string header(uint32_t offset, uint32_t count, uint32_t start)
{
    std::string bytes("LXLEX\0\0\2", 8);
    for (int set = 0; set < 3; set++)
        for (uint32_t value : {offset, count, start})
            for (int i = 0; i < 4; i++)
                bytes += (char)(value >> (8 * i) & 0xFF);
    return bytes;
}

const map_case map_cases[] = {
    {"missing", "", true, -1},
    {"empty", "", false, -3},
    {"other_version",
     "LXLEX\0\0\1" + header(44, 1, 0).substr(8) + std::string(4, '\0'), false,
     -3},
    {"edges_past_the_end", header(44, 2, 0) + std::string(4, '\0'), false, -3},
    {"start_past_the_edges", header(44, 1, 1) + std::string(4, '\0'), false,
     -3},
    {"unaligned_edges", header(45, 1, 0) + std::string(5, '\0'), false, -3},
    {"empty_sets", header(44, 1, 0) + std::string(4, '\0'), false, 0},
};
INSTANTIATE_TEST_SUITE_P(Refusals, word_set_file, testing::ValuesIn(map_cases),
                         map_name);

} // namespace

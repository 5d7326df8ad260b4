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
#include <stdlib.h>
#include <unistd.h>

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

class DictionaryRule : public testing::TestWithParam<rule_case> {};

TEST_P(DictionaryRule, Converts)
{
    EXPECT_EQ(convert(GetParam().input, small_lexicon()), GetParam().output);
}

const rule_case dictionary_cases[] = {
    // The English letter pair ee yields to the dictionary.
    {"SerbianFormWithEnglishPair", "višeetažni", "вишеетажни"},
    {"SuffixFormWithEnglishPair", "freeom", "фрееом"},
    // "em" follows only c: freeem is no form, so the pair rules.
    {"SuffixWhoseConditionFails", "freeem", "freeem"},
    {"PairInNoForm", "freeze", "freeze"},
    // lj, nj, dž as the Cyrillic forms have them.
    {"TwoLettersInStem", "injekcija", "инјекција"},
    {"TwoLettersAfterPrefixAndSuffix", "nekonjugovanom", "неконјугованом"},
    {"TwoLettersInCapitals", "NEKONJUGOVAN", "НЕКОНЈУГОВАН"},
    {"TwoLettersInName", "Andžejom", "Анджејом"},
    {"OneLetterInKnownForm", "konjom", "коњом"},
    {"OneLetterInUnknownForm", "injekcijem", "ињекцијем"},
    // English words stay Latin in quotes only.
    {"QuotedEnglishWord", "„default“ i \"the\"", "„default“ и \"the\""},
    {"EnglishWordOutsideQuotes", "default", "дефаулт"},
    {"QuotedSerbianForm", "„stil“ i „vremena“", "„стил“ и „времена“"},
    {"QuotedEnglishAndSerbianForm", "„free“", "„free“"},
    {"QuotedEnglishWithHyphen", "„local-the“,", "„local-the“,"},
    {"HyphenCompoundWithLatinPart", "local-only", "local-only"},
    {"HyphenCompoundSerbian", "stil-vremena", "стил-времена"},
    // Settings: name=value.
    {"Setting", "free=the", "free=the"},
    {"SettingWithTranslatedPlaceholder", "bs=VREMENA", "bs=ВРЕМЕНА"},
    {"SettingInSerbianWords", "„stil=vremena“", "„стил=времена“"},
    // Shapes.
    {"LetterAndNumber", "B5, a2 i D65", "Б5, а2 и Д65"},
    {"LetterAndLongNumber", "i386", "i386"},
    {"SerbianWordAndNumber", "vremena12 stil3", "времена12 стил3"},
    {"OtherWordAndNumber", "spark64", "spark64"},
    {"HyphenCompoundWithSerbianPart", "ppc-stil", "ppc-стил"},
    {"ConstantName", "PANGO_STRETCH", "PANGO_STRETCH"},
    {"TranslatedConstant", "STIL_VREMENA", "СТИЛ_ВРЕМЕНА"},
    {"EnglishIdentifier", "the_local_only i local_t",
     "the_local_only и local_t"},
    {"SerbianIdentifier", "stil_vremena i free_stil",
     "стил_времена и фрее_стил"},
    {"TranslatedConstantWithSerbianLetter", "G_GNUC_VREMENŠ", "Г_ГНУЦ_ВРЕМЕНШ"},
    {"AcronymWithCaseEnding", "PANGO-om", "ПАНГО-ом"},
    {"AcronymConverted", "HTML i GMT", "ХТМЛ и ГМТ"},
    {"CopyrightSign", "(C) 2026, (c), C i (C++)", "(C) 2026, (c), Ц и (Ц++)"},
};
INSTANTIATE_TEST_SUITE_P(SmallLexicon, DictionaryRule,
                         testing::ValuesIn(dictionary_cases), rule_name);

// Lines that a translation left in English keep their Latin, judged by
// their first eight words.
const rule_case line_cases[] = {
    {"EnglishLine", "the local only default.\n", "the local only default.\n"},
    {"EnglishLineWithoutLineEnd", "The local, default", "The local, default"},
    {"TwoEnglishWordsAreNotEnough", "the local stil\n", "тхе лоцал стил\n"},
    {"SerbianWordInIt", "the local only default i stil\n",
     "тхе лоцал only дефаулт и стил\n"},
    {"SerbianLetterInIt", "the local default vremenaž\n",
     "тхе лоцал дефаулт временаж\n"},
    {"EachLineAlone", "stil i vremena\nthe local default\nstil\n",
     "стил и времена\nthe local default\nстил\n"},
    {"WordsPastTheEighthAreNotJudged",
     "the local default the local default the local i stil\n",
     "the local default the local default the local i stil\n"},
    {"PlaceableIsNoWords", "{ default($the, local: \"only\") } abc dabc\n",
     "{ default($the, local: \"only\") } абц дабц\n"},
    {"DefaultVariantKeyIsNoWord", "*[only] the local abc\n",
     "*[only] тхе лоцал абц\n"},
    {"ChunksWithOtherLettersConvert",
     "the local default the only ko\xCC\x82"
     "d\n",
     "the local default the only ко\xCC\x82"
     "д\n"},
};
INSTANTIATE_TEST_SUITE_P(EnglishLines, DictionaryRule,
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
    state.format = LAT2CYR_PO;
    std::string po = "msgid \"x\"\nmsgstr \"\"\n\"\"\n";
    EXPECT_EQ(convert(po, &state, small_lexicon()), po);
}

TEST(EnglishLines, PoMessageAsPlainText)
{
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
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

class WordSetFile : public testing::TestWithParam<map_case> {};

TEST_P(WordSetFile, IsMappedOrRefused)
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
    {"Missing", "", true, -1},
    {"Empty", "", false, -3},
    {"OtherVersion",
     "LXLEX\0\0\1" + header(44, 1, 0).substr(8) + std::string(4, '\0'), false,
     -3},
    {"EdgesPastTheEnd", header(44, 2, 0) + std::string(4, '\0'), false, -3},
    {"StartPastTheEdges", header(44, 1, 1) + std::string(4, '\0'), false, -3},
    {"UnalignedEdges", header(45, 1, 0) + std::string(5, '\0'), false, -3},
    {"EmptySets", header(44, 1, 0) + std::string(4, '\0'), false, 0},
};
INSTANTIATE_TEST_SUITE_P(Refusals, WordSetFile, testing::ValuesIn(map_cases),
                         map_name);

} // namespace

namespace {

// A byte-order mark, which some editors write at the start of a file, is
// no part of the first entry of a dictionary.
TEST(DictionaryFile, ByteOrderMarkBeforeTheFirstEntry)
{
    char path[] = "/tmp/lat2cyr-dictionary-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string text = "\xEF\xBB\xBF"
                       "foo\tбар\nkuc\tкуц\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    size_t bad_line = 0;
    EXPECT_EQ(lat2cyr_load(&lexicon, lat2cyr_dictionary, path, &bad_line), 0);
    unlink(path);
    EXPECT_EQ(convert("foo i kuc", lexicon), "бар и куц");
    lat2cyr_lexicon_free(&lexicon);
}

} // namespace

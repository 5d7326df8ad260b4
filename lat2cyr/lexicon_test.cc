// SPDX-License-Identifier: GPL-3.0-or-later
// The word sets that the build makes from dictionaries, and the rules that
// read them, on a small lexicon of the tests' own (testdata/): its affix
// rules have conditions, a prefix and cross products.
#include "lat2cyr/latin_to_cyrillic.h"

#include "lat2cyr/lexicon.h"
#include "lat2cyr/word_set_file.h"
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
        EXPECT_EQ(lat2cyr_map(&l, LAT2CYR_TEST_WORD_SETS), LAT2CYR_LOADED)
            << LAT2CYR_TEST_WORD_SETS << ": " << strerror(errno);
        return l;
    }();
    return lexicon;
}

class DictionaryRule : public testing::TestWithParam<engine_case> {};

TEST_P(DictionaryRule, Converts)
{
    EXPECT_EQ(convert(GetParam().input, small_lexicon()), GetParam().output);
}

const engine_case dictionary_cases[] = {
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
                         testing::ValuesIn(dictionary_cases), engine_case_name);

// Lines that a translation left in English keep their Latin, judged by
// their first eight words.
const engine_case line_cases[] = {
    {"EnglishLine", "the local only default.\n", "the local only default.\n"},
    {"EnglishLineWithoutLineEnd", "The local, default", "The local, default"},
    // Not an English line, but its English words are a run.
    {"TwoEnglishWordsAreNotEnough", "the local stil\n", "the local стил\n"},
    {"SerbianWordInIt", "the local only default i stil\n",
     "the local only default и стил\n"},
    {"SerbianLetterInIt", "the local default vremenaž\n",
     "the local default временаж\n"},
    // A short line is English when all its words are, and one no Serbian
    // form; not a line of names, acronyms or Serbian endings.
    {"ShortEnglishLine", "the free\n", "the free\n"},
    {"ShortLineWithSerbianWord", "the stil\n", "тхе стил\n"},
    {"ShortLineOfSerbianFormsAlone", "free free\n", "фрее фрее\n"},
    {"ShortLineOfNames", "Free The\n", "Фрее Тхе\n"},
    {"ShortLineOfAcronyms", "THE free\n", "ТХЕ фрее\n"},
    {"ShortLineWithCaseEnding", "free the-a\n", "фрее тхе-а\n"},
    {"OneWordIsNoLine", "the\n", "тхе\n"},
    {"EachLineAlone", "stil i vremena\nthe local default\nstil\n",
     "стил и времена\nthe local default\nстил\n"},
    {"WordsPastTheEighthAreNotJudged",
     "the local default the local default the local i stil\n",
     "the local default the local default the local i stil\n"},
    {"PlaceableIsNoWords", "{ default($the, local: \"only\") } abc dabc\n",
     "{ default($the, local: \"only\") } абц дабц\n"},
    {"DefaultVariantKeyIsNoWord", "*[only] the abc local\n",
     "*[only] тхе абц лоцал\n"},
    {"ChunksWithOtherLettersConvert",
     "the local default the only ko\xCC\x82"
     "d\n",
     "the local default the only ко\xCC\x82"
     "д\n"},
};
INSTANTIATE_TEST_SUITE_P(EnglishLines, DictionaryRule,
                         testing::ValuesIn(line_cases), engine_case_name);

// Two or more English words that are no Serbian form stay Latin wherever
// they stand; an English word that is a Serbian form as well joins a run
// only between two such words.
const engine_case run_cases[] = {
    {"RunInsideSerbian", "stil the local i vremena",
     "стил the local и времена"},
    {"RunAtLineEnd", "vremena: the default\n", "времена: the default\n"},
    {"RunWithSerbianFormInside", "stil the free local stil",
     "стил the free local стил"},
    {"SerbianFormAtRunEdgeConverts", "stil free the local free stil",
     "стил фрее the local фрее стил"},
    {"OneEnglishWordConverts", "stil the stil local", "стил тхе стил лоцал"},
    {"MarkBetweenEndsTheRun", "stil the, local stil", "стил тхе, лоцал стил"},
    {"MarksAroundTheRun", "stil („the local“) stil", "стил („the local“) стил"},
    {"SecondRunInLine", "stil the local i vremena the default",
     "стил the local и времена the default"},
    {"ApostropheClitic", "stil the local’s stil", "стил the local’s стил"},
    {"AcronymsAreNoEnglishWords", "stil THE LOCAL", "стил ТХЕ ЛОЦАЛ"},
    {"HyphenatedEnglishName", "X-Local-Default i Local-Only",
     "X-Local-Default и Local-Only"},
    {"HyphenatedSerbianFormsConvert", "free-stil", "фрее-стил"},
    // "you" is a Serbian form in the dictionary, but an English pronoun.
    {"FunctionWordCountsAsEnglish", "stil you local stil",
     "стил you local стил"},
    {"SerbianFormsAloneAreNoRun", "stil free local stil",
     "стил фрее лоцал стил"},
    // Every word capitalised: a name, transcribed.
    {"NameLineIsNoRun", "Local Default\n", "Лоцал Дефаулт\n"},
    // The names in a table of commands, and what is not one.
    {"TableOfCommands", "  local     stil vremena\n  free   stil\n",
     "  local     стил времена\n  free   стил\n"},
    {"TwoSpacesAreJustifiedText", "  free  stil\n", "  фрее  стил\n"},
    {"UnindentedIsNoTable", "local     stil\n", "лоцал     стил\n"},
    {"SerbianWordIsNoCommand", "  stil     vremena\n", "  стил     времена\n"},
};
INSTANTIATE_TEST_SUITE_P(EnglishRuns, DictionaryRule,
                         testing::ValuesIn(run_cases), engine_case_name);

// Case endings after a hyphen on a word or a placeholder that stays Latin
// are Serbian, and converted.
const engine_case ending_cases[] = {
    {"AfterWordKeptByRule", "Linux-u i Linux-om", "Linux-у и Linux-ом"},
    {"AfterPlaceholder", "%s-om i %d-a", "%s-ом и %d-а"},
    {"AfterEnglishName", "X-Local-Default-a", "X-Local-Default-а"},
    {"PossessiveEnding", "Linux-ovog", "Linux-овог"},
    {"WithMarkAfter", "(Linux-u),", "(Linux-у),"},
    {"EndingOfConvertedWordConverts", "stil-a", "стил-а"},
    {"NoEndingStaysEnglish", "Linux-local", "Linux-local"},
};
INSTANTIATE_TEST_SUITE_P(CaseEndings, DictionaryRule,
                         testing::ValuesIn(ending_cases), engine_case_name);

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

TEST(KeepEnglish, EveryEnglishWordThatIsNoSerbianFormStaysLatin)
{
    lat2cyr_lexicon lexicon = small_lexicon();
    lexicon.keep_english = true;
    EXPECT_EQ(convert("stil default, free i Local; the’s (only)", lexicon),
              "стил default, фрее и Local; the’s (only)");
    // Acronyms are --keep-acronyms' to keep; a case ending is converted.
    EXPECT_EQ(convert("LOCAL default-a", lexicon), "ЛОЦАЛ default-а");
    lexicon.keep_acronyms = true;
    EXPECT_EQ(convert("LOCAL default STIL", lexicon), "LOCAL default STIL");
}

struct map_case {
    const char *name;
    std::string content; // the file's bytes; "" with missing: no file
    bool missing;
    lat2cyr_load_result status;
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

// The header alone: the magic, three sets at offset with count edges from
// start, and the English words' filter at filter of filter_words words.
std::string header(uint32_t offset, uint32_t count, uint32_t start,
                   uint32_t filter,
                   uint32_t filter_words = word_set_file::filter_words)
{
    std::string bytes("LXLEX\0\0\3", 8);
    for (int set = 0; set < 4; set++)
        for (uint32_t value :
             {set < 3 ? offset : filter, set < 3 ? count : filter_words,
              set < 3 ? start : 0})
            for (int i = 0; i < 4; i++)
                bytes += (char)(value >> (8 * i) & 0xFF);
    return bytes;
}

// The filter right after the header, and then the sets' edges.
constexpr uint32_t filter_at = word_set_file::header_length;
constexpr uint32_t edges_at = filter_at + 4 * word_set_file::filter_words;
const std::string empty_filter(4 * word_set_file::filter_words, '\0');

const map_case map_cases[] = {
    {"Missing", "", true, LAT2CYR_UNREADABLE},
    {"Empty", "", false, LAT2CYR_NOT_WORD_SETS},
    {"OtherVersion",
     "LXLEX\0\0\2" + header(edges_at, 1, 0, filter_at).substr(8) +
         empty_filter + std::string(4, '\0'),
     false, LAT2CYR_NOT_WORD_SETS},
    {"EdgesPastTheEnd",
     header(edges_at, 2, 0, filter_at) + empty_filter + std::string(4, '\0'),
     false, LAT2CYR_NOT_WORD_SETS},
    {"StartPastTheEdges",
     header(edges_at, 1, 1, filter_at) + empty_filter + std::string(4, '\0'),
     false, LAT2CYR_NOT_WORD_SETS},
    {"UnalignedEdges",
     header(edges_at + 1, 1, 0, filter_at) + empty_filter +
         std::string(5, '\0'),
     false, LAT2CYR_NOT_WORD_SETS},
    {"FilterOfAnotherSize",
     header(edges_at, 1, 0, filter_at, 16) + empty_filter +
         std::string(4, '\0'),
     false, LAT2CYR_NOT_WORD_SETS},
    {"FilterPastTheEnd",
     header(filter_at, 1, 0, filter_at + 4) + std::string(4, '\0') +
         empty_filter.substr(4),
     false, LAT2CYR_NOT_WORD_SETS},
    {"EmptySets",
     header(edges_at, 1, 0, filter_at) + empty_filter + std::string(4, '\0'),
     false, LAT2CYR_LOADED},
};
INSTANTIATE_TEST_SUITE_P(Refusals, WordSetFile, testing::ValuesIn(map_cases),
                         map_name);

// The generator writes the file by the numbers it reads from the header
// that the reader is compiled with; both say the same of each.
TEST(WordSetFormat, GeneratorReadsTheReadersNumbers)
{
    namespace f = word_set_file;
    std::string want = "magic ";
    for (unsigned i = 0; i < f::magic_length; i++) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", (unsigned char)f::magic[i]);
        want += hex;
    }
    want += "\n";
    for (const auto &[name, value] :
         std::initializer_list<std::pair<const char *, unsigned>>{
             {"serbian_set", f::serbian_set},
             {"english_set", f::english_set},
             {"digraph_set", f::digraph_set},
             {"set_count", f::set_count},
             {"header_fields", f::header_fields},
             {"filter_entry", f::filter_entry},
             {"header_entries", f::header_entries},
             {"filter_bits_log2", f::filter_bits_log2},
             {"filter_words", f::filter_words},
             {"filter_seed", f::filter_seed},
             {"edge_byte_mask", f::edge_byte_mask},
             {"edge_final_bit", f::edge_final_bit},
             {"edge_last_bit", f::edge_last_bit},
             {"edge_target_shift", f::edge_target_shift},
         })
        want += std::string(name) + " " + std::to_string(value) + "\n";
    run_request request;
    request.program = LAT2CYR_PYTHON;
    request.args = {LAT2CYR_GENERATOR, "--describe-format"};
    run_result r = run(request);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want);
}

// A file the generator wrote starts as the reader expects: the magic, and
// the first set's edges right after the header.
TEST(WordSetFormat, GeneratedFileHasTheReadersHeader)
{
    std::string bytes = read_file(LAT2CYR_TEST_WORD_SETS);
    ASSERT_GE(bytes.size(), word_set_file::header_length);
    EXPECT_EQ(bytes.substr(0, word_set_file::magic_length),
              std::string(word_set_file::magic, word_set_file::magic_length));
    uint32_t first_offset = 0;
    for (int i = 0; i < 4; i++)
        first_offset |=
            (uint32_t)(unsigned char)bytes[word_set_file::magic_length + i]
            << (8 * i);
    EXPECT_EQ(first_offset, word_set_file::header_length);
    // And each set holds what it is named for.
    const lat2cyr_lexicon &l = small_lexicon();
    EXPECT_TRUE(lexicon_serbian_form(&l, (const unsigned char *)"stil", 4));
    EXPECT_EQ(lexicon_english(&l, (const unsigned char *)"free", 4),
              english_and_serbian);
    EXPECT_EQ(lexicon_english(&l, (const unsigned char *)"local", 5),
              english_alone);
    EXPECT_TRUE(
        lexicon_two_letters(&l, (const unsigned char *)"injekcija", 9, 1, 2));
    // The English words' filter, hashed by the generator, passes each of
    // them as the reader hashes it.
    EXPECT_NE(l.english_filter, nullptr);
    for (const char *word :
         {"default", "free", "freeze", "local", "only", "the", "you"}) {
        uint32_t hash = lexicon_hash((const unsigned char *)word, strlen(word),
                                     word_set_file::filter_seed);
        EXPECT_TRUE(lexicon_may_be_english(&l, hash)) << word;
    }
}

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

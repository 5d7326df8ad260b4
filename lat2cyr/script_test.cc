// SPDX-License-Identifier: GPL-3.0-or-later
// No word of the output is in two scripts unless its word of the input
// was: on generated text, on the development catalogues and on the
// package's own catalogue; and the checker itself finds such words.

#include "lat2cyr/script_check.h"

#include "lat2cyr/po_reference.h"
#include "lat2cyr/test_support.h"
#include "tests/po_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using lat2cyr_engine::first_mixed_word;
using lat2cyr_engine::no_mixed_word;

// Reads the whole file as bytes, with no newline translation. A file that can't be opened gives an
// empty string, not an error, so the caller must check for that.
std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)),
                       std::istreambuf_iterator<char>());
}

// A mixed word is a non-fatal failure: the caller goes on, and has to ask HasFailure itself if it
// wants to stop.
void expect_no_mixed_word(const std::string &input, const std::string &output)
{
    size_t at = first_mixed_word(input.data(), input.size(), output.data(),
                                 output.size());
    // substr throws for a position past the end, and no_mixed_word is the largest size_t, so 0
    // takes its place. The 24 are bytes, so the excerpt may end inside a character.
    EXPECT_EQ(at, no_mixed_word)
        << "input: " << input << "\noutput: " << output
        << "\nat: " << output.substr(at == no_mixed_word ? 0 : at, 24);
}

// One hand-written pair for the checker; no conversion runs. holds is true when no mixed word
// should be reported.
struct check_case {
    const char *name;
    std::string input, output;
    bool holds;
};

// The name becomes part of the test's name, so it must be unique and hold only ASCII letters,
// digits or underscores.
std::string check_case_name(const testing::TestParamInfo<check_case> &info)
{
    return info.param.name;
}

class Checker : public testing::TestWithParam<check_case> {};

TEST_P(Checker, FindsWordsInTwoScripts)
{
    const check_case &c = GetParam();
    // Only whether a word is found is compared, not its offset.
    EXPECT_EQ(first_mixed_word(c.input.data(), c.input.size(), c.output.data(),
                               c.output.size()) == no_mixed_word,
              c.holds);
}

// Words are paired by position. In "abcд xд" the first word passes because its input word is mixed
// too, but the second, "xд", is paired with plain "x" and is reported. In "Б5x" the digit ends the
// word, so Б and x never meet. The ü of "Мüller" is U+00FC, inside the checker's Latin range, so
// that word counts as mixed.
const check_case check_cases[] = {
    {"converted", "reč reči", "реч речи", true},
    {"kept", "Qt reč", "Qt реч", true},
    {"mixed", "dHz", "dХз", false},
    {"MixedAfterEscape", "\\NNN", "\\NНН", false},
    {"MixedInInput", "abcд", "абцд", true},
    {"MixedInInputElsewhere", "abcд x", "abcд xд", false},
    {"DigitSeparates", "B5x", "Б5x", true},
    {"ControlEscapeSeparates", "\\nabc", "\\nабц", true},
    {"MarkIsNeither",
     "ko\xCC\x82"
     "d",
     "ко\xCC\x82"
     "д",
     true},
    {"LatinLettersBeyondAscii", "Müller", "Мüller", false},
};

INSTANTIATE_TEST_SUITE_P(Script, Checker, testing::ValuesIn(check_cases),
                         check_case_name);

// Text made of the pieces that meet inside and between words: letters of
// both scripts, digraphs, accents, directives, escapes, spans and marks.
TEST(Script, GeneratedTextHasNoWordInTwoScripts)
{
    static const char *const pieces[] = {
        "a",   "b",   "c",    "d",         "H",  "z",  "N",  "M",    "k",
        "lj",  "Nj",  "dž",   "š",         "Č",  "x",  "w",  "q",    "y",
        "I",   "V",   "X",    "o\xCC\x82", "ȁ",  "é",  "ü",  "д",    "Ж",
        "1",   "5",   "_",    "%",         "%d", "%s", "% ", "%1$s", "\\",
        "\\n", "\\N", "\\\\", "$",         "${", "}",  "{",  "<",    ">",
        "</",  "&",   ";",    "#",         "/",  ".",  ",",  "-",    "=",
        ":",   "@",   "(",    ")",         "'",  "\"", "„",  "“",    " ",
        " ",   " ",   "\t",   nullptr,
    };
    size_t count = 0;
    // The count runs up to the null pointer, which must stay last. The blank is listed three times
    // to make it three times as likely as another piece.
    while (pieces[count])
        count++;
    // A fixed seed, and a plain remainder instead of a library distribution, give the same lines
    // on every run and platform.
    std::mt19937 random(16);
    for (int line = 0; line < 20000; line++) {
        std::string text;
        size_t length = 1 + random() % 24;
        for (size_t i = 0; i < length; i++)
            text += pieces[random() % count];
        expect_no_mixed_word(text, convert(text));
        // In a PO file, in the text of the message as msgfmt reads it.
        lat2cyr_state po = {};
        po.format = LAT2CYR_PO;
        std::string message = "msgstr \"" + text + "\"\n";
        std::vector<po_message> in = po_messages(message),
                                out = po_messages(convert(message, &po));
        // The loop indexes out by the positions of in, so a difference in size has to end the test
        // first.
        ASSERT_EQ(in.size(), out.size());
        for (size_t i = 0; i < in.size(); i++)
            expect_no_mixed_word(in[i].text, out[i].text);
        // Checked after both forms of the line, so one bad line reports both, and the remaining
        // thousands don't flood the log.
        if (HasFailure())
            return;
    }
}

TEST(Script, DevelopmentCataloguesHaveNoWordInTwoScripts)
{
    // Counts lines, not catalogues: a run that compared nothing is skipped instead of passing.
    size_t read = 0;
    for (const char *const *domain = development_domains; *domain; domain++) {
        std::string path =
            std::string("/usr/share/locale/sr@latin/LC_MESSAGES/") + *domain +
            ".mo";
        for (const std::string &line : mo_lines(path).lines) {
            expect_no_mixed_word(line, convert(line));
            read++;
        }
    }
    if (read == 0)
        GTEST_SKIP() << "no sr@latin catalogue of the development domains is "
                        "installed in /usr/share/locale";
}

TEST(Script, PackageCatalogueHasNoWordInTwoScripts)
{
    std::vector<std::string> lines = po_translations(PACKAGE_PO_DIR "/sr.po");
    // Without this, a catalogue that gave no lines would pass unchecked.
    ASSERT_FALSE(lines.empty());
    for (const std::string &line : lines) {
        std::string latin = to_latin(line);
        expect_no_mixed_word(latin, convert(latin));
    }
}

// The texts of the tests' own data: the fuzz target's seeds, whose first
// byte chooses the mode, and the examples of words in two scripts.
TEST(Script, OwnTestDataHasNoWordInTwoScripts)
{
    for (const char *seed : {"text.txt", "spans.bin", "po.txt"}) {
        std::string bytes = file_text(std::string(LAT2CYR_SOURCE_DIR) +
                                      "/../fuzz/lat2cyr_corpus/" + seed);
        // Also guards the lines below: substr(1) throws on an empty string.
        ASSERT_FALSE(bytes.empty()) << seed;
        std::string text = bytes.substr(1);
        // The lowest bit decides: an even first byte means plain text, an odd one a PO file.
        if (!(bytes[0] & 1)) {
            expect_no_mixed_word(text, convert(text));
            continue;
        }
        lat2cyr_state po = {};
        po.format = LAT2CYR_PO;
        std::vector<po_message> in = po_messages(text),
                                out = po_messages(convert(text, &po));
        ASSERT_EQ(in.size(), out.size());
        for (size_t i = 0; i < in.size(); i++)
            expect_no_mixed_word(in[i].text, out[i].text);
    }
    // In "99% of" a blank taken as a printf flag would keep "% o" and leave the f to be converted
    // alone, giving "oф".
    for (const char *text :
         {"dHz kHz MHz", "\\NNN", "50% završeno", "%-encoding", "99% of"})
        expect_no_mixed_word(text, convert(text));
}

} // namespace

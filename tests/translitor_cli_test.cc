// SPDX-License-Identifier: GPL-3.0-or-later
// translitor as a user runs it in a UTF-8 locale: the transliteration of
// whole inputs, the command line, unreadable input and unwritable output.

#include "tests/translitor_support.h"
#include "translitor/transliterate_examples.h"

#include <stdlib.h>
#include <unistd.h>

#include <ostream>

namespace {

using namespace translitor_test;

// What the stream adds to the worked examples: lines, line ends, bytes
// that are not text.
// clang-format off
const cli_row stream_rows[] = {
    {.name = "Empty"},
    {.name = "OnlyLineEnds", .stdin_ = "\n\n\n", .stdout_ = "\n\n\n"},
    {.name = "Ascii", .stdin_ = "Hello, World!\nsecond line\n",
     .stdout_ = "Hello, World!\nsecond line\n"},
    {.name = "SeveralLines",
     .stdin_ = "Ћирилица\nЂорђе Џаковић\nшума, жица, чаша\n",
     .stdout_ = "Ćirilica\nĐorđe Džaković\nšuma, žica, čaša\n"},
    {.name = "LastLineWithoutNewline", .stdin_ = "Љубав\nЋирилица",
     .stdout_ = "Ljubav\nĆirilica"},
    // The capital-neighbour rule ends at the line end on both sides.
    {.name = "NoContextAcrossLineEnds", .stdin_ = "Љ\nА\nА\nЏ\n",
     .stdout_ = "Lj\nA\nA\nDž\n"},
    {.name = "CapitalLineThenLetter", .stdin_ = "ЉА\nЉ", .stdout_ = "LJA\nLj"},
    {.name = "NulBytes", .stdin_ = std::string("Љ\0А\0\nЏ\0", 10),
     .stdout_ = std::string("Lj\0A\0\nDž\0", 10)},
    {.name = "CarriageReturns", .stdin_ = "Љубав\r\nЏАК\r\rЊ\r",
     .stdout_ = "Ljubav\r\nDŽAK\r\rNj\r"},
    {.name = "CarriageReturnIsNoCapital", .stdin_ = "\rЉ\r",
     .stdout_ = "\rLj\r"},
    // Bytes that are not UTF-8 pass through, the letters around them are
    // still replaced.
    {.name = "InvalidBytesAroundLetters",
     .stdin_ = "\xFF\xFEЉубав\xC0\xAF ж\x80\n",
     .stdout_ = "\xFF\xFELjubav\xC0\xAF ž\x80\n"},
    {.name = "LoneLeadByteAtLineEnd", .stdin_ = "Џ\xD0\nА\xD1",
     .stdout_ = "Dž\xD0\nA\xD1"},
    {.name = "LeadByteBeforeLetter", .stdin_ = "\xD0\xD0\x8F",
     .stdout_ = "\xD0" "Dž"},
    {.name = "LeadByteBeforeAscii", .stdin_ = "\xD0" "A\xD3",
     .stdout_ = "\xD0" "A\xD3"},
    {.name = "ContinuationBytesAroundCapital", .stdin_ = "\x89Љ\x89",
     .stdout_ = "\x89Lj\x89"},
    {.name = "AboveTheTable", .stdin_ = "\xD3\xB0 Ёж Ґ ѿ",
     .stdout_ = "\xD3\xB0 Ёž Ґ ѿ"},
    {.name = "OverlongCyrillic", .stdin_ = "\xE0\x90\x89 \xF0\x80\x90\x89",
     .stdout_ = "\xE0\x90\x89 \xF0\x80\x90\x89"},
};
// clang-format on

// One line of several megabytes.
cli_row long_line_row()
{
    paired_text text;
    while (text.cyrillic.size() < 5 * 1024 * 1024)
        text.add("Љубав ЉУБАВ КЊИГА Џак ђурђевак ",
                 "Ljubav LJUBAV KNJIGA Džak đurđevak ");
    text.add("АЉ\nЏ", "ALJ\nDž");
    return {.name = "LineOfSeveralMegabytes",
            .stdin_ = text.cyrillic,
            .stdout_ = text.latin};
}

// The worked examples, the stream's rows and the long line, in a locale.
std::vector<cli_row> text_rows(const std::string &locale)
{
    std::vector<cli_row> rows;
    for (const auto &e : transliterate_examples::worked_examples)
        rows.push_back(
            {.name = e.name, .stdin_ = e.cyrillic, .stdout_ = e.latin});
    rows.insert(rows.end(), std::begin(stream_rows), std::end(stream_rows));
    rows.push_back(long_line_row());
    for (cli_row &row : rows)
        row.env = in_locale(locale);
    return rows;
}

class TranslitorText : public translitor_table {};

TEST_P(TranslitorText, Runs)
{
    expect_row(program, GetParam());
}

INSTANTIATE_TEST_SUITE_P(CUtf8, TranslitorText,
                         testing::ValuesIn(text_rows("C.UTF-8")),
                         case_name<cli_row>);
INSTANTIATE_TEST_SUITE_P(SerbianUtf8, TranslitorText,
                         testing::ValuesIn(text_rows("sr_RS.UTF-8")),
                         case_name<cli_row>);

TEST(LowerCaseCodeset, CountsAsUtf8)
{
    temp_dir dir;
    std::string why =
        renamed_charmap("UTF-8", "utf-8", dir.path + "/utf-8-lower");
    if (why.empty())
        why = ensure_locale("translitor-utf-8-lower", "sr_RS",
                            dir.path + "/utf-8-lower");
    if (!why.empty())
        GTEST_SKIP() << why;
    run_request charmap;
    charmap.program = "/usr/bin/locale";
    charmap.args = {"charmap"};
    charmap.env = locale_env("translitor-utf-8-lower");
    std::string codeset = run(charmap).out;
    if (codeset != "utf-8\n")
        GTEST_SKIP() << "the C library names the code set \"" << codeset
                     << "\", not \"utf-8\"";
    // Converted from "utf-8" by iconv, the stray bytes would fail.
    expect_row(program, {.name = "StrayBytesPass",
                         .env = in_locale("translitor-utf-8-lower"),
                         .stdin_ = "\xFF Љубав\n\xC0Џ",
                         .stdout_ = "\xFF Ljubav\n\xC0"
                                    "Dž"});
}

const std::string help = expected_help(
    "Usage: " + program + " [OPTION]... [-i FILE...]\n",
    "Recode Serbian text from Cyrillic to Latin script.\n"
    "The input text is read from standard input.  The converted text is "
    "output to\n"
    "standard output.\n"
    "\n"
    "Conversion:\n"
    "  -i, --in-place              convert each file named after the options "
    "in\n"
    "                                place, instead of standard input\n"
    "      --po                    the input is a PO file: convert only the\n"
    "                                translations, and name the language's\n"
    "                                Latin form in the header\n"
    "\n"
    "Informative output:\n"
    "  -h, --help                  display this help and exit\n"
    "  -V, --version               output version information and exit\n"
    "\n");

const std::string version =
    expected_version("translitor", "2024-2026",
                     "Written by Dragana Petrović and Mira Lindqvist.\n");
// Where the locale's encoding cannot show the first author's name.
const std::string ascii_version =
    expected_version("translitor", "2024-2026",
                     "Written by Dragana Petrovic and Mira Lindqvist.\n");

const std::string too_many = program + ": too many arguments\n";
const std::string bad_q = program + ": invalid option -- 'q'\nTry '" + program +
                          " --help' for more information.\n";
const std::string bad_quiet = program +
                              ": unrecognized option '--quiet'\nTry '" +
                              program + " --help' for more information.\n";
const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};

class TranslitorCommandLine : public translitor_table {};

TEST_P(TranslitorCommandLine, Runs)
{
    expect_row(program, GetParam());
}

// clang-format off
const cli_row command_line_rows[] = {
    // Nothing is read once an operand is there, also a lone "-".
    {.name = "Dash", .args = {"-"}, .env = utf8, .stdin_ = "Љубав\n",
     .stderr_ = too_many, .status = 1},
    {.name = "Word", .args = {"input.txt"}, .env = utf8, .stdin_ = "Љубав\n",
     .stderr_ = too_many, .status = 1},
    {.name = "TwoWords", .args = {"a", "b"}, .env = utf8, .stdin_ = "Љубав\n",
     .stderr_ = too_many, .status = 1},
    {.name = "AfterDoubleDash", .args = {"--", "-"}, .env = utf8,
     .stdin_ = "Љубав\n", .stderr_ = too_many, .status = 1},
    {.name = "DoubleDashTwice", .args = {"--", "--"}, .env = utf8,
     .stdin_ = "Љубав\n", .stderr_ = too_many, .status = 1},
    {.name = "OperandThenDoubleDash", .args = {"x", "--"}, .env = utf8,
     .stdin_ = "Љубав\n", .stderr_ = too_many, .status = 1},
    {.name = "DoubleDashAlone", .args = {"--"}, .env = utf8,
     .stdin_ = "Љубав\n", .stdout_ = "Ljubav\n"},
    // Help and version win over the operand rule.
    {.name = "HelpWithDash", .args = {"-", "--help"}, .env = utf8,
     .stdout_ = help},
    {.name = "HelpBeforeOperand", .args = {"-h", "x"}, .env = utf8,
     .stdout_ = help},
    {.name = "VersionWithDash", .args = {"-", "-V"}, .env = utf8,
     .stdout_ = version},
    {.name = "VersionBeatsHelp", .args = {"-h", "--vers", "x"}, .env = utf8,
     .stdout_ = version},
    // Unknown options fail before the operands are looked at.
    {.name = "UnknownOption", .args = {"-q", "-"}, .env = utf8,
     .stderr_ = bad_q, .status = 1},
    {.name = "UnknownLongOption", .args = {"--quiet"}, .env = utf8,
     .stderr_ = bad_quiet, .status = 1},
    // The first author's name in the locale's encoding.
    {.name = "VersionInAscii", .args = {"--version"}, .stdout_ = ascii_version},
    {.name = "VersionInUtf8", .args = {"--version"}, .env = utf8,
     .stdout_ = version},
    // The program path for error messages is what argv[0] says.
    {.name = "OperandThroughAPath", .args = {"extra"},
     .stderr_ = "/opt/some where/translitor: too many arguments\n", .status = 1,
     .argv0 = "/opt/some where/translitor"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, TranslitorCommandLine,
                         testing::ValuesIn(command_line_rows),
                         case_name<cli_row>);

// The hint from the package's own Serbian catalogue, in its Latin form as
// the C library shows it in ASCII, with the built catalogues standing in
// the real catalogue directory of a private mount namespace.
// clang-format off
const cli_row serbian_hint_rows[] = {
    {.name = "SerbianLatin",
     .env = {"LC_ALL=", "LC_CTYPE=C", "LC_MESSAGES=sr_RS.UTF-8",
             "LANGUAGE=sr@latin", "LOCPATH=" TEST_LOCALE_DIR},
     .stdin_ = "Љубав\n",
     .stderr_ = program + ": ulaz nije ispravan u kodiranju "
                          ",,ANSI_X3.4-1968\": Invalid or incomplete "
                          "multibyte or wide character\n" +
                program + ": kodiranje lokaliteta je ASCII; za tekst u "
                          "UTF-8 pokrenite program sa LC_ALL=C.UTF-8\n",
     .status = 1},
};
// clang-format on

class TranslitorSerbianHint : public cli_table {};

TEST_P(TranslitorSerbianHint, ComesFromTheCatalogue)
{
    SKIP_WITHOUT_NAMESPACES();
    NEED_LOCALE("sr_RS.UTF-8");
    run_request request;
    request.binds = {{CATALOGUE_TREE, "/usr/share/locale"}};
    expect_row(program, GetParam(), request);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, TranslitorSerbianHint,
                         testing::ValuesIn(serbian_hint_rows),
                         case_name<cli_row>);

// Translated messages from a German catalogue, seen through a private
// mount namespace in which it stands in the real catalogue directory.
// Texts without a translation stay English.
class TranslitorInGerman : public german_table {
  protected:
    std::vector<std::pair<std::string, std::string>>
    translations() const override
    {
        return {{"Usage: %s [OPTION]... [-i FILE...]\n",
                 "Aufruf: %s [OPTION]... [-i FILE...]\n"},
                {"Recode Serbian text from Cyrillic to Latin script.\n",
                 "Serbischen Text von kyrillischer in lateinische Schrift "
                 "umsetzen.\n"},
                {"too many arguments", "zu viele Argumente"},
                {"error while reading \"%s\"",
                 "Fehler beim Lesen von \xC2\xBB%s\xC2\xAB"},
                {"standard input", "Standardeingabe"}};
    }
};

TEST_P(TranslitorInGerman, Runs)
{
    expect_row(program, GetParam(), catalogue.request());
}

// The same help with the two translated texts.
const std::string german_help =
    replaced(help, {{"Usage: ", "Aufruf: "},
                    {"Recode Serbian text from Cyrillic to Latin script.\n",
                     "Serbischen Text von kyrillischer in lateinische Schrift "
                     "umsetzen.\n"}});

// clang-format off
const cli_row german_rows[] = {
    {.name = "Help", .args = {"--help"}, .stdout_ = german_help},
    {.name = "Operand", .args = {"-"},
     .stderr_ = program + ": zu viele Argumente\n", .status = 1},
    {.name = "Text", .stdin_ = "Љубав\n", .stdout_ = "Ljubav\n"},
    // The name of the stream is translated on its own.
    {.name = "ReadError",
     .stderr_ = program + ": Fehler beim Lesen von \xC2\xBBStandardeingabe"
                          "\xC2\xAB: Is a directory\n",
     .status = 1, .stdio = stdin_directory},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Translated, TranslitorInGerman,
                         testing::ValuesIn(german_rows), case_name<cli_row>);

} // namespace

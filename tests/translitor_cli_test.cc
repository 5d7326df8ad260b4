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

std::string read_error(const std::string &system_text)
{
    return program +
           ": error while reading \"standard input\": " + system_text + "\n";
}

const std::string unfinished = "Љубав\nЏАК\nнедовршен";
const std::string small_input = prose(300, 7).cyrillic;
const std::string full = program + ": write error: No space left on device\n";
const std::string closed = program + ": write error: Bad file descriptor\n";

// In a locale whose encoding is ASCII, UTF-8 text is the usual mistake:
// the message about the invalid input is followed by a hint.
const std::string not_ascii =
    program + ": input is not valid in \"ANSI_X3.4-1968\" encoding: Invalid "
              "or incomplete multibyte or wide character\n";
const std::string ascii_hint =
    program + ": the locale's encoding is ASCII; for UTF-8 text, run it with "
              "LC_ALL=C.UTF-8\n";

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

// clang-format off
const cli_row read_error_rows[] = {
    // Standard input that cannot be read: a directory, closed (<&-), or a
    // terminal that hangs up. Of its unfinished line, a UTF-8 locale has
    // written what was read up to the last letter, which the next byte
    // could still change; a conversion writes no part of a line.
    {.name = "Directory", .env = utf8,
     .stderr_ = read_error("Is a directory"), .status = 1,
     .stdio = stdin_directory},
    {.name = "Closed", .env = utf8,
     .stderr_ = read_error("Bad file descriptor"), .status = 1,
     .stdio = stdin_closed},
    {.name = "ClosedWithConversion", .env = in_locale("translitor.GB18030"),
     .stderr_ = read_error("Bad file descriptor"), .status = 1,
     .stdio = stdin_closed},
    {.name = "AfterTwoLines", .env = utf8, .stdin_ = unfinished,
     .stdout_ = "Ljubav\nDŽAK\nnedovrše", .stderr_ = read_error("Input/output error"),
     .status = 1, .stdio = stdin_terminal},
    {.name = "AfterTwoLinesWithConversion",
     .env = in_locale("translitor.GB18030"),
     .stdin_ = encode(unfinished, "GB18030"),
     .stdout_ = encode("Ljubav\nDŽAK\n", "GB18030"),
     .stderr_ = read_error("Input/output error"), .status = 1,
     .stdio = stdin_terminal},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ReadError, TranslitorCommandLine,
                         testing::ValuesIn(read_error_rows),
                         case_name<cli_row>);

// clang-format off
const cli_row empty_input_rows[] = {
    // An empty file is no read error.
    {.name = "InUtf8", .env = utf8, .stdio = stdin_null},
    {.name = "InC", .stdio = stdin_null},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EmptyInput, TranslitorCommandLine,
                         testing::ValuesIn(empty_input_rows),
                         case_name<cli_row>);

// clang-format off
const cli_row write_error_rows[] = {
    // Standard output on /dev/full or closed (>&-): one message, at exit.
    {.name = "FullSmall", .env = utf8, .stdin_ = small_input, .stderr_ = full,
     .status = 1, .stdio = stdout_full},
    {.name = "ClosedSmall", .env = utf8, .stdin_ = small_input,
     .stderr_ = closed, .status = 1, .stdio = stdout_closed},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WriteError, TranslitorCommandLine,
                         testing::ValuesIn(write_error_rows),
                         case_name<cli_row>);

// clang-format off
const cli_row ascii_locale_rows[] = {
    // In a locale whose encoding is ASCII, UTF-8 text gets a hint.
    {.name = "CLocale", .env = {"LC_ALL=C"}, .stdin_ = "Љубав\n",
     .stderr_ = not_ascii + ascii_hint, .status = 1},
    {.name = "PosixLocale", .env = {"LC_ALL=POSIX"}, .stdin_ = "Љубав\n",
     .stderr_ = not_ascii + ascii_hint, .status = 1},
    {.name = "LinesBeforeAreWritten", .env = {"LC_ALL=C"},
     .stdin_ = "plain\nASCII\nЉубав\nmore\n", .stdout_ = "plain\nASCII\n",
     .stderr_ = not_ascii + ascii_hint, .status = 1},
    {.name = "AsciiTextNeedsNoHint", .env = {"LC_ALL=C"}, .stdin_ = "plain\n",
     .stdout_ = "plain\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Input, TranslitorCommandLine,
                         testing::ValuesIn(ascii_locale_rows),
                         case_name<cli_row>);

// With inputs larger than the output buffer, whether the last bytes were
// still buffered at exit decides whether the system's text follows: the
// message is one line, and its start is known.
struct large_write_case {
    const char *name;
    bool stdout_closed; // else /dev/full
};

void PrintTo(const large_write_case &c, std::ostream *os)
{
    *os << c.name;
}

class TranslitorLargeWriteError
    : public testing::TestWithParam<large_write_case> {};

TEST_P(TranslitorLargeWriteError, FailsAtExitWithOneMessage)
{
    run_request request;
    request.program = program;
    request.env = locale_env("C.UTF-8");
    request.input = prose(3 << 20, 7).cyrillic;
    request.stdout_closed = GetParam().stdout_closed;
    if (!request.stdout_closed)
        request.stdout_path = "/dev/full";
    run_result r = run(request);
    EXPECT_EQ(r.err.rfind(program + ": write error", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.status, 1);
}

const large_write_case large_write_cases[] = {
    {"FullLarge", false},
    {"ClosedLarge", true},
};

INSTANTIATE_TEST_SUITE_P(WriteError, TranslitorLargeWriteError,
                         testing::ValuesIn(large_write_cases),
                         case_name<large_write_case>);

// A failed write ends the filter at once, as the exit check would: input
// without end, into a full device and into a pipe whose reader is gone
// while SIGPIPE is ignored. Both the transliterated and the unchanged
// blocks are written the same way. Where the first megabytes are written
// before the failure, the input has proved long and the filter writes from
// several threads.
const std::string endless_letters = "yes Љ 2>/dev/null | \"$0\"";
const std::string endless_nuls = "\"$0\" < /dev/zero";
const std::string closed_pipe = " | true; exit ${PIPESTATUS[-2]}";
const std::string pipe_closed_later =
    " | head -c 4000000 >/dev/null; exit ${PIPESTATUS[-2]}";
// A file that may not grow past 4000 KiB, with SIGXFSZ ignored.
const std::string limited_file = "f=$(mktemp) && trap 'rm -f \"$f\"' EXIT && "
                                 "trap '' XFSZ && ulimit -f 4000 && ";

const std::string broken_pipe = program + ": write error: Broken pipe\n";

// clang-format off
const cli_row endless_write_error_rows[] = {
    {.name = "LettersIntoFullDevice",
     .args = {"-c", endless_letters + " > /dev/full", program}, .env = utf8,
     .stderr_ = full, .status = 1},
    {.name = "UnchangedIntoFullDevice",
     .args = {"-c", endless_nuls + " > /dev/full", program}, .env = utf8,
     .stderr_ = full, .status = 1},
    {.name = "LettersIntoClosedPipe",
     .args = {"-c", "trap '' PIPE; " + endless_letters + closed_pipe, program},
     .env = utf8, .stderr_ = broken_pipe, .status = 1},
    {.name = "UnchangedIntoClosedPipe",
     .args = {"-c", "trap '' PIPE; " + endless_nuls + closed_pipe, program},
     .env = utf8, .stderr_ = broken_pipe, .status = 1},
    {.name = "LettersIntoPipeClosedLater",
     .args = {"-c", "trap '' PIPE; " + endless_letters + pipe_closed_later,
              program},
     .env = utf8, .stderr_ = broken_pipe, .status = 1},
    {.name = "UnchangedIntoPipeClosedLater",
     .args = {"-c", "trap '' PIPE; " + endless_nuls + pipe_closed_later,
              program},
     .env = utf8, .stderr_ = broken_pipe, .status = 1},
    {.name = "LettersIntoFileAtItsLimit",
     .args = {"-c", limited_file + endless_letters + " > \"$f\"", program},
     .env = utf8, .stderr_ = program + ": write error: File too large\n",
     .status = 1},
    // Without the trap, SIGPIPE ends the filter as it would any program.
    {.name = "KilledBySigpipeLater",
     .args = {"-c", endless_letters + pipe_closed_later, program}, .env = utf8,
     .status = 128 + SIGPIPE},
};
// clang-format on

class TranslitorEndlessWriteError : public cli_table {};

TEST_P(TranslitorEndlessWriteError, EndsAtOnce)
{
    run_request request;
    // Generous: a filter that goes on after a failed write never ends.
    request.timeout_seconds = 60;
    expect_row("/bin/bash", GetParam(), request);
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, TranslitorEndlessWriteError,
                         testing::ValuesIn(endless_write_error_rows),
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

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
const cli_row stream_rows[] = {
    {"Empty", {}, {}, "", "", "", 0},
    {"OnlyLineEnds", {}, {}, "\n\n\n", "\n\n\n", "", 0},
    {"Ascii",
     {},
     {},
     "Hello, World!\nsecond line\n",
     "Hello, World!\nsecond line\n",
     "",
     0},
    {"SeveralLines",
     {},
     {},
     "Ћирилица\nЂорђе Џаковић\nшума, жица, чаша\n",
     "Ćirilica\nĐorđe Džaković\nšuma, žica, čaša\n",
     "",
     0},
    {"LastLineWithoutNewline",
     {},
     {},
     "Љубав\nЋирилица",
     "Ljubav\nĆirilica",
     "",
     0},
    // The capital-neighbour rule ends at the line end on both sides.
    {"NoContextAcrossLineEnds",
     {},
     {},
     "Љ\nА\nА\nЏ\n",
     "Lj\nA\nA\nDž\n",
     "",
     0},
    {"CapitalLineThenLetter", {}, {}, "ЉА\nЉ", "LJA\nLj", "", 0},
    {"NulBytes",
     {},
     {},
     std::string("Љ\0А\0\nЏ\0", 10),
     std::string("Lj\0A\0\nDž\0", 10),
     "",
     0},
    {"CarriageReturns",
     {},
     {},
     "Љубав\r\nЏАК\r\rЊ\r",
     "Ljubav\r\nDŽAK\r\rNj\r",
     "",
     0},
    {"CarriageReturnIsNoCapital", {}, {}, "\rЉ\r", "\rLj\r", "", 0},
    // Bytes that are not UTF-8 pass through, the letters around them are
    // still replaced.
    {"InvalidBytesAroundLetters",
     {},
     {},
     "\xFF\xFEЉубав\xC0\xAF ж\x80\n",
     "\xFF\xFELjubav\xC0\xAF ž\x80\n",
     "",
     0},
    {"LoneLeadByteAtLineEnd", {}, {}, "Џ\xD0\nА\xD1", "Dž\xD0\nA\xD1", "", 0},
    {"LeadByteBeforeLetter",
     {},
     {},
     "\xD0\xD0\x8F",
     "\xD0"
     "Dž",
     "",
     0},
    {"LeadByteBeforeAscii",
     {},
     {},
     "\xD0"
     "A\xD3",
     "\xD0"
     "A\xD3",
     "",
     0},
    {"ContinuationBytesAroundCapital",
     {},
     {},
     "\x89Љ\x89",
     "\x89Lj\x89",
     "",
     0},
    {"AboveTheTable", {}, {}, "\xD3\xB0 Ёж Ґ ѿ", "\xD3\xB0 Ёž Ґ ѿ", "", 0},
    {"OverlongCyrillic",
     {},
     {},
     "\xE0\x90\x89 \xF0\x80\x90\x89",
     "\xE0\x90\x89 \xF0\x80\x90\x89",
     "",
     0},
};

// One line of several megabytes.
cli_row long_line_row()
{
    paired_text text;
    while (text.cyrillic.size() < 5 * 1024 * 1024)
        text.add("Љубав ЉУБАВ КЊИГА Џак ђурђевак ",
                 "Ljubav LJUBAV KNJIGA Džak đurđevak ");
    text.add("АЉ\nЏ", "ALJ\nDž");
    return {"LineOfSeveralMegabytes", {}, {}, text.cyrillic, text.latin, "", 0};
}

// The worked examples, the stream's rows and the long line, in a locale.
std::vector<cli_row> text_rows(const std::string &locale)
{
    std::vector<cli_row> rows;
    for (const auto &e : transliterate_examples::worked_examples)
        rows.push_back({e.name, {}, {}, e.cyrillic, e.latin, "", 0});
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
                         testing::ValuesIn(text_rows("C.UTF-8")), row_name);
INSTANTIATE_TEST_SUITE_P(SerbianUtf8, TranslitorText,
                         testing::ValuesIn(text_rows("sr_RS.UTF-8")), row_name);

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
    expect_row(program, {"StrayBytesPass",
                         {},
                         in_locale("translitor-utf-8-lower"),
                         "\xFF Љубав\n\xC0Џ",
                         "\xFF Ljubav\n\xC0"
                         "Dž",
                         "",
                         0});
}

const std::string help = expected_help(
    "Usage: " + program + " [OPTION]\n",
    "Recode Serbian text from Cyrillic to Latin script.\n"
    "The input text is read from standard input.  The converted text is "
    "output to\n"
    "standard output.\n"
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

class TranslitorCommandLine : public cli_table {};

TEST_P(TranslitorCommandLine, Runs)
{
    expect_row(program, GetParam());
}

const cli_row command_line_rows[] = {
    // Nothing is read once an operand is there, also a lone "-".
    {"Dash", {"-"}, utf8, "Љубав\n", "", too_many, 1},
    {"Word", {"input.txt"}, utf8, "Љубав\n", "", too_many, 1},
    {"TwoWords", {"a", "b"}, utf8, "Љубав\n", "", too_many, 1},
    {"AfterDoubleDash", {"--", "-"}, utf8, "Љубав\n", "", too_many, 1},
    {"DoubleDashTwice", {"--", "--"}, utf8, "Љубав\n", "", too_many, 1},
    {"OperandThenDoubleDash", {"x", "--"}, utf8, "Љубав\n", "", too_many, 1},
    {"DoubleDashAlone", {"--"}, utf8, "Љубав\n", "Ljubav\n", "", 0},
    // Help and version win over the operand rule.
    {"HelpWithDash", {"-", "--help"}, utf8, "", help, "", 0},
    {"HelpBeforeOperand", {"-h", "x"}, utf8, "", help, "", 0},
    {"VersionWithDash", {"-", "-V"}, utf8, "", version, "", 0},
    {"VersionBeatsHelp", {"-h", "--vers", "x"}, utf8, "", version, "", 0},
    // Unknown options fail before the operands are looked at.
    {"UnknownOption", {"-q", "-"}, utf8, "", "", bad_q, 1},
    {"UnknownLongOption", {"--quiet"}, utf8, "", "", bad_quiet, 1},
    // The first author's name in the locale's encoding.
    {"VersionInAscii", {"--version"}, {}, "", ascii_version, "", 0},
    {"VersionInUtf8", {"--version"}, utf8, "", version, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, TranslitorCommandLine,
                         testing::ValuesIn(command_line_rows), row_name);

// The program path for error messages is what argv[0] says.
class TranslitorThroughAPath : public cli_table {};

TEST_P(TranslitorThroughAPath, Runs)
{
    run_request request;
    request.argv0 = "/opt/some where/translitor";
    expect_row(program, GetParam(), request);
}

const cli_row through_a_path_rows[] = {
    {"Operand",
     {"extra"},
     {},
     "",
     "",
     "/opt/some where/translitor: too many arguments\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(Typed, TranslitorThroughAPath,
                         testing::ValuesIn(through_a_path_rows), row_name);

std::string read_error(const std::string &system_text)
{
    return program +
           ": error while reading \"standard input\": " + system_text + "\n";
}

// Standard input that cannot be read: a directory, or closed (<&-).
class TranslitorDirectoryInput : public translitor_table {};

TEST_P(TranslitorDirectoryInput, Runs)
{
    expect_row(program, GetParam(), stdin_from("/"));
}

const cli_row directory_input_rows[] = {
    {"Directory", {}, utf8, "", "", read_error("Is a directory"), 1},
};

INSTANTIATE_TEST_SUITE_P(ReadError, TranslitorDirectoryInput,
                         testing::ValuesIn(directory_input_rows), row_name);

class TranslitorClosedInput : public translitor_table {};

TEST_P(TranslitorClosedInput, Runs)
{
    expect_row(program, GetParam(), closed_stdin());
}

const cli_row closed_input_rows[] = {
    {"Closed", {}, utf8, "", "", read_error("Bad file descriptor"), 1},
    {"ClosedWithConversion",
     {},
     in_locale("translitor.GB18030"),
     "",
     "",
     read_error("Bad file descriptor"),
     1},
};

INSTANTIATE_TEST_SUITE_P(ReadError, TranslitorClosedInput,
                         testing::ValuesIn(closed_input_rows), row_name);

// The row's input is what the terminal holds. The unfinished line is not
// written.
class TranslitorHungUpTerminal : public translitor_table {};

TEST_P(TranslitorHungUpTerminal, Runs)
{
    expect_row_from_terminal(GetParam());
}

const std::string unfinished = "Љубав\nЏАК\nнедовршен";

const cli_row terminal_rows[] = {
    {"AfterTwoLines",
     {},
     utf8,
     unfinished,
     "Ljubav\nDŽAK\nnedovrše",
     read_error("Input/output error"),
     1},
    {"AfterTwoLinesWithConversion",
     {},
     in_locale("translitor.GB18030"),
     encode(unfinished, "GB18030"),
     encode("Ljubav\nDŽAK\n", "GB18030"),
     read_error("Input/output error"),
     1},
};

INSTANTIATE_TEST_SUITE_P(ReadError, TranslitorHungUpTerminal,
                         testing::ValuesIn(terminal_rows), row_name);

// An empty file is no read error.
class TranslitorEmptyFile : public cli_table {};

TEST_P(TranslitorEmptyFile, Runs)
{
    expect_row(program, GetParam(), stdin_from("/dev/null"));
}

const cli_row empty_file_rows[] = {
    {"InUtf8", {}, utf8, "", "", "", 0},
    {"InC", {}, {}, "", "", "", 0},
};

INSTANTIATE_TEST_SUITE_P(EmptyInput, TranslitorEmptyFile,
                         testing::ValuesIn(empty_file_rows), row_name);

// Standard output on /dev/full or closed (>&-): one message, at exit.
const std::string small_input = prose(300, 7).cyrillic;

class TranslitorFullStdout : public cli_table {};

TEST_P(TranslitorFullStdout, Runs)
{
    expect_row(program, GetParam(), stdout_to("/dev/full"));
}

const cli_row full_stdout_rows[] = {
    {"Small",
     {},
     utf8,
     small_input,
     "",
     program + ": write error: No space left on device\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(WriteError, TranslitorFullStdout,
                         testing::ValuesIn(full_stdout_rows), row_name);

class TranslitorClosedStdout : public cli_table {};

TEST_P(TranslitorClosedStdout, Runs)
{
    expect_row(program, GetParam(), closed_stdout());
}

const cli_row closed_stdout_rows[] = {
    {"Small",
     {},
     utf8,
     small_input,
     "",
     program + ": write error: Bad file descriptor\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(WriteError, TranslitorClosedStdout,
                         testing::ValuesIn(closed_stdout_rows), row_name);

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

const cli_row endless_write_error_rows[] = {
    {"LettersIntoFullDevice",
     {"-c", endless_letters + " > /dev/full", program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     program + ": write error: No space left on device\n",
     1},
    {"UnchangedIntoFullDevice",
     {"-c", endless_nuls + " > /dev/full", program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     program + ": write error: No space left on device\n",
     1},
    {"LettersIntoClosedPipe",
     {"-c", "trap '' PIPE; " + endless_letters + closed_pipe, program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     program + ": write error: Broken pipe\n",
     1},
    {"UnchangedIntoClosedPipe",
     {"-c", "trap '' PIPE; " + endless_nuls + closed_pipe, program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     program + ": write error: Broken pipe\n",
     1},
    {"LettersIntoPipeClosedLater",
     {"-c", "trap '' PIPE; " + endless_letters + pipe_closed_later, program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     program + ": write error: Broken pipe\n",
     1},
    {"UnchangedIntoPipeClosedLater",
     {"-c", "trap '' PIPE; " + endless_nuls + pipe_closed_later, program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     program + ": write error: Broken pipe\n",
     1},
    {"LettersIntoFileAtItsLimit",
     {"-c", limited_file + endless_letters + " > \"$f\"", program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     program + ": write error: File too large\n",
     1},
    // Without the trap, SIGPIPE ends the filter as it would any program.
    {"KilledBySigpipeLater",
     {"-c", endless_letters + pipe_closed_later, program},
     {"LC_ALL=C.UTF-8"},
     "",
     "",
     "",
     128 + SIGPIPE},
};

class EndlessWriteError : public cli_table {};

TEST_P(EndlessWriteError, EndsAtOnce)
{
    run_request request;
    // Generous: a filter that goes on after a failed write never ends.
    request.timeout_seconds = 60;
    expect_row("/bin/bash", GetParam(), request);
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, EndlessWriteError,
                         testing::ValuesIn(endless_write_error_rows), row_name);

// In a locale whose encoding is ASCII, UTF-8 text is the usual mistake:
// the message about the invalid input is followed by a hint.
const std::string not_ascii =
    program + ": input is not valid in \"ANSI_X3.4-1968\" encoding: Invalid "
              "or incomplete multibyte or wide character\n";
const std::string ascii_hint =
    program + ": the locale's encoding is ASCII; for UTF-8 text, run it with "
              "LC_ALL=C.UTF-8\n";

const cli_row ascii_locale_rows[] = {
    {"CLocale", {}, {"LC_ALL=C"}, "Љубав\n", "", not_ascii + ascii_hint, 1},
    {"PosixLocale",
     {},
     {"LC_ALL=POSIX"},
     "Љубав\n",
     "",
     not_ascii + ascii_hint,
     1},
    {"LinesBeforeAreWritten",
     {},
     {"LC_ALL=C"},
     "plain\nASCII\nЉубав\nmore\n",
     "plain\nASCII\n",
     not_ascii + ascii_hint,
     1},
    {"AsciiTextNeedsNoHint", {}, {"LC_ALL=C"}, "plain\n", "plain\n", "", 0},
};

class AsciiLocale : public cli_table {};

TEST_P(AsciiLocale, HintsAtUtf8)
{
    expect_row(program, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Input, AsciiLocale,
                         testing::ValuesIn(ascii_locale_rows), row_name);

// The hint from the package's own Serbian catalogue, in its Latin form as
// the C library shows it in ASCII, with the built catalogues standing in
// the real catalogue directory of a private mount namespace.
const cli_row serbian_hint_rows[] = {
    {"SerbianLatin",
     {},
     {"LC_ALL=", "LC_CTYPE=C", "LC_MESSAGES=sr_RS.UTF-8", "LANGUAGE=sr@latin",
      "LOCPATH=" TEST_LOCALE_DIR},
     "Љубав\n",
     "",
     program +
         ": ulaz nije ispravan u kodiranju ,,ANSI_X3.4-1968\": Invalid "
         "or incomplete multibyte or wide character\n" +
         program +
         ": kodiranje lokaliteta je ASCII; za tekst u UTF-8 "
         "pokrenite program sa LC_ALL=C.UTF-8\n",
     1},
};

class SerbianHint : public cli_table {};

TEST_P(SerbianHint, ComesFromTheCatalogue)
{
    SKIP_WITHOUT_NAMESPACES();
    NEED_LOCALE("sr_RS.UTF-8");
    run_request request;
    request.binds = {{CATALOGUE_TREE, "/usr/share/locale"}};
    expect_row(program, GetParam(), request);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SerbianHint,
                         testing::ValuesIn(serbian_hint_rows), row_name);

// Translated messages from a German catalogue, seen through a private
// mount namespace in which it stands in the real catalogue directory.
// Texts without a translation stay English.
class TranslitorInGerman : public german_table {
  protected:
    std::vector<std::pair<std::string, std::string>>
    translations() const override
    {
        return {{"Usage: %s [OPTION]\n", "Aufruf: %s [OPTION]\n"},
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

const std::string german_help = expected_help(
    "Aufruf: " + program + " [OPTION]\n",
    "Serbischen Text von kyrillischer in lateinische Schrift umsetzen.\n"
    "The input text is read from standard input.  The converted text is "
    "output to\n"
    "standard output.\n"
    "\n"
    "Informative output:\n"
    "  -h, --help                  display this help and exit\n"
    "  -V, --version               output version information and exit\n"
    "\n");

const cli_row german_rows[] = {
    {"Help", {"--help"}, {}, "", german_help, "", 0},
    {"Operand", {"-"}, {}, "", "", program + ": zu viele Argumente\n", 1},
    {"Text", {}, {}, "Љубав\n", "Ljubav\n", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Translated, TranslitorInGerman,
                         testing::ValuesIn(german_rows), row_name);

// The name of the stream is translated on its own.
class TranslitorInGermanFromDirectory : public TranslitorInGerman {};

TEST_P(TranslitorInGermanFromDirectory, Runs)
{
    expect_row(program, GetParam(), stdin_from("/", catalogue.request()));
}

const cli_row german_directory_rows[] = {
    {"ReadError",
     {},
     {},
     "",
     "",
     program + ": Fehler beim Lesen von \xC2\xBBStandardeingabe\xC2\xAB: "
               "Is a directory\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(Translated, TranslitorInGermanFromDirectory,
                         testing::ValuesIn(german_directory_rows), row_name);

} // namespace

// translitor as a user runs it in a UTF-8 locale: the transliteration of
// whole inputs, the command line, unreadable input and unwritable output.

#include "tests/translitor_support.h"

#include <ctype.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <ostream>

namespace {

using namespace translitor_test;

const char help_text_tail[] =
    " [OPTION]\n"
    "\n"
    "Recode Serbian text from Cyrillic to Latin script.\n"
    "The input text is read from standard input.  The converted text is "
    "output to\n"
    "standard output.\n"
    "\n"
    "Informative output:\n"
    "  -h, --help                  display this help and exit\n"
    "  -V, --version               output version information and exit\n"
    "\n"
    "Report bugs in the bug tracker at "
    "<https://lexora-tools.example.org/issues>\n"
    "or by email to <bugs@lexora-tools.example.org>.\n";

std::string version_text(const std::string &first_author)
{
    return "translitor (ORVEN lexora-tools) 0.21\n"
           "Copyright (C) 2024-2026 Lexora Tools contributors.\n"
           "License GPLv3+: GNU GPL version 3 or later "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute "
           "it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n"
           "Written by " +
           first_author + " and Mira Lindqvist.\n";
}

struct text_case {
    const char *name;
    std::string input;
    std::string output;
};

// Each a whole input.
const text_case worked_examples[] = {
    {"LjubavSmall", "Љубав", "Ljubav"},
    {"LjubavCapitals", "ЉУБАВ", "LJUBAV"},
    {"NjivaSmall", "Њива", "Njiva"},
    {"NjivaCapitals", "ЊИВА", "NJIVA"},
    {"KnjigaCapitals", "КЊИГА", "KNJIGA"},
    {"KnjigaSmallNj", "Књига", "Knjiga"},
    {"DzakSmall", "Џак", "Džak"},
    {"DzakCapitals", "ЏАК", "DŽAK"},
    {"CapitalBefore", "АЉ", "ALJ"},
    {"OneNeighbourSuffices", "АЉа", "ALJa"},
    {"AsciiCapitalBefore", "XЉ", "XLJ"},
    {"LastAsciiCapital", "ЉZ", "LJZ"},
    {"BracketIsNoCapital", "Љ[", "Lj["},
    {"SmallAsciiBefore", "aЉ", "aLj"},
    {"SmallCyrillicAfter", "Ља", "Lja"},
    {"YaCounts", "ЉЯ", "LJЯ"},
    {"YoCounts", "ЏЁ", "DŽЁ"},
    {"MacronCapitalCounts", "ЉӢ", "LJĪ"},
    {"MacronSmallDoesNot", "Љӣ", "Ljī"},
    {"LatinZhIsNoCapital", "ŽЉ", "ŽLj"},
    {"SpaceIsTheNeighbour", "Љ А", "Lj A"},
    {"EachOthersNeighbour", "ЉЉ", "LJLJ"},
    {"SmallBetween", "ЉљЉ", "LjljLj"},
    {"AllThree", "ЉЊЏ", "LJNJDŽ"},
    {"NewlineIsNoCapital", "Љ\n", "Lj\n"},
    {"FullStop", "Џ.", "Dž."},
};

// What the stream adds: lines, line ends, bytes that are not text.
const text_case stream_cases[] = {
    {"Empty", "", ""},
    {"OnlyLineEnds", "\n\n\n", "\n\n\n"},
    {"Ascii", "Hello, World!\nsecond line\n", "Hello, World!\nsecond line\n"},
    {"SeveralLines", "Ћирилица\nЂорђе Џаковић\nшума, жица, чаша\n",
     "Ćirilica\nĐorđe Džaković\nšuma, žica, čaša\n"},
    {"LastLineWithoutNewline", "Љубав\nЋирилица", "Ljubav\nĆirilica"},
    // The capital-neighbour rule ends at the line end on both sides.
    {"NoContextAcrossLineEnds", "Љ\nА\nА\nЏ\n", "Lj\nA\nA\nDž\n"},
    {"CapitalLineThenLetter", "ЉА\nЉ", "LJA\nLj"},
    {"NulBytes", std::string("Љ\0А\0\nЏ\0", 10),
     std::string("Lj\0A\0\nDž\0", 10)},
    {"CarriageReturns", "Љубав\r\nЏАК\r\rЊ\r", "Ljubav\r\nDŽAK\r\rNj\r"},
    {"CarriageReturnIsNoCapital", "\rЉ\r", "\rLj\r"},
    // Bytes that are not UTF-8 pass through, the letters around them are
    // still replaced.
    {"InvalidBytesAroundLetters", "\xFF\xFEЉубав\xC0\xAF ж\x80\n",
     "\xFF\xFELjubav\xC0\xAF ž\x80\n"},
    {"LoneLeadByteAtLineEnd", "Џ\xD0\nА\xD1", "Dž\xD0\nA\xD1"},
    {"LeadByteBeforeLetter", "\xD0\xD0\x8F",
     "\xD0"
     "Dž"},
    {"LeadByteBeforeAscii",
     "\xD0"
     "A\xD3",
     "\xD0"
     "A\xD3"},
    {"ContinuationBytesAroundCapital", "\x89Љ\x89", "\x89Lj\x89"},
    {"AboveTheTable", "\xD3\xB0 Ёж Ґ ѿ", "\xD3\xB0 Ёž Ґ ѿ"},
    {"OverlongCyrillic", "\xE0\x90\x89 \xF0\x80\x90\x89",
     "\xE0\x90\x89 \xF0\x80\x90\x89"},
};

class UnicodeLocale : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override
    {
        NEED_LOCALE(GetParam());
    }
};

TEST_P(UnicodeLocale, WorkedExamples)
{
    for (const text_case &c : worked_examples) {
        SCOPED_TRACE(c.name);
        run_result r = filter(GetParam(), c.input);
        EXPECT_EQ(r.out, c.output);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_P(UnicodeLocale, StreamCases)
{
    for (const text_case &c : stream_cases) {
        SCOPED_TRACE(c.name);
        run_result r = filter(GetParam(), c.input);
        EXPECT_EQ(r.out, c.output);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_P(UnicodeLocale, LineOfSeveralMegabytes)
{
    paired_text text;
    while (text.cyrillic.size() < 5 * 1024 * 1024)
        text.add("Љубав ЉУБАВ КЊИГА Џак ђурђевак ",
                 "Ljubav LJUBAV KNJIGA Džak đurđevak ");
    text.add("АЉ\nЏ", "ALJ\nDž");
    run_result r = filter(GetParam(), text.cyrillic);
    EXPECT_TRUE(r.out == text.latin) << difference(r.out, text.latin);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, UnicodeLocale,
                         testing::Values("C.UTF-8", "sr_RS.UTF-8"),
                         [](const auto &param_info) {
                             std::string name = param_info.param;
                             std::erase_if(name, [](char c) {
                                 return !isalnum((unsigned char)c);
                             });
                             return name;
                         });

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
    run_result r = filter("translitor-utf-8-lower", "\xFF Љубав\n\xC0Џ");
    EXPECT_EQ(r.out, "\xFF Ljubav\n\xC0"
                     "Dž");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

struct command_case {
    const char *name;
    std::vector<std::string> args;
    std::string out; // with "%P" for the program path
    std::string err;
    int status;
};

void PrintTo(const command_case &c, std::ostream *os)
{
    *os << c.name;
}

std::string with_program(std::string text)
{
    for (size_t at; (at = text.find("%P")) != std::string::npos;)
        text.replace(at, 2, program);
    return text;
}

class CommandLine : public testing::TestWithParam<command_case> {};

TEST_P(CommandLine, OutputAndStatus)
{
    const command_case &c = GetParam();
    run_request request;
    request.program = program;
    request.args = c.args;
    request.env = locale_env("C.UTF-8");
    // From a file: through a pipe, a program that ends without reading
    // could leave the harness writing into a pipe that nobody reads.
    temp_dir dir;
    request.stdin_path = dir.file("input", "Љубав\n");
    run_result r = run(request);
    EXPECT_EQ(r.out, with_program(c.out));
    EXPECT_EQ(r.err, with_program(c.err));
    EXPECT_EQ(r.status, c.status);
}

const std::string too_many = "%P: too many arguments\n";
const std::string help = std::string("Usage: %P") + help_text_tail;

INSTANTIATE_TEST_SUITE_P(
    Operands, CommandLine,
    testing::Values(
        // Nothing is read once an operand is there, also a lone "-".
        command_case{"Dash", {"-"}, "", too_many, 1},
        command_case{"Word", {"input.txt"}, "", too_many, 1},
        command_case{"TwoWords", {"a", "b"}, "", too_many, 1},
        command_case{"AfterDoubleDash", {"--", "-"}, "", too_many, 1},
        command_case{"DoubleDashTwice", {"--", "--"}, "", too_many, 1},
        command_case{"OperandThenDoubleDash", {"x", "--"}, "", too_many, 1},
        command_case{"DoubleDashAlone", {"--"}, "Ljubav\n", "", 0},
        // Help and version win over the operand rule.
        command_case{"HelpWithDash", {"-", "--help"}, help, "", 0},
        command_case{"HelpBeforeOperand", {"-h", "x"}, help, "", 0},
        command_case{"VersionWithDash",
                     {"-", "-V"},
                     version_text("Dragana Petrović"),
                     "",
                     0},
        command_case{"VersionBeatsHelp",
                     {"-h", "--vers", "x"},
                     version_text("Dragana Petrović"),
                     "",
                     0},
        // Unknown options fail before the operands are looked at.
        command_case{"UnknownOption",
                     {"-q", "-"},
                     "",
                     "%P: invalid option -- 'q'\n"
                     "Try '%P --help' for more information.\n",
                     1},
        command_case{"UnknownLongOption",
                     {"--quiet"},
                     "",
                     "%P: unrecognized option '--quiet'\n"
                     "Try '%P --help' for more information.\n",
                     1}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(Version, FirstAuthorInTheLocalesEncoding)
{
    run_request request;
    request.program = program;
    request.args = {"--version"};
    EXPECT_EQ(run(request).out, version_text("Dragana Petrovic"));
    request.env = locale_env("C.UTF-8");
    EXPECT_EQ(run(request).out, version_text("Dragana Petrović"));
}

// The program path for error messages is what argv[0] says.
TEST(Messages, PrefixIsTheInvocationName)
{
    run_request request;
    request.program = program;
    request.argv0 = "/opt/some where/translitor";
    request.args = {"extra"};
    run_result r = run(request);
    EXPECT_EQ(r.err, "/opt/some where/translitor: too many arguments\n");
    EXPECT_EQ(r.status, 1);
}

// A pseudo-terminal whose other side has written text and gone: reading
// gives the text, then fails with EIO.
struct hung_up_terminal {
    int master = -1;

    explicit hung_up_terminal(const std::string &text)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0)
            throw std::runtime_error("cannot open the terminal side");
        struct termios mode;
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        if (write(slave, text.data(), text.size()) != (ssize_t)text.size())
            throw std::runtime_error("cannot write to the terminal");
        close(slave);
    }
    ~hung_up_terminal()
    {
        if (master >= 0)
            close(master);
    }
};

struct read_error_case {
    const char *name;
    std::string locale;
    std::string terminal_text; // used when stdin_path is empty
    std::string stdin_path;
    bool stdin_closed;
    std::string out;
    std::string system_text;
};

void PrintTo(const read_error_case &c, std::ostream *os)
{
    *os << c.name;
}

class ReadError : public testing::TestWithParam<read_error_case> {};

TEST_P(ReadError, IsReportedAfterTheCompleteLines)
{
    const read_error_case &c = GetParam();
    NEED_LOCALE(c.locale);
    run_request request;
    request.env = locale_env(c.locale);
    std::unique_ptr<hung_up_terminal> terminal;
    if (c.stdin_closed) {
        request.program = program;
        request.stdin_closed = true;
    } else if (!c.stdin_path.empty()) {
        request.program = program;
        request.stdin_path = c.stdin_path;
    } else {
        std::string text = c.locale == "translitor.GB18030"
                               ? encode(c.terminal_text, "GB18030")
                               : c.terminal_text;
        terminal = std::make_unique<hung_up_terminal>(text);
        std::string fd = std::to_string(terminal->master);
        // The terminal reaches the program as its standard input.
        request.program = "/bin/sh";
        request.args = {"-c", "exec \"$0\" <&" + fd + " " + fd + "<&-",
                        program};
    }
    run_result r = run(request);
    std::string out =
        c.locale == "translitor.GB18030" ? encode(c.out, "GB18030") : c.out;
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, program + ": error while reading \"standard input\": " +
                         c.system_text + "\n");
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    StandardInput, ReadError,
    testing::Values(
        read_error_case{"Directory", "C.UTF-8", "", "/", false, "",
                        "Is a directory"},
        read_error_case{"Closed", "C.UTF-8", "", "", true, "",
                        "Bad file descriptor"},
        read_error_case{"ClosedWithConversion", "translitor.GB18030", "", "",
                        true, "", "Bad file descriptor"},
        // The unfinished line is not written.
        read_error_case{"AfterTwoLines", "C.UTF-8", "Љубав\nЏАК\nнедовршен", "",
                        false, "Ljubav\nDŽAK\n", "Input/output error"},
        read_error_case{"AfterTwoLinesWithConversion", "translitor.GB18030",
                        "Љубав\nЏАК\nнедовршен", "", false, "Ljubav\nDŽAK\n",
                        "Input/output error"}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(EmptyInput, IsNoReadError)
{
    for (const char *locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        run_request request;
        request.program = program;
        request.env = locale_env(locale);
        request.stdin_path = "/dev/null";
        run_result r = run(request);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

struct write_error_case {
    const char *name;
    bool closed; // else /dev/full
    size_t input_bytes;
    std::string message; // the whole message for small inputs
};

void PrintTo(const write_error_case &c, std::ostream *os)
{
    *os << c.name;
}

class WriteError : public testing::TestWithParam<write_error_case> {};

TEST_P(WriteError, FailsAtExitWithOneMessage)
{
    const write_error_case &c = GetParam();
    paired_text text = prose(c.input_bytes, 7);
    run_request request;
    request.program = program;
    request.env = locale_env("C.UTF-8");
    request.input = text.cyrillic;
    if (c.closed)
        request.stdout_closed = true;
    else
        request.stdout_path = "/dev/full";
    run_result r = run(request);
    if (c.message.empty()) {
        // Whether the last bytes were still buffered at exit decides
        // whether the system's text follows.
        EXPECT_EQ(r.err.rfind(program + ": write error", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    } else {
        EXPECT_EQ(r.err, program + ": write error: " + c.message + "\n");
    }
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, WriteError,
    testing::Values(
        write_error_case{"FullSmall", false, 300, "No space left on device"},
        write_error_case{"FullLarge", false, 3 << 20, ""},
        write_error_case{"ClosedSmall", true, 300, "Bad file descriptor"},
        write_error_case{"ClosedLarge", true, 3 << 20, ""}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// A failed write ends the filter at once, as the exit check would: input
// without end, into a full device and into a pipe whose reader is gone
// while SIGPIPE is ignored. Both the transliterated and the unchanged
// blocks are written the same way.
const std::string endless_letters = "yes Љ 2>/dev/null | \"$0\"";
const std::string endless_nuls = "\"$0\" < /dev/zero";
const std::string closed_pipe = " | true; exit ${PIPESTATUS[-2]}";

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
class Translated : public testing::Test {
  protected:
    temp_dir catalogues;

    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        SKIP_WITHOUT_LOCALE("de_DE.UTF-8", "de_DE", "UTF-8");
        write_mo_file(
            catalogues.file("de/LC_MESSAGES/lexora-tools.mo", ""),
            {{"Usage: %s [OPTION]\n", "Aufruf: %s [OPTION]\n"},
             {"Recode Serbian text from Cyrillic to Latin script.\n",
              "Serbischen Text von kyrillischer in lateinische Schrift "
              "umsetzen.\n"},
             {"too many arguments", "zu viele Argumente"},
             {"error while reading \"%s\"",
              "Fehler beim Lesen von \xC2\xBB%s\xC2\xAB"},
             {"standard input", "Standardeingabe"}});
    }

    run_result run_in_german(std::vector<std::string> args,
                             const std::string &stdin_path = "")
    {
        run_request request;
        request.program = program;
        request.args = std::move(args);
        request.env = locale_env("de_DE.UTF-8");
        request.binds = {{catalogues.path, "/usr/share/locale"}};
        request.stdin_path = stdin_path.empty()
                                 ? catalogues.file("input", "Љубав\n")
                                 : stdin_path;
        return run(request);
    }
};

TEST_F(Translated, MessagesComeFromTheCatalogue)
{
    run_result help_run = run_in_german({"--help"});
    EXPECT_EQ(help_run.out.substr(0, help_run.out.find("The input")),
              "Aufruf: " + program +
                  " [OPTION]\n\nSerbischen Text von kyrillischer in "
                  "lateinische Schrift umsetzen.\n");
    EXPECT_EQ(help_run.status, 0);

    run_result operand = run_in_german({"-"});
    EXPECT_EQ(operand.err, program + ": zu viele Argumente\n");

    // The name of the stream is translated on its own.
    run_result directory = run_in_german({}, "/");
    EXPECT_EQ(directory.err,
              program + ": Fehler beim Lesen von \xC2\xBBStandardeingabe"
                        "\xC2\xAB: Is a directory\n");
    EXPECT_EQ(directory.status, 1);

    run_result text = run_in_german({});
    EXPECT_EQ(text.out, "Ljubav\n");
    EXPECT_EQ(text.status, 0);
}

} // namespace

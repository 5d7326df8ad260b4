// SPDX-License-Identifier: GPL-3.0-or-later
// What translitor and lat2cyr get alike from the one stream driver, each
// row with the program that it runs: input that cannot be read or is
// empty, output that cannot be written, small and large, endless input
// into output that fails, and input invalid in the locale's encoding.

#include "tests/filter_rows.h"
#include "tests/translitor_support.h"

#include <signal.h>

namespace {

using namespace filter_test;
using translitor_test::encode;
using translitor_test::in_locale;
using translitor_test::prose;

const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};
const std::vector<std::string> gb18030 = in_locale("translitor.GB18030");

std::string read_error(const std::string &system_text)
{
    return "%P: error while reading \"standard input\": " + system_text + "\n";
}

const std::string full = "%P: write error: No space left on device\n";
const std::string closed = "%P: write error: Bad file descriptor\n";
const std::string broken_pipe = "%P: write error: Broken pipe\n";

class FilterStream : public filter_table {};

TEST_P(FilterStream, Runs)
{
    expect_row(program_paths[GetParam().program], expanded(GetParam()));
}

const std::string unfinished = "Љубав\nЏАК\nнедовршен";

// clang-format off
const filter_row read_error_rows[] = {
    // Standard input that cannot be read: a directory, closed (<&-), or a
    // terminal that hangs up. Of its unfinished line, a UTF-8 locale has
    // written what was read up to the last letter, which the next byte
    // could still change; a conversion writes no part of a line.
    {translitor, {.name = "Directory", .env = utf8,
     .stderr_ = read_error("Is a directory"), .status = 1,
     .stdio = stdin_directory}},
    {translitor, {.name = "Closed", .env = utf8,
     .stderr_ = read_error("Bad file descriptor"), .status = 1,
     .stdio = stdin_closed}},
    {translitor, {.name = "ClosedWithConversion", .env = gb18030,
     .stderr_ = read_error("Bad file descriptor"), .status = 1,
     .stdio = stdin_closed}},
    {translitor, {.name = "AfterTwoLines", .env = utf8, .stdin_ = unfinished,
     .stdout_ = "Ljubav\nDŽAK\nnedovrše",
     .stderr_ = read_error("Input/output error"), .status = 1,
     .stdio = stdin_terminal}},
    {translitor, {.name = "AfterTwoLinesWithConversion", .env = gb18030,
     .stdin_ = encode(unfinished, "GB18030"),
     .stdout_ = encode("Ljubav\nDŽAK\n", "GB18030"),
     .stderr_ = read_error("Input/output error"), .status = 1,
     .stdio = stdin_terminal}},
    {lat2cyr, {.name = "DirectoryAsInput", .env = utf8,
     .stderr_ = read_error("Is a directory"), .status = 1,
     .stdio = stdin_directory}},
    {lat2cyr, {.name = "DirectoryAsInputInPoMode", .args = {"--po"},
     .env = utf8, .stderr_ = read_error("Is a directory"), .status = 1,
     .stdio = stdin_directory}},
    {lat2cyr, {.name = "ClosedInput", .env = utf8,
     .stderr_ = read_error("Bad file descriptor"), .status = 1,
     .stdio = stdin_closed}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ReadError, FilterStream,
                         testing::ValuesIn(read_error_rows), filter_row_name);

// clang-format off
const filter_row empty_input_rows[] = {
    // An empty file is no read error.
    {translitor, {.name = "InUtf8", .env = utf8, .stdio = stdin_null}},
    {translitor, {.name = "InC", .stdio = stdin_null}},
    {lat2cyr, {.name = "InUtf8", .env = utf8, .stdio = stdin_null}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EmptyInput, FilterStream,
                         testing::ValuesIn(empty_input_rows), filter_row_name);

const std::string small_input = prose(300, 7).cyrillic;

// clang-format off
const filter_row write_error_rows[] = {
    // Standard output on /dev/full or closed (>&-): one message, at exit.
    {translitor, {.name = "FullSmall", .env = utf8, .stdin_ = small_input,
     .stderr_ = full, .status = 1, .stdio = stdout_full}},
    {translitor, {.name = "ClosedSmall", .env = utf8, .stdin_ = small_input,
     .stderr_ = closed, .status = 1, .stdio = stdout_closed}},
    {lat2cyr, {.name = "FullDevice", .env = utf8, .stdin_ = "ljubav\n",
     .stderr_ = full, .status = 1, .stdio = stdout_full}},
    {lat2cyr, {.name = "ClosedOutput", .env = utf8, .stdin_ = "ljubav\n",
     .stderr_ = closed, .status = 1, .stdio = stdout_closed}},
    {lat2cyr, {.name = "HelpIntoFullDevice", .args = {"--help"}, .env = utf8,
     .stderr_ = full, .status = 1, .stdio = stdout_full}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WriteError, FilterStream,
                         testing::ValuesIn(write_error_rows), filter_row_name);

// In a locale whose encoding is ASCII, UTF-8 text is the usual mistake:
// the message about the invalid input is followed by a hint. The lines
// before the invalid one are written.
const std::string not_ascii =
    "%P: input is not valid in \"ANSI_X3.4-1968\" encoding: Invalid or "
    "incomplete multibyte or wide character\n";
const std::string ascii_hint =
    "%P: the locale's encoding is ASCII; for UTF-8 text, run it with "
    "LC_ALL=C.UTF-8\n";
const std::string not_gb18030 =
    "%P: input is not valid in \"GB18030\" encoding: Invalid or incomplete "
    "multibyte or wide character\n";

// clang-format off
const filter_row invalid_input_rows[] = {
    {translitor, {.name = "CLocale", .env = {"LC_ALL=C"}, .stdin_ = "Љубав\n",
     .stderr_ = not_ascii + ascii_hint, .status = 1}},
    {translitor, {.name = "PosixLocale", .env = {"LC_ALL=POSIX"},
     .stdin_ = "Љубав\n", .stderr_ = not_ascii + ascii_hint, .status = 1}},
    {translitor, {.name = "LinesBeforeAreWritten", .env = {"LC_ALL=C"},
     .stdin_ = "plain\nASCII\nЉубав\nmore\n", .stdout_ = "plain\nASCII\n",
     .stderr_ = not_ascii + ascii_hint, .status = 1}},
    {translitor, {.name = "AsciiTextNeedsNoHint", .env = {"LC_ALL=C"},
     .stdin_ = "plain\n", .stdout_ = "plain\n"}},
    {lat2cyr, {.name = "AsciiInputHint", .env = {"LC_ALL=C"},
     .stdin_ = "džep\n", .stderr_ = not_ascii + ascii_hint, .status = 1}},
    {lat2cyr, {.name = "Gb18030InvalidInput", .env = gb18030,
     .stdin_ = "konj\nkonj \x81\n", .stdout_ = encode("коњ\n", "GB18030"),
     .stderr_ = not_gb18030, .status = 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(InvalidInput, FilterStream,
                         testing::ValuesIn(invalid_input_rows),
                         filter_row_name);

// With inputs larger than the output buffer, whether the last bytes were
// still buffered at exit decides whether the system's text follows: the
// message is one line, and it starts with the row's expected standard
// error.
class FilterLargeWriteError : public filter_table {};

TEST_P(FilterLargeWriteError, FailsAtExitWithOneMessage)
{
    const std::string &program = program_paths[GetParam().program];
    cli_row row = expanded(GetParam());
    run_request request;
    request.program = program;
    request.env = with_env(base_env(), row.env);
    request.input = row.stdin_;
    request.stdout_closed = row.stdio == stdout_closed;
    if (!request.stdout_closed)
        request.stdout_path = "/dev/full";
    run_result r = run(request);
    EXPECT_EQ(r.err.rfind(row.stderr_, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.status, row.status);
}

const std::string large_input = prose(3 << 20, 7).cyrillic;

// clang-format off
const filter_row large_write_rows[] = {
    {translitor, {.name = "FullLarge", .env = utf8, .stdin_ = large_input,
     .stderr_ = "%P: write error", .status = 1, .stdio = stdout_full}},
    {translitor, {.name = "ClosedLarge", .env = utf8, .stdin_ = large_input,
     .stderr_ = "%P: write error", .status = 1, .stdio = stdout_closed}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WriteError, FilterLargeWriteError,
                         testing::ValuesIn(large_write_rows), filter_row_name);

// A failed write ends the filter at once, as the exit check would: input
// without end, into a full device and into a pipe whose reader is gone
// while SIGPIPE is ignored. In translitor both the transliterated and the
// unchanged blocks are written the same way. Where the first megabytes are
// written before the failure, the input has proved long and the filter
// writes from several threads. The rows run bash, with the filter as $0.
const std::string endless_letters = "yes Љ 2>/dev/null | \"$0\"";
const std::string endless_nuls = "\"$0\" < /dev/zero";
const std::string endless_words = "yes ljubav 2>/dev/null | \"$0\"";
const std::string closed_pipe = " | true; exit ${PIPESTATUS[-2]}";
const std::string pipe_closed_later =
    " | head -c 4000000 >/dev/null; exit ${PIPESTATUS[-2]}";
// A file that may not grow past 4000 KiB, with SIGXFSZ ignored.
const std::string limited_file = "f=$(mktemp) && trap 'rm -f \"$f\"' EXIT && "
                                 "trap '' XFSZ && ulimit -f 4000 && ";

// clang-format off
const filter_row endless_write_error_rows[] = {
    {translitor, {.name = "LettersIntoFullDevice",
     .args = {"-c", endless_letters + " > /dev/full", "%P"}, .env = utf8,
     .stderr_ = full, .status = 1}},
    {translitor, {.name = "UnchangedIntoFullDevice",
     .args = {"-c", endless_nuls + " > /dev/full", "%P"}, .env = utf8,
     .stderr_ = full, .status = 1}},
    {translitor, {.name = "LettersIntoClosedPipe",
     .args = {"-c", "trap '' PIPE; " + endless_letters + closed_pipe, "%P"},
     .env = utf8, .stderr_ = broken_pipe, .status = 1}},
    {translitor, {.name = "UnchangedIntoClosedPipe",
     .args = {"-c", "trap '' PIPE; " + endless_nuls + closed_pipe, "%P"},
     .env = utf8, .stderr_ = broken_pipe, .status = 1}},
    {translitor, {.name = "LettersIntoPipeClosedLater",
     .args = {"-c", "trap '' PIPE; " + endless_letters + pipe_closed_later,
              "%P"},
     .env = utf8, .stderr_ = broken_pipe, .status = 1}},
    {translitor, {.name = "UnchangedIntoPipeClosedLater",
     .args = {"-c", "trap '' PIPE; " + endless_nuls + pipe_closed_later,
              "%P"},
     .env = utf8, .stderr_ = broken_pipe, .status = 1}},
    {translitor, {.name = "LettersIntoFileAtItsLimit",
     .args = {"-c", limited_file + endless_letters + " > \"$f\"", "%P"},
     .env = utf8, .stderr_ = "%P: write error: File too large\n",
     .status = 1}},
    // Without the trap, SIGPIPE ends the filter as it would any program.
    {translitor, {.name = "KilledBySigpipeLater",
     .args = {"-c", endless_letters + pipe_closed_later, "%P"}, .env = utf8,
     .status = 128 + SIGPIPE}},
    {lat2cyr, {.name = "WordsIntoFullDevice",
     .args = {"-c", endless_words + " > /dev/full", "%P"}, .env = utf8,
     .stderr_ = full, .status = 1}},
    {lat2cyr, {.name = "WordsIntoClosedPipe",
     .args = {"-c", "trap '' PIPE; " + endless_words + " | true; "
              "exit ${PIPESTATUS[1]}", "%P"},
     .env = utf8, .stderr_ = broken_pipe, .status = 1}},
};
// clang-format on

class FilterEndlessWriteError : public filter_table {};

TEST_P(FilterEndlessWriteError, EndsAtOnce)
{
    run_request request;
    // Generous: a filter that goes on after a failed write never ends.
    request.timeout_seconds = 60;
    expect_row("/bin/bash", expanded(GetParam()), request);
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, FilterEndlessWriteError,
                         testing::ValuesIn(endless_write_error_rows),
                         filter_row_name);

} // namespace

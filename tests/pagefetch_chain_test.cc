// SPDX-License-Identifier: GPL-3.0-or-later
// pagefetch's choice among wget, lynx and curl, seen through recording
// stand-ins: which tools it starts, with which command lines, in which
// order, what reaches standard output and standard error, and the status.

#include "tests/pagefetch_helpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

namespace {

const std::string URL = "http://127.0.0.1:9/page";
const std::string FILE_CONTENTS = "the local file\n";

std::string progress(const std::string &url, bool done)
{
    return "Retrieving " + url + "..." + (done ? " done.\n" : " failed.\n");
}

const std::string DONE = progress(URL, true);
const std::string FAILED = progress(URL, false);

// A directory with stand-ins in bin, which is the whole search path, tmp
// for TMPDIR, and the local FILE named file. Beside them: other, an empty
// file; second-name, another name of file; fifo, a FIFO. Runs start in the
// directory.
struct chain_fixture {
    temp_dir dir;
    std::string bin = dir.path + "/bin";
    std::string tmp = dir.path + "/tmp";
    std::string log = dir.path + "/log";
    std::string file = dir.path + "/file";

    explicit chain_fixture(const std::vector<stand_in> &tools)
    {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(tmp);
        write_file(file, FILE_CONTENTS);
        write_file(log, "");
        dir.file("other", "");
        std::filesystem::create_hard_link(file, dir.path + "/second-name");
        mkfifo((dir.path + "/fifo").c_str(), 0644);
        for (const stand_in &tool : tools)
            write_stand_in(bin, tool, log);
    }

    run_request request() const
    {
        return pagefetch_request(dir.path, {},
                                 {"PATH=" + bin, "TMPDIR=" + tmp});
    }

    std::string calls() const
    {
        return read_file(log);
    }
};

stand_in tool(const char *name, int probe_status, int download_status)
{
    stand_in s;
    s.tool = name;
    s.probe_status = probe_status;
    s.download_status = download_status;
    return s;
}

stand_in writing(const char *name, int download_status, const std::string &body,
                 const std::string &error_text = "")
{
    stand_in s = tool(name, 0, download_status);
    s.body = body;
    s.error_text = error_text;
    return s;
}

// A download that writes the start of a document, then dies of a signal.
stand_in killed(const char *name, int signal_number)
{
    stand_in s = writing(name, 0, "the first half of a docu");
    s.download_signal = signal_number;
    return s;
}

// A download that logs what TMPDIR holds while it runs.
stand_in looking(const char *name)
{
    stand_in s = tool(name, 0, 0);
    s.log_temporary_directory = true;
    return s;
}

const std::vector<stand_in> all_work = {tool("wget", 0, 0), tool("lynx", 0, 0),
                                        tool("curl", 0, 0)};

// The log of a tool's probe, and of its probe and download.
std::string probed(const std::string &name)
{
    return probe_line(name);
}

std::string tried(const std::string &name, const std::string &url = URL)
{
    return probe_line(name) + download_line(name, url);
}

// A row, the stand-ins on the search path while it runs, and what they
// log. With standard output a file of the directory, the row's stdout_ is
// what that file holds afterwards.
struct chain_row {
    std::vector<stand_in> tools;
    std::string calls;
    cli_row row;
    std::string stdout_file = {}; // a name in the directory, when not empty
};

void PrintTo(const chain_row &c, std::ostream *os)
{
    PrintTo(c.row, os);
}

// A row of the decision table: pagefetch URL file, and the document of the
// tool that delivers, or FILE.
chain_row decision(const char *name, std::vector<stand_in> tools,
                   std::string calls, const std::string &delivered_by)
{
    bool from_file = delivered_by == "FILE";
    return {std::move(tools),
            std::move(calls),
            {name,
             {URL, "file"},
             {},
             "",
             from_file ? FILE_CONTENTS : default_body(delivered_by),
             progress(URL, !from_file),
             0}};
}

// Runs the row with its stand-ins, standard output on the file of the
// directory when the row names one, else as the row arranges it. FILE is
// never changed, and no file is left in TMPDIR.
void expect_chain(const chain_row &c)
{
    chain_fixture f(c.tools);
    run_request request = f.request();
    cli_row row = c.row;
    std::string output_file = f.dir.path + "/" + c.stdout_file;
    if (!c.stdout_file.empty()) {
        request.stdout_path = output_file;
        row.stdout_.clear();
    }
    expect_row(PAGEFETCH_BIN, row, request);
    EXPECT_EQ(f.calls(), c.calls);
    if (!c.stdout_file.empty()) {
        EXPECT_EQ(read_file(output_file), c.row.stdout_);
    }
    EXPECT_EQ(read_file(f.file), FILE_CONTENTS);
    EXPECT_TRUE(std::filesystem::is_empty(f.tmp));
}

class PagefetchChain : public testing::TestWithParam<chain_row> {};

TEST_P(PagefetchChain, Runs)
{
    expect_chain(GetParam());
}

// Every row of the decision table: a probe that fails or a download that
// reports 127 hands over to the next tool (not after curl), every other
// failure ends the chain, and success ends it.
const chain_row decision_rows[] = {
    decision("WgetWorks", all_work, tried("wget"), "wget"),
    decision("WgetDownloadFailsWith8",
             {tool("wget", 0, 8), tool("lynx", 0, 0), tool("curl", 0, 0)},
             tried("wget"), "FILE"),
    decision("WgetDownloadFailsWith1",
             {tool("wget", 0, 1), tool("lynx", 0, 0), tool("curl", 0, 0)},
             tried("wget"), "FILE"),
    decision("WgetProbeFails",
             {tool("wget", 1, 0), tool("lynx", 0, 0), tool("curl", 0, 0)},
             probed("wget") + tried("lynx"), "lynx"),
    decision("WgetProbeExitsWith2", {tool("wget", 2, 0), tool("lynx", 0, 0)},
             probed("wget") + tried("lynx"), "lynx"),
    decision("WgetMissing", {tool("lynx", 0, 0), tool("curl", 0, 0)},
             tried("lynx"), "lynx"),
    decision("WgetDownload127",
             {tool("wget", 0, 127), tool("lynx", 0, 0), tool("curl", 0, 0)},
             tried("wget") + tried("lynx"), "lynx"),
    decision("WgetDownload126", {tool("wget", 0, 126), tool("lynx", 0, 0)},
             tried("wget"), "FILE"),
    decision("LynxProbeFails", {tool("lynx", 1, 0), tool("curl", 0, 0)},
             probed("lynx") + tried("curl"), "curl"),
    decision("LynxMissing", {tool("wget", 1, 0), tool("curl", 0, 0)},
             probed("wget") + tried("curl"), "curl"),
    decision("LynxDownload127", {tool("lynx", 0, 127), tool("curl", 0, 0)},
             tried("lynx") + tried("curl"), "curl"),
    decision("LynxDownloadFails", {tool("lynx", 0, 1), tool("curl", 0, 0)},
             tried("lynx"), "FILE"),
    decision("WgetAndLynxDownload127",
             {tool("wget", 0, 127), tool("curl", 0, 0)},
             tried("wget") + tried("curl"), "curl"),
    decision("CurlProbeExitsWith2IsUsable", {tool("curl", 2, 0)}, tried("curl"),
             "curl"),
    decision("CurlProbeExitsWith1", {tool("curl", 1, 0)}, probed("curl"),
             "FILE"),
    decision("CurlProbeExitsWith3", {tool("curl", 3, 0)}, probed("curl"),
             "FILE"),
    decision("CurlProbeExitsWith6", {tool("curl", 6, 0)}, probed("curl"),
             "FILE"),
    decision("CurlProbeExitsWith127", {tool("curl", 127, 0)}, probed("curl"),
             "FILE"),
    decision("CurlDownload127", {tool("curl", 0, 127)}, tried("curl"), "FILE"),
    decision("CurlDownloadFailsWith22", {tool("curl", 0, 22)}, tried("curl"),
             "FILE"),
    decision("NoToolAtAll", {}, "", "FILE"),
    decision("AllProbesFail",
             {tool("wget", 1, 0), tool("lynx", 1, 0), tool("curl", 1, 0)},
             probed("wget") + probed("lynx") + probed("curl"), "FILE"),
    decision("SixChildrenAtMost",
             {tool("wget", 0, 127), tool("lynx", 0, 127), tool("curl", 0, 127)},
             tried("wget") + tried("lynx") + tried("curl"), "FILE"),
};

INSTANTIATE_TEST_SUITE_P(Decision, PagefetchChain,
                         testing::ValuesIn(decision_rows),
                         case_name<chain_row>);

const std::string said = "wget: server said no\n";
const std::string no_temporary_directory =
    "pagefetch: cannot create a temporary file in \"no-such-dir\": No such "
    "file or directory\n";
const std::string tmp_holds = "TMPDIR holds [tmp/*]\n";

const chain_row capture_rows[] = {
    // What a download that fails writes to its standard output never
    // reaches pagefetch's: standard output holds exactly FILE.
    {{writing("wget", 1, "half a docu")},
     tried("wget"),
     {"PartOfADocumentAfter1",
      {URL, "file"},
      {},
      "",
      FILE_CONTENTS,
      FAILED,
      0}},
    {{writing("wget", 4, "half a docu")},
     tried("wget"),
     {"PartOfADocumentAfter4",
      {URL, "file"},
      {},
      "",
      FILE_CONTENTS,
      FAILED,
      0}},
    {{writing("wget", 8, "half a docu")},
     tried("wget"),
     {"PartOfADocumentAfter8",
      {URL, "file"},
      {},
      "",
      FILE_CONTENTS,
      FAILED,
      0}},
    {{writing("wget", 18, "half a docu")},
     tried("wget"),
     {"PartOfADocumentAfter18",
      {URL, "file"},
      {},
      "",
      FILE_CONTENTS,
      FAILED,
      0}},
    {{writing("wget", 127, "from wget, dropped\n"),
      writing("lynx", 127, "from lynx, dropped\n"),
      writing("curl", 0, "from curl\n")},
     tried("wget") + tried("lynx") + tried("curl"),
     {"OutputOfADownloadThatMovesOn",
      {URL, "file"},
      {},
      "",
      "from curl\n",
      DONE,
      0}},
    // A tool's own words are held until the progress line is whole and are
    // told only when its download failed; with -q nothing of a tool reaches
    // standard error, and a probe's words never do.
    {{writing("wget", 8, "", said)},
     tried("wget"),
     {"ToolWordsAfterFailedLine",
      {URL, "file"},
      {},
      "",
      FILE_CONTENTS,
      FAILED + said,
      0}},
    {{writing("wget", 8, "", said)},
     tried("wget"),
     {"ToolWordsQuietFailure",
      {"-q", URL, "file"},
      {},
      "",
      FILE_CONTENTS,
      "",
      0}},
    {{writing("wget", 0, "document\n", said)},
     tried("wget"),
     {"ToolWordsOfASuccess", {URL, "file"}, {}, "", "document\n", DONE, 0}},
    {{writing("curl", 0, "document\n", "curl: fine\n")},
     tried("curl"),
     {"ToolWordsQuietSuccess",
      {"--quiet", URL, "file"},
      {},
      "",
      "document\n",
      "",
      0}},
    // A tool that dies of a signal has failed, SIGPIPE included: what it
    // wrote before is dropped and FILE is delivered.
    {{killed("wget", SIGPIPE), tool("lynx", 0, 0)},
     tried("wget"),
     {"ToolKilledBySigpipe", {URL, "file"}, {}, "", FILE_CONTENTS, FAILED, 0}},
    {{killed("wget", SIGTERM), tool("lynx", 0, 0)},
     tried("wget"),
     {"ToolKilledBySigterm", {URL, "file"}, {}, "", FILE_CONTENTS, FAILED, 0}},
    {{killed("wget", SIGKILL), tool("lynx", 0, 0)},
     tried("wget"),
     {"ToolKilledBySigkill", {URL, "file"}, {}, "", FILE_CONTENTS, FAILED, 0}},
    // The capture file has no name in TMPDIR, not even while the tool runs;
    // also where the file system cannot make a file without a name, and a
    // named file is made and removed before the tool starts.
    {{looking("wget")},
     tried("wget") + tmp_holds,
     {"TemporaryFileHasNoName",
      {"-q", URL, "file"},
      {"TMPDIR=tmp"},
      "",
      default_body("wget"),
      "",
      0}},
    {{looking("wget")},
     tried("wget") + tmp_holds,
     {"NamedTemporaryFileRemovedAtOnce",
      {"-q", URL, "file"},
      with_preload({"TMPDIR=tmp", "PAGEFETCH_TEST_REFUSE_O_TMPFILE=1"}),
      "",
      default_body("wget"),
      "",
      0}},
    {{tool("wget", 0, 0)},
     tried("wget"),
     {"EmptyTmpdirMeansTmp",
      {"-q", URL, "file"},
      {"TMPDIR="},
      "",
      default_body("wget"),
      "",
      0}},
    // A capture file that cannot be made is a failed download: the tool is
    // not started, pagefetch says why, and FILE is delivered.
    {{tool("wget", 0, 0)},
     probed("wget"),
     {"TemporaryDirectoryMissing",
      {URL, "file"},
      {"TMPDIR=no-such-dir"},
      "",
      FILE_CONTENTS,
      FAILED + no_temporary_directory,
      0}},
    {{tool("wget", 0, 0)},
     probed("wget"),
     {"TemporaryDirectoryIsAFile",
      {URL, "file"},
      {"TMPDIR=other"},
      "",
      FILE_CONTENTS,
      FAILED + "pagefetch: cannot create a temporary file in \"other\": Not a "
               "directory\n",
      0}},
    // Without progress texts the message stands alone.
    {{tool("wget", 0, 0)},
     probed("wget"),
     {"TemporaryDirectoryMissingQuiet",
      {"-q", URL, "file"},
      {"TMPDIR=no-such-dir"},
      "",
      FILE_CONTENTS,
      no_temporary_directory,
      0}},
    // A read of the document's pipe that fails is a failed download, even
    // when the tool then ends well: part of a document is not the document.
    {{tool("lynx", 0, 0)},
     tried("lynx"),
     {"PipeReadFails",
      {URL, "file"},
      with_preload({"PAGEFETCH_TEST_FAIL_PIPE_READS=1"}),
      "",
      FILE_CONTENTS,
      FAILED + "pagefetch: cannot read the output of lynx: Input/output "
               "error\n",
      0}},
};

INSTANTIATE_TEST_SUITE_P(Capture, PagefetchChain,
                         testing::ValuesIn(capture_rows), case_name<chain_row>);

// Every word of the URL reaches the tool as one element after "--".
chain_row url_row(const char *name, const std::string &url)
{
    return {
        {tool("wget", 0, 127), tool("lynx", 0, 127), tool("curl", 0, 0)},
        tried("wget", url) + tried("lynx", url) + tried("curl", url),
        {name, {"-q", "--", url, "file"}, {}, "", default_body("curl"), "", 0}};
}

// A URL that does not begin with a scheme of the network is refused before
// any tool is checked: lynx would print a local file as the document, and
// wget and curl would guess a scheme. FILE is delivered, and pagefetch's
// reason is told even with -q.
chain_row refused_row(const char *name, const std::string &url, bool quiet)
{
    std::string reason = "pagefetch: the URL \"" + url +
                         "\" does not begin with http://, https://, ftp:// "
                         "or ftps://\n";
    std::vector<std::string> args = {"--", url, "file"};
    if (quiet)
        args.insert(args.begin(), "-q");
    return {all_work,
            "",
            {name,
             args,
             {},
             "",
             FILE_CONTENTS,
             quiet ? reason : progress(url, false) + reason,
             0}};
}

const chain_row url_rows[] = {
    url_row("WithBlanks", "http://x/a b\tc"),
    url_row("WithGlobs", "http://x/{a,b}[1-3]"),
    url_row("WithOptionInPath", "http://x/--version"),
    // A scheme is the same in either case.
    url_row("SchemeInCapitals", "HTTP://x/page"),
    url_row("Https", "https://x/page"),
    url_row("Ftp", "ftp://x/page"),
    url_row("Ftps", "FtPs://x/page"),
    refused_row("LikeLongOption", "--version", true),
    refused_row("LikeShortOptionWithValue", "-o/tmp/x", true),
    refused_row("Empty", "", false),
    refused_row("EmptyQuiet", "", true),
    refused_row("LocalPath", "/etc/hostname", false),
    refused_row("RelativePath", "file", false),
    refused_row("FileUrl", "file:///etc/hostname", false),
    refused_row("HostWithoutScheme", "example.org/page", false),
    refused_row("SchemeWithoutSlashes", "http:example.org", false),
    refused_row("OtherScheme", "gopher://x/", true),
    refused_row("SchemeCutShort", "http:/", true),
};

INSTANTIATE_TEST_SUITE_P(Url, PagefetchChain, testing::ValuesIn(url_rows),
                         case_name<chain_row>);

// FILE is opened only when no tool delivers: a fetch that succeeds with a
// FILE that does not exist ends well, and a FIFO as FILE, which would block
// an open, is never opened.
const chain_row file_rows[] = {
    {{tool("wget", 0, 4)},
     tried("wget"),
     {"MissingAfterAFailedDownload",
      {URL, "missing"},
      {},
      "",
      "",
      FAILED +
          "pagefetch: error while opening \"missing\" for reading: No such "
          "file or directory\n",
      1}},
    {{tool("wget", 0, 0)},
     tried("wget"),
     {"MissingAfterADelivery",
      {URL, "missing"},
      {},
      "",
      default_body("wget"),
      DONE,
      0}},
    {{tool("wget", 0, 0)},
     tried("wget"),
     {"FifoAfterADelivery",
      {"-q", URL, "fifo"},
      {},
      "",
      default_body("wget"),
      "",
      0}},
    // Standard output is a pipe here: FILE would be its own read end, and
    // pagefetch would wait for ever for what only it could write.
    {{tool("wget", 0, 8)},
     tried("wget"),
     {"StandardOutputPipeItself",
      {"-q", URL, "/dev/stdout"},
      {},
      "",
      "",
      "pagefetch: \"/dev/stdout\" is standard output itself; it is not "
      "copied onto its own end\n",
      1}},
};

INSTANTIATE_TEST_SUITE_P(File, PagefetchChain, testing::ValuesIn(file_rows),
                         case_name<chain_row>);

const std::string HELP =
    expected_help("Usage: pagefetch [OPTION]... URL FILE\n",
                  "Fetches and outputs the contents of an URL.  If the URL "
                  "cannot be accessed,\n"
                  "the locally accessible FILE is used instead.\n"
                  "\n"
                  "Informative output:\n"
                  "  -h, --help                  display this help and exit\n"
                  "  -V, --version               output version information "
                  "and exit\n"
                  "  -q, --quiet, --silent       suppress progress indicators\n"
                  "\n");

const std::string VERSION =
    expected_version("pagefetch", "2025-2026", "Written by Mira Lindqvist.\n");

const std::string EXPECTED_TWO = "pagefetch: expected two arguments\n";

// Command lines that end before any tool starts.
chain_row starts_nothing(cli_row row)
{
    return {all_work, "", std::move(row)};
}

const chain_row command_line_rows[] = {
    starts_nothing({"NoOperand", {}, {}, "", "", EXPECTED_TWO, 1}),
    starts_nothing({"OneOperand", {"http://x/"}, {}, "", "", EXPECTED_TWO, 1}),
    starts_nothing({"ThreeOperands",
                    {"http://x/", "f", "g"},
                    {},
                    "",
                    "",
                    EXPECTED_TWO,
                    1}),
    starts_nothing(
        {"OneOperandQuiet", {"-q", "http://x/"}, {}, "", "", EXPECTED_TWO, 1}),
    starts_nothing(
        {"HelpWithOperands", {"-h", "http://x/", "f"}, {}, "", HELP, "", 0}),
    starts_nothing({"HelpWithThreeOperands",
                    {"http://x/", "--help", "f", "g"},
                    {},
                    "",
                    HELP,
                    "",
                    0}),
    starts_nothing({"HelpAlone", {"--help"}, {}, "", HELP, "", 0}),
    starts_nothing({"VersionWithOperands",
                    {"-V", "http://x/", "f"},
                    {},
                    "",
                    VERSION,
                    "",
                    0}),
    starts_nothing({"VersionWinsOverHelp",
                    {"-h", "--version", "http://x/"},
                    {},
                    "",
                    VERSION,
                    "",
                    0}),
    starts_nothing({"HelpThenVersionAbbreviated",
                    {"--he", "--vers"},
                    {},
                    "",
                    VERSION,
                    "",
                    0}),
    starts_nothing({"UnknownShortOption",
                    {"-x", "http://x/", "f"},
                    {},
                    "",
                    "",
                    "pagefetch: invalid option -- 'x'\n"
                    "Try 'pagefetch --help' for more information.\n",
                    1}),
    starts_nothing({"UnknownLongOption",
                    {"--version", "--fetch", "http://x/", "f"},
                    {},
                    "",
                    "",
                    "pagefetch: unrecognized option '--fetch'\n"
                    "Try 'pagefetch --help' for more information.\n",
                    1}),
};

INSTANTIATE_TEST_SUITE_P(CommandLine, PagefetchChain,
                         testing::ValuesIn(command_line_rows),
                         case_name<chain_row>);

// The document is written once the download has completed, and " done."
// only once it is out; a standard output that cannot take it is an error.
// clang-format off
const chain_row write_error_rows[] = {
    {{tool("wget", 0, 0)}, tried("wget"),
     {.name = "FullDevice", .args = {URL, "file"},
      .stderr_ = FAILED + "pagefetch: error writing stdout: No space left on "
                          "device\n",
      .status = 1, .stdio = stdout_full}},
    {{tool("wget", 0, 0)}, tried("wget"),
     {.name = "Closed", .args = {"-q", URL, "file"},
      .stderr_ = "pagefetch: error writing stdout: Bad file descriptor\n",
      .status = 1, .stdio = stdout_closed}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WriteError, PagefetchChain,
                         testing::ValuesIn(write_error_rows),
                         case_name<chain_row>);

// "pagefetch URL FILE >> FILE" would copy FILE onto its own end until the
// disk is full: refused, and FILE stays as it was, also under another name
// of the same file. Another file as standard output is fine.
const std::string own_end = "\" is standard output itself; it is not copied "
                            "onto its own end\n";

// clang-format off
const chain_row own_end_rows[] = {
    {{tool("wget", 0, 8)}, tried("wget"),
     {.name = "Refused", .args = {URL, "file"}, .stdout_ = FILE_CONTENTS,
      .stderr_ = FAILED + "pagefetch: \"file" + own_end, .status = 1},
                          "file"},
    {{tool("wget", 0, 8)}, tried("wget"),
     {.name = "RefusedUnderAnotherName", .args = {"-q", URL, "second-name"},
      .stdout_ = FILE_CONTENTS,
      .stderr_ = "pagefetch: \"second-name" + own_end, .status = 1},
                 "file"},
    {{tool("wget", 0, 8)}, tried("wget"),
     {.name = "Copied", .args = {"-q", URL, "file"}, .stdout_ = FILE_CONTENTS},
              "other"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(OwnEnd, PagefetchChain,
                         testing::ValuesIn(own_end_rows), case_name<chain_row>);

TEST(PagefetchCapture, LargeDocumentArrivesWhole)
{
    std::string body = all_byte_values(300000);
    chain_fixture f({});
    // The shell's printf cannot write NUL bytes: this stand-in hands the
    // document over with cat, named by absolute path.
    std::string source = f.dir.file("document", body);
    write_file(f.bin + "/lynx",
               "#!/bin/sh\n"
               "if [ \"$1\" = --version ]; then exit 0; fi\n"
               "exec /bin/cat '" +
                   source + "'\n",
               0755);
    expect_row(PAGEFETCH_BIN,
               {"LargeDocument", {"-q", URL, "file"}, {}, "", body, "", 0},
               f.request());
}

TEST(PagefetchCapture, TemporaryDirectoryIsTmpWhenTmpdirIsUnset)
{
    chain_fixture f({tool("wget", 0, 0)});
    run_request request = f.request();
    std::erase_if(request.env, [](const std::string &e) {
        return e.rfind("TMPDIR=", 0) == 0;
    });
    expect_row(PAGEFETCH_BIN,
               {"TmpdirUnset",
                {"-q", URL, "file"},
                {},
                "",
                default_body("wget"),
                "",
                0},
               request);
}

// With descriptors enough for the probe but not for the download's pipes,
// the tool is not started, pagefetch says why, and FILE is delivered. A
// shell script needs descriptors of its own, so the tool is the system's
// true, which passes the probe and delivers an empty document. The limit is
// set by a shell that then runs pagefetch.
class PagefetchFewDescriptors : public cli_table {};

TEST_P(PagefetchFewDescriptors, Runs)
{
    // Descriptors that this process inherited (from ctest, say) would
    // take places below the limit in pagefetch too.
    for (const auto &entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = atoi(entry.path().filename().c_str());
        if (fd > 2)
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    chain_fixture f({});
    std::filesystem::create_symlink("/bin/true", f.bin + "/wget");
    run_request request = f.request();
    request.argv0 = "sh";
    expect_row("/bin/sh", GetParam(), request);
}

const std::string limited = "ulimit -n 5 && exec \"$0\" \"$@\"";
const std::string enough = "ulimit -n 16 && exec \"$0\" \"$@\"";

const cli_row few_descriptors_rows[] = {
    {"TooFewForThePipes",
     {"-c", limited, PAGEFETCH_BIN, "-q", URL, "file"},
     {},
     "",
     FILE_CONTENTS,
     std::string(PAGEFETCH_BIN) +
         ": cannot connect wget to a pipe: Too many open files\n",
     0},
    // With enough of them the empty document is delivered.
    {"Enough",
     {"-c", enough, PAGEFETCH_BIN, "-q", URL, "file"},
     {},
     "",
     "",
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(Limit, PagefetchFewDescriptors,
                         testing::ValuesIn(few_descriptors_rows),
                         case_name<cli_row>);

// Runs in a directory whose bin-ok holds a wget that delivers "doc\n" and
// bin-fails one that fails with 8; both say words of their own on standard
// error, which must not reach pagefetch's with -q.
class PagefetchQuiet : public cli_table {};

TEST_P(PagefetchQuiet, PrintsNoProgressTextsAndNoToolWords)
{
    chain_fixture f({});
    for (const char *dir : {"bin-ok", "bin-fails"}) {
        std::filesystem::create_directories(f.dir.path + "/" + dir);
        write_stand_in(f.dir.path + "/" + dir,
                       writing("wget", dir[4] == 'o' ? 0 : 8, "doc\n",
                               "wget's own words\n"),
                       f.log);
    }
    run_request request = f.request();
    request.env.clear();
    expect_row(PAGEFETCH_BIN, GetParam(), request);
}

const std::vector<std::string> OK = {"PATH=bin-ok", "TMPDIR=tmp"};
const std::vector<std::string> FAILS = {"PATH=bin-fails", "TMPDIR=tmp"};

const cli_row quiet_rows[] = {
    {"ShortDelivers", {"-q", URL, "file"}, OK, "", "doc\n", "", 0},
    {"ShortFails", {"-q", URL, "file"}, FAILS, "", FILE_CONTENTS, "", 0},
    {"QuietDelivers", {"--quiet", URL, "file"}, OK, "", "doc\n", "", 0},
    {"SilentFails", {"--silent", URL, "file"}, FAILS, "", FILE_CONTENTS, "", 0},
    {"AbbreviatedQuiet",
     {"--qui", URL, "file"},
     FAILS,
     "",
     FILE_CONTENTS,
     "",
     0},
    {"AbbreviatedSilent", {"--s", URL, "file"}, OK, "", "doc\n", "", 0},
    {"Repeated", {"-qq", "--silent", URL, "file"}, OK, "", "doc\n", "", 0},
    // Options may follow the operands.
    {"AfterTheOperands", {URL, "file", "-q"}, FAILS, "", FILE_CONTENTS, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Options, PagefetchQuiet, testing::ValuesIn(quiet_rows),
                         case_name<cli_row>);

} // namespace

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

// A directory with stand-ins that is the whole search path, a directory
// for TMPDIR, and a local FILE.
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
        for (const stand_in &tool : tools)
            write_stand_in(bin, tool, log);
    }

    run_request request(std::vector<std::string> args,
                        std::vector<std::string> extra_env = {}) const
    {
        extra_env.insert(extra_env.begin(), {"PATH=" + bin, "TMPDIR=" + tmp});
        return pagefetch_request(dir.path, std::move(args), extra_env);
    }

    std::string calls() const
    {
        return read_file(log);
    }

    bool temporary_directory_empty() const
    {
        return std::filesystem::is_empty(tmp);
    }
};

enum outcome { FROM_WGET, FROM_LYNX, FROM_CURL, FROM_FILE };

struct decision_case {
    const char *name;
    std::vector<stand_in> tools;
    std::vector<std::string> calls; // "wget probe", "lynx download", ...
    outcome result;
};

void PrintTo(const decision_case &c, std::ostream *os)
{
    *os << c.name;
}

std::string expected_calls(const std::vector<std::string> &calls)
{
    std::string text;
    for (const std::string &call : calls) {
        std::string tool = call.substr(0, 4);
        text += call.substr(5) == "probe" ? probe_line(tool)
                                          : download_line(tool, URL);
    }
    return text;
}

stand_in tool(const char *name, int probe_status, int download_status)
{
    stand_in s;
    s.tool = name;
    s.probe_status = probe_status;
    s.download_status = download_status;
    return s;
}

// Every row of the decision table: a probe that fails or a download that
// reports 127 hands over to the next tool (not after curl), every other
// failure ends the chain, and success ends it.
const decision_case decision_cases[] = {
    {"WgetWorks",
     {tool("wget", 0, 0), tool("lynx", 0, 0), tool("curl", 0, 0)},
     {"wget probe", "wget download"},
     FROM_WGET},
    {"WgetDownloadFailsWith8",
     {tool("wget", 0, 8), tool("lynx", 0, 0), tool("curl", 0, 0)},
     {"wget probe", "wget download"},
     FROM_FILE},
    {"WgetDownloadFailsWith1",
     {tool("wget", 0, 1), tool("lynx", 0, 0), tool("curl", 0, 0)},
     {"wget probe", "wget download"},
     FROM_FILE},
    {"WgetProbeFails",
     {tool("wget", 1, 0), tool("lynx", 0, 0), tool("curl", 0, 0)},
     {"wget probe", "lynx probe", "lynx download"},
     FROM_LYNX},
    {"WgetProbeExitsWith2",
     {tool("wget", 2, 0), tool("lynx", 0, 0)},
     {"wget probe", "lynx probe", "lynx download"},
     FROM_LYNX},
    {"WgetMissing",
     {tool("lynx", 0, 0), tool("curl", 0, 0)},
     {"lynx probe", "lynx download"},
     FROM_LYNX},
    {"WgetDownload127",
     {tool("wget", 0, 127), tool("lynx", 0, 0), tool("curl", 0, 0)},
     {"wget probe", "wget download", "lynx probe", "lynx download"},
     FROM_LYNX},
    {"WgetDownload126",
     {tool("wget", 0, 126), tool("lynx", 0, 0)},
     {"wget probe", "wget download"},
     FROM_FILE},
    {"LynxProbeFails",
     {tool("lynx", 1, 0), tool("curl", 0, 0)},
     {"lynx probe", "curl probe", "curl download"},
     FROM_CURL},
    {"LynxMissing",
     {tool("wget", 1, 0), tool("curl", 0, 0)},
     {"wget probe", "curl probe", "curl download"},
     FROM_CURL},
    {"LynxDownload127",
     {tool("lynx", 0, 127), tool("curl", 0, 0)},
     {"lynx probe", "lynx download", "curl probe", "curl download"},
     FROM_CURL},
    {"LynxDownloadFails",
     {tool("lynx", 0, 1), tool("curl", 0, 0)},
     {"lynx probe", "lynx download"},
     FROM_FILE},
    {"WgetAndLynxDownload127",
     {tool("wget", 0, 127), tool("curl", 0, 0)},
     {"wget probe", "wget download", "curl probe", "curl download"},
     FROM_CURL},
    {"CurlProbeExitsWith2IsUsable",
     {tool("curl", 2, 0)},
     {"curl probe", "curl download"},
     FROM_CURL},
    {"CurlProbeExitsWith1", {tool("curl", 1, 0)}, {"curl probe"}, FROM_FILE},
    {"CurlProbeExitsWith3", {tool("curl", 3, 0)}, {"curl probe"}, FROM_FILE},
    {"CurlProbeExitsWith6", {tool("curl", 6, 0)}, {"curl probe"}, FROM_FILE},
    {"CurlProbeExitsWith127",
     {tool("curl", 127, 0)},
     {"curl probe"},
     FROM_FILE},
    {"CurlDownload127",
     {tool("curl", 0, 127)},
     {"curl probe", "curl download"},
     FROM_FILE},
    {"CurlDownloadFailsWith22",
     {tool("curl", 0, 22)},
     {"curl probe", "curl download"},
     FROM_FILE},
    {"NoToolAtAll", {}, {}, FROM_FILE},
    {"AllProbesFail",
     {tool("wget", 1, 0), tool("lynx", 1, 0), tool("curl", 1, 0)},
     {"wget probe", "lynx probe", "curl probe"},
     FROM_FILE},
    {"SixChildrenAtMost",
     {tool("wget", 0, 127), tool("lynx", 0, 127), tool("curl", 0, 127)},
     {"wget probe", "wget download", "lynx probe", "lynx download",
      "curl probe", "curl download"},
     FROM_FILE},
};

class PagefetchDecision : public testing::TestWithParam<decision_case> {};

TEST_P(PagefetchDecision, StartsTheRightToolsAndDeliversOneResult)
{
    const decision_case &c = GetParam();
    chain_fixture f(c.tools);
    run_result r = run(f.request({URL, f.file}));
    EXPECT_EQ(f.calls(), expected_calls(c.calls));
    std::string expected_out;
    switch (c.result) {
    case FROM_WGET:
        expected_out = default_body("wget");
        break;
    case FROM_LYNX:
        expected_out = default_body("lynx");
        break;
    case FROM_CURL:
        expected_out = default_body("curl");
        break;
    case FROM_FILE:
        expected_out = FILE_CONTENTS;
        break;
    }
    EXPECT_EQ(r.out, expected_out);
    EXPECT_EQ(r.err, progress(URL, c.result != FROM_FILE));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(f.temporary_directory_empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PagefetchDecision, testing::ValuesIn(decision_cases),
    [](const testing::TestParamInfo<decision_case> &param_info) {
        return std::string(param_info.param.name);
    });

stand_in writing(const char *name, int download_status, const std::string &body,
                 const std::string &error_text = "")
{
    stand_in s = tool(name, 0, download_status);
    s.body = body;
    s.error_text = error_text;
    return s;
}

// What a download that fails writes to its standard output never reaches
// pagefetch's: standard output holds exactly FILE.
TEST(PagefetchCapture, FailingDownloadLeavesNoPartialOutput)
{
    for (int status : {1, 4, 8, 18}) {
        chain_fixture f({writing("wget", status, "half a docu")});
        run_result r = run(f.request({URL, f.file}));
        EXPECT_EQ(r.out, FILE_CONTENTS) << status;
        EXPECT_EQ(r.err, progress(URL, false)) << status;
        EXPECT_EQ(r.status, 0) << status;
    }
}

TEST(PagefetchCapture, OutputOfADownloadThatMovesOnIsDropped)
{
    chain_fixture f({writing("wget", 127, "from wget, dropped\n"),
                     writing("lynx", 127, "from lynx, dropped\n"),
                     writing("curl", 0, "from curl\n")});
    run_result r = run(f.request({URL, f.file}));
    EXPECT_EQ(r.out, "from curl\n");
    EXPECT_EQ(r.status, 0);
}

TEST(PagefetchCapture, LargeDocumentArrivesWhole)
{
    std::string body = all_byte_values(300000);
    chain_fixture f({writing("lynx", 0, "")});
    // The shell's printf cannot write NUL bytes: this stand-in hands the
    // document over with cat, named by absolute path.
    std::string source = f.dir.file("document", body);
    write_file(f.bin + "/lynx",
               "#!/bin/sh\n"
               "if [ \"$1\" = --version ]; then exit 0; fi\n"
               "exec /bin/cat '" +
                   source + "'\n",
               0755);
    run_result r = run(f.request({"-q", URL, f.file}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == body) << "output of " << r.out.size() << " bytes";
}

// A tool's own words are held until the progress line is whole and are
// told only when its download failed; with -q nothing of a tool reaches
// standard error, and a probe's words never do.
TEST(PagefetchCapture, ToolWordsFollowAFailedProgressLine)
{
    struct words_case {
        stand_in tool;
        std::vector<std::string> options;
        std::string out, err;
    };
    const std::string said = "wget: server said no\n";
    const words_case cases[] = {
        {writing("wget", 8, "", said),
         {},
         FILE_CONTENTS,
         progress(URL, false) + said},
        {writing("wget", 8, "", said), {"-q"}, FILE_CONTENTS, ""},
        {writing("wget", 0, "document\n", said),
         {},
         "document\n",
         progress(URL, true)},
        {writing("curl", 0, "document\n", "curl: fine\n"),
         {"--quiet"},
         "document\n",
         ""},
    };
    for (const words_case &c : cases) {
        chain_fixture f({c.tool});
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {URL, f.file});
        run_result r = run(f.request(args));
        EXPECT_EQ(r.err, c.err) << c.tool.tool << " " << c.tool.download_status;
        EXPECT_EQ(r.out, c.out) << c.tool.tool << " " << c.tool.download_status;
        EXPECT_EQ(r.status, 0);
    }
}

// A tool that dies of a signal has failed, SIGPIPE included: what it wrote
// before is dropped and FILE is delivered.
TEST(PagefetchCapture, ToolKilledBySignalHasFailed)
{
    for (int signal_number : {SIGPIPE, SIGTERM, SIGKILL}) {
        stand_in wget = writing("wget", 0, "the first half of a docu");
        wget.download_signal = signal_number;
        chain_fixture f({wget, tool("lynx", 0, 0)});
        run_result r = run(f.request({URL, f.file}));
        EXPECT_EQ(r.out, FILE_CONTENTS) << signal_number;
        EXPECT_EQ(r.err, progress(URL, false)) << signal_number;
        EXPECT_EQ(r.status, 0) << signal_number;
        EXPECT_EQ(f.calls(), probe_line("wget") + download_line("wget", URL))
            << signal_number;
    }
}

// "pagefetch URL FILE >> FILE" would copy FILE onto its own end until the
// disk is full: refused, and FILE stays as it was. Another file as standard
// output is fine.
TEST(PagefetchCapture, FileThatIsStandardOutputIsRefused)
{
    chain_fixture f({tool("wget", 0, 8)});
    run_request s = f.request({URL, f.file});
    s.stdout_path = f.file;
    run_result r = run(s);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, progress(URL, false) + "pagefetch: \"" + f.file +
                         "\" is standard output itself; it is not copied "
                         "onto its own end\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(f.file), FILE_CONTENTS);

    // The same file under another name is the same file.
    std::string second_name = f.dir.path + "/second-name";
    ASSERT_EQ(link(f.file.c_str(), second_name.c_str()), 0);
    s = f.request({"-q", URL, second_name});
    s.stdout_path = f.file;
    r = run(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(f.file), FILE_CONTENTS);

    std::string other = f.dir.file("other", "");
    s = f.request({"-q", URL, f.file});
    s.stdout_path = other;
    r = run(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(other), FILE_CONTENTS);
}

// The capture file has no name in TMPDIR, not even while the tool runs.
TEST(PagefetchCapture, TemporaryFileHasNoName)
{
    stand_in wget = tool("wget", 0, 0);
    wget.log_temporary_directory = true;
    chain_fixture f({wget});
    run_result r = run(f.request({"-q", URL, f.file}));
    EXPECT_EQ(r.out, default_body("wget"));
    EXPECT_EQ(f.calls(), probe_line("wget") + download_line("wget", URL) +
                             "TMPDIR holds [" + f.tmp + "/*]\n");
    EXPECT_TRUE(f.temporary_directory_empty());
}

// Where the file system cannot make a file without a name, a named file is
// made and removed before the tool starts.
TEST(PagefetchCapture, NamedTemporaryFileWhereUnnamedOnesCannotBeMade)
{
    stand_in wget = tool("wget", 0, 0);
    wget.log_temporary_directory = true;
    chain_fixture f({wget});
    std::string asan = "verify_asan_link_order=0";
    if (const char *options = getenv("ASAN_OPTIONS"))
        asan = std::string(options) + ":" + asan;
    run_result r =
        run(f.request({"-q", URL, f.file}, {"LD_PRELOAD=" PAGEFETCH_PRELOAD,
                                            "PAGEFETCH_TEST_REFUSE_O_TMPFILE=1",
                                            "ASAN_OPTIONS=" + asan}));
    EXPECT_EQ(r.out, default_body("wget"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(f.calls(), probe_line("wget") + download_line("wget", URL) +
                             "TMPDIR holds [" + f.tmp + "/*]\n");
    EXPECT_TRUE(f.temporary_directory_empty());
}

TEST(PagefetchCapture, TemporaryDirectoryIsTmpWhenTmpdirIsUnsetOrEmpty)
{
    chain_fixture f({tool("wget", 0, 0)});
    for (bool set_empty : {false, true}) {
        run_request s = f.request({"-q", URL, f.file});
        std::erase_if(s.env, [](const std::string &e) {
            return e.rfind("TMPDIR=", 0) == 0;
        });
        if (set_empty)
            s.env.push_back("TMPDIR=");
        run_result r = run(s);
        EXPECT_EQ(r.out, default_body("wget")) << set_empty;
        EXPECT_EQ(r.err, "") << set_empty;
        EXPECT_EQ(r.status, 0) << set_empty;
    }
}

// A capture file that cannot be made is a failed download: the tool is not
// started, pagefetch says why, and FILE is delivered.
TEST(PagefetchCapture, TemporaryFileThatCannotBeMade)
{
    chain_fixture f({tool("wget", 0, 0)});
    std::string missing = f.dir.path + "/no-such-dir";
    std::string plain = f.dir.file("plain-file", "");
    struct failure_case {
        std::string tmpdir;
        const char *text;
    } cases[] = {
        {missing, "No such file or directory"},
        {plain, "Not a directory"},
    };
    for (const failure_case &c : cases) {
        write_file(f.log, "");
        run_result r = run(f.request({URL, f.file}, {"TMPDIR=" + c.tmpdir}));
        EXPECT_EQ(r.out, FILE_CONTENTS) << c.tmpdir;
        EXPECT_EQ(r.err, progress(URL, false) +
                             "pagefetch: cannot create a temporary file in \"" +
                             c.tmpdir + "\": " + c.text + "\n")
            << c.tmpdir;
        EXPECT_EQ(r.status, 0) << c.tmpdir;
        EXPECT_EQ(f.calls(), probe_line("wget")) << c.tmpdir;
    }
    // Without progress texts the message stands alone.
    run_result r = run(f.request({"-q", URL, f.file}, {"TMPDIR=" + missing}));
    EXPECT_EQ(r.err, "pagefetch: cannot create a temporary file in \"" +
                         missing + "\": No such file or directory\n");
    EXPECT_EQ(r.out, FILE_CONTENTS);
    EXPECT_EQ(r.status, 0);
}

// With descriptors enough for the probe but not for the download's pipes,
// the tool is not started, pagefetch says why, and FILE is delivered. A shell
// script needs descriptors of its own, so the tool is the system's true, which
// passes the probe and delivers an empty document.
TEST(PagefetchCapture, NoDescriptorLeftForThePipes)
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
    run_request limited = f.request({"-c", "ulimit -n 6 && exec \"$0\" \"$@\"",
                                     PAGEFETCH_BIN, "-q", URL, f.file});
    limited.program = "/bin/sh";
    limited.argv0 = "sh";
    run_result r = run(limited);
    EXPECT_EQ(r.out, FILE_CONTENTS);
    EXPECT_EQ(r.err, std::string(PAGEFETCH_BIN) +
                         ": cannot connect wget to a pipe: Too many open "
                         "files\n");
    EXPECT_EQ(r.status, 0);

    // With enough of them the empty document is delivered.
    limited.args[1] = "ulimit -n 16 && exec \"$0\" \"$@\"";
    r = run(limited);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The document is written once the download has completed, and " done."
// only once it is out; a standard output that cannot take it is an error.
TEST(PagefetchCapture, DocumentToAStandardOutputThatFails)
{
    chain_fixture f({tool("wget", 0, 0)});
    {
        run_request s = f.request({URL, f.file});
        s.stdout_path = "/dev/full";
        run_result r = run(s);
        EXPECT_EQ(r.err, progress(URL, false) +
                             "pagefetch: error writing stdout: No space left "
                             "on device\n");
        EXPECT_EQ(r.status, 1);
    }
    {
        write_file(f.log, "");
        run_request s = f.request({"-q", URL, f.file});
        s.stdout_closed = true;
        run_result r = run(s);
        EXPECT_EQ(r.err,
                  "pagefetch: error writing stdout: Bad file descriptor\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(f.calls(), probe_line("wget") + download_line("wget", URL));
    }
}

// Every word of the URL reaches the tool as one element after "--", so a
// URL that looks like an option is a URL.
TEST(PagefetchVectors, UrlIsOneElementAfterTheOptionsEnd)
{
    for (const char *url :
         {"--version", "-o/tmp/x", "a b\tc", "http://x/{a,b}[1-3]", ""}) {
        chain_fixture f(
            {tool("wget", 0, 127), tool("lynx", 0, 127), tool("curl", 0, 0)});
        run_result r = run(f.request({"-q", "--", url, f.file}));
        EXPECT_EQ(f.calls(),
                  probe_line("wget") + download_line("wget", url) +
                      probe_line("lynx") + download_line("lynx", url) +
                      probe_line("curl") + download_line("curl", url))
            << url;
        EXPECT_EQ(r.out, default_body("curl")) << url;
        EXPECT_EQ(r.status, 0) << url;
    }
}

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
    run_request request = f.request({});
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
                         row_name);

TEST(PagefetchProgress, MissingFileAfterAFailedDownload)
{
    chain_fixture f({tool("wget", 0, 4)});
    std::string missing = f.dir.path + "/missing";
    run_result r = run(f.request({URL, missing}));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, progress(URL, false) +
                         "pagefetch: error while opening \"" + missing +
                         "\" for reading: No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

// FILE is opened only when no tool delivers: a fetch that succeeds with a
// FILE that does not exist ends well, and a FIFO as FILE, which would block
// an open, is never opened.
TEST(PagefetchProgress, SuccessfulFetchNeverOpensFile)
{
    chain_fixture f({tool("wget", 0, 0)});
    std::string missing = f.dir.path + "/missing";
    run_result r = run(f.request({URL, missing}));
    EXPECT_EQ(r.out, default_body("wget"));
    EXPECT_EQ(r.err, progress(URL, true));
    EXPECT_EQ(r.status, 0);

    std::string fifo = f.dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    run_request s = f.request({"-q", URL, fifo});
    s.timeout_seconds = 10;
    r = run(s);
    EXPECT_EQ(r.out, default_body("wget"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

const std::string HELP =
    "Usage: pagefetch [OPTION] URL FILE\n"
    "\n"
    "Fetches and outputs the contents of an URL.  If the URL cannot be "
    "accessed,\n"
    "the locally accessible FILE is used instead.\n"
    "\n"
    "Informative output:\n"
    "  -h, --help                  display this help and exit\n"
    "  -V, --version               output version information and exit\n"
    "  -q, --quiet, --silent       suppress progress indicators\n"
    "\n"
    "Report bugs in the bug tracker at "
    "<https://lexora-tools.example.org/issues>\n"
    "or by email to <bugs@lexora-tools.example.org>.\n";

const std::string VERSION =
    "pagefetch (ORVEN lexora-tools) 0.21\n"
    "Copyright (C) 2025-2026 Lexora Tools contributors.\n"
    "License GPLv3+: GNU GPL version 3 or later "
    "<https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n"
    "Written by Mira Lindqvist.\n";

const char EXPECTED_TWO[] = "pagefetch: expected two arguments\n";

// Command lines that end before any tool starts.
const cli_row command_line_rows[] = {
    {"NoOperand", {}, {}, "", "", EXPECTED_TWO, 1},
    {"OneOperand", {"http://x/"}, {}, "", "", EXPECTED_TWO, 1},
    {"ThreeOperands", {"http://x/", "f", "g"}, {}, "", "", EXPECTED_TWO, 1},
    {"OneOperandQuiet", {"-q", "http://x/"}, {}, "", "", EXPECTED_TWO, 1},
    {"HelpWithOperands", {"-h", "http://x/", "f"}, {}, "", HELP, "", 0},
    {"HelpWithThreeOperands",
     {"http://x/", "--help", "f", "g"},
     {},
     "",
     HELP,
     "",
     0},
    {"HelpAlone", {"--help"}, {}, "", HELP, "", 0},
    {"VersionWithOperands", {"-V", "http://x/", "f"}, {}, "", VERSION, "", 0},
    {"VersionWinsOverHelp",
     {"-h", "--version", "http://x/"},
     {},
     "",
     VERSION,
     "",
     0},
    {"HelpThenVersionAbbreviated", {"--he", "--vers"}, {}, "", VERSION, "", 0},
    {"UnknownShortOption",
     {"-x", "http://x/", "f"},
     {},
     "",
     "",
     "pagefetch: invalid option -- 'x'\n"
     "Try 'pagefetch --help' for more information.\n",
     1},
    {"UnknownLongOption",
     {"--version", "--fetch", "http://x/", "f"},
     {},
     "",
     "",
     "pagefetch: unrecognized option '--fetch'\n"
     "Try 'pagefetch --help' for more information.\n",
     1},
};

class PagefetchCommandLine : public cli_table {};

TEST_P(PagefetchCommandLine, StartsNothing)
{
    chain_fixture f(
        {tool("wget", 0, 0), tool("lynx", 0, 0), tool("curl", 0, 0)});
    run_request request = f.request({});
    request.env.clear();
    cli_row row = GetParam();
    row.env = {"PATH=" + f.bin, "TMPDIR=" + f.tmp};
    expect_row(PAGEFETCH_BIN, row, request);
    EXPECT_EQ(f.calls(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, PagefetchCommandLine,
                         testing::ValuesIn(command_line_rows), row_name);

} // namespace

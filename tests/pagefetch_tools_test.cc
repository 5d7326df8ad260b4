// SPDX-License-Identifier: GPL-3.0-or-later
// pagefetch with the real wget, lynx and curl against a loopback HTTP
// server on 127.0.0.1, inside a network namespace that has the loopback
// interface alone. Each run's search path holds only the tool under test,
// so the chain picks that tool.

#include "tests/pagefetch_helpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

namespace {

const std::string FILE_CONTENTS = "the local file\n";

// One scenario for one tool. In url, {server} stands for the loopback
// server, {bare} for its address without a scheme, {refused} for a port
// that refuses connections, {written} for a file that no tool may write
// and {local} for a local file that is not the document. tmpdir is "" for a
// directory of the test's own, "small" for a tmpfs of 1 MiB, "read-only" for a
// tmpfs that cannot be written (root may write to any directory), else a path
// under the test's directory ({dir}).
struct tool_row {
    const char *name;
    const char *tool;
    const char *url;
    std::string out; // exactly the document, or FILE_CONTENTS
    bool quiet;
    // Without -q and when FILE is delivered: a text of the reason that
    // follows " failed.\n".
    const char *reason = "";
    const char *tmpdir = "";
    int seconds = 20; // a generous upper bound on the whole run
    // pagefetch starts with descriptor 3 open on a file of the caller's,
    // which no tool may write.
    bool caller_descriptor_3 = false;
};

// Descriptor 3 open, and inherited, on path while the object lives; what
// was there before is put back.
struct descriptor_3 {
    int saved = -1;
    explicit descriptor_3(const std::string &path)
    {
        saved = fcntl(3, F_DUPFD_CLOEXEC, 10);
        int fd = open(path.c_str(), O_WRONLY | O_APPEND);
        if (fd != 3) {
            dup2(fd, 3);
            close(fd);
        }
    }
    ~descriptor_3()
    {
        if (saved >= 0) {
            dup2(saved, 3);
            close(saved);
        } else {
            close(3);
        }
    }
    descriptor_3(const descriptor_3 &) = delete;
    descriptor_3 &operator=(const descriptor_3 &) = delete;
};

void PrintTo(const tool_row &row, std::ostream *os)
{
    *os << row.name << ": " << row.tool << " " << row.url;
}

std::string replaced(std::string text, const std::string &key,
                     const std::string &value)
{
    for (size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

class PagefetchRealTool : public testing::TestWithParam<tool_row> {};

TEST_P(PagefetchRealTool, DeliversTheDocumentOrExactlyFile)
{
    const tool_row &row = GetParam();
    SKIP_WITHOUT_LOOPBACK_NETWORK();
    const loopback_server *server = &shared_loopback_server();
    ASSERT_EQ(server->error, "");
    temp_dir dir;
    std::string bin = dir.path + "/bin";
    SKIP_WITHOUT_TOOL(bin, row.tool);

    std::string file = dir.file("file", FILE_CONTENTS);
    std::string written = dir.path + "/written";
    std::string local = dir.file("local", "a local document\n");
    std::string tmpdir = dir.path;
    bool mounted = std::string(row.tmpdir) == "small" ||
                   std::string(row.tmpdir) == "read-only";
    if (mounted) {
        tmpdir = dir.path + "/" + row.tmpdir;
        std::filesystem::create_directories(tmpdir);
        std::string why = mount_small_tmpfs(tmpdir, 1024 * 1024,
                                            tmpdir.ends_with("read-only"));
        if (!why.empty())
            GTEST_SKIP() << why;
    } else if (*row.tmpdir != '\0') {
        tmpdir = replaced(row.tmpdir, "{dir}", dir.path);
    }
    std::vector<std::string> env = {"PATH=" + bin, "HOME=" + dir.path,
                                    "TMPDIR=" + tmpdir};
    refusing_port refusing;
    std::string url = replaced(
        replaced(replaced(row.url, "{server}", server->url("")), "{refused}",
                 "http://127.0.0.1:" + std::to_string(refusing.port)),
        "{written}", written);
    url = replaced(
        replaced(url, "{bare}", "127.0.0.1:" + std::to_string(server->port)),
        "{local}", local);
    // Were a word that looks like an option taken as a URL, it would name
    // a host; wget and curl would ask the loopback server for it as a
    // proxy, and lynx, with no resolver in the namespace, would find none.
    if (row.url[0] == '-')
        env.push_back("http_proxy=" + server->url("/"));

    // pagefetch's own options end at "--" too.
    std::vector<std::string> args = {"--", url, file};
    if (row.quiet)
        args.insert(args.begin(), "-q");
    run_request s = pagefetch_request(dir.path, args, env);
    s.timeout_seconds = row.seconds + 30;
    std::string callers = dir.file("callers", "the caller's own\n");
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    run_result r;
    if (row.caller_descriptor_3) {
        descriptor_3 inherited(callers);
        r = run(s);
    } else {
        r = run(s);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    EXPECT_EQ(read_file(callers), "the caller's own\n");
    if (mounted)
        umount(tmpdir.c_str());

    EXPECT_TRUE(r.out == row.out)
        << "output of " << r.out.size() << " bytes, expected " << row.out.size()
        << "; begins: " << r.out.substr(0, 80);
    EXPECT_EQ(r.status, 0);
    EXPECT_LE(end.tv_sec - start.tv_sec, row.seconds);
    EXPECT_FALSE(std::filesystem::exists(written));

    // Nothing of the tools reaches standard error with -q; without it, the
    // progress line is whole and the tool's reason follows it.
    if (row.quiet) {
        EXPECT_EQ(r.err, "");
    } else if (row.out != FILE_CONTENTS) {
        EXPECT_EQ(r.err, "Retrieving " + url + "... done.\n");
    } else {
        std::string line = "Retrieving " + url + "... failed.\n";
        EXPECT_EQ(r.err.substr(0, line.size()), line);
        EXPECT_NE(
            r.err.find(replaced(row.reason, "{tmpdir}", tmpdir), line.size()),
            std::string::npos)
            << r.err;
    }
}

std::vector<tool_row> tool_rows()
{
    const std::string doc = SERVER_DOCUMENT, file = FILE_CONTENTS;
    const std::string large = all_byte_values(SERVER_LARGE_SIZE);
    const std::string slow = server_slow_document();
    const char *const no_tmpdir =
        "pagefetch: cannot create a temporary file in \"{tmpdir}\": No such "
        "file or directory\n";
    const char *const read_only_tmpdir =
        "pagefetch: cannot create a temporary file in \"{tmpdir}\": "
        "Read-only file system\n";
    const char *const full_tmpdir =
        "pagefetch: error writing the temporary file in \"{tmpdir}\": No "
        "space left on device\n";
    // Refused before any tool runs.
    const char *const no_scheme =
        "\" does not begin with http://, https://, ftp:// or ftps://\n";
    // lynx exits with 0 whatever the server answers, and after a body that
    // was cut short. Its record of the server's answers tells pagefetch of
    // an HTTP error, and FILE is delivered as with wget and curl; of a cut
    // body it records only "200 OK", so pagefetch delivers what lynx wrote.
    return {
        {"WgetDocument", "wget", "{server}/doc", doc, true},
        {"WgetDocumentWithProgress", "wget", "{server}/doc", doc, false},
        {"WgetNotFound", "wget", "{server}/missing", file, true},
        {"WgetNotFoundWithProgress", "wget", "{server}/missing", file, false,
         "ERROR 404: Not Found.\n"},
        {"WgetServerError", "wget", "{server}/broken", file, false,
         "ERROR 500: Internal Server Error.\n"},
        {"WgetRedirect", "wget", "{server}/redirect", doc, true},
        {"WgetRefused", "wget", "{refused}/doc", file, false,
         "Connection refused"},
        {"WgetCutShort", "wget", "{server}/short", file, true},
        {"WgetCutShortWithProgress", "wget", "{server}/short", file, false,
         "Connection closed at byte 31. Giving up.\n"},
        {"WgetUserAgent", "wget", "{server}/agent", "pagefetch\n", true},
        {"WgetGlob", "wget", "{server}/{doc,agent}[1-2]", file, true},
        {"WgetLooksLikeVersion", "wget", "--version", file, false, no_scheme},
        {"WgetLooksLikeOutput", "wget", "-o{written}", file, false, no_scheme},
        {"WgetLooksLikeLongOutput", "wget", "--output-document={written}", file,
         false, no_scheme},
        {"WgetLocalPath", "wget", "{local}", file, false, no_scheme},
        {"WgetFileUrl", "wget", "file://{local}", file, false, no_scheme},
        {"WgetEmptyUrl", "wget", "", file, false, no_scheme},
        {"WgetNoScheme", "wget", "{bare}/doc", file, false, no_scheme},
        {"WgetStalled", "wget", "{server}/stall", file, false,
         "pagefetch: no data came through wget for 30 seconds\n", "", 45},
        {"WgetSlowButSteady", "wget", "{server}/slow", slow, true, "", "", 120},
        {"WgetLargeDocument", "wget", "{server}/large", large, true},
        {"WgetSmallTmpdir", "wget", "{server}/large", file, false, full_tmpdir,
         "small"},
        {"WgetMissingTmpdir", "wget", "{server}/doc", file, false, no_tmpdir,
         "{dir}/missing"},
        {"WgetReadOnlyTmpdir", "wget", "{server}/doc", file, false,
         read_only_tmpdir, "read-only"},

        {"CurlDocument", "curl", "{server}/doc", doc, true},
        {"CurlDocumentWithProgress", "curl", "{server}/doc", doc, false},
        {"CurlNotFound", "curl", "{server}/missing", file, true},
        {"CurlNotFoundWithProgress", "curl", "{server}/missing", file, false,
         "curl: (22) The requested URL returned error: 404"},
        {"CurlRedirect", "curl", "{server}/redirect", doc, true},
        {"CurlRefused", "curl", "{refused}/doc", file, false, "curl: (7) "},
        {"CurlCutShort", "curl", "{server}/short", file, false, "curl: (18) "},
        {"CurlUserAgent", "curl", "{server}/agent", "pagefetch\n", true},
        {"CurlGlob", "curl", "{server}/{doc,agent}[1-2]", file, true},
        {"CurlLooksLikeVersion", "curl", "--version", file, false, no_scheme},
        {"CurlLooksLikeOutput", "curl", "-o{written}", file, false, no_scheme},
        {"CurlLooksLikeLongOutput", "curl", "--output-document={written}", file,
         false, no_scheme},
        {"CurlLocalPath", "curl", "{local}", file, false, no_scheme},
        {"CurlFileUrl", "curl", "file://{local}", file, false, no_scheme},
        {"CurlEmptyUrl", "curl", "", file, false, no_scheme},
        {"CurlNoScheme", "curl", "{bare}/doc", file, false, no_scheme},
        {"CurlStalled", "curl", "{server}/stall", file, false,
         "pagefetch: no data came through curl for 30 seconds\n", "", 45},
        {"CurlSlowButSteady", "curl", "{server}/slow", slow, true, "", "", 120},
        {"CurlLargeDocument", "curl", "{server}/large", large, true},
        {"CurlSmallTmpdir", "curl", "{server}/large", file, false, full_tmpdir,
         "small"},
        {"CurlMissingTmpdir", "curl", "{server}/doc", file, false, no_tmpdir,
         "{dir}/missing"},
        {"CurlReadOnlyTmpdir", "curl", "{server}/doc", file, false,
         read_only_tmpdir, "read-only"},

        {"LynxDocument", "lynx", "{server}/doc", doc, true},
        {"LynxDocumentWithProgress", "lynx", "{server}/doc", doc, false},
        {"LynxNotFound", "lynx", "{server}/missing", file, true},
        {"LynxNotFoundWithProgress", "lynx", "{server}/missing", file, false,
         "pagefetch: the server answered \"HTTP/1.1 404 Not Found\"\n"},
        {"LynxNotFoundCallerDescriptor3", "lynx", "{server}/missing", file,
         true, "", "", 20, true},
        {"LynxRedirectCallerDescriptor3", "lynx", "{server}/redirect", doc,
         true, "", "", 20, true},
        {"LynxServerError", "lynx", "{server}/broken", file, false,
         "pagefetch: the server answered \"HTTP/1.1 500 Internal Server "
         "Error\"\n"},
        {"LynxRedirect", "lynx", "{server}/redirect", doc, true},
        {"LynxRefused", "lynx", "{refused}/doc", file, true},
        {"LynxRefusedWithProgress", "lynx", "{refused}/doc", file, false,
         "lynx: Can't access startfile"},
        {"LynxCutShort", "lynx", "{server}/short", SERVER_SHORT_SENT, true},
        {"LynxUserAgent", "lynx", "{server}/agent", "pagefetch\n", true},
        {"LynxGlob", "lynx", "{server}/{doc,agent}[1-2]", file, true},
        {"LynxLooksLikeVersion", "lynx", "--version", file, false, no_scheme},
        {"LynxLooksLikeOutput", "lynx", "-o{written}", file, false, no_scheme},
        {"LynxLooksLikeLongOutput", "lynx", "--output-document={written}", file,
         false, no_scheme},
        {"LynxLocalPath", "lynx", "{local}", file, false, no_scheme},
        {"LynxFileUrl", "lynx", "file://{local}", file, false, no_scheme},
        {"LynxEmptyUrl", "lynx", "", file, false, no_scheme},
        {"LynxNoScheme", "lynx", "{bare}/doc", file, false, no_scheme},
        {"LynxStalled", "lynx", "{server}/stall", file, false,
         "pagefetch: no data came through lynx for 30 seconds\n", "", 45},
        {"LynxSlowButSteady", "lynx", "{server}/slow", slow, true, "", "", 120},
        {"LynxLargeDocument", "lynx", "{server}/large", large, true},
        {"LynxSmallTmpdir", "lynx", "{server}/large", file, false, full_tmpdir,
         "small"},
        {"LynxMissingTmpdir", "lynx", "{server}/doc", file, false, no_tmpdir,
         "{dir}/missing"},
        {"LynxReadOnlyTmpdir", "lynx", "{server}/doc", file, false,
         read_only_tmpdir, "read-only"},

        // A chunked body cut in the middle of a chunk: curl tells, lynx and
        // wget do not. wget prints the same status line, headers and closing
        // line as for a whole body, and exits with 0; pagefetch has nothing
        // to tell the part from the whole by, and delivers it.
        {"WgetChunked", "wget", "{server}/chunked", SERVER_CHUNKED_DOCUMENT,
         true},
        {"WgetChunkedCut", "wget", "{server}/chunked-cut",
         SERVER_CHUNKED_CUT_SENT, false},
        {"CurlChunked", "curl", "{server}/chunked", SERVER_CHUNKED_DOCUMENT,
         true},
        {"CurlChunkedCut", "curl", "{server}/chunked-cut", file, false,
         "curl: (18) "},
        {"LynxChunked", "lynx", "{server}/chunked", SERVER_CHUNKED_DOCUMENT,
         true},
        {"LynxChunkedCut", "lynx", "{server}/chunked-cut",
         SERVER_CHUNKED_CUT_SENT, true},
    };
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, PagefetchRealTool, testing::ValuesIn(tool_rows()),
    [](const testing::TestParamInfo<tool_row> &param_info) {
        return std::string(param_info.param.name);
    });

// While set, orphans of our children become ours, so that a tool that
// outlives pagefetch can be seen and removed.
struct subreaper {
    subreaper()
    {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~subreaper()
    {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
};

// The child of pid, once it has one that runs program for a download, not
// for the probe; -1 when none comes within five seconds.
pid_t child_running(pid_t pid, const std::string &program)
{
    std::string children = "/proc/" + std::to_string(pid) + "/task/" +
                           std::to_string(pid) + "/children";
    const std::string probe =
        program + std::string(1, '\0') + "--version" + std::string(1, '\0');
    for (int i = 0; i < 500; i++) {
        pid_t child = (pid_t)atol(read_file(children).c_str());
        std::string proc = "/proc/" + std::to_string(child);
        if (child > 0 && read_file(proc + "/comm") == program + "\n") {
            std::string command_line = read_file(proc + "/cmdline");
            if (!command_line.empty() && command_line != probe)
                return child;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return -1;
}

struct signal_row {
    const char *name;
    const char *tool;
    int signal_number;
    // The signal goes to pagefetch's whole process group, as a closed
    // terminal sends SIGHUP, and reaches the tool well before pagefetch can
    // pass anything on: pagefetch is held stopped meanwhile.
    bool whole_group = false;
};

// SIGKILL leaves pagefetch no time to stop the tool: the tool must end of
// itself, having asked to die with its parent.
bool passed_on(const signal_row &row)
{
    return row.signal_number != SIGKILL;
}

// Whether the orphan tool, ours through the subreaper, ends within five
// seconds.
bool orphan_ends(pid_t tool)
{
    for (int i = 0; i < 500; i++) {
        if (waitpid(tool, nullptr, WNOHANG) == tool)
            return true;
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void PrintTo(const signal_row &row, std::ostream *os)
{
    *os << row.name;
}

class PagefetchSignal : public testing::TestWithParam<signal_row> {};

// A signal that ends pagefetch while a tool downloads ends the tool too,
// within a few seconds, and leaves nothing behind in the current directory
// (wget takes a hangup as the order to write wget-log there).
TEST_P(PagefetchSignal, TakesTheToolAlong)
{
    const signal_row &row = GetParam();
    SKIP_WITHOUT_LOOPBACK_NETWORK();
    temp_dir dir;
    std::string bin = dir.path + "/bin", cwd = dir.path + "/cwd";
    SKIP_WITHOUT_TOOL(bin, row.tool);
    loopback_server server;
    ASSERT_EQ(server.error, "");
    std::filesystem::create_directories(cwd);
    std::string file = dir.file("file", FILE_CONTENTS);
    std::vector<std::string> env =
        base_env({"PATH=" + bin, "HOME=" + dir.path, "TMPDIR=" + dir.path});
    std::string url = server.url("/slow");

    subreaper reaper;
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0 || (row.whole_group && setpgid(0, 0) != 0))
            _exit(125);
        int out = open((dir.path + "/out").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        signal(SIGPIPE, SIG_DFL);
        // SIGQUIT dumps core by default, and a core file would appear in
        // the directory that must stay empty.
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        std::vector<char *> argv, envp;
        std::vector<std::string> args = {"pagefetch", url, file};
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(PAGEFETCH_BIN, argv.data(), envp.data());
        _exit(126);
    }
    pid_t tool = child_running(pid, row.tool);
    EXPECT_GT(tool, 0) << "no " << row.tool << " under pagefetch";
    // The tool has had time to connect and to set up its own handlers.
    struct timespec pause = {1, 0};
    nanosleep(&pause, nullptr);
    struct timespec sent, ended;
    if (row.whole_group) {
        ASSERT_EQ(kill(pid, SIGSTOP), 0);
        ASSERT_EQ(kill(-pid, row.signal_number), 0);
        struct timespec heard = {1, 500 * 1000 * 1000};
        nanosleep(&heard, nullptr);
        clock_gettime(CLOCK_MONOTONIC, &sent);
        ASSERT_EQ(kill(pid, SIGCONT), 0);
    } else {
        ASSERT_EQ(kill(pid, row.signal_number), 0);
        clock_gettime(CLOCK_MONOTONIC, &sent);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    clock_gettime(CLOCK_MONOTONIC, &ended);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), row.signal_number);
    EXPECT_LE(ended.tv_sec - sent.tv_sec, 5);
    if (tool > 0 && !passed_on(row)) {
        if (!orphan_ends(tool)) {
            ADD_FAILURE() << row.tool << " outlived pagefetch";
            kill(tool, SIGKILL);
        }
    } else if (tool > 0) {
        // Gone, not even left to us as a zombie.
        EXPECT_EQ(kill(tool, 0), -1) << row.tool << " outlived pagefetch";
        kill(tool, SIGKILL);
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd));
    EXPECT_EQ(read_file(dir.path + "/out"), "Retrieving " + url + "...");
}

const signal_row signal_rows[] = {
    {"WgetHangup", "wget", SIGHUP},
    {"WgetTerminate", "wget", SIGTERM},
    {"WgetQuit", "wget", SIGQUIT},
    {"WgetUser1", "wget", SIGUSR1},
    {"CurlHangup", "curl", SIGHUP},
    {"CurlTerminate", "curl", SIGTERM},
    {"CurlQuit", "curl", SIGQUIT},
    {"CurlAlarm", "curl", SIGALRM},
    {"LynxHangup", "lynx", SIGHUP},
    {"WgetHangupToGroup", "wget", SIGHUP, true},
    {"CurlHangupToGroup", "curl", SIGHUP, true},
    {"LynxHangupToGroup", "lynx", SIGHUP, true},
    // pagefetch holds SIGXFSZ back around its own writes, for a file-size
    // limit; one sent from outside still ends it.
    {"WgetFileSizeSignal", "wget", SIGXFSZ},
    {"LynxFileSizeSignal", "lynx", SIGXFSZ},
    {"WgetKill", "wget", SIGKILL},
    {"CurlKill", "curl", SIGKILL},
    {"LynxKill", "lynx", SIGKILL},
};

INSTANTIATE_TEST_SUITE_P(
    WhileDownloading, PagefetchSignal, testing::ValuesIn(signal_rows),
    [](const testing::TestParamInfo<signal_row> &param_info) {
        return std::string(param_info.param.name);
    });

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The copy of the local FILE that pagefetch makes when no tool delivers:
// byte for byte, through standard output's descriptor, with a message
// naming the file for every failure.

#include "tests/pagefetch_helpers.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

const std::string URL = "http://127.0.0.1:9/page";
const std::string FAILED = "Retrieving " + URL + "... failed.\n";

// No tool on the search path, so every run copies FILE. Runs start in
// the directory, which holds a directory named directory and sub/local.
struct copy_fixture {
    temp_dir dir;
    std::string bin = dir.path + "/bin";

    copy_fixture()
    {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(dir.path + "/directory");
        dir.file("sub/local", "relative\n");
    }

    run_request request(std::vector<std::string> args = {},
                        std::vector<std::string> extra_env = {}) const
    {
        extra_env.insert(extra_env.begin(), "PATH=" + bin);
        return pagefetch_request(dir.path, std::move(args), extra_env);
    }
};

// Rows whose input is the contents of FILE, the file named file; standard
// input stays empty.
class PagefetchFileCopy : public cli_table {
  protected:
    copy_fixture f;

    void expect_copy(run_request request)
    {
        cli_row row = GetParam();
        f.dir.file("file", row.stdin_);
        row.stdin_.clear();
        expect_row(PAGEFETCH_BIN, row, request);
    }
};

TEST_P(PagefetchFileCopy, Runs)
{
    expect_copy(f.request());
}

cli_row copied(const char *name, size_t size)
{
    std::string contents = all_byte_values(size);
    return {name, {URL, "file"}, {}, contents, contents, FAILED, 0};
}

const cli_row size_rows[] = {
    copied("Empty", 0),
    copied("OneByte", 1),
    copied("OneBlockLessOne", 4095),
    copied("ExactlyOneBlock", 4096),
    copied("OneBlockAndOne", 4097),
    copied("ManyBlocks", 3 * 4096 + 17),
    copied("OneMebibyte", 1 << 20),
};

INSTANTIATE_TEST_SUITE_P(Sizes, PagefetchFileCopy, testing::ValuesIn(size_rows),
                         case_name<cli_row>);

const cli_row name_rows[] = {
    {"RelativeToTheCurrentDirectory",
     {"-q", URL, "sub/local"},
     {},
     "",
     "relative\n",
     "",
     0},
    {"Missing",
     {URL, "missing"},
     {},
     "",
     "",
     FAILED + "pagefetch: error while opening \"missing\" for reading: No "
              "such file or directory\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(Names, PagefetchFileCopy, testing::ValuesIn(name_rows),
                         case_name<cli_row>);

// The prefix of messages shows the invocation name as typed.
// clang-format off
const cli_row read_error_rows[] = {
    {.name = "MissingDirectoryPart", .args = {URL, "no/such/file"},
     .stderr_ = FAILED + "./bin/../pagefetch: error while opening "
                         "\"no/such/file\" for reading: No such file or "
                         "directory\n",
     .status = 1, .argv0 = "./bin/../pagefetch"},
    {.name = "Directory", .args = {URL, "directory"},
     .stderr_ = FAILED + "./bin/../pagefetch: error reading \"directory\": Is "
                         "a directory\n",
     .status = 1, .argv0 = "./bin/../pagefetch"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ReadError, PagefetchFileCopy,
                         testing::ValuesIn(read_error_rows),
                         case_name<cli_row>);

// clang-format off
const cli_row write_error_rows[] = {
    {.name = "FullDevice", .args = {URL, "file"}, .stdin_ = "contents\n",
     .stderr_ = FAILED + "pagefetch: error writing stdout: No space left on "
                         "device\n",
     .status = 1, .stdio = stdout_full},
    // An empty file writes nothing, so a full device behind standard output
    // is never noticed.
    {.name = "EmptyFile", .args = {"-q", URL, "file"}, .stdio = stdout_full},
    {.name = "StandardOutputClosed", .args = {URL, "file"},
     .stdin_ = "contents\n",
     .stderr_ = FAILED + "pf: error writing stdout: Bad file descriptor\n",
     .status = 1, .stdio = stdout_closed, .argv0 = "pf"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WriteError, PagefetchFileCopy,
                         testing::ValuesIn(write_error_rows),
                         case_name<cli_row>);

// In a locale other than C the message lookup searches for a catalogue,
// and failing opens set errno; the system's text must still be that of the
// failing read.
TEST(PagefetchCopy, SystemsTextSurvivesTheMessageLookup)
{
    SKIP_WITHOUT_LOCALE("en_US.UTF-8", "en_US", "UTF-8");
    for (const char *language : {"en_US", "en"})
        if (std::filesystem::exists("/usr/share/locale/" +
                                    std::string(language) +
                                    "/LC_MESSAGES/libc.mo"))
            GTEST_SKIP() << "the C library's messages for " << language
                         << " are installed; the expected texts are its "
                            "untranslated ones";
    copy_fixture f;
    expect_row(PAGEFETCH_BIN,
               {"Directory",
                {"-q", URL, "directory"},
                {"LOCPATH=" + test_locale_dir(), "LC_ALL=en_US.UTF-8"},
                "",
                "",
                "pagefetch: error reading \"directory\": Is a directory\n",
                1},
               f.request());
}

bool wait_for(const std::function<bool()> &condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string first_word(const std::string &path)
{
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word;
}

// pagefetch installs no signal handler, and a signal without one never
// makes a read fail: it ends the process or is ignored, and Linux restarts
// a FIFO read after SIGSTOP and SIGCONT. So the handler comes from outside:
// a library preloaded into pagefetch installs one without SA_RESTART. The
// signal is sent while pagefetch waits in read on a FIFO given as FILE;
// the read fails with EINTR and must be repeated.
TEST(PagefetchCopy, InterruptedReadIsRepeated)
{
    copy_fixture f;
    std::string fifo = f.dir.path + "/fifo";
    std::string pid_file = f.dir.path + "/pid";
    std::string marker = f.dir.path + "/signal-handled";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string contents = all_byte_values(10000);
    run_request s =
        f.request({"-q", URL, fifo},
                  with_preload({"PAGEFETCH_TEST_PID_FILE=" + pid_file,
                                "PAGEFETCH_TEST_SIGNAL_MARKER=" + marker}));

    // A pagefetch that gives up early must fail the test, not end it.
    signal(SIGPIPE, SIG_IGN);
    std::string failure;
    std::atomic<bool> interrupted{false};
    std::thread writer([&] {
        int fd = -1;
        // Opening for writing succeeds once pagefetch has the FIFO open.
        if (!wait_for([&] {
                fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return fd >= 0;
            })) {
            failure = "pagefetch never opened the FIFO";
            return;
        }
        fcntl(fd, F_SETFL, 0);
        pid_t pid = atoi(first_word(pid_file).c_str());
        std::string syscall_file = "/proc/" + std::to_string(pid) + "/syscall";
        std::string read_call = std::to_string(SYS_read);
        if (pid <= 0) {
            failure = "no process ID from the preloaded library";
        } else if (!wait_for(
                       [&] { return first_word(syscall_file) == read_call; })) {
            failure = "pagefetch never waited in read (" + syscall_file + ")";
        } else {
            kill(pid, SIGUSR1);
            if (wait_for([&] { return std::filesystem::exists(marker); }))
                interrupted = true;
            else
                failure = "the handler never ran";
        }
        size_t done = 0;
        while (done < contents.size()) {
            ssize_t n =
                write(fd, contents.data() + done, contents.size() - done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        close(fd);
    });
    run_result r = run(s);
    writer.join();
    if (failure.find("/syscall") != std::string::npos && !interrupted)
        GTEST_SKIP() << failure;
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == contents) << r.out.size() << " bytes";
}

} // namespace

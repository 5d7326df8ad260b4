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

// No tool on the search path, so every run copies FILE.
struct copy_fixture {
    temp_dir dir;
    std::string bin = dir.path + "/bin";

    copy_fixture()
    {
        std::filesystem::create_directories(bin);
    }

    run_request request(std::vector<std::string> args,
                        std::vector<std::string> extra_env = {}) const
    {
        extra_env.insert(extra_env.begin(), "PATH=" + bin);
        return pagefetch_request(dir.path, std::move(args), extra_env);
    }
};

struct contents_case {
    const char *name;
    size_t size;
};

class PagefetchContents : public testing::TestWithParam<contents_case> {};

TEST_P(PagefetchContents, CopiedByteForByte)
{
    copy_fixture f;
    std::string contents = all_byte_values(GetParam().size);
    std::string file = f.dir.file("file", contents);
    run_result r = run(f.request({URL, file}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, FAILED);
    EXPECT_EQ(r.out.size(), contents.size());
    EXPECT_TRUE(r.out == contents);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PagefetchContents,
    testing::Values(contents_case{"Empty", 0}, contents_case{"OneByte", 1},
                    contents_case{"OneBlockLessOne", 4095},
                    contents_case{"ExactlyOneBlock", 4096},
                    contents_case{"OneBlockAndOne", 4097},
                    contents_case{"ManyBlocks", 3 * 4096 + 17},
                    contents_case{"OneMebibyte", 1 << 20}),
    [](const testing::TestParamInfo<contents_case> &param_info) {
        return std::string(param_info.param.name);
    });

TEST(PagefetchCopy, RelativeNameIsTakenFromTheCurrentDirectory)
{
    copy_fixture f;
    f.dir.file("sub/local", "relative\n");
    run_result r = run(f.request({"-q", URL, "sub/local"}));
    EXPECT_EQ(r.out, "relative\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The prefix is the invocation name as typed, directory part included.
struct failure_case {
    const char *name;
    std::string argv0;
    std::string file;     // relative to the fixture's directory
    std::string out_path; // standard output opened on this, when not empty
    bool stdout_closed;
    std::string message; // after "<argv0>: "
};

void PrintTo(const failure_case &c, std::ostream *os)
{
    *os << c.name;
}

class PagefetchFailure : public testing::TestWithParam<failure_case> {};

TEST_P(PagefetchFailure, ReportsTheFileAndTheSystemsText)
{
    const failure_case &c = GetParam();
    copy_fixture f;
    f.dir.file("file", "contents\n");
    std::filesystem::create_directories(f.dir.path + "/directory");
    run_request s = f.request({URL, c.file});
    s.argv0 = c.argv0;
    s.stdout_path = c.out_path;
    s.stdout_closed = c.stdout_closed;
    run_result r = run(s);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, FAILED + c.argv0 + ": " + c.message + "\n");
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PagefetchFailure,
    testing::Values(
        failure_case{"MissingFile", "pagefetch", "missing", "", false,
                     "error while opening \"missing\" for reading: No such "
                     "file or directory"},
        failure_case{"MissingDirectoryPart", "./bin/../pagefetch",
                     "no/such/file", "", false,
                     "error while opening \"no/such/file\" for reading: No "
                     "such file or directory"},
        failure_case{"Directory", "/opt/tools/pagefetch", "directory", "",
                     false, "error reading \"directory\": Is a directory"},
        failure_case{"FullDevice", "pagefetch", "file", "/dev/full", false,
                     "error writing stdout: No space left on device"},
        failure_case{"StandardOutputClosed", "pf", "file", "", true,
                     "error writing stdout: Bad file descriptor"}),
    [](const testing::TestParamInfo<failure_case> &param_info) {
        return std::string(param_info.param.name);
    });

// An empty file writes nothing, so a full device behind standard output is
// never noticed.
TEST(PagefetchCopy, EmptyFileToAFullDevice)
{
    copy_fixture f;
    std::string file = f.dir.file("empty", "");
    run_request s = f.request({"-q", URL, file});
    s.stdout_path = "/dev/full";
    run_result r = run(s);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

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
    std::filesystem::create_directories(f.dir.path + "/directory");
    run_result r =
        run(f.request({"-q", URL, "directory"},
                      {"LOCPATH=" + test_locale_dir(), "LC_ALL=en_US.UTF-8"}));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "pagefetch: error reading \"directory\": Is a directory\n");
    EXPECT_EQ(r.status, 1);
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
    std::string asan = "verify_asan_link_order=0";
    if (const char *options = getenv("ASAN_OPTIONS"))
        asan = std::string(options) + ":" + asan;
    run_request s = f.request(
        {"-q", URL, fifo},
        {"LD_PRELOAD=" PAGEFETCH_PRELOAD, "PAGEFETCH_TEST_PID_FILE=" + pid_file,
         "PAGEFETCH_TEST_SIGNAL_MARKER=" + marker, "ASAN_OPTIONS=" + asan});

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

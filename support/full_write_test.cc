// SPDX-License-Identifier: GPL-3.0-or-later
// full_write against real descriptors: a pipe whose writer is interrupted
// by a timer while a slow reader drains it, and descriptors that fail.
#include "support/support.h"
#include "tests/harness.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

unsigned char pattern_byte(size_t i)
{
    return (unsigned char)(i * 7 % 251);
}

std::vector<unsigned char> pattern(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = pattern_byte(i);
    return bytes;
}

struct pipe_pair {
    int read_end = -1, write_end = -1;
    pipe_pair()
    {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        read_end = fds[0];
        write_end = fds[1];
    }
    ~pipe_pair()
    {
        close_read();
        close_write();
    }
    void close_read()
    {
        if (read_end >= 0)
            close(read_end);
        read_end = -1;
    }
    void close_write()
    {
        if (write_end >= 0)
            close(write_end);
        write_end = -1;
    }
};

// A forked process that reads the pipe in small pieces with pauses, so
// that the writer keeps finding it full, after a first pause. It stops after
// limit bytes (when not 0) and exits 0 when every byte it read matched the
// pattern and, with check_total, their number was total.
pid_t start_slow_reader(pipe_pair &p, size_t total, bool check_total,
                        size_t limit = 0, long first_pause_ms = 0)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    close(p.write_end);
    struct timespec first_pause = {0, first_pause_ms * 1000 * 1000};
    nanosleep(&first_pause, nullptr);
    size_t seen = 0;
    bool matched = true;
    unsigned char piece[4096];
    for (;;) {
        size_t want = sizeof piece;
        if (limit != 0 && limit - seen < want)
            want = limit - seen;
        if (want == 0)
            break;
        ssize_t n = read(p.read_end, piece, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; i++)
            matched = matched && piece[i] == pattern_byte(seen + (size_t)i);
        seen += (size_t)n;
        struct timespec pause = {0, 100 * 1000};
        nanosleep(&pause, nullptr);
    }
    _exit(matched && (!check_total || seen == total) ? 0 : 1);
}

bool reader_succeeded(pid_t pid)
{
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void on_alarm(int) {}

// While it lives, SIGALRM comes every 500 microseconds and interrupts
// system calls instead of restarting them.
struct interrupting_timer {
    struct sigaction saved;
    interrupting_timer()
    {
        struct sigaction action = {};
        action.sa_handler = on_alarm;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART
        sigaction(SIGALRM, &action, &saved);
        struct itimerval every = {{0, 500}, {0, 500}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~interrupting_timer()
    {
        struct itimerval off = {};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &saved, nullptr);
    }
};

const size_t interrupted_size = 1 << 20;

// The fixture really produces the fault: one plain write does not get
// everything through.
TEST(FullWrite, FixtureInterruptsPlainWrite)
{
    std::vector<unsigned char> data = pattern(interrupted_size);
    pipe_pair p;
    pid_t reader = start_slow_reader(p, 0, false);
    ASSERT_GT(reader, 0);
    p.close_read();
    ssize_t n;
    int write_errno;
    {
        interrupting_timer timer;
        n = write(p.write_end, data.data(), data.size());
        write_errno = errno;
    }
    EXPECT_LT(n, (ssize_t)data.size());
    if (n < 0) {
        EXPECT_EQ(write_errno, EINTR);
    }
    p.close_write();
    EXPECT_TRUE(reader_succeeded(reader));
}

TEST(FullWrite, RetriesShortAndInterruptedWrites)
{
    std::vector<unsigned char> data = pattern(interrupted_size);
    pipe_pair p;
    pid_t reader = start_slow_reader(p, data.size(), true);
    ASSERT_GT(reader, 0);
    p.close_read();
    size_t written;
    {
        interrupting_timer timer;
        written = full_write(p.write_end, data.data(), data.size());
    }
    EXPECT_EQ(written, data.size()) << strerror(errno);
    p.close_write();
    EXPECT_TRUE(reader_succeeded(reader)) << "the reader saw other bytes";
}

// Fills the pipe with the start of the pattern without blocking; returns
// how many bytes went in.
size_t fill_pipe(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int capacity = fcntl(fd, F_GETPIPE_SZ);
    std::vector<unsigned char> bytes = pattern(capacity > 0 ? capacity : 0);
    size_t filled = 0;
    for (size_t piece : {4096, 1}) {
        while (filled + piece <= bytes.size()) {
            if (write(fd, bytes.data() + filled, piece) != (ssize_t)piece)
                break;
            filled += piece;
        }
    }
    fcntl(fd, F_SETFL, flags);
    return filled;
}

// Writing to a full pipe whose reader waits 20 ms: every write made before
// then fails with EINTR, with nothing written.
struct full_pipe_case {
    const char *name;
    bool plain_write;
};

void PrintTo(const full_pipe_case &c, std::ostream *os)
{
    *os << c.name;
}

class FullWriteFullPipe : public testing::TestWithParam<full_pipe_case> {};

TEST_P(FullWriteFullPipe, RetriesEintr)
{
    pipe_pair p;
    size_t filled = fill_pipe(p.write_end);
    ASSERT_GT(filled, 0u);
    const size_t more = 100;
    std::vector<unsigned char> data = pattern(filled + more);
    bool plain = GetParam().plain_write;
    pid_t reader = start_slow_reader(p, filled + more, !plain, 0, 20);
    ASSERT_GT(reader, 0);
    p.close_read();
    ssize_t n;
    int write_errno;
    {
        interrupting_timer timer;
        if (plain)
            n = write(p.write_end, data.data() + filled, more);
        else
            n = (ssize_t)full_write(p.write_end, data.data() + filled, more);
        write_errno = errno;
    }
    if (plain) {
        // The fixture really produces the fault.
        EXPECT_EQ(n, -1);
        EXPECT_EQ(write_errno, EINTR);
    } else {
        EXPECT_EQ(n, (ssize_t)more) << strerror(write_errno);
    }
    p.close_write();
    EXPECT_TRUE(reader_succeeded(reader));
}

INSTANTIATE_TEST_SUITE_P(Table, FullWriteFullPipe,
                         testing::Values(full_pipe_case{"PlainWrite", true},
                                         full_pipe_case{"FullWrite", false}),
                         case_name<full_pipe_case>);

// The reader takes part of the data and goes: the count returned is what
// went into the pipe, at least what the reader took and at most one pipe
// buffer more.
TEST(FullWrite, ReportsCountWrittenBeforeAnError)
{
    disposition no_sigpipe(SIGPIPE, SIG_IGN);
    std::vector<unsigned char> data = pattern(interrupted_size);
    const size_t taken = 100000;
    pipe_pair p;
    int capacity = fcntl(p.write_end, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    pid_t reader = start_slow_reader(p, taken, true, taken);
    ASSERT_GT(reader, 0);
    p.close_read();
    errno = 0;
    size_t written = full_write(p.write_end, data.data(), data.size());
    int write_errno = errno;
    EXPECT_TRUE(reader_succeeded(reader));
    EXPECT_EQ(write_errno, EPIPE);
    EXPECT_GE(written, taken);
    EXPECT_LE(written, taken + (size_t)capacity);
}

struct failing_case {
    const char *name;
    int (*open_fd)(void); // returns the descriptor to write to
    size_t count;
    size_t written;
    int errnum; // errno afterwards; 0 when it must stay untouched
};

int open_dev_full()
{
    return open("/dev/full", O_WRONLY | O_CLOEXEC);
}

int closed_fd()
{
    int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    close(fd);
    return fd;
}

int read_only_fd()
{
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// The read end is closed before the write; SIGPIPE is ignored by the test.
int pipe_without_reader()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    close(fds[0]);
    return fds[1];
}

void PrintTo(const failing_case &c, std::ostream *os)
{
    *os << c.name;
}

class FullWriteFailing : public testing::TestWithParam<failing_case> {};

TEST_P(FullWriteFailing, ReturnsFewerWithErrno)
{
    const failing_case &c = GetParam();
    disposition no_sigpipe(SIGPIPE, SIG_IGN);
    int fd = c.open_fd();
    char buffer[10] = "123456789";
    errno = 0;
    size_t written = full_write(fd, buffer, c.count);
    int write_errno = errno;
    if (fd >= 0)
        close(fd);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(write_errno, c.errnum) << strerror(write_errno);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullWriteFailing,
    testing::Values(
        failing_case{"DevFull", open_dev_full, 10, 0, ENOSPC},
        failing_case{"ClosedDescriptor", closed_fd, 10, 0, EBADF},
        failing_case{"ReadOnlyDescriptor", read_only_fd, 10, 0, EBADF},
        failing_case{"PipeWithoutReader", pipe_without_reader, 10, 0, EPIPE},
        // Nothing to write: no write happens, so nothing can fail.
        failing_case{"NothingToDevFull", open_dev_full, 0, 0, 0}),
    case_name<failing_case>);

} // namespace

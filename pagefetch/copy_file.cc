// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagefetch/copy_file.h"

#include "support/support.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

// errno is read before the message is looked up: a lookup that loads a
// catalogue may make system calls of its own.
[[noreturn]] static void fail(int errnum, const char *format, const char *name)
{
    const char *message = _(format);
    die(errnum, message, name);
}

void hold_size_signal(sigset_t *saved_mask)
{
    sigset_t size_signal;
    sigemptyset(&size_signal);
    sigaddset(&size_signal, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &size_signal, saved_mask);
}

void release_size_signal(const sigset_t *saved_mask)
{
    int saved_errno = errno;
    sigset_t size_signal;
    sigemptyset(&size_signal);
    sigaddset(&size_signal, SIGXFSZ);
    siginfo_t info;
    const struct timespec no_wait = {0, 0};
    // The kernel sends it as from the writer itself, also when a move of
    // several blocks stopped at the limit after some of them and reports
    // those. One from anyone else that came meanwhile is sent on.
    if (sigtimedwait(&size_signal, &info, &no_wait) == SIGXFSZ &&
        (info.si_code != SI_USER || info.si_pid != getpid()))
        kill(getpid(), SIGXFSZ);
    sigprocmask(SIG_SETMASK, saved_mask, nullptr);
    errno = saved_errno;
}

// One of the kernel's moves from fd to standard output, counted as writes.
static ssize_t kernel_move(bool within_file_system, int fd)
{
    sigset_t mask;
    hold_size_signal(&mask);
    ssize_t n =
        within_file_system
            ? copy_file_range(fd, nullptr, STDOUT_FILENO, nullptr, 1 << 30, 0)
            : sendfile(STDOUT_FILENO, fd, nullptr, 1 << 30);
    release_size_signal(&mask);
    return n;
}

// The kernel moves the bytes itself where both descriptors allow it: from
// file to file without a copy where the file system can share the blocks,
// else to any output. Any error leaves the rest to read and write, which
// tell a failing read from a failing write and take every kind of file.
static void send_what_the_kernel_can(int fd)
{
    static const bool ways[] = {true, false};
    for (bool within_file_system : ways) {
        for (;;) {
            ssize_t n = kernel_move(within_file_system, fd);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            if (n == 0)
                return;
            break;
        }
    }
}

copy_result copy_to_stdout(int fd)
{
    send_what_the_kernel_can(fd);
    static char buffer[128 * 1024];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return COPY_READ_FAILED;
        }
        if (n == 0)
            return COPY_DONE;
        sigset_t mask;
        hold_size_signal(&mask);
        size_t written = full_write(STDOUT_FILENO, buffer, (size_t)n);
        release_size_signal(&mask);
        if (written < (size_t)n)
            return COPY_WRITE_FAILED;
    }
}

// A regular file or a pipe (named or not) that is standard output itself:
// a file would grow until the disk is full, a pipe would be read by its
// own writer, which waits for ever. A terminal or other device may be
// both. With standard output closed at start-up, FILE takes its
// descriptor: the copy then fails to write, as it should, rather than
// being refused.
static bool is_standard_output(int fd)
{
    if (fd == STDOUT_FILENO)
        return false;
    struct stat file, out;
    return fstat(fd, &file) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode)) &&
           file.st_dev == out.st_dev && file.st_ino == out.st_ino;
}

void copy_file_to_stdout(const char *file_name)
{
    int fd = open(file_name, O_RDONLY);
    if (fd < 0)
        fail(errno, N_("error while opening \"%s\" for reading"), file_name);
    if (is_standard_output(fd))
        fail(0,
             N_("\"%s\" is standard output itself; it is not copied onto "
                "its own end"),
             file_name);
    switch (copy_to_stdout(fd)) {
    case COPY_DONE:
        break;
    case COPY_READ_FAILED:
        fail(errno, N_("error reading \"%s\""), file_name);
    case COPY_WRITE_FAILED: {
        int errnum = errno;
        die(errnum, "%s", _("error writing stdout"));
    }
    }
    if (close(fd) != 0)
        fail(errno, N_("error after reading \"%s\""), file_name);
}

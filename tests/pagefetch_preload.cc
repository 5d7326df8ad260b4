// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into pagefetch with LD_PRELOAD by its tests, to arrange from outside
// what pagefetch itself never does:
//
// PAGEFETCH_TEST_PID_FILE and PAGEFETCH_TEST_SIGNAL_MARKER: writes the
// process ID to the first file, and installs a handler for SIGUSR1 without
// SA_RESTART, so that the signal interrupts a blocking read with EINTR; the
// handler creates the second file to say that it ran.
//
// PAGEFETCH_TEST_REFUSE_O_TMPFILE: open with O_TMPFILE fails with
// EOPNOTSUPP, as on a file system that cannot make unnamed files.
//
// PAGEFETCH_TEST_FAIL_PIPE_READS: in pagefetch itself (not in the tools it
// starts, which inherit the library), read and splice from a pipe fail
// with EIO.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static const char *signal_marker;
static bool refuse_o_tmpfile;
static bool fail_pipe_reads;

static void note_signal(int)
{
    int saved_errno = errno;
    int fd = (int)syscall(SYS_openat, AT_FDCWD, signal_marker,
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    errno = saved_errno;
}

__attribute__((constructor)) static void set_up(void)
{
    refuse_o_tmpfile = getenv("PAGEFETCH_TEST_REFUSE_O_TMPFILE") != nullptr;
    char name[32] = {};
    int comm = (int)syscall(SYS_openat, AT_FDCWD, "/proc/self/comm",
                            O_RDONLY | O_CLOEXEC);
    if (comm >= 0) {
        if (syscall(SYS_read, comm, name, sizeof name - 1) < 0)
            name[0] = '\0';
        close(comm);
    }
    fail_pipe_reads = getenv("PAGEFETCH_TEST_FAIL_PIPE_READS") != nullptr &&
                      strcmp(name, "pagefetch\n") == 0;
    const char *pid_file = getenv("PAGEFETCH_TEST_PID_FILE");
    signal_marker = getenv("PAGEFETCH_TEST_SIGNAL_MARKER");
    if (pid_file == nullptr || signal_marker == nullptr)
        return;
    // Only the first process to load this writes its ID.
    int fd = (int)syscall(SYS_openat, AT_FDCWD, pid_file,
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, nullptr);
    dprintf(fd, "%ld\n", (long)getpid());
    close(fd);
}

static int open_file(const char *path, int flags, va_list arguments)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        mode = va_arg(arguments, mode_t);
    if (refuse_o_tmpfile && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return (int)syscall(SYS_openat, AT_FDCWD, path, flags, mode);
}

extern "C" int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    int fd = open_file(path, flags, arguments);
    va_end(arguments);
    return fd;
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    int fd = open_file(path, flags, arguments);
    va_end(arguments);
    return fd;
}

static bool is_pipe(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    if (fail_pipe_reads && is_pipe(fd)) {
        errno = EIO;
        return -1;
    }
    return syscall(SYS_read, fd, buffer, count);
}

extern "C" ssize_t splice(int in, loff_t *in_offset, int out,
                          loff_t *out_offset, size_t count, unsigned flags)
{
    if (fail_pipe_reads && is_pipe(in)) {
        errno = EIO;
        return -1;
    }
    return syscall(SYS_splice, in, in_offset, out, out_offset, count, flags);
}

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

// The kernel moves the bytes itself where both descriptors allow it. Any
// error leaves the rest to read and write, which tell a failing read from a
// failing write and take every kind of file.
static void send_what_the_kernel_can(int fd)
{
    for (;;) {
        ssize_t n = sendfile(STDOUT_FILENO, fd, nullptr, 1 << 30);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        return;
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
        if (full_write(STDOUT_FILENO, buffer, (size_t)n) < (size_t)n)
            return COPY_WRITE_FAILED;
    }
}

// With standard output closed at start-up, FILE takes its descriptor: the
// copy then fails to write, as it should, rather than being refused.
static bool is_standard_output(int fd)
{
    if (fd == STDOUT_FILENO)
        return false;
    struct stat file, out;
    return fstat(fd, &file) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           S_ISREG(file.st_mode) && S_ISREG(out.st_mode) &&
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

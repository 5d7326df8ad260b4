#include "pagefetch/copy_file.h"

#include "support/support.h"

#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <unistd.h>

// errno is read before the message is looked up: a lookup that loads a
// catalogue may make system calls of its own.
[[noreturn]] static void fail(int errnum, const char *format, const char *name)
{
    const char *message = _(format);
    error(1, errnum, message, name);
    __builtin_unreachable();
}

void copy_descriptor_to_stdout(int fd, const char *read_error, const char *name)
{
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, read_error, name);
        }
        if (n == 0)
            return;
        if (full_write(STDOUT_FILENO, buffer, (size_t)n) < (size_t)n) {
            int errnum = errno;
            error(1, errnum, "%s", _("error writing stdout"));
        }
    }
}

void copy_file_to_stdout(const char *file_name)
{
    int fd = open(file_name, O_RDONLY);
    if (fd < 0)
        fail(errno, N_("error while opening \"%s\" for reading"), file_name);
    copy_descriptor_to_stdout(fd, N_("error reading \"%s\""), file_name);
    if (close(fd) != 0)
        fail(errno, N_("error after reading \"%s\""), file_name);
}

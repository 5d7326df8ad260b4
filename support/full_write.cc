// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <errno.h>
#include <unistd.h>

size_t full_write(int fd, const void *buffer, size_t count)
{
    const char *bytes = (const char *)buffer;
    size_t written = 0;
    while (written < count) {
        ssize_t n = write(fd, bytes + written, count - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0) {
            // write promises progress for a non-zero count; without it
            // the loop would never end.
            errno = ENOSPC;
            break;
        }
        written += (size_t)n;
    }
    return written;
}

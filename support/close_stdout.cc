// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <errno.h>
#include <error.h>
#include <stdio.h>
#include <unistd.h>

void maybe_print_progname(void)
{
    if (program_name != nullptr)
        fprintf(stderr, "%s: ", program_name);
}

[[noreturn]] static void write_error(int errnum)
{
    error(0, errnum, "%s", _("write error"));
    // We run inside exit already; calling exit again is undefined.
    _exit(1);
}

void close_stdout(void)
{
    bool failed_before = ferror(stdout) != 0;
    if (fflush(stdout) != 0)
        write_error(errno);
    if (failed_before)
        write_error(0);
    // The stream stays open for exit's own flush, which has nothing left to
    // do; the descriptor is closed here so that a failing close (a full
    // disk on a network file system, say) is noticed. A descriptor that was
    // never open is fine as long as nothing was written to it.
    if (close(STDOUT_FILENO) != 0 && errno != EBADF)
        write_error(errno);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copies to descriptor 1 what the download tools did not deliver: the local
// FILE, or the captured output of a download that succeeded.
#pragma once

#include <signal.h>
#include <sys/types.h>

enum copy_result { COPY_DONE, COPY_READ_FAILED, COPY_WRITE_FAILED };

// Around each write of ours into a file. Under a file-size limit (ulimit
// -f) a write beyond it fails with EFBIG, and the kernel also sends
// SIGXFSZ, whose default action would end the process without a word.
// Held, the signal of our own write is taken back, and the failure is
// reported as any other; a SIGXFSZ sent from outside comes through when
// released, and ends the process as ever.
void hold_size_signal(sigset_t *saved_mask);
void release_size_signal(const sigset_t *saved_mask);

// Copies everything that can be read from fd, from its current offset, to
// descriptor 1, repeating reads that a signal interrupted. On failure errno
// tells why. Does not close fd.
copy_result copy_to_stdout(int fd);

// Copies the file of that name to descriptor 1, byte for byte, or ends the
// process with status 1 and a message naming the file. A FILE that is
// standard output itself is refused: it would be copied onto its own end
// until the disk is full.
void copy_file_to_stdout(const char *file_name);

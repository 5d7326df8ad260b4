// Copies to descriptor 1 what the download tools did not deliver: the local
// FILE, or the captured output of a download that succeeded.
#pragma once

// Copies everything that can be read from fd, from its current offset, to
// descriptor 1 through one 4096-byte block, repeating reads that a signal
// interrupted. A failing read ends the process with status 1 and read_error
// (untranslated, translated here, one %s for name) with the system's text;
// a failing write with "error writing stdout". Does not close fd.
void copy_descriptor_to_stdout(int fd, const char *read_error,
                               const char *name);

// Copies the file of that name to descriptor 1, byte for byte, or ends the
// process with status 1 and a message naming the file.
void copy_file_to_stdout(const char *file_name);

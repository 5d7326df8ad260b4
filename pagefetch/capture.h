// SPDX-License-Identifier: GPL-3.0-or-later
// A download's output, held by pagefetch until the tool has finished: the
// document in a file without a name in the temporary directory, and the
// tool's own diagnostics in memory.
#pragma once

#include <stddef.h>

// How a child is run: execute's flags, by name.
struct execute_row {
    bool sigpipe_ok;
    bool stdin_from_null;
    bool stdout_to_null;
    bool stderr_to_null;
    bool kill_on_fatal_signal;
    bool exit_on_failure;
};

// The status of a download whose output could not be held, or whose
// server answered with an error that the tool did not count as a failure:
// a failure, and not one that hands over to the next tool.
enum { CAPTURE_FAILED = 1 };

// Where a tool that records the server's answers in a file (lynx
// -error_file) is given one, when run_download is asked for it:
// "/dev/fd/3".
enum { ANSWERS_FD = 3 };

struct download {
    int status;   // the tool's status, or CAPTURE_FAILED
    int document; // with status 0, the capture file, else -1
    // The directory of the capture file: TMPDIR, or /tmp when that is
    // unset or empty.
    const char *directory;
    // Why the output could not be held, when it could not: the message
    // (untranslated, one %s for the directory or the tool) and errno.
    const char *problem;
    const char *problem_subject;
    int problem_errno;
    // What the tool wrote to its standard error, up to the buffer's size.
    char words[16384];
    size_t words_length;
    // The server's last answer that the tool recorded, such as "HTTP/1.1
    // 404 Not Found", when it was an error; else empty.
    char error_answer[256];
};

// Runs the download vector argv with row's flags, its standard output and
// standard error each a pipe that pagefetch reads: the document goes to the
// capture file, the diagnostics to *d. A capture file that cannot be made
// or written makes the download fail, and the tool is stopped. With
// answers, the tool finds on ANSWERS_FD a file for its record of the
// server's answers, lines of "STATUS=HTTP/1.1 404 Not Found"; when the
// last one is not a success (2xx), the download has failed.
void run_download(const char *const *argv, const execute_row *row, bool answers,
                  download *d);

// Copies the document of a download that succeeded to standard output. A
// failure to do so ends the process with status 1, after " failed.\n" when
// progress is shown.
void deliver_document(download *d, bool show_progress);

// Writes why a download failed to standard error: the tool's own words when
// they are wanted, then pagefetch's reason when the output could not be
// held.
void explain_failure(const download *d, bool with_tool_words);

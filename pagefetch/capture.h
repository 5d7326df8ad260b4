// SPDX-License-Identifier: GPL-3.0-or-later
// A download's output, held by pagefetch until the tool has finished: the
// document in a file without a name in the temporary directory, and the
// tool's own diagnostics in memory.
#pragma once

#include <stddef.h>

// Where a tool that records the server's answers in a file (lynx
// -error_file) is given one, when its way asks for it: "/dev/fd/3".
enum { ANSWERS_FD = 3 };

// How long a download may go without a byte before it is given up: a
// server that stops sending ends it, while a slow one that keeps sending
// is never cut. Builds for the tests make it shorter, so that a stall can
// be waited out in seconds; nothing at run time changes it.
#ifndef PAGEFETCH_IDLE_LIMIT_SECONDS
#define PAGEFETCH_IDLE_LIMIT_SECONDS 30
#endif
enum { IDLE_LIMIT_SECONDS = PAGEFETCH_IDLE_LIMIT_SECONDS };

// How a tool is run for a download.
struct download_way {
    // The tool's standard output is the capture file itself: for a tool
    // that writes what it receives at once and reports its own write
    // errors. Otherwise it is a pipe that pagefetch empties into the file.
    bool writes_capture_file;
    // The tool finds on ANSWERS_FD a file for its record of the server's
    // answers, lines of "STATUS=HTTP/1.1 404 Not Found"; when the last one
    // is not a success (2xx), the download has failed.
    bool records_answers;
};

// Why the output of a download could not be held.
enum capture_problem {
    NO_PROBLEM,
    CANNOT_CREATE,  // the capture file or the record of answers
    CANNOT_CONNECT, // the pipes
    CANNOT_READ,    // the pipes, while the tool ran
    CANNOT_WRITE,   // the capture file, by pagefetch itself
    IDLE,           // no byte for IDLE_LIMIT_SECONDS
};

// What a download came to. Only TOOL_NOT_RUN hands over to the next tool.
enum download_outcome {
    DOCUMENT_HELD,  // the tool succeeded and its document is in the file
    TOOL_NOT_RUN,   // missing, unusable, or it could not be run (status 127)
    TOOL_FAILED,    // the tool's own failure: another status, or a signal
    ANSWER_FAILED,  // the tool succeeded, but the server's last answer is an
                    // error
    CAPTURE_FAILED, // the output could not be held: problem says why
};

struct download {
    download_outcome outcome;
    int document; // with DOCUMENT_HELD, the capture file, else -1
    const char *tool;
    // The directory of the capture file: TMPDIR, or /tmp when that is
    // unset or empty.
    const char *directory;
    capture_problem problem;
    int problem_errno;
    // What the tool wrote to its standard error, up to the buffer's size.
    char words[16384];
    size_t words_length;
    // The server's last answer that the tool recorded, such as "HTTP/1.1
    // 404 Not Found", when it was an error; else empty.
    char error_answer[256];
};

// Readies *d for a download by tool, before anything is run.
void start_download(const char *tool, download *d);

// Runs the download vector argv as way says, its standard error a pipe that
// pagefetch reads, the document going to the capture file and the
// diagnostics to *d. A capture file that cannot be made or written, output
// that cannot be read, or IDLE_LIMIT_SECONDS without a byte make the
// download fail, and the tool is stopped.
void run_download(const char *const *argv, const download_way *way,
                  download *d);

// Copies the document of a download that succeeded to standard output. A
// failure to do so ends the process with status 1, after " failed.\n" when
// progress is shown.
void deliver_document(download *d, bool show_progress);

// Writes why a download failed to standard error: the tool's own words when
// they are wanted, then pagefetch's reason when the output could not be
// held.
void explain_failure(const download *d, bool with_tool_words);

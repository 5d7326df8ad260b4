// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagefetch/capture.h"

#include "pagefetch/copy_file.h"
#include "support/support.h"

#include <ctype.h>
#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char *temporary_directory(void)
{
    const char *dir = getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// A file without a name in dir, open for reading and writing, that vanishes
// with its descriptor. Where the file system cannot make one directly, a
// named file is made and removed at once. -1 with errno set on failure.
static int open_capture_file(const char *dir)
{
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        static const char pattern[] = "/pagefetch-XXXXXX";
        size_t length = strlen(dir);
        char *name = (char *)xmalloc(length + sizeof pattern);
        memcpy(name, dir, length);
        memcpy(name + length, pattern, sizeof pattern);
        fd = mkostemp(name, O_CLOEXEC);
        int saved_errno = errno;
        if (fd >= 0 && unlink(name) != 0) {
            saved_errno = errno;
            close(fd);
            fd = -1;
        }
        free(name);
        errno = saved_errno;
    }
    return move_above_standard_streams(fd);
}

static void close_if_open(int *fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

static int open_pipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    ends[0] = move_above_standard_streams(ends[0]);
    ends[1] = move_above_standard_streams(ends[1]);
    if (ends[0] < 0 || ends[1] < 0) {
        int saved_errno = errno;
        close_if_open(&ends[0]);
        close_if_open(&ends[1]);
        errno = saved_errno;
        return -1;
    }
    // Fewer, larger moves through the pipe; the default size works too.
    fcntl(ends[0], F_SETPIPE_SZ, 1024 * 1024);
    return 0;
}

static void note_problem(download *d, const char *problem, const char *subject)
{
    if (d->problem != nullptr)
        return;
    d->problem_errno = errno;
    d->problem = problem;
    d->problem_subject = subject;
}

// The tool's standard streams while it starts: fd becomes target, and the
// old descriptor is kept in *saved (-1 when fd was closed at start-up).
static int point_at(int fd, int target, int *saved)
{
    *saved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (*saved < 0 && errno != EBADF)
        return -1;
    if (dup2(target, fd) < 0) {
        close_if_open(saved);
        return -1;
    }
    return 0;
}

static void point_back(int fd, int *saved)
{
    if (*saved < 0) {
        close(fd);
        return;
    }
    // Our own descriptors, with room for them: this does not fail.
    dup2(*saved, fd);
    close_if_open(saved);
}

// Moves what the tool wrote to its standard output into the capture file:
// without copying through memory while the kernel can splice, else through
// a buffer. 1 while the tool may write more, 0 at its end, -1 when the
// capture file failed.
static int move_document(int from, int to, bool *can_splice)
{
    static char buffer[128 * 1024];
    if (*can_splice) {
        ssize_t n = splice(from, nullptr, to, nullptr, 1024 * 1024,
                           SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        if (n > 0)
            return 1;
        if (n == 0)
            return 0;
        if (errno == EAGAIN || errno == EINTR)
            return 1;
        if (errno != EINVAL)
            return -1;
        *can_splice = false;
    }
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN ? 1 : 0;
    if (n == 0)
        return 0;
    return full_write(to, buffer, (size_t)n) == (size_t)n ? 1 : -1;
}

// Keeps what the tool wrote to its standard error, as far as there is room.
// 1 when it read something or was interrupted, 0 at the end, -1 when
// nothing is there yet.
static int keep_words(int from, download *d)
{
    char buffer[4096];
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR ? 1 : errno == EAGAIN ? -1 : 0;
    if (n == 0)
        return 0;
    size_t room = sizeof d->words - d->words_length;
    size_t kept = (size_t)n < room ? (size_t)n : room;
    memcpy(d->words + d->words_length, buffer, kept);
    d->words_length += kept;
    return 1;
}

// Reads both pipes until the tool has closed them, or until it is to stop.
static void pump(const char *tool, int out, int err, int capture, download *d)
{
    bool can_splice = true;
    struct pollfd fds[3] = {{out, POLLIN, 0},
                            {err, POLLIN, 0},
                            {child_stop_descriptor(), POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            note_problem(d, N_("cannot read the output of %s"), tool);
            stop_child();
            return;
        }
        if (fds[2].revents != 0)
            return;
        if (fds[0].revents != 0) {
            int moved = move_document(fds[0].fd, capture, &can_splice);
            if (moved < 0) {
                note_problem(d,
                             N_("error writing the temporary file in "
                                "\"%s\""),
                             d->directory);
                stop_child();
                return;
            }
            if (moved == 0)
                fds[0].fd = -1;
        }
        if (fds[1].revents != 0 && keep_words(fds[1].fd, d) == 0)
            fds[1].fd = -1;
    }
}

// A file for the tool's record of the server's answers, seen by the tool
// as ANSWERS_FD. Made first, so that no descriptor of ours made afterwards
// can land on ANSWERS_FD; *saved keeps what was there, as point_at does,
// or is -1 when record itself is ANSWERS_FD.
static int open_answers(const char *dir, int *record, int *saved)
{
    *saved = -1;
    *record = open_capture_file(dir);
    if (*record < 0)
        return -1;
    if (*record == ANSWERS_FD)
        return fcntl(ANSWERS_FD, F_SETFD, 0);
    return point_at(ANSWERS_FD, *record, saved);
}

static void answers_back(int record, int *saved)
{
    if (record == ANSWERS_FD)
        fcntl(ANSWERS_FD, F_SETFD, FD_CLOEXEC);
    else if (record >= 0)
        point_back(ANSWERS_FD, saved);
}

// Keeps the last "STATUS=" line of the record when its code, after the
// first space, is not a success. Lines too long for the buffer are cut; a
// status line is far shorter.
static void read_answers(int record, download *d)
{
    d->error_answer[0] = '\0';
    static const char key[] = "STATUS=";
    char line[sizeof d->error_answer];
    size_t length = 0;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t n = pread(record, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // At the end a last line without "\n" counts as well.
        if (n <= 0)
            buffer[0] = '\n';
        for (ssize_t i = 0; i < (n > 0 ? n : 1); i++) {
            if (buffer[i] != '\n') {
                if (length < sizeof line - 1)
                    line[length++] = buffer[i];
                continue;
            }
            // lynx ends the line with a space.
            while (length > 0 && isspace((unsigned char)line[length - 1]))
                length--;
            line[length] = '\0';
            length = 0;
            if (strncmp(line, key, sizeof key - 1) != 0)
                continue;
            const char *answer = line + sizeof key - 1;
            const char *code = strchr(answer, ' ');
            bool success = code != nullptr && code[1] == '2';
            strcpy(d->error_answer, success ? "" : answer);
        }
        if (n <= 0)
            return;
        offset += n;
    }
}

void run_download(const char *const *argv, const execute_row *row, bool answers,
                  download *d)
{
    const char *tool = argv[0];
    d->status = CAPTURE_FAILED;
    d->document = -1;
    d->problem = nullptr;
    d->words_length = 0;
    d->error_answer[0] = '\0';
    d->directory = temporary_directory();
    int record = -1, saved_record = -1;
    if (answers && open_answers(d->directory, &record, &saved_record) != 0) {
        note_problem(d, N_("cannot create a temporary file in \"%s\""),
                     d->directory);
        close_if_open(&record);
        return;
    }
    int capture = open_capture_file(d->directory);
    if (capture < 0) {
        note_problem(d, N_("cannot create a temporary file in \"%s\""),
                     d->directory);
        answers_back(record, &saved_record);
        close_if_open(&record);
        return;
    }
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    int saved_out = -1, saved_err = -1;
    if (open_pipe(out) != 0 || open_pipe(err) != 0 ||
        point_at(STDOUT_FILENO, out[1], &saved_out) != 0) {
        note_problem(d, N_("cannot connect %s to a pipe"), tool);
    } else if (point_at(STDERR_FILENO, err[1], &saved_err) != 0) {
        note_problem(d, N_("cannot connect %s to a pipe"), tool);
        point_back(STDOUT_FILENO, &saved_out);
    }
    if (d->problem != nullptr) {
        close_if_open(&out[0]);
        close_if_open(&out[1]);
        close_if_open(&err[0]);
        close_if_open(&err[1]);
        close_if_open(&capture);
        answers_back(record, &saved_record);
        close_if_open(&record);
        return;
    }
    int started =
        start_child(tool, argv, row->stdin_from_null, row->stdout_to_null,
                    row->stderr_to_null, row->kill_on_fatal_signal);
    point_back(STDERR_FILENO, &saved_err);
    point_back(STDOUT_FILENO, &saved_out);
    answers_back(record, &saved_record);
    close_if_open(&out[1]);
    close_if_open(&err[1]);
    if (started == 0)
        pump(tool, out[0], err[0], capture, d);
    // The stream ends, and a tool that writes on after a failed capture
    // gets a broken pipe rather than waiting for a reader.
    close_if_open(&out[0]);
    int status = finish_child(tool, started, row->sigpipe_ok,
                              row->exit_on_failure, nullptr);
    // What the tool wrote last, before it ended.
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    while (keep_words(err[0], d) > 0) {
    }
    close_if_open(&err[0]);
    if (record >= 0) {
        read_answers(record, d);
        close_if_open(&record);
        if (status == 0 && d->error_answer[0] != '\0')
            status = CAPTURE_FAILED;
    }
    if (d->problem != nullptr || status != 0) {
        close(capture);
        d->status = d->problem != nullptr ? CAPTURE_FAILED : status;
        return;
    }
    d->status = 0;
    d->document = capture;
}

void deliver_document(download *d, bool show_progress)
{
    copy_result copied = lseek(d->document, 0, SEEK_SET) == 0
                             ? copy_to_stdout(d->document)
                             : COPY_READ_FAILED;
    if (copied != COPY_DONE) {
        int errnum = errno;
        if (show_progress)
            fputs(_(" failed.\n"), stderr);
        if (copied == COPY_READ_FAILED)
            die(errnum, _("error reading the temporary file in \"%s\""),
                d->directory);
        die(errnum, "%s", _("error writing stdout"));
    }
    // The document is out; the file vanishes with its descriptor, so a
    // failing close loses nothing.
    close(d->document);
    d->document = -1;
}

void explain_failure(const download *d, bool with_tool_words)
{
    if (with_tool_words && d->words_length > 0) {
        fflush(stderr);
        if (full_write(STDERR_FILENO, d->words, d->words_length) <
            d->words_length) {
            // Standard error is where failures would be told.
        }
    }
    if (with_tool_words && d->error_answer[0] != '\0')
        error(0, 0, _("the server answered \"%s\""), d->error_answer);
    if (d->problem != nullptr)
        error(0, d->problem_errno, _(d->problem), d->problem_subject);
}

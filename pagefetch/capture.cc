// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagefetch/capture.h"

#include "pagefetch/copy_file.h"
#include "support/support.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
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

static void note_problem(download *d, capture_problem problem)
{
    if (d->problem != NO_PROBLEM)
        return;
    d->problem_errno = errno;
    d->problem = problem;
}

// What one look at a pipe came to.
enum pipe_result {
    PIPE_MOVED,        // bytes came, or the read was interrupted
    PIPE_EMPTY_NOW,    // nothing there yet
    PIPE_END,          // the tool has closed it
    PIPE_READ_FAILED,  // errno says why
    PIPE_WRITE_FAILED, // the capture file; errno says why
};

// Moves what the tool wrote to its standard output into the capture file:
// without copying through memory while the kernel can splice, else through
// a buffer. A splice that fails for any other reason than an empty pipe
// leaves the bytes to read and write, which tell a failing read from a
// failing write.
// What a read of a pipe that returned n came to.
static pipe_result read_result(ssize_t n)
{
    if (n < 0)
        return errno == EINTR    ? PIPE_MOVED
               : errno == EAGAIN ? PIPE_EMPTY_NOW
                                 : PIPE_READ_FAILED;
    return n == 0 ? PIPE_END : PIPE_MOVED;
}

static pipe_result move_document(int from, int to, bool *can_splice)
{
    static char buffer[128 * 1024];
    sigset_t mask;
    if (*can_splice) {
        hold_size_signal(&mask);
        ssize_t n = splice(from, nullptr, to, nullptr, 1024 * 1024,
                           SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        release_size_signal(&mask);
        if (n > 0)
            return PIPE_MOVED;
        if (n == 0)
            return PIPE_END;
        if (errno == EAGAIN)
            return PIPE_EMPTY_NOW;
        if (errno == EINTR)
            return PIPE_MOVED;
        *can_splice = false;
    }
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0)
        return read_result(n);
    hold_size_signal(&mask);
    size_t written = full_write(to, buffer, (size_t)n);
    release_size_signal(&mask);
    return written == (size_t)n ? PIPE_MOVED : PIPE_WRITE_FAILED;
}

// Keeps what the tool wrote to its standard error, as far as there is room.
static pipe_result keep_words(int from, download *d)
{
    char buffer[4096];
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0)
        return read_result(n);
    size_t room = sizeof d->words - d->words_length;
    size_t kept = (size_t)n < room ? (size_t)n : room;
    memcpy(d->words + d->words_length, buffer, kept);
    d->words_length += kept;
    return PIPE_MOVED;
}

static long now_milliseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The socket inodes of process pid, up to room of them, from the links in
// /proc/PID/fd ("socket:[INODE]"). Returns how many there are.
static size_t socket_inodes(pid_t pid, unsigned long *inodes, size_t room)
{
    char name[64];
    snprintf(name, sizeof name, "/proc/%ld/fd", (long)pid);
    DIR *dir = opendir(name);
    if (dir == nullptr)
        return 0;
    size_t count = 0;
    static const char prefix[] = "socket:[";
    for (struct dirent *entry; count < room && (entry = readdir(dir));) {
        char target[64];
        ssize_t n =
            readlinkat(dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (n <= (ssize_t)sizeof prefix - 1)
            continue;
        target[n] = '\0';
        if (strncmp(target, prefix, sizeof prefix - 1) == 0)
            inodes[count++] = strtoul(target + sizeof prefix - 1, nullptr, 10);
    }
    closedir(dir);
    return count;
}

// What the kernel has received on those of the TCP sockets of one address
// family whose inodes are listed, from the sockets' diagnostics over the
// netlink socket diag (NETLINK_SOCK_DIAG). false when the kernel does not
// tell.
static bool tcp_bytes_received(int diag, unsigned char family,
                               const unsigned long *inodes, size_t count,
                               unsigned long long *total)
{
    struct {
        struct nlmsghdr header;
        struct inet_diag_req_v2 request;
    } query = {};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = family;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_ext = 1 << (INET_DIAG_INFO - 1);
    query.request.idiag_states = ~0U;
    if (send(diag, &query, sizeof query, 0) != (ssize_t)sizeof query)
        return false;
    alignas(struct nlmsghdr) static char buffer[32 * 1024];
    for (;;) {
        ssize_t n = recv(diag, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        size_t left = (size_t)n;
        for (struct nlmsghdr *m = (struct nlmsghdr *)buffer; NLMSG_OK(m, left);
             m = NLMSG_NEXT(m, left)) {
            if (m->nlmsg_type == NLMSG_DONE)
                return true;
            if (m->nlmsg_type == NLMSG_ERROR)
                return false;
            const struct inet_diag_msg *socket =
                (const struct inet_diag_msg *)NLMSG_DATA(m);
            if (m->nlmsg_len < NLMSG_LENGTH(sizeof *socket))
                return false;
            bool ours = false;
            for (size_t i = 0; i < count && !ours; i++)
                ours = inodes[i] == socket->idiag_inode;
            if (!ours)
                continue;
            size_t attributes_length =
                m->nlmsg_len - NLMSG_LENGTH(sizeof *socket);
            for (struct rtattr *a = (struct rtattr *)(socket + 1);
                 RTA_OK(a, attributes_length);
                 a = RTA_NEXT(a, attributes_length)) {
                // Kernels before 4.1 have no tcpi_bytes_received.
                const size_t end =
                    offsetof(struct tcp_info, tcpi_bytes_received) +
                    sizeof(__u64);
                if (a->rta_type != INET_DIAG_INFO || RTA_PAYLOAD(a) < end)
                    continue;
                __u64 received;
                memcpy(&received,
                       (const char *)RTA_DATA(a) +
                           offsetof(struct tcp_info, tcpi_bytes_received),
                       sizeof received);
                *total += received;
            }
        }
    }
}

// How far the tool has got: the size of the capture file; what the
// tool's TCP sockets have received, which the kernel counts whichever
// call reads them (curl reads with recvfrom(2)); and what it has read
// through read(2) and its kin, from its record in /proc (io_record), which
// still sees the bytes where the kernel keeps no socket diagnostics. lynx
// holds its output back until its buffer is full or the document ends, so
// a slow document reaches the pipe only at the end; what comes from the
// server shows that bytes still come. A socket diag (*diag) that fails once
// is closed and not asked again, so that no half-read answer can be taken
// for the next one.
static unsigned long long progress(int capture, int io_record, int *diag)
{
    unsigned long long total = 0;
    struct stat file;
    if (fstat(capture, &file) == 0)
        total = (unsigned long long)file.st_size;
    char text[512];
    ssize_t n =
        io_record >= 0 ? pread(io_record, text, sizeof text - 1, 0) : -1;
    if (n > 0) {
        text[n] = '\0';
        const char *read_count = strstr(text, "rchar: ");
        if (read_count != nullptr)
            total += strtoull(read_count + 7, nullptr, 10);
    }
    unsigned long inodes[64];
    size_t count = *diag >= 0 ? socket_inodes(child_process_id(), inodes,
                                              sizeof inodes / sizeof *inodes)
                              : 0;
    if (count > 0 &&
        (!tcp_bytes_received(*diag, AF_INET, inodes, count, &total) ||
         !tcp_bytes_received(*diag, AF_INET6, inodes, count, &total)))
        close_if_open(diag);
    return total;
}

// Reads the pipes until the tool has closed them, or until it is to stop:
// out, the document (-1 when the tool writes the capture file itself), and
// err, its words. The tool is looked at every tenth of the idle limit; when
// it has got no further for the whole limit, it is stopped.
static void pump(int out, int err, int capture, download *d)
{
    char io_name[64];
    snprintf(io_name, sizeof io_name, "/proc/%ld/io", (long)child_process_id());
    int io_record =
        move_above_standard_streams(open(io_name, O_RDONLY | O_CLOEXEC));
    // The kernel answers at once; a second's wait bounds the look should
    // it not.
    int diag = move_above_standard_streams(
        socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    const struct timeval answer_wait = {.tv_sec = 1, .tv_usec = 0};
    if (diag >= 0 && setsockopt(diag, SOL_SOCKET, SO_RCVTIMEO, &answer_wait,
                                sizeof answer_wait) != 0)
        close_if_open(&diag);
    const long limit = IDLE_LIMIT_SECONDS * 1000L, step = limit / 10;
    long looked = now_milliseconds(), still_since = looked;
    unsigned long long reached = progress(capture, io_record, &diag);
    bool can_splice = true;
    struct pollfd fds[3] = {{out, POLLIN, 0},
                            {err, POLLIN, 0},
                            {child_stop_descriptor(), POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        long wait = step - (now_milliseconds() - looked);
        if (poll(fds, 3, wait > 0 ? (int)wait : 0) < 0 && errno != EINTR) {
            note_problem(d, CANNOT_READ);
            stop_child();
            break;
        }
        if (fds[2].revents != 0)
            break;
        pipe_result document =
            fds[0].revents != 0 ? move_document(fds[0].fd, capture, &can_splice)
                                : PIPE_EMPTY_NOW;
        pipe_result words =
            fds[1].revents != 0 ? keep_words(fds[1].fd, d) : PIPE_EMPTY_NOW;
        if (document == PIPE_WRITE_FAILED)
            note_problem(d, CANNOT_WRITE);
        else if (document == PIPE_READ_FAILED || words == PIPE_READ_FAILED)
            note_problem(d, CANNOT_READ);
        if (d->problem != NO_PROBLEM) {
            stop_child();
            break;
        }
        if (document == PIPE_END)
            fds[0].fd = -1;
        if (words == PIPE_END)
            fds[1].fd = -1;
        long now = now_milliseconds();
        if (now - looked < step)
            continue;
        looked = now;
        unsigned long long got_to = progress(capture, io_record, &diag);
        if (got_to != reached) {
            reached = got_to;
            still_since = now;
        } else if (now - still_since >= limit) {
            errno = 0;
            note_problem(d, IDLE);
            stop_child();
            break;
        }
    }
    if (io_record >= 0)
        close(io_record);
    close_if_open(&diag);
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

// A tool that writes the capture file itself reports a failing write in
// its own words, which need not say why (curl: "Failure writing output to
// destination"). A write of ours at the file's end tells, when the file
// system is full or the file at the size limit.
static void look_for_write_failure(int capture, download *d)
{
    static const char block[64 * 1024] = {};
    if (lseek(capture, 0, SEEK_END) < 0)
        return;
    sigset_t mask;
    hold_size_signal(&mask);
    size_t written = full_write(capture, block, sizeof block);
    release_size_signal(&mask);
    if (written < sizeof block)
        note_problem(d, CANNOT_WRITE);
}

void start_download(const char *tool, download *d)
{
    d->outcome = CAPTURE_FAILED;
    d->document = -1;
    d->tool = tool;
    d->directory = temporary_directory();
    d->problem = NO_PROBLEM;
    d->problem_errno = 0;
    d->words_length = 0;
    d->error_answer[0] = '\0';
}

// The descriptors of one download: the record of answers (-1 when the way
// asks for none), the capture file, and the pipes of the document (unused
// when the tool writes the capture file itself) and of the tool's words.
struct download_ends {
    int record = -1;
    int capture = -1;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
};

// Runs the tool with its output going where pagefetch can look at it, and
// waits for it: out[1] (else the capture file itself) and err[1], with
// the record on ANSWERS_FD when there is one. The ends the tool writes to
// are closed once it has started.
static void run_tool(const char *const *argv, const download_way *way,
                     download_ends *ends, download *d)
{
    const char *tool = argv[0];
    // Every tool reads our standard input and is stopped when a fatal
    // signal ends pagefetch. Its output goes where pagefetch can look at
    // it, so a tool that dies of any signal, SIGPIPE included, has failed;
    // under a file-size limit it reports the failing write.
    const handed_descriptor answers = {ends->record, ANSWERS_FD};
    const execute_options options = {
        .stdout_fd = way->writes_capture_file ? ends->capture : ends->out[1],
        .stderr_fd = ends->err[1],
        .handed = &answers,
        .handed_count = ends->record >= 0 ? 1 : 0,
        .kill_on_fatal_signal = true,
        .child_ignores_sigxfsz = true,
    };
    int started = start_child(tool, argv, &options);
    close_if_open(&ends->out[1]);
    close_if_open(&ends->err[1]);
    if (started == 0)
        pump(ends->out[0], ends->err[0], ends->capture, d);
    // The stream ends, and a tool that writes on after a failed capture
    // gets a broken pipe rather than waiting for a reader.
    close_if_open(&ends->out[0]);
    int status = finish_child(tool, started, &options, nullptr);
    // What the tool wrote last, before it ended.
    fcntl(ends->err[0], F_SETFL, O_NONBLOCK);
    while (keep_words(ends->err[0], d) == PIPE_MOVED) {
    }
    if (ends->record >= 0)
        read_answers(ends->record, d);
    if (d->problem != NO_PROBLEM)
        return;
    d->outcome = status == CANNOT_RUN_STATUS  ? TOOL_NOT_RUN
                 : status != 0                ? TOOL_FAILED
                 : d->error_answer[0] != '\0' ? ANSWER_FAILED
                                              : DOCUMENT_HELD;
    if (started == 0 && status != 0 && way->writes_capture_file)
        look_for_write_failure(ends->capture, d);
}

void run_download(const char *const *argv, const download_way *way, download *d)
{
    start_download(argv[0], d);
    download_ends ends;
    if (way->records_answers &&
        (ends.record = open_capture_file(d->directory)) < 0)
        note_problem(d, CANNOT_CREATE);
    else if ((ends.capture = open_capture_file(d->directory)) < 0)
        note_problem(d, CANNOT_CREATE);
    else if ((!way->writes_capture_file && open_pipe(ends.out) != 0) ||
             open_pipe(ends.err) != 0)
        note_problem(d, CANNOT_CONNECT);
    else
        run_tool(argv, way, &ends, d);
    if (d->problem != NO_PROBLEM)
        d->outcome = CAPTURE_FAILED;
    if (d->outcome == DOCUMENT_HELD) {
        d->document = ends.capture;
        ends.capture = -1;
    }
    int *const all[] = {&ends.record, &ends.capture, &ends.out[0],
                        &ends.out[1], &ends.err[0],  &ends.err[1]};
    for (int *fd : all)
        close_if_open(fd);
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
    switch (d->problem) {
    case NO_PROBLEM:
        break;
    case CANNOT_CREATE:
        error(0, d->problem_errno,
              _("cannot create a temporary file in \"%s\""), d->directory);
        break;
    case CANNOT_CONNECT:
        error(0, d->problem_errno, _("cannot connect %s to a pipe"), d->tool);
        break;
    case CANNOT_READ:
        error(0, d->problem_errno, _("cannot read the output of %s"), d->tool);
        break;
    case CANNOT_WRITE:
        error(0, d->problem_errno,
              _("error writing the temporary file in \"%s\""), d->directory);
        break;
    case IDLE:
        error(0, 0, _("no data came through %s for %d seconds"), d->tool,
              (int)IDLE_LIMIT_SECONDS);
        break;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/harness.h"

#include "tools/mo_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef TEST_LOCALE_DIR
// Runs programs as child processes under controlled conditions, checks what they write and how
// they end, and prepares the files, locales and message catalogues they need. A table row goes to
// expect_row, which turns it into a run_request; run forks, sets the child up in a fixed order,
// feeds input and collects both outputs through pipes, and returns a run_result to compare.
// Building a locale goes through run as well. A German run needs its locale present in the test
// locale directory, which ensure_locale fills, and its catalogue object alive until the run ends.
#define TEST_LOCALE_DIR "/tmp/lexora-test-locales"
#endif

// The child sees this list instead of the test's own environment, so results do not depend on the
// user's locale. Entries in extra replace the defaults: "LC_ALL=de_DE.UTF-8" removes "LC_ALL=C"
// rather than standing beside it.
std::vector<std::string> base_env(const std::vector<std::string> &extra)
{
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    // Sanitizer options and the temporary directory are passed on when set, so that an
    // instrumented program behaves as the test run was told.
    for (const char *name :
         {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"}) {
        if (const char *value = getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    return with_env(std::move(env), extra);
}

// Later items win, both over env and over earlier items of extra, so a name given here ends up in
// the result once.
std::vector<std::string> with_env(std::vector<std::string> env,
                                  const std::vector<std::string> &extra)
{
    for (const std::string &item : extra) {
        // The key keeps its '=', so "LC_ALL=" does not match a longer name such as "LC_ALLOW=1".
        // Each item must contain '=': without one, npos + 1 wraps to 0 and the empty key matches,
        // and erases, every entry.
        std::string key = item.substr(0, item.find('=') + 1);
        std::erase_if(env, [&](const std::string &e) {
            return e.compare(0, key.size(), key) == 0;
        });
        env.push_back(item);
    }
    return env;
}

[[noreturn]] static void child_fail(const char *what)
{
    // The parent tells this apart from the program's own statuses.
    dprintf(2, "harness: %s: %s\n", what, strerror(errno));
    // _exit skips the exit handlers and the buffered output that fork copied from the test
    // process; exit would run and flush them a second time.
    _exit(125);
}

// Runs in the child, so the new host name and mounts vanish with it and the test process keeps its
// own. It comes before standard error is redirected, so a failure here is printed on the test's
// own standard error, with status 125 in the result.
static void enter_namespaces(const run_request &request)
{
    int flags = 0;
    if (!request.hostname.empty())
        flags |= CLONE_NEWUTS;
    if (!request.binds.empty())
        flags |= CLONE_NEWNS;
    if (flags == 0)
        return;
    if (unshare(flags) != 0)
        child_fail("unshare");
    if (!request.binds.empty()) {
        // The new namespace starts as a copy whose mounts may still be shared with the parent's.
        // Making the whole tree private first keeps the binds below from spreading back to the
        // system.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            child_fail("mount private");
        for (const auto &[source, target] : request.binds)
            if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND,
                      nullptr) != 0)
                child_fail(("bind " + source + " on " + target).c_str());
    }
    if (!request.hostname.empty() &&
        sethostname(request.hostname.data(), request.hostname.size()) != 0)
        child_fail("sethostname");
}

// Installs a seccomp filter under which the listed system calls return failing_errno without being
// carried out. The filter survives execve, and execve is itself subject to it, so listing that
// call would stop the program from starting.
static void fail_syscalls(const run_request &request)
{
    if (request.failing_syscalls.empty())
        return;
    std::vector<struct sock_filter> program;
    // Loads the system call number, which each comparison below then tests.
    program.push_back(
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)));
    for (long nr : request.failing_syscalls) {
        // On a match the jump offset is 0 and the next instruction returns the error; otherwise 1
        // skips over it to the next comparison. Two listed calls give 1 + 2 * 2 + 1 = 6
        // instructions, the last of which allows the call.
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (uint32_t)nr, 0, 1));
        program.push_back(BPF_STMT(
            BPF_RET | BPF_K,
            SECCOMP_RET_ERRNO | (request.failing_errno & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    struct sock_fprog filter = {(unsigned short)program.size(), program.data()};
    // Without privileges the kernel accepts a filter only after no_new_privs is set, so the order
    // of the two calls matters.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        child_fail("seccomp");
}

static void open_on(int fd, const std::string &path, int flags)
{
    int opened = open(path.c_str(), flags);
    if (opened < 0)
        child_fail(("open " + path).c_str());
    // open may return fd itself when that number was free. Closing it then would undo the
    // redirection, so the copy and close happen only for a different number.
    if (opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

// Starts the program, feeds it request.input while reading both outputs, and returns once it has
// been reaped. Failures to make the pipes, fork or poll throw; failures in the child's set-up show
// as status 125.
run_result run(const run_request &request)
{
    // A program that exits without reading all its input must not take the
    // test down with it; the write then fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    // execve wants writable, null-terminated pointer arrays, so the strings are copied. The
    // pointers lead into args and env, which must not change after this, as a reallocation would
    // leave them dangling. argv[0] may differ from the file executed.
    std::vector<std::string> args = request.args;
    args.insert(args.begin(),
                request.argv0.empty() ? request.program : request.argv0);
    std::vector<char *> argv, envp;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = request.env;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        enter_namespaces(request);
        if (!request.cwd.empty() && chdir(request.cwd.c_str()) != 0)
            child_fail("chdir");
        // Standard error first, so that later failures can still be told.
        dup2(err_pipe[1], 2);
        // The first setting that applies wins: closed, then a path, then a descriptor. A negative
        // stdin_fd selects the pipe, and 0 leaves the inherited standard input in place.
        if (request.stdin_closed)
            close(0);
        else if (!request.stdin_path.empty())
            open_on(0, request.stdin_path, O_RDONLY);
        else if (request.stdin_fd > 0) {
            dup2(request.stdin_fd, 0);
            close(request.stdin_fd);
        } else if (request.stdin_fd < 0)
            dup2(in_pipe[0], 0);
        if (request.stdout_closed)
            close(1);
        else if (!request.stdout_path.empty())
            open_on(1, request.stdout_path, O_WRONLY);
        else
            dup2(out_pipe[1], 1);
        // An ignored signal stays ignored across execve, so the default is restored for the
        // program to meet SIGPIPE as it normally would.
        signal(SIGPIPE, SIG_DFL);
        // Last before execve, so that the set-up calls above are not made to fail by the filter.
        fail_syscalls(request);
        execve(request.program.c_str(), argv.data(), envp.data());
        child_fail(("exec " + request.program).c_str());
    }
    // The parent must drop the child's ends: while it held a write end itself, reading the outputs
    // would never reach end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    run_result result;
    size_t written = 0;
    int in_fd = in_pipe[1];
    // With nothing to send, closing at once gives a program that reads the pipe an immediate end
    // of file.
    if (request.input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        // A blocking write of a large input could wait for a program that is itself waiting for
        // its output to be read. Non-blocking, the loop turns to the outputs instead.
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    int out_fd = out_pipe[0], err_fd = err_pipe[0];
    time_t deadline = time(nullptr) + request.timeout_seconds;
    bool timed_out = false;
    // The loop ends when both outputs reach end of file, not when the program exits, so output
    // still in the pipes at exit is not lost.
    while (out_fd >= 0 || err_fd >= 0) {
        struct pollfd fds[3];
        int n = 0;
        if (out_fd >= 0)
            fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0)
            fds[n++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0)
            fds[n++] = {in_fd, POLLOUT, 0};
        // Waking at least once a second lets the deadline be checked even when the program is
        // silent.
        int ready = poll(fds, n, 1000);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error("poll failed");
        // Whole seconds are compared strictly: started at 100 with a limit of 10, the program is
        // killed once the clock reads 111. The loop goes on after that to collect what was already
        // written.
        if (time(nullptr) > deadline) {
            timed_out = true;
            kill(pid, SIGKILL);
        }
        // After a timeout or an interrupted poll, ready is not positive and there are no events to
        // handle.
        for (int i = 0; i < n && ready > 0; i++) {
            if (fds[i].revents == 0)
                continue;
            int fd = fds[i].fd;
            if (fd == in_fd) {
                ssize_t w = write(fd, request.input.data() + written,
                                  request.input.size() - written);
                if (w > 0)
                    written += (size_t)w;
                // A full pipe or an interrupted call is retried on a later round. Any other error,
                // such as EPIPE from a program that stopped reading, ends the input, as does the
                // last byte; closing then signals end of file.
                if ((w < 0 && errno != EAGAIN && errno != EINTR) ||
                    written == request.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            char buffer[65536];
            ssize_t r = read(fd, buffer, sizeof buffer);
            if (r > 0) {
                (fd == out_fd ? result.out : result.err).append(buffer, r);
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(fd);
                (fd == out_fd ? out_fd : err_fd) = -1;
            }
        }
    }
    if (in_fd >= 0)
        close(in_fd);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    // The added text makes a comparison of standard error fail with a visible cause, besides the
    // SIGKILL recorded in signal.
    if (timed_out)
        result.err += "\nharness: timed out\n";
    return result;
}

// Indexed by the row's stdio value, so the order must follow the enumeration. The assertion below
// catches a wrong count, not a wrong order.
static const char *const arrangement_names[] = {
    "",           "stdin_file",   "stdin_terminal", "stdin_directory",
    "stdin_null", "stdin_closed", "stdout_full",    "stdout_closed",
};
static_assert(sizeof arrangement_names / sizeof *arrangement_names ==
              stdout_closed + 1);

void PrintTo(const cli_row &row, std::ostream *os)
{
    *os << row.name << ":";
    if (!row.argv0.empty())
        *os << " argv[0] '" << row.argv0 << "'";
    for (const std::string &arg : row.args)
        *os << " '" << arg << "'";
    if (row.stdio != piped)
        *os << ", " << arrangement_names[row.stdio];
}

namespace {

// A pseudo-terminal whose other side writes text while the program reads
// it, then goes: reading gives the whole text, then fails with EIO.
struct feeding_terminal {
    int master = -1;
    std::thread writer;

    explicit feeding_terminal(const std::string &text)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // Close-on-exec: the terminal hangs up only when this copy closes.
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0)
            throw std::runtime_error("cannot open the terminal side");
        struct termios mode;
        tcgetattr(slave, &mode);
        // Raw mode turns off output processing, which would otherwise change "\n" into "\r\n" on
        // its way to the reader.
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        // The thread takes copies of the descriptor and the text because it outlives the
        // constructor. Writing in a thread is needed because a text larger than the terminal's
        // buffer blocks until the program reads.
        writer = std::thread([slave, text] {
            size_t done = 0;
            while (done < text.size()) {
                ssize_t n =
                    write(slave, text.data() + done, text.size() - done);
                if (n <= 0)
                    break;
                done += (size_t)n;
            }
            close(slave);
        });
    }
    // Closed first, the terminal ends a write that nobody reads.
    ~feeding_terminal()
    {
        close(master);
        writer.join();
    }
    // A copy would close the same descriptor twice, and a thread cannot be copied.
    feeding_terminal(const feeding_terminal &) = delete;
    feeding_terminal &operator=(const feeding_terminal &) = delete;
};

} // namespace

// Turns a row into a request, runs it and compares both outputs, the status and the signal.
// Whatever request already holds, such as a catalogue's binds, is kept unless the row sets it; the
// row's environment entries win over the request's.
void expect_row(const std::string &program, const cli_row &row,
                run_request request)
{
    request.program = program;
    request.args = row.args;
    if (!row.argv0.empty())
        request.argv0 = row.argv0;
    request.env = with_env(std::move(request.env), row.env);
    // Declared outside the switch so that the input file and the terminal last until run has
    // returned.
    std::optional<temp_dir> input_dir;
    std::optional<feeding_terminal> terminal;
    switch (row.stdio) {
    case piped:
        request.input = row.stdin_;
        break;
    case stdin_file:
        input_dir.emplace();
        request.stdin_path = input_dir->file("input", row.stdin_);
        break;
    case stdin_terminal:
        terminal.emplace(row.stdin_);
        request.stdin_fd = terminal->master;
        break;
    case stdin_directory:
        request.stdin_path = "/";
        break;
    case stdin_null:
        request.stdin_path = "/dev/null";
        break;
    case stdin_closed:
        request.stdin_closed = true;
        break;
    case stdout_full:
        request.input = row.stdin_;
        request.stdout_path = "/dev/full";
        break;
    case stdout_closed:
        request.input = row.stdin_;
        request.stdout_closed = true;
        break;
    }
    run_result r = run(request);
    // Texts of many lines would fill pages, so long ones are reported by
    // where they first differ.
    if (r.out.size() + row.stdout_.size() > 4096)
        EXPECT_TRUE(r.out == row.stdout_) << difference(r.out, row.stdout_);
    else
        EXPECT_EQ(r.out, row.stdout_);
    EXPECT_EQ(r.err, row.stderr_);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.signal, 0);
}

// Gives "" for equal texts. For "abc" against "abd" it reports byte 2 of 3; when one text is the
// start of the other, the position is the shorter one's length.
std::string difference(const std::string &got, const std::string &want)
{
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        i++;
    if (i == got.size() && i == want.size())
        return "";
    return "first difference at byte " + std::to_string(i) + " of " +
           std::to_string(got.size()) + " (expected " +
           std::to_string(want.size()) + " bytes)";
}

// author_line is appended as it stands, so it must bring its own newline and already be in the
// language expected.
std::string expected_version(const std::string &name, const std::string &years,
                             const std::string &author_line)
{
    return name + " (ORVEN lexora-tools) " LEXORA_VERSION "\n" +
           "Copyright (C) " + years +
           " Lexora Tools contributors.\n"
           "License GPLv3+: GNU GPL version 3 or later "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute "
           "it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n" +
           author_line;
}

std::string expected_help(const std::string &usage_line,
                          const std::string &body)
{
    return usage_line + "\n" + body +
           "Report bugs in the bug tracker at "
           "<https://lexora-tools.example.org/issues>\n"
           "or by email to <bugs@lexora-tools.example.org>.\n";
}

// Pairs are applied in order, so a later pair also sees text put in by an earlier one. Within a
// pair the search resumes after the inserted text, so replacing "a" with "aa" ends. The text to
// find must not be empty, as it would match at every position without end.
std::string
replaced(std::string text,
         const std::vector<std::pair<std::string, std::string>> &replacements)
{
    for (const auto &[from, to] : replacements)
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos;
             at += to.size())
            text.replace(at, from.size(), to);
    return text;
}

// Returns "" when namespaces can be made, otherwise the reason they cannot. The answer is worked
// out once per process.
std::string namespace_unavailable_reason()
{
    static std::string reason = [] {
        if (geteuid() != 0)
            return std::string("needs root to make UTS and mount namespaces");
        // The attempt is made in a child because a successful unshare would move the test process
        // itself into new namespaces.
        pid_t pid = fork();
        if (pid == 0)
            _exit(unshare(CLONE_NEWUTS | CLONE_NEWNS) == 0 ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::string("unshare of UTS and mount namespaces refused");
        return std::string();
    }();
    return reason;
}

// Installs a handler for the lifetime of the object and puts the previous one back at the end.
// Objects for the same signal must therefore end in reverse order of creation.
disposition::disposition(int signal_number_, void (*handler)(int), int flags)
    : signal_number(signal_number_)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &saved);
}

disposition::~disposition()
{
    sigaction(signal_number, &saved, nullptr);
}

temp_dir::temp_dir()
{
    const char *base = getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/lexora-test-XXXXXX";
    // mkdtemp replaces the final six X characters in place, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

temp_dir::~temp_dir()
{
    std::error_code ignored;
    // A test may have taken away its own rights to the directory; they are given back so that the
    // contents can be removed. Errors are dropped because a destructor must not throw.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

// The name may contain directories, which are made as needed. An existing file of that name is
// overwritten.
std::string temp_dir::file(const std::string &name,
                           const std::string &contents) const
{
    std::string file_path = path + "/" + name;
    std::filesystem::create_directories(
        std::filesystem::path(file_path).parent_path());
    write_file(file_path, contents);
    return file_path;
}

void write_file(const std::string &path, const std::string &contents, int mode)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t w = write(fd, contents.data() + done, contents.size() - done);
        if (w <= 0)
            throw std::runtime_error("cannot write " + path);
        done += (size_t)w;
    }
    // The mode given to open is reduced by the umask and ignored for an existing file, so the
    // exact mode is set here. Coming after the writes, it works for read-only modes too.
    fchmod(fd, mode);
    close(fd);
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::string test_locale_dir()
{
    return TEST_LOCALE_DIR;
}

// Returns "" when the locale is there or was made, otherwise a text saying why not. LC_CTYPE in
// the final directory marks a finished locale.
std::string ensure_locale(const std::string &name, const std::string &input,
                          const std::string &charmap)
{
    std::string dir = test_locale_dir();
    std::filesystem::create_directories(dir);
    std::string target = dir + "/" + name;
    // Test processes run in parallel; one of them builds, the rest wait.
    int lock =
        open((dir + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return "cannot open the lock in " + dir;
    // The check for an existing locale comes after the lock, so a process that waited finds the
    // locale the first one built and does not build it again.
    flock(lock, LOCK_EX);
    std::string why;
    if (!std::filesystem::exists(target + "/LC_CTYPE")) {
        // Building under another name and renaming keeps a half-made locale from being taken for a
        // finished one. Leftovers of an interrupted build are cleared first.
        std::string partial = target + ".partial";
        std::error_code ignored;
        std::filesystem::remove_all(partial, ignored);
        run_request request;
        request.program = "/usr/bin/localedef";
        request.args = {"--no-archive", "-c",    "-i",   input,
                        "-f",           charmap, partial};
        request.env = base_env({"I18NPATH=/usr/share/i18n"});
        run_result r = run(request);
        // The file decides, not the exit status: localedef can return a non-zero status for mere
        // warnings after writing its output.
        if (std::filesystem::exists(partial + "/LC_CTYPE")) {
            std::filesystem::rename(partial, target, ignored);
        } else {
            why = "localedef could not make " + name + " from " + input +
                  " and " + charmap + " (status " + std::to_string(r.status) +
                  "): " + r.err;
        }
    }
    flock(lock, LOCK_UN);
    close(lock);
    return why;
}

void write_mo_file(const std::string &path,
                   std::vector<std::pair<std::string, std::string>> messages)
{
    // gettext reads the catalogue's character set from the entry whose key is empty, so one
    // declaring UTF-8 is added unless the caller supplied its own.
    bool has_header =
        std::any_of(messages.begin(), messages.end(),
                    [](const auto &m) { return m.first.empty(); });
    if (!has_header)
        messages.push_back({"", "Content-Type: text/plain; charset=UTF-8\n"
                                "Content-Transfer-Encoding: 8bit\n"});
    write_file(path, mo_image(std::move(messages)));
}

void german_catalogue::write(
    std::vector<std::pair<std::string, std::string>> messages) const
{
    // The empty file is written for its side effect of making the directories and giving the path;
    // write_mo_file then fills it.
    write_mo_file(dir.file("de/LC_MESSAGES/lexora-tools.mo", ""),
                  std::move(messages));
}

// The catalogue's directory is bound over the system's, so the run needs the right to make a mount
// namespace. LOCPATH points the C library at the locales built for the tests. Without an earlier
// write, the directory holds no translations.
run_request german_catalogue::request() const
{
    run_request request;
    request.env =
        base_env({"LC_ALL=de_DE.UTF-8", "LOCPATH=" + test_locale_dir()});
    request.binds = {{dir.path, "/usr/share/locale"}};
    return request;
}

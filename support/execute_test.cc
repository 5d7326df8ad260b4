// SPDX-License-Identifier: GPL-3.0-or-later
// execute against real children: /bin/sh one-liners, files on PATH that
// cannot run, signals sent to the child and to the waiting process.
#include "support/support.h"
#include "tests/harness.h"
#include "tests/user_mode_emulation.h"

#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct outcome {
    int status;
    int termsig;
};

outcome run_execute(const std::vector<std::string> &argv,
                    const execute_options &options = {})
{
    std::vector<const char *> child_argv;
    for (const std::string &arg : argv)
        child_argv.push_back(arg.c_str());
    child_argv.push_back(nullptr);
    outcome o = {-1, -1};
    o.status = execute("test-child", child_argv[0], child_argv.data(), &options,
                       &o.termsig);
    return o;
}

// The child's command line, for failure messages.
void print_argv(const std::vector<std::string> &argv, std::ostream *os)
{
    for (const std::string &arg : argv)
        *os << " '" << arg << "'";
}

std::vector<std::string> sh(const std::string &script)
{
    return {"sh", "-c", script};
}

// Points one of our own descriptors elsewhere for the life of the object.
struct fd_redirect {
    int fd;
    int saved;
    fd_redirect(int fd_, int target) : fd(fd_), saved(dup(fd_))
    {
        EXPECT_GE(saved, 0);
        EXPECT_EQ(dup2(target, fd), fd);
    }
    ~fd_redirect()
    {
        dup2(saved, fd);
        close(saved);
    }
};

struct env_setting {
    std::string name;
    std::string old_value;
    bool had_value;
    env_setting(const std::string &name_, const std::string &value)
        : name(name_)
    {
        const char *old = getenv(name.c_str());
        had_value = old != nullptr;
        if (had_value)
            old_value = old;
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~env_setting()
    {
        if (had_value)
            setenv(name.c_str(), old_value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

int open_file(const std::string &path, int flags)
{
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path << ": " << strerror(errno);
    return fd;
}

// Polls for a condition for up to five seconds.
template <typename F> bool eventually(F condition)
{
    for (int i = 0; i < 500; i++) {
        if (condition())
            return true;
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return condition();
}

struct status_case {
    const char *name;
    std::vector<std::string> argv;
    bool sigpipe_ok;
    int status;
    int termsig;
};

void PrintTo(const status_case &c, std::ostream *os)
{
    *os << c.name << ":";
    print_argv(c.argv, os);
}

class ExecuteStatus : public testing::TestWithParam<status_case> {};

TEST_P(ExecuteStatus, MapsTheWaitStatus)
{
    const status_case &c = GetParam();
    outcome o = run_execute(c.argv, {.sigpipe_ok = c.sigpipe_ok});
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.termsig, c.termsig);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExecuteStatus,
    testing::Values(
        status_case{"Exit0", sh("exit 0"), false, 0, 0},
        status_case{"Exit1", sh("exit 1"), false, 1, 0},
        status_case{"Exit8", sh("exit 8"), false, 8, 0},
        status_case{"Exit42", sh("exit 42"), false, 42, 0},
        status_case{"Exit255", sh("exit 255"), false, 255, 0},
        // A tool that reports "cannot run" itself looks the same.
        status_case{"Exit127", sh("exit 127"), false, 127, 0},
        status_case{"Sigkill", sh("kill -KILL $$"), false, 137, SIGKILL},
        status_case{"Sigterm", sh("kill -TERM $$"), false, 143, SIGTERM},
        status_case{"SigtermSigpipeOk", sh("kill -TERM $$"), true, 143,
                    SIGTERM},
        status_case{"Sigpipe", sh("kill -PIPE $$"), false, 141, SIGPIPE},
        status_case{"SigpipeOk", sh("kill -PIPE $$"), true, 0, SIGPIPE},
        status_case{
            "MissingProgram", {"lexora-no-such-program"}, false, 127, 0},
        status_case{"MissingAbsolute", {"/nonexistent/lexora"}, false, 127, 0}),
    case_name<status_case>);

// Files that are found but cannot be run, put first on PATH.
TEST(Execute, ProgramOnPathThatCannotRunGives127)
{
    temp_dir dir;
    write_file(dir.path + "/lexora-plain", "#!/bin/sh\nexit 0\n", 0644);
    // No "#!" line: the shell would run it as a script, exec does not.
    write_file(dir.path + "/lexora-no-hashbang", "exit 0\n", 0755);
    write_file(dir.path + "/lexora-bad-interp",
               "#!/nonexistent/interpreter\nexit 0\n", 0755);
    ASSERT_EQ(mkdir((dir.path + "/lexora-dir").c_str(), 0755), 0);
    env_setting path("PATH", dir.path + ":/usr/bin:/bin");
    for (const char *name : {"lexora-plain", "lexora-no-hashbang",
                             "lexora-bad-interp", "lexora-dir"}) {
        outcome o = run_execute({name});
        EXPECT_EQ(o.status, 127) << name;
        EXPECT_EQ(o.termsig, 0) << name;
    }
    // The lookup itself works: the same directory finds a runnable file.
    write_file(dir.path + "/lexora-runs", "#!/bin/sh\nexit 9\n", 0755);
    EXPECT_EQ(run_execute({"lexora-runs"}).status, 9);
}

TEST(Execute, PassesArgvAndEnvironment)
{
    env_setting probe("LEXORA_EXECUTE_PROBE", "inherited");
    outcome o = run_execute({"sh", "-c",
                             "test \"$0/$1/$LEXORA_EXECUTE_PROBE\" = "
                             "\"zero/one two/inherited\"",
                             "zero", "one two"});
    EXPECT_EQ(o.status, 0);
}

// A real SIGPIPE: the child writes to a pipe whose reader has gone. We
// ignore SIGPIPE ourselves, so the child dies of it only if execute gives it
// the default disposition; otherwise yes gets EPIPE and exits 1.
TEST(Execute, ChildGetsDefaultSigpipeAndSigpipeOkDecides)
{
    disposition ignore_sigpipe(SIGPIPE, SIG_IGN);
    for (bool sigpipe_ok : {false, true}) {
        int pipe_fds[2];
        ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
        close(pipe_fds[0]);
        fd_redirect out(STDOUT_FILENO, pipe_fds[1]);
        close(pipe_fds[1]);
        outcome o = run_execute({"yes"}, {.sigpipe_ok = sigpipe_ok});
        EXPECT_EQ(o.status, sigpipe_ok ? 0 : 128 + SIGPIPE) << sigpipe_ok;
        EXPECT_EQ(o.termsig, SIGPIPE) << sigpipe_ok;
    }
}

struct redirect_case {
    const char *name;
    bool stdin_from_null, stdout_to_null, stderr_to_null;
    const char *out, *err;
};

void PrintTo(const redirect_case &c, std::ostream *os)
{
    *os << c.name;
}

class ExecuteRedirect : public testing::TestWithParam<redirect_case> {};

// The child reads what reaches its standard input and writes to both output
// streams; ours are pipes and files that we look at afterwards.
TEST_P(ExecuteRedirect, SendsStreamsToNullAsAsked)
{
    const redirect_case &c = GetParam();
    temp_dir dir;
    std::string out_path = dir.path + "/out", err_path = dir.path + "/err";
    int out_fd = open_file(out_path, O_WRONLY | O_CREAT | O_TRUNC);
    int err_fd = open_file(err_path, O_WRONLY | O_CREAT | O_TRUNC);
    int in_fds[2];
    ASSERT_EQ(pipe2(in_fds, O_CLOEXEC), 0);
    ASSERT_EQ(write(in_fds[1], "typed\n", 6), 6);
    close(in_fds[1]);
    outcome o;
    {
        fd_redirect in(STDIN_FILENO, in_fds[0]);
        fd_redirect out(STDOUT_FILENO, out_fd);
        fd_redirect err(STDERR_FILENO, err_fd);
        auto stream = [](bool to_null) {
            return to_null ? NULL_DEVICE : SAME_STREAM;
        };
        o = run_execute(sh("line=$(cat); echo \"out:$line\"; "
                           "echo \"err:$line\" >&2; exit 3"),
                        {.stdin_fd = stream(c.stdin_from_null),
                         .stdout_fd = stream(c.stdout_to_null),
                         .stderr_fd = stream(c.stderr_to_null)});
    }
    close(in_fds[0]);
    close(out_fd);
    close(err_fd);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(read_file(out_path), c.out);
    EXPECT_EQ(read_file(err_path), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExecuteRedirect,
    testing::Values(
        redirect_case{"None", false, false, false, "out:typed\n",
                      "err:typed\n"},
        redirect_case{"Stdin", true, false, false, "out:\n", "err:\n"},
        redirect_case{"Stdout", false, true, false, "", "err:typed\n"},
        redirect_case{"Stderr", false, false, true, "out:typed\n", ""},
        redirect_case{"Probe", false, true, true, "", ""},
        redirect_case{"All", true, true, true, "", ""}),
    case_name<redirect_case>);

// Hex masks from /proc/<pid>/status, e.g. "SigBlk:\t0000000000000200".
unsigned long long status_mask(const std::string &status, const char *key)
{
    size_t at = status.find(std::string(key) + ":");
    if (at == std::string::npos)
        return ~0ULL;
    return strtoull(status.c_str() + at + strlen(key) + 1, nullptr, 16);
}

unsigned long long bit(int signal_number)
{
    return 1ULL << (signal_number - 1);
}

void ignore_handler(int) {}

// The /proc status of a child started as execute starts it, which shows
// the signals it started with blocked, ignored and caught.
std::string child_status(execute_options options)
{
    temp_dir dir;
    std::string out_path = dir.path + "/status";
    int out_fd = open_file(out_path, O_WRONLY | O_CREAT | O_TRUNC);
    options.stdout_fd = out_fd;
    outcome o = run_execute({"cat", "/proc/self/status"}, options);
    close(out_fd);
    EXPECT_EQ(o.status, 0);
    return read_file(out_path);
}

// The child starts with our signal mask, not with the fatal signals blocked
// around the spawn; handlers do not leak; ignored signals stay ignored,
// except SIGPIPE. Our own state is as before.
TEST(Execute, SignalStateOfChildAndOfCaller)
{
    disposition own_handler(SIGTERM, ignore_handler);
    disposition nohup(SIGHUP, SIG_IGN);
    disposition ignore_sigpipe(SIGPIPE, SIG_IGN);
    sigset_t usr1, original, before, after;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &usr1, &original), 0);
    sigprocmask(SIG_SETMASK, nullptr, &before);

    std::string status = child_status({.kill_on_fatal_signal = true});
    unsigned long long fatal = bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP);
    unsigned long long blocked = status_mask(status, "SigBlk");
    unsigned long long ignored = status_mask(status, "SigIgn");
    unsigned long long caught = status_mask(status, "SigCgt");
    EXPECT_EQ(blocked & (fatal | bit(SIGUSR1)), bit(SIGUSR1)) << status;
    EXPECT_EQ(ignored & (fatal | bit(SIGPIPE)), bit(SIGHUP)) << status;
    EXPECT_EQ(caught & fatal, 0u) << status;

    ASSERT_EQ(sigprocmask(SIG_SETMASK, nullptr, &after), 0);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        EXPECT_EQ(sigismember(&after, s), sigismember(&before, s)) << s;
    sigprocmask(SIG_SETMASK, &original, nullptr);
    struct sigaction now;
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, ignore_handler);
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

void count_sigchld(int) {}

// With SIGCHLD ignored, or SA_NOCLDWAIT, the kernel would reap the child
// before we could ask for its status.
TEST(Execute, ReportsStatusWhenKernelWouldReap)
{
    for (bool ignored : {true, false}) {
        disposition sigchld(SIGCHLD, ignored ? SIG_IGN : count_sigchld,
                            ignored ? 0 : SA_NOCLDWAIT);
        EXPECT_EQ(run_execute(sh("exit 5")).status, 5) << ignored;
        struct sigaction now;
        sigaction(SIGCHLD, nullptr, &now);
        EXPECT_EQ(now.sa_handler, ignored ? SIG_IGN : count_sigchld);
        EXPECT_EQ(now.sa_flags & SA_NOCLDWAIT, ignored ? 0 : SA_NOCLDWAIT);
    }
}

struct exit_case {
    const char *name;
    std::vector<std::string> argv;
    int status;      // of the process calling execute
    const char *err; // its standard error
};

void PrintTo(const exit_case &c, std::ostream *os)
{
    *os << c.name << ":";
    print_argv(c.argv, os);
}

class ExecuteExitOnFailure : public testing::TestWithParam<exit_case> {};

// Empty where posix_spawn reports a program that cannot be executed as its
// own error, which the C library learns from a child that shares its
// memory until the exec. qemu-user runs that child as a fork, so the error
// is lost and the child exits with status 127 instead.
std::string exec_error_lost()
{
    char program[] = "/nonexistent/lexora";
    char *argv[] = {program, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return "";
    waitpid(pid, nullptr, 0);
    std::string emulation = user_mode_emulation();
    return emulation.empty()
               ? ""
               : emulation + "; the emulator runs posix_spawn's child as a "
                             "fork, so a failed exec comes back as exit "
                             "status 127, not as an error";
}

// Runs in a forked process: with exit_on_failure a failure ends it.
TEST_P(ExecuteExitOnFailure, EndsTheProcessOnlyOnFailure)
{
    const exit_case &c = GetParam();
    // A row with an error message is one where the program cannot start.
    if (*c.err != '\0') {
        std::string lost = exec_error_lost();
        if (!lost.empty())
            GTEST_SKIP() << lost;
    }
    temp_dir dir;
    std::string err_path = dir.path + "/err";
    int err_fd = open_file(err_path, O_WRONLY | O_CREAT | O_TRUNC);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The search sees the system's directories alone: a directory on the
        // caller's PATH that it may not search would make a missing
        // program's error EACCES instead of ENOENT.
        setenv("PATH", "/usr/bin:/bin", 1);
        dup2(err_fd, STDERR_FILENO);
        set_program_name("caller");
        error_print_progname = maybe_print_progname;
        outcome o = run_execute(c.argv, {.exit_on_failure = true});
        _exit(o.status == 127 ? 100 : o.status);
    }
    close(err_fd);
    int wait_status;
    ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
    ASSERT_TRUE(WIFEXITED(wait_status)) << wait_status;
    EXPECT_EQ(WEXITSTATUS(wait_status), c.status);
    EXPECT_EQ(read_file(err_path), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExecuteExitOnFailure,
    testing::Values(
        exit_case{"MissingProgram",
                  {"lexora-no-such-program"},
                  1,
                  "caller: test-child subprocess failed: No such file or "
                  "directory\n"},
        exit_case{"NotExecutable",
                  {"/etc/passwd"},
                  1,
                  "caller: test-child subprocess failed: Permission "
                  "denied\n"},
        // The child ran: its own statuses come back, 127 included.
        exit_case{"ChildExits127", sh("exit 127"), 100, ""},
        exit_case{"ChildFails", sh("exit 7"), 7, ""}),
    case_name<exit_case>);

// While set, orphans of our children become ours, so that a grandchild
// that outlives its parent, or is left unreaped, can be seen. Under
// qemu-user, which does not implement the request, refused says so.
struct subreaper {
    std::string refused;
    subreaper()
    {
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) == 0)
            return;
        std::string error = strerror(errno);
        std::string emulation = user_mode_emulation();
        if (emulation.empty())
            ADD_FAILURE() << "PR_SET_CHILD_SUBREAPER: " << error;
        else
            refused = emulation +
                      "; the emulator does not implement "
                      "PR_SET_CHILD_SUBREAPER (" +
                      error + "), so the orphans of a child cannot be seen";
    }
    ~subreaper()
    {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
};

// Holds the orphans of our children in `reaper` for the rest of the
// scope, or skips the test where that cannot be.
#define HOLD_ORPHANS(reaper)                                                   \
    subreaper reaper;                                                          \
    if (!reaper.refused.empty())                                               \
    GTEST_SKIP() << reaper.refused

// Kills and reaps every child we have left, zombies included; returns how
// many there were.
int reap_leftovers()
{
    std::string children =
        read_file("/proc/self/task/" + std::to_string(getpid()) + "/children");
    int count = 0;
    for (const char *p = children.c_str();;) {
        char *end;
        long child = strtol(p, &end, 10);
        if (end == p)
            break;
        kill((pid_t)child, SIGKILL);
        waitpid((pid_t)child, nullptr, 0);
        count++;
        p = end;
    }
    return count;
}

// A process that calls execute on a child which records its pid and sleeps,
// as a download that hangs would. The caller's exit status says what
// execute returned (at most 255); a caller that fails to pass a signal on
// is ended by SIGALRM.
struct waiting_caller {
    temp_dir dir;
    std::string pid_file = dir.path + "/child.pid";
    pid_t pid = -1;
    pid_t child = -1;

    // setup runs in the caller first, e.g. to set a disposition.
    // script runs in the child first, e.g. to set a trap.
    explicit waiting_caller(bool kill_on_fatal_signal,
                            void (*setup)(void) = nullptr,
                            const std::string &script = "")
    {
        fflush(nullptr);
        pid = fork();
        if (pid != 0)
            return;
        alarm(10);
        // Some of the signals dump core by default.
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (setup != nullptr)
            setup();
        outcome o = run_execute(
            sh(script + "echo $$ > '" + pid_file + "'; exec sleep 60"),
            {.kill_on_fatal_signal = kill_on_fatal_signal});
        _exit(o.status);
    }

    // Waits until the child has become sleep, so that nothing else of its
    // own is still running; false when it never does.
    bool child_started()
    {
        return eventually([&] {
            child = (pid_t)atol(read_file(pid_file).c_str());
            return child > 0 && read_file("/proc/" + std::to_string(child) +
                                          "/comm") == "sleep\n";
        });
    }

    int wait_status()
    {
        int status = -1;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return status;
    }
};

// A signal, known by its name.
struct signal_case {
    const char *name;
    int signal_number;
};

void PrintTo(const signal_case &c, std::ostream *os)
{
    *os << c.name;
}

class ExecuteFatalSignal : public testing::TestWithParam<signal_case> {};

TEST_P(ExecuteFatalSignal, KillsChildThenDiesOfTheSameSignal)
{
    int signal_number = GetParam().signal_number;
    HOLD_ORPHANS(reaper);
    waiting_caller caller(true);
    ASSERT_GT(caller.pid, 0);
    ASSERT_TRUE(caller.child_started());

    ASSERT_EQ(kill(caller.pid, signal_number), 0);
    int status = caller.wait_status();
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    // The caller reaped the child before it died: it left us nothing, not
    // even a zombie.
    EXPECT_EQ(kill(caller.child, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(reap_leftovers(), 0);
}

// Every signal whose default action ends the process and that comes from
// outside, real-time ones included.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecuteFatalSignal,
    testing::Values(
        signal_case{"Sigterm", SIGTERM}, signal_case{"Sigint", SIGINT},
        signal_case{"Sighup", SIGHUP}, signal_case{"Sigquit", SIGQUIT},
        signal_case{"Sigalrm", SIGALRM}, signal_case{"Sigusr1", SIGUSR1},
        signal_case{"Sigusr2", SIGUSR2}, signal_case{"Sigpipe", SIGPIPE},
        signal_case{"Sigxcpu", SIGXCPU}, signal_case{"Sigxfsz", SIGXFSZ},
        signal_case{"Sigvtalrm", SIGVTALRM}, signal_case{"Sigprof", SIGPROF},
        signal_case{"Sigpoll", SIGPOLL}, signal_case{"Sigpwr", SIGPWR},
        signal_case{"Sigstkflt", SIGSTKFLT},
        signal_case{"SecondRealTime", SIGRTMIN + 1},
        signal_case{"LastRealTime", SIGRTMAX}),
    case_name<signal_case>);

// Whatever the signal, the child is asked to end with SIGTERM: wget takes
// SIGHUP and SIGUSR1 as orders to write a log file and go on.
TEST(Execute, ChildIsAskedToEndWithSigterm)
{
    for (int signal_number : {SIGHUP, SIGUSR1, SIGQUIT}) {
        HOLD_ORPHANS(reaper);
        temp_dir dir;
        std::string got = dir.path + "/got";
        std::string traps;
        for (const char *name : {"HUP", "USR1", "QUIT", "TERM"})
            traps += std::string("trap 'echo ") + name + " > " + got +
                     "; exit 0' " + name + "; ";
        // The shell runs its traps only between commands: sleep in the
        // background and wait, which a signal interrupts.
        waiting_caller caller(true, nullptr,
                              traps + "echo $$ > '" + dir.path +
                                  "/shell'; sleep 60 & wait; exit 1; ");
        ASSERT_GT(caller.pid, 0);
        ASSERT_TRUE(eventually(
            [&] { return !read_file(dir.path + "/shell").empty(); }));
        struct timespec pause = {0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        ASSERT_EQ(kill(caller.pid, signal_number), 0);
        int status = caller.wait_status();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
            << status;
        EXPECT_EQ(read_file(got), "TERM\n") << signal_number;
        reap_leftovers();
    }
}

// A child that ignores SIGTERM is killed after a short grace period.
TEST(Execute, ChildThatIgnoresSigtermIsKilled)
{
    HOLD_ORPHANS(reaper);
    waiting_caller caller(true, nullptr, "trap '' TERM; ");
    ASSERT_GT(caller.pid, 0);
    ASSERT_TRUE(caller.child_started());
    struct timespec sent, ended;
    clock_gettime(CLOCK_MONOTONIC, &sent);
    ASSERT_EQ(kill(caller.pid, SIGHUP), 0);
    int status = caller.wait_status();
    clock_gettime(CLOCK_MONOTONIC, &ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    EXPECT_GE(ended.tv_sec - sent.tv_sec, 1);
    EXPECT_LE(ended.tv_sec - sent.tv_sec, 5);
    EXPECT_EQ(kill(caller.child, 0), -1);
    EXPECT_EQ(reap_leftovers(), 0);
}

// SIGKILL leaves the caller no time to stop the child: the child, an orphan
// that the subreaper takes over, dies of itself with its parent.
TEST(Execute, ChildDiesWithACallerKilledOutright)
{
    HOLD_ORPHANS(reaper);
    waiting_caller caller(true);
    ASSERT_GT(caller.pid, 0);
    ASSERT_TRUE(caller.child_started());
    ASSERT_EQ(kill(caller.pid, SIGKILL), 0);
    int status = caller.wait_status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(eventually([&] {
        return waitpid(caller.child, nullptr, WNOHANG) == caller.child;
    })) << "the child outlived its parent";
    reap_leftovers();
}

// A signal at any moment, during the spawn included, never leaves the
// child behind.
TEST(Execute, FatalSignalAtAnyMomentLeavesNoChild)
{
    HOLD_ORPHANS(reaper);
    for (int attempt = 0; attempt < 40; attempt++) {
        fflush(nullptr);
        pid_t caller = fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            alarm(10);
            run_execute({"sleep", "60"}, {.kill_on_fatal_signal = true});
            _exit(99);
        }
        struct timespec pause = {0, attempt * 50 * 1000};
        nanosleep(&pause, nullptr);
        kill(caller, SIGTERM);
        int status;
        ASSERT_EQ(waitpid(caller, &status, 0), caller);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
            << "attempt " << attempt << ": " << status;
        ASSERT_EQ(reap_leftovers(), 0) << "attempt " << attempt;
    }
}

volatile sig_atomic_t handled_signal;
void record_signal(int signal_number)
{
    handled_signal = signal_number;
}

void handle_sigterm()
{
    struct sigaction action = {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    atexit([] {
        if (handled_signal != SIGTERM)
            _exit(1);
    });
}

// A caller with a handler of its own gets the signal there, after the
// child is gone, and execute returns the child's status.
TEST(Execute, CallerHandlerRunsAfterChildIsKilled)
{
    HOLD_ORPHANS(reaper);
    waiting_caller caller(true, handle_sigterm);
    ASSERT_GT(caller.pid, 0);
    ASSERT_TRUE(caller.child_started());
    ASSERT_EQ(kill(caller.pid, SIGTERM), 0);
    int status = caller.wait_status();
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(reap_leftovers(), 0);
}

void ignore_sighup()
{
    signal(SIGHUP, SIG_IGN);
}

// Under nohup a hangup reaches neither the caller nor the child: the child
// ends only when we kill it.
TEST(Execute, IgnoredFatalSignalStaysIgnored)
{
    HOLD_ORPHANS(reaper);
    waiting_caller caller(true, ignore_sighup);
    ASSERT_GT(caller.pid, 0);
    ASSERT_TRUE(caller.child_started());
    ASSERT_EQ(kill(caller.pid, SIGHUP), 0);
    ASSERT_EQ(kill(caller.child, SIGHUP), 0);
    struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(kill(caller.child, 0), 0) << "the hangup ended the child";
    kill(caller.child, SIGKILL);
    int status = caller.wait_status();
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGKILL);
    EXPECT_EQ(reap_leftovers(), 0);
}

// Without kill_on_fatal_signal the signal's default action ends the caller
// at once and the child lives on.
TEST(Execute, WithoutKillOnFatalSignalChildSurvives)
{
    HOLD_ORPHANS(reaper);
    waiting_caller caller(false);
    ASSERT_GT(caller.pid, 0);
    ASSERT_TRUE(caller.child_started());
    ASSERT_EQ(kill(caller.pid, SIGTERM), 0);
    int status = caller.wait_status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(kill(caller.child, 0), 0);
    EXPECT_EQ(reap_leftovers(), 1);
}

// A child that we stop ourselves on a fatal signal starts with SIGHUP
// ignored, whatever our own disposition, which is as before afterwards. A
// child that we leave alone keeps the default.
TEST(Execute, ChildWeStopOurselvesIgnoresHangup)
{
    for (bool kill_on_fatal_signal : {true, false}) {
        disposition hangup(SIGHUP, SIG_DFL);
        std::string status =
            child_status({.kill_on_fatal_signal = kill_on_fatal_signal});
        EXPECT_EQ(status_mask(status, "SigIgn") & bit(SIGHUP),
                  kill_on_fatal_signal ? bit(SIGHUP) : 0u)
            << kill_on_fatal_signal;
        struct sigaction now;
        sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

void own_process_group()
{
    setpgid(0, 0);
}

// A closed terminal signals the whole process group. The hangup that
// reaches the child directly, here while we are held stopped, does nothing
// to it; it hears of it only as our SIGTERM, and we die of the hangup.
TEST(Execute, HangupToTheWholeGroupReachesChildAsSigterm)
{
    HOLD_ORPHANS(reaper);
    temp_dir dir;
    std::string got = dir.path + "/got";
    std::string traps;
    for (const char *name : {"HUP", "TERM"})
        traps += std::string("trap 'echo ") + name + " >> " + got +
                 "; exit 0' " + name + "; ";
    waiting_caller caller(true, own_process_group,
                          traps + "echo $$ > '" + dir.path +
                              "/shell'; sleep 60 & wait; exit 1; ");
    ASSERT_GT(caller.pid, 0);
    ASSERT_TRUE(
        eventually([&] { return !read_file(dir.path + "/shell").empty(); }));
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    ASSERT_EQ(kill(caller.pid, SIGSTOP), 0);
    ASSERT_EQ(kill(-caller.pid, SIGHUP), 0);
    struct timespec heard = {0, 300 * 1000 * 1000};
    nanosleep(&heard, nullptr);
    ASSERT_EQ(kill(caller.pid, SIGCONT), 0);
    int status = caller.wait_status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    EXPECT_EQ(read_file(got), "TERM\n");
    reap_leftovers();
}

// The child's streams and further descriptors come from descriptors of
// ours, which stay open and close-on-exec here; our own streams are not
// touched.
TEST(Execute, HandsOverTheDescriptorsAskedFor)
{
    temp_dir dir;
    int in_fds[2], out_fds[2];
    ASSERT_EQ(pipe2(in_fds, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out_fds, O_CLOEXEC), 0);
    ASSERT_EQ(write(in_fds[1], "typed\n", 6), 6);
    close(in_fds[1]);
    std::string err_path = dir.path + "/err", extra_path = dir.path + "/extra";
    int err_fd = open_file(err_path, O_WRONLY | O_CREAT | O_TRUNC);
    int extra_fd = open_file(extra_path, O_WRONLY | O_CREAT | O_TRUNC);
    // One below ten (the shell's limit) as itself, with close-on-exec: the
    // same number on both sides.
    int same = 9;
    while (same > 3 && fcntl(same, F_GETFD) >= 0)
        same--;
    ASSERT_GT(same, 3) << "no free descriptor below 10";
    ASSERT_EQ(dup3(extra_fd, same, O_CLOEXEC), same);
    const handed_descriptor handed[] = {{extra_fd, 3}, {same, same}};
    outcome o =
        run_execute(sh("read line; echo \"out:$line\"; echo \"err:$line\" >&2; "
                       "echo three >&3; echo same >&" +
                       std::to_string(same) + "; exit 4"),
                    {.stdin_fd = in_fds[0],
                     .stdout_fd = out_fds[1],
                     .stderr_fd = err_fd,
                     .handed = handed,
                     .handed_count = 2});
    close(out_fds[1]);
    char buffer[64] = {};
    EXPECT_EQ(read(out_fds[0], buffer, sizeof buffer - 1), 10);
    EXPECT_STREQ(buffer, "out:typed\n");
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(read_file(err_path), "err:typed\n");
    EXPECT_EQ(read_file(extra_path), "three\nsame\n");
    for (int fd : {in_fds[0], out_fds[0], err_fd, extra_fd, same}) {
        EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC) << fd;
        close(fd);
    }
}

// A child asked to ignore SIGXFSZ starts so, with kill_on_fatal_signal or
// without; our own disposition and mask are as before.
TEST(Execute, ChildIgnoresSigxfszWhenAsked)
{
    for (bool kill_on_fatal_signal : {true, false}) {
        disposition size_signal(SIGXFSZ, SIG_DFL);
        std::string status =
            child_status({.kill_on_fatal_signal = kill_on_fatal_signal,
                          .child_ignores_sigxfsz = true});
        EXPECT_EQ(status_mask(status, "SigIgn") & bit(SIGXFSZ), bit(SIGXFSZ))
            << kill_on_fatal_signal;
        EXPECT_EQ(status_mask(status, "SigBlk") & bit(SIGXFSZ), 0u);
        struct sigaction now;
        sigaction(SIGXFSZ, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
        sigset_t mask;
        sigprocmask(SIG_SETMASK, nullptr, &mask);
        EXPECT_EQ(sigismember(&mask, SIGXFSZ), 0);
    }
    EXPECT_EQ(status_mask(child_status({}), "SigIgn") & bit(SIGXFSZ), 0u);
}

} // namespace

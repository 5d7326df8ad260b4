// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

// The signals that end a process which has not arranged otherwise and that
// come from outside: a user, a terminal that closed, a timer, a resource
// limit. Its child should not outlive it. Real-time signals, whose default
// is to end the process as well, are added at run time. The signals that
// report a fault of this process itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT) keep their own actions.
static const int fatal_signals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,   SIGUSR2,
    SIGPOLL, SIGSTKFLT, SIGPROF, SIGPWR,  SIGXCPU, SIGXFSZ, SIGVTALRM, 0,
};

// How long a child asked to stop may take before it is killed.
static const int STOP_GRACE_MILLISECONDS = 2000;

// Shared with the handler. Only one child runs at a time.
static volatile sig_atomic_t running_child;
static volatile sig_atomic_t caught_signal;
static volatile sig_atomic_t stop_sent;
// Written to once the child is to stop, so that a wait that began just
// before cannot miss it.
static int stop_pipe[2] = {-1, -1};

// What start_child changed and finish_child puts back.
static struct {
    pid_t pid;
    bool kill_on_fatal_signal;
    bool kernel_reaps;
    struct sigaction saved_sigchld;
    struct sigaction saved_actions[_NSIG];
    sigset_t caught_set;
    sigset_t original_mask;
} child;

static bool is_fatal_signal(int signal_number)
{
    if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX)
        return true;
    for (const int *s = fatal_signals; *s != 0; s++)
        if (*s == signal_number)
            return true;
    return false;
}

// Asks the child to end with SIGTERM, whatever the signal was: wget takes
// SIGHUP and SIGUSR1 as a request to write its log to a file in the
// current directory and go on, and SIGQUIT would leave a core file.
static void request_stop(void)
{
    int saved_errno = errno;
    if (running_child > 0 && stop_sent == 0) {
        stop_sent = 1;
        kill((pid_t)running_child, SIGTERM);
        char byte = 0;
        if (write(stop_pipe[1], &byte, 1) < 0) {
            // Full: the wait has been woken already.
        }
    }
    errno = saved_errno;
}

static void stop_on_signal(int signal_number)
{
    if (caught_signal == 0)
        caught_signal = signal_number;
    // Killing here, not after the wait returns, leaves no window in which a
    // signal could arrive just before the wait and be missed.
    request_stop();
}

// The one place that turns a wait status into what callers see.
static int child_status(int wait_status, bool sigpipe_ok, int *termsig_out)
{
    if (WIFEXITED(wait_status)) {
        if (termsig_out != nullptr)
            *termsig_out = 0;
        return WEXITSTATUS(wait_status);
    }
    if (!WIFSIGNALED(wait_status))
        abort(); // waitpid reports stopped children only when asked to
    int signal_number = WTERMSIG(wait_status);
    if (termsig_out != nullptr)
        *termsig_out = signal_number;
    // A reader that stops early (head, a pager) ends its writer with
    // SIGPIPE; for some callers that is a normal end.
    if (signal_number == SIGPIPE && sigpipe_ok)
        return 0;
    return 128 + signal_number;
}

// What the child does between vfork and exec, worked out beforehand: until
// it execs, the child runs in our memory, on our stack.
struct spawn_plan {
    const char *program_file;
    const char *const *child_argv;
    const execute_options *options;
    const sigset_t *child_mask;
    pid_t parent;
    // Set by the child when it cannot start the program.
    volatile int error;
};

// Runs program_file, looked up on PATH when it has no "/", as posix_spawnp
// does: a file that the kernel cannot run is not handed to the shell (as
// execvp would), and a file found but not runnable is remembered while the
// search goes on. Returns why it could not, only on failure; it works on
// the stack alone, for a child of vfork.
static int exec_on_path(const char *program_file, const char *const *argv)
{
    // The vector is not changed; the cast is the interface's.
    char *const *args = (char *const *)argv;
    if (strchr(program_file, '/') != nullptr) {
        execve(program_file, args, environ);
        return errno;
    }
    const char *path = getenv("PATH");
    if (path == nullptr)
        path = "/bin:/usr/bin";
    size_t name_length = strlen(program_file);
    int err = ENOENT;
    bool denied = false;
    for (const char *dir = path;; dir++) {
        const char *end = strchrnul(dir, ':');
        size_t dir_length = (size_t)(end - dir);
        char file[PATH_MAX];
        if (dir_length + 1 + name_length < sizeof file) {
            // An empty entry is the current directory.
            memcpy(file, dir, dir_length);
            size_t at = dir_length;
            if (at > 0)
                file[at++] = '/';
            memcpy(file + at, program_file, name_length + 1);
            execve(file, args, environ);
            err = errno;
            if (err == EACCES)
                denied = true;
            else if (err != ENOENT && err != ENOTDIR && err != ELOOP &&
                     err != ENAMETOOLONG && err != ESTALE && err != ENODEV &&
                     err != ETIMEDOUT)
                return err;
        }
        dir = end;
        if (*dir == '\0')
            break;
    }
    return denied ? EACCES : err;
}

// The child's side: its standard streams and handed descriptors, its
// signals, and the program. It calls only what is safe in a child of
// vfork, and never returns.
[[noreturn]] static void become_child(spawn_plan *plan)
{
    const execute_options *options = plan->options;
    // A child that is to stop when we do must not outlive us either when
    // we end without a word, by SIGKILL; if we are already gone, it ends
    // at once.
    if (options->kill_on_fatal_signal) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
            plan->error = errno;
            _exit(CANNOT_RUN_STATUS);
        }
        if (getppid() != plan->parent)
            _exit(CANNOT_RUN_STATUS);
    }
    static const struct {
        int fd;
        int flags;
    } streams[] = {
        {STDIN_FILENO, O_RDONLY},
        {STDOUT_FILENO, O_WRONLY},
        {STDERR_FILENO, O_WRONLY},
    };
    const int sources[] = {options->stdin_fd, options->stdout_fd,
                           options->stderr_fd};
    bool placed = true;
    for (int i = 0; i < 3 && placed; i++) {
        int fd = sources[i], target = streams[i].fd;
        if (fd == SAME_STREAM)
            continue;
        // The stream is closed first, so that the null device takes its
        // place even when no other descriptor is free.
        bool opened = fd == NULL_DEVICE;
        if (opened) {
            close(target);
            fd = open("/dev/null", streams[i].flags);
        }
        placed = fd >= 0 && (fd == target || dup2(fd, target) == target);
        if (opened && fd >= 0 && fd != target)
            close(fd);
    }
    for (int i = 0; i < options->handed_count && placed; i++) {
        const handed_descriptor *h = &options->handed[i];
        // The same number on both sides: only close-on-exec is cleared.
        placed = h->fd == h->as ? fcntl(h->as, F_SETFD, 0) == 0
                                : dup2(h->fd, h->as) == h->as;
    }
    if (!placed) {
        plan->error = errno;
        _exit(CANNOT_RUN_STATUS);
    }
    // Our handlers mean nothing in the child. A writer whose reader has
    // gone should die of SIGPIPE even when we were started with it
    // ignored. Every signal is blocked here, so none can come before the
    // child's own mask is in place.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int s = 1; s < _NSIG; s++) {
        struct sigaction current;
        if (sigaction(s, nullptr, &current) == 0 &&
            (s == SIGPIPE ||
             (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)))
            sigaction(s, &default_action, nullptr);
    }
    sigprocmask(SIG_SETMASK, plan->child_mask, nullptr);
    plan->error = exec_on_path(plan->program_file, plan->child_argv);
    _exit(CANNOT_RUN_STATUS);
}

// Starts the child, with child_mask as its signal mask (ours when null);
// returns 0 or an error number. vfork, as posix_spawn itself uses, costs
// nothing of our memory and lets the child tell why it could not start; it
// also lets the child ask to die with us, which posix_spawn cannot.
static int spawn_child(pid_t *pid, const char *program_file,
                       const char *const *child_argv,
                       const execute_options *options,
                       const sigset_t *child_mask)
{
    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
    spawn_plan plan = {
        .program_file = program_file,
        .child_argv = child_argv,
        .options = options,
        .child_mask = child_mask != nullptr ? child_mask : &saved,
        .parent = getpid(),
        .error = 0,
    };
    pid_t started = vfork();
    if (started == 0)
        become_child(&plan);
    int err = started < 0 ? errno : plan.error;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (started > 0 && err != 0) {
        int wait_status;
        while (waitpid(started, &wait_status, 0) < 0 && errno == EINTR) {
        }
    }
    if (err == 0)
        *pid = started;
    return err;
}

int move_above_standard_streams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved_errno = errno;
    close(fd);
    errno = saved_errno;
    return moved;
}

static void close_stop_pipe(void)
{
    for (int &fd : stop_pipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

static int open_stop_pipe(void)
{
    if (pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return errno;
    stop_pipe[0] = move_above_standard_streams(stop_pipe[0]);
    stop_pipe[1] = move_above_standard_streams(stop_pipe[1]);
    if (stop_pipe[0] < 0 || stop_pipe[1] < 0) {
        int err = errno;
        close_stop_pipe();
        return err;
    }
    return 0;
}

static long milliseconds_since(const struct timespec *start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000 +
           (now.tv_nsec - start->tv_nsec) / 1000000;
}

// Waits for the child to end without reaping it, so that its process ID is
// not reused while the handler may still send it a signal. Once it has been
// asked to stop, it gets the grace period and then SIGKILL.
static int wait_for_end(pid_t pid)
{
    // Where the kernel has no process descriptors the child is looked at
    // every 50 ms instead.
    int child_fd = (int)syscall(SYS_pidfd_open, pid, 0);
    struct timespec stop_time = {};
    bool killed = false;
    int result = 0;
    for (;;) {
        siginfo_t info;
        info.si_pid = 0;
        if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
            if (errno == EINTR)
                continue;
            result = -1;
            break;
        }
        if (info.si_pid == pid)
            break;
        int timeout = child_fd >= 0 ? -1 : 50;
        if (stop_sent != 0 && !killed) {
            if (stop_time.tv_sec == 0 && stop_time.tv_nsec == 0)
                clock_gettime(CLOCK_MONOTONIC, &stop_time);
            long left =
                STOP_GRACE_MILLISECONDS - milliseconds_since(&stop_time);
            if (left <= 0) {
                kill(pid, SIGKILL);
                killed = true;
            } else if (timeout < 0 || left < timeout) {
                timeout = (int)left;
            }
        }
        struct pollfd fds[2] = {{stop_pipe[0], POLLIN, 0},
                                {child_fd, POLLIN, 0}};
        // Once the stop is under way, only the child's end matters.
        int first = stop_sent != 0 ? 1 : 0;
        int count = child_fd >= 0 ? 2 - first : 1 - first;
        if (poll(fds + first, (nfds_t)count, timeout) < 0 && errno != EINTR) {
            result = -1;
            break;
        }
    }
    int saved_errno = errno;
    if (child_fd >= 0)
        close(child_fd);
    errno = saved_errno;
    return result;
}

static int reap(pid_t pid, int *wait_status)
{
    while (waitpid(pid, wait_status, 0) != pid)
        if (errno != EINTR)
            return -1;
    return 0;
}

// A terminal that closes sends SIGHUP to the whole foreground process
// group, so the child hears it directly as well as through us. wget takes
// it as an order to write ./wget-log and go on; we stop the child
// ourselves with SIGTERM, so it starts with SIGHUP ignored (wget then sets
// no handler for it), as under nohup. A child asked to ignore SIGXFSZ
// starts so as well. exec passes on only an ignored disposition, so
// ours is SIG_IGN during the spawn, while the signal is blocked: Linux
// keeps a blocked signal pending even when it is ignored, and putting our
// action back afterwards lets it through. Setting SIG_IGN discards a
// signal already pending, so then the child starts as usual (and, for
// SIGHUP, is stopped as soon as the handler runs). Only a signal that
// arrives between the look and the switch, a few instructions, is lost.
// Returns the signals that are ignored for the spawn.
static sigset_t ignore_in_child(const sigset_t *wanted)
{
    sigset_t pending, ignored;
    sigemptyset(&ignored);
    if (sigpending(&pending) != 0)
        return ignored;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int s = 1; s < _NSIG; s++) {
        if (sigismember(wanted, s) != 1 || sigismember(&pending, s) == 1 ||
            sigaction(s, &ignore, nullptr) != 0)
            continue;
        sigaddset(&ignored, s);
    }
    return ignored;
}

int start_child(const char *program_file, const char *const *child_argv,
                const execute_options *options)
{
    child.pid = -1;
    child.kill_on_fatal_signal = false;
    child.kernel_reaps = false;
    stop_sent = 0;
    caught_signal = 0;
    int err = open_stop_pipe();
    if (err != 0)
        return err;

    // With SIGCHLD ignored the kernel reaps children itself and waitpid
    // cannot report their status.
    sigaction(SIGCHLD, nullptr, &child.saved_sigchld);
    child.kernel_reaps = child.saved_sigchld.sa_handler == SIG_IGN ||
                         (child.saved_sigchld.sa_flags & SA_NOCLDWAIT) != 0;
    if (child.kernel_reaps) {
        struct sigaction default_action = {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(SIGCHLD, &default_action, nullptr);
    }

    // Signals that are ignored stay ignored, here and in the child (nohup,
    // background jobs). Those that the child is to ignore and we are not,
    // and those that stop it, are blocked until our own actions are in
    // place: a signal that comes during the spawn is held and then has its
    // effect.
    sigemptyset(&child.caught_set);
    sigset_t blocked, for_child;
    sigemptyset(&blocked);
    sigemptyset(&for_child);
    for (int s = 1; s < _NSIG; s++) {
        bool stops = options->kill_on_fatal_signal && is_fatal_signal(s);
        bool to_ignore = (s == SIGHUP && options->kill_on_fatal_signal) ||
                         (s == SIGXFSZ && options->child_ignores_sigxfsz);
        if ((!stops && !to_ignore) ||
            sigaction(s, nullptr, &child.saved_actions[s]) != 0 ||
            child.saved_actions[s].sa_handler == SIG_IGN)
            continue;
        sigaddset(&blocked, s);
        if (stops)
            sigaddset(&child.caught_set, s);
        if (to_ignore)
            sigaddset(&for_child, s);
    }
    sigprocmask(SIG_BLOCK, &blocked, &child.original_mask);
    child.kill_on_fatal_signal = options->kill_on_fatal_signal;
    sigset_t ignored = ignore_in_child(&for_child);

    err = spawn_child(&child.pid, program_file, child_argv, options,
                      &child.original_mask);
    if (err != 0)
        child.pid = -1;
    else
        running_child = child.pid;
    struct sigaction stop_action = {};
    stop_action.sa_handler = stop_on_signal;
    stop_action.sa_mask = child.caught_set;
    for (int s = 1; s < _NSIG; s++) {
        if (sigismember(&child.caught_set, s) == 1 && err == 0)
            sigaction(s, &stop_action, nullptr);
        else if (sigismember(&ignored, s) == 1)
            sigaction(s, &child.saved_actions[s], nullptr);
    }
    sigprocmask(SIG_SETMASK, &child.original_mask, nullptr);
    return err;
}

pid_t child_process_id(void)
{
    return child.pid;
}

int child_stop_descriptor(void)
{
    return stop_pipe[0];
}

void stop_child(void)
{
    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
    request_stop();
    sigprocmask(SIG_SETMASK, &saved, nullptr);
}

int finish_child(const char *child_label, int start_error,
                 const execute_options *options, int *termsig_out)
{
    if (termsig_out != nullptr)
        *termsig_out = 0;
    int wait_status = 0;
    int failure = start_error;
    if (failure == 0) {
        pid_t pid = child.pid;
        if (wait_for_end(pid) != 0)
            failure = errno;
        if (child.kill_on_fatal_signal)
            sigprocmask(SIG_BLOCK, &child.caught_set, nullptr);
        running_child = 0;
        if (failure == 0 && reap(pid, &wait_status) != 0)
            failure = errno;
    }

    if (child.kill_on_fatal_signal) {
        for (int s = 1; s < _NSIG; s++)
            if (sigismember(&child.caught_set, s) == 1)
                sigaction(s, &child.saved_actions[s], nullptr);
        sigprocmask(SIG_SETMASK, &child.original_mask, nullptr);
        // Ends the process when the signal's disposition was the default;
        // a handler of the caller's own runs instead.
        if (caught_signal != 0)
            raise(caught_signal);
    }
    if (child.kernel_reaps)
        sigaction(SIGCHLD, &child.saved_sigchld, nullptr);
    close_stop_pipe();
    child.kill_on_fatal_signal = false;
    child.kernel_reaps = false;

    if (failure != 0) {
        if (options->exit_on_failure)
            die(failure, _("%s subprocess failed"), child_label);
        return CANNOT_RUN_STATUS;
    }
    return child_status(wait_status, options->sigpipe_ok, termsig_out);
}

int execute(const char *child_label, const char *program_file,
            const char *const *child_argv, const execute_options *options,
            int *termsig_out)
{
    int err = start_child(program_file, child_argv, options);
    return finish_child(child_label, err, options, termsig_out);
}

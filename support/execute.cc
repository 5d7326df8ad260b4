#include "support/support.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The signals that end a process which has not arranged otherwise, and that
// a user sends to stop a program: its child should not outlive it.
static const int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP};
enum { FATAL_SIGNAL_COUNT = sizeof fatal_signals / sizeof fatal_signals[0] };

// Shared with the handler. Only one child is waited for at a time.
static volatile sig_atomic_t waited_child;
static volatile sig_atomic_t caught_signal;

static void pass_signal_to_child(int signal_number)
{
    int saved_errno = errno;
    if (caught_signal == 0)
        caught_signal = signal_number;
    // Killing here, not after waitid returns, leaves no window in which a
    // signal could arrive just before the wait and be missed.
    if (waited_child > 0)
        kill((pid_t)waited_child, signal_number);
    errno = saved_errno;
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

// Fills in how the child starts; returns 0 or an error number.
static int prepare_spawn(posix_spawn_file_actions_t *actions,
                         posix_spawnattr_t *attributes, bool stdin_from_null,
                         bool stdout_to_null, bool stderr_to_null,
                         const sigset_t *child_mask)
{
    static const struct {
        int fd;
        int flags;
    } streams[] = {
        {STDIN_FILENO, O_RDONLY},
        {STDOUT_FILENO, O_WRONLY},
        {STDERR_FILENO, O_WRONLY},
    };
    const bool to_null[] = {stdin_from_null, stdout_to_null, stderr_to_null};
    for (int i = 0; i < 3; i++) {
        if (!to_null[i])
            continue;
        int err = posix_spawn_file_actions_addopen(
            actions, streams[i].fd, "/dev/null", streams[i].flags, 0);
        if (err != 0)
            return err;
    }

    // A writer whose reader has gone should die of SIGPIPE even when we were
    // started with it ignored.
    sigset_t to_default;
    sigemptyset(&to_default);
    sigaddset(&to_default, SIGPIPE);
    short flags = POSIX_SPAWN_SETSIGDEF;
    int err = posix_spawnattr_setsigdefault(attributes, &to_default);
    if (err != 0)
        return err;
    if (child_mask != nullptr) {
        // We block the fatal signals around the spawn; the child must not
        // start with them blocked.
        err = posix_spawnattr_setsigmask(attributes, child_mask);
        if (err != 0)
            return err;
        flags |= POSIX_SPAWN_SETSIGMASK;
    }
    return posix_spawnattr_setflags(attributes, flags);
}

// Starts the child; returns 0 or an error number.
static int spawn_child(pid_t *pid, const char *program_file,
                       const char *const *child_argv, bool stdin_from_null,
                       bool stdout_to_null, bool stderr_to_null,
                       const sigset_t *child_mask)
{
    bool redirect = stdin_from_null || stdout_to_null || stderr_to_null;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int err = posix_spawnattr_init(&attributes);
    if (err != 0)
        return err;
    if (redirect) {
        err = posix_spawn_file_actions_init(&actions);
        if (err != 0) {
            posix_spawnattr_destroy(&attributes);
            return err;
        }
    }
    err = prepare_spawn(&actions, &attributes, stdin_from_null, stdout_to_null,
                        stderr_to_null, child_mask);
    if (err == 0)
        // The vector is not changed; the cast is the interface's.
        err = posix_spawnp(pid, program_file, redirect ? &actions : nullptr,
                           &attributes, (char *const *)child_argv, environ);
    if (redirect)
        posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return err;
}

// Waits for the child to end without reaping it, so that its process ID is
// not reused while the handler may still send it a signal.
static int wait_for_end(pid_t pid)
{
    siginfo_t info;
    while (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT) != 0)
        if (errno != EINTR)
            return -1;
    return 0;
}

static int reap(pid_t pid, int *wait_status)
{
    while (waitpid(pid, wait_status, 0) != pid)
        if (errno != EINTR)
            return -1;
    return 0;
}

int execute(const char *child_label, const char *program_file,
            const char *const *child_argv, bool sigpipe_ok,
            bool stdin_from_null, bool stdout_to_null, bool stderr_to_null,
            bool kill_on_fatal_signal, bool exit_on_failure, int *termsig_out)
{
    if (termsig_out != nullptr)
        *termsig_out = 0;

    // With SIGCHLD ignored the kernel reaps children itself and waitpid
    // cannot report their status.
    struct sigaction saved_sigchld;
    sigaction(SIGCHLD, nullptr, &saved_sigchld);
    bool kernel_reaps = saved_sigchld.sa_handler == SIG_IGN ||
                        (saved_sigchld.sa_flags & SA_NOCLDWAIT) != 0;
    if (kernel_reaps) {
        struct sigaction default_action = {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(SIGCHLD, &default_action, nullptr);
    }

    // Signals that are ignored stay ignored, here and in the child (nohup,
    // background jobs).
    struct sigaction saved_actions[FATAL_SIGNAL_COUNT];
    sigset_t caught_set;
    sigset_t original_mask;
    sigemptyset(&caught_set);
    if (kill_on_fatal_signal) {
        for (int i = 0; i < FATAL_SIGNAL_COUNT; i++) {
            sigaction(fatal_signals[i], nullptr, &saved_actions[i]);
            if (saved_actions[i].sa_handler != SIG_IGN)
                sigaddset(&caught_set, fatal_signals[i]);
        }
        // Blocked until the handlers are in place: a signal that comes
        // during the spawn is held and then passed on to the child.
        sigprocmask(SIG_BLOCK, &caught_set, &original_mask);
        caught_signal = 0;
    }

    pid_t pid = -1;
    int spawn_error = spawn_child(
        &pid, program_file, child_argv, stdin_from_null, stdout_to_null,
        stderr_to_null, kill_on_fatal_signal ? &original_mask : nullptr);

    int wait_status = 0;
    int wait_error = 0;
    if (spawn_error == 0) {
        if (kill_on_fatal_signal) {
            waited_child = pid;
            struct sigaction pass_on = {};
            pass_on.sa_handler = pass_signal_to_child;
            pass_on.sa_mask = caught_set;
            for (int i = 0; i < FATAL_SIGNAL_COUNT; i++)
                if (sigismember(&caught_set, fatal_signals[i]))
                    sigaction(fatal_signals[i], &pass_on, nullptr);
            sigprocmask(SIG_SETMASK, &original_mask, nullptr);
            if (wait_for_end(pid) != 0)
                wait_error = errno;
            sigprocmask(SIG_BLOCK, &caught_set, nullptr);
            waited_child = 0;
        }
        if (wait_error == 0 && reap(pid, &wait_status) != 0)
            wait_error = errno;
    }

    if (kill_on_fatal_signal) {
        for (int i = 0; i < FATAL_SIGNAL_COUNT; i++)
            if (sigismember(&caught_set, fatal_signals[i]))
                sigaction(fatal_signals[i], &saved_actions[i], nullptr);
        sigprocmask(SIG_SETMASK, &original_mask, nullptr);
        // Ends the process when the signal's disposition was the default;
        // a handler of the caller's own runs instead.
        if (caught_signal != 0)
            raise(caught_signal);
    }
    if (kernel_reaps)
        sigaction(SIGCHLD, &saved_sigchld, nullptr);

    int failure = spawn_error != 0 ? spawn_error : wait_error;
    if (failure != 0) {
        if (exit_on_failure)
            die(failure, _("%s subprocess failed"), child_label);
        return 127;
    }
    return child_status(wait_status, sigpipe_ok, termsig_out);
}

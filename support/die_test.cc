// SPDX-License-Identifier: GPL-3.0-or-later
// die against the C library's error(1, ...) that it stands for: the same
// bytes on both streams and the same end, run in forked processes.
#include "support/support.h"
#include "tests/harness.h"

#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct die_case {
    const char *name;
    bool prefix_hook; // maybe_print_progname installed, else error's own
    int errnum;
    size_t length; // of the message's argument
};

void PrintTo(const die_case &c, std::ostream *os)
{
    *os << c.name;
}

struct ending {
    std::string out;
    std::string err;
    int wait_status;
};

void note_exit()
{
    // The atexit handlers run: the programs' close_stdout is one of them.
    (void)!write(STDERR_FILENO, "at exit\n", 8);
}

// Runs one way of ending in a child whose streams are files and whose
// standard output still holds unwritten text.
ending end_in_child(const die_case &c, bool through_die)
{
    temp_dir dir;
    std::string out_path = dir.path + "/out", err_path = dir.path + "/err";
    std::string argument(c.length, 'a');
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        set_program_name("caller");
        if (c.prefix_hook)
            error_print_progname = maybe_print_progname;
        atexit(note_exit);
        fputs("pending output\n", stdout);
        if (through_die)
            die(c.errnum, "cannot read \"%s\" (%d)", argument.c_str(), 7);
        else
            error(1, c.errnum, "cannot read \"%s\" (%d)", argument.c_str(), 7);
        _exit(99);
    }
    ending e;
    EXPECT_EQ(waitpid(pid, &e.wait_status, 0), pid);
    e.out = read_file(out_path);
    e.err = read_file(err_path);
    return e;
}

class DieEndsAsError : public testing::TestWithParam<die_case> {};

TEST_P(DieEndsAsError, WithTheSameOutputAndStatus)
{
    const die_case &c = GetParam();
    ending by_die = end_in_child(c, true);
    ending by_error = end_in_child(c, false);
    ASSERT_TRUE(WIFEXITED(by_die.wait_status)) << by_die.wait_status;
    EXPECT_EQ(WEXITSTATUS(by_die.wait_status), 1);
    EXPECT_EQ(by_die.wait_status, by_error.wait_status);
    EXPECT_EQ(by_die.out, "pending output\n");
    EXPECT_EQ(by_die.out, by_error.out);
    EXPECT_EQ(by_die.err, by_error.err);
    std::string prefix = c.prefix_hook
                             ? std::string("caller: ")
                             : std::string(program_invocation_name) + ": ";
    EXPECT_EQ(by_die.err.rfind(prefix + "cannot read \"", 0), 0u) << by_die.err;
    EXPECT_EQ(by_die.err.size() - by_die.err.rfind("at exit\n"), 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DieEndsAsError,
    testing::Values(die_case{"Plain", true, 0, 1},
                    die_case{"SystemText", true, ENOENT, 10},
                    die_case{"DefaultPrefix", false, EACCES, 10},
                    // Longer than die formats on its stack.
                    die_case{"LongMessage", true, ENOSPC, 5000}),
    case_name<die_case>);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// translitor on inputs of many blocks, which it reads, transforms and
// writes on several threads where it may run on more than one CPU, and on
// one thread on one CPU: the same bytes both ways, and a read error after
// many blocks still writes every block before it.

#include "tests/translitor_support.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace translitor_test;

const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};

// Pseudo-random words of pieces separated by blanks, without a line end.
paired_text one_line(size_t bytes, unsigned seed)
{
    paired_text text;
    unsigned state = seed;
    while (text.cyrillic.size() < bytes) {
        state = state * 1103515245u + 12345u;
        const piece &w = words[(state >> 16) % words.size()];
        text.add(w.cyrillic, w.latin);
        text.add(" ", " ");
    }
    return text;
}

// Long stretches with no place to cut, longer than a read, between blocks
// that nothing changes and short lines: the carried-over rest outgrows a
// block, and blocks given back as read alternate with transformed ones.
paired_text stretches()
{
    paired_text text;
    for (int i = 0; i < 6; i++) {
        for (int j = 0; j < 60000; j++)
            text.add(i % 2 == 0 ? "ЉУБАВ" : "Љубав",
                     i % 2 == 0 ? "LJUBAV" : "Ljubav");
        text.add(" text\n", " text\n");
        for (int j = 0; j < 40000; j++)
            text.add("plain text ", "plain text ");
        paired_text lines = prose(200000, 50 + i);
        text.add(lines.cyrillic, lines.latin);
    }
    text.add("ЏАК", "DŽAK");
    return text;
}

cli_row large_row(const char *name, const paired_text &text)
{
    return {name, {}, utf8, text.cyrillic, text.latin, "", 0};
}

// Every read of these ends among the capitals with two forms and their
// neighbours, or inside a stretch without a place to cut.
const cli_row large_rows[] = {
    large_row("ShortLines", prose(6 << 20, 3)),
    large_row("OneLongLine", one_line(6 << 20, 5)),
    large_row("Stretches", stretches()),
};

// The first CPU that this process may run on, or "" when none is known.
std::string first_cpu()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return "";
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &cpus))
            return std::to_string(cpu);
    return "";
}

bool on_several_cpus()
{
    cpu_set_t cpus;
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 &&
           CPU_COUNT(&cpus) > 1;
}

const std::string taskset = "/usr/bin/taskset";

// The row run on one CPU, where the filter keeps to one thread.
void expect_on_one_cpu(cli_row row, run_request request)
{
    std::string cpu = first_cpu();
    if (access(taskset.c_str(), X_OK) != 0 || cpu.empty())
        GTEST_SKIP() << "taskset (util-linux) or the CPU list is missing";
    row.args.insert(row.args.begin(), {"-c", cpu, program});
    expect_row(taskset, row, request);
}

#define SKIP_ON_ONE_CPU()                                                      \
    do {                                                                       \
        if (!on_several_cpus())                                                \
            GTEST_SKIP() << "one CPU here: the filter keeps to one thread";    \
    } while (0)

class LargeInput : public cli_table {};

TEST_P(LargeInput, FromFile)
{
    SKIP_ON_ONE_CPU();
    expect_row_from_file(GetParam());
}

TEST_P(LargeInput, ThroughPipe)
{
    SKIP_ON_ONE_CPU();
    expect_row(program, GetParam());
}

TEST_P(LargeInput, FromFileOnOneCpu)
{
    temp_dir dir;
    cli_row row = GetParam();
    run_request request = stdin_from(dir.file("input", row.input));
    row.input.clear();
    expect_on_one_cpu(row, request);
}

INSTANTIATE_TEST_SUITE_P(Utf8, LargeInput, testing::ValuesIn(large_rows),
                         row_name);

// A pseudo-terminal whose other side writes text while the filter reads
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
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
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
};

struct read_error_case {
    const char *name;
    bool one_cpu;
};

class LargeInputReadError : public testing::TestWithParam<read_error_case> {};

// Every block before the error is written, the unfinished rest is not.
TEST_P(LargeInputReadError, WritesTheBlocksBefore)
{
    if (!GetParam().one_cpu)
        SKIP_ON_ONE_CPU();
    paired_text text = prose(3 << 20, 9);
    feeding_terminal terminal(text.cyrillic + "недовршен");
    run_request request;
    request.stdin_fd = terminal.master;
    cli_row row = {"",
                   {},
                   utf8,
                   "",
                   text.latin,
                   program + ": error while reading \"standard input\": "
                             "Input/output error\n",
                   1};
    if (GetParam().one_cpu)
        expect_on_one_cpu(row, request);
    else
        expect_row(program, row, request);
}

const read_error_case read_error_cases[] = {
    {"Terminal", false},
    {"TerminalOnOneCpu", true},
};

INSTANTIATE_TEST_SUITE_P(Utf8, LargeInputReadError,
                         testing::ValuesIn(read_error_cases),
                         case_name<read_error_case>);

} // namespace

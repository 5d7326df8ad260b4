// SPDX-License-Identifier: GPL-3.0-or-later
// translitor on inputs of many blocks, which it reads, transforms and
// writes on several threads where it may run on more than one CPU, and on
// one thread on one CPU: the same bytes both ways, and a read error after
// many blocks still writes every block before it.

#include "tests/translitor_support.h"

#include <sched.h>
#include <unistd.h>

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

class LargeInputReadError : public cli_table {};

// The row's input is what the terminal gives.
TEST_P(LargeInputReadError, FromTerminal)
{
    SKIP_ON_ONE_CPU();
    expect_row_from_terminal(GetParam());
}

TEST_P(LargeInputReadError, FromTerminalOnOneCpu)
{
    expect_row_from_terminal(GetParam(), expect_on_one_cpu);
}

const paired_text before_error = prose(3 << 20, 9);

// Every block before the error is written, and the unfinished rest up to
// its last letter, which the next character read could still change.
const cli_row read_error_rows[] = {
    {"AfterManyBlocks",
     {},
     utf8,
     before_error.cyrillic + "недовршен",
     before_error.latin + "nedovrše",
     program + ": error while reading \"standard input\": Input/output error\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(Utf8, LargeInputReadError,
                         testing::ValuesIn(read_error_rows), row_name);

} // namespace

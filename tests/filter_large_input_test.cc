// SPDX-License-Identifier: GPL-3.0-or-later
// Both filters on inputs of many blocks, which they read, convert and
// write on several threads where they may run on more than one CPU, and on
// one thread on one CPU: the same bytes both ways, from a file and through
// a pipe, and the bytes a row knows.

#include "tests/cpus.h"
#include "tests/filter_rows.h"
#include "tests/translitor_support.h"

#include <string>
#include <vector>

namespace {

using namespace filter_test;
using translitor_test::paired_text;
using translitor_test::piece;
using translitor_test::prose;

const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};

// Pseudo-random words of pieces separated by blanks, without a line end.
paired_text one_line(size_t bytes, unsigned seed)
{
    paired_text text;
    unsigned state = seed;
    while (text.cyrillic.size() < bytes) {
        state = state * 1103515245u + 12345u;
        const piece &w = translitor_test::words[(state >> 16) %
                                                translitor_test::words.size()];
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

filter_row translitor_row(const char *name, const paired_text &text)
{
    return {translitor,
            {.name = name,
             .env = utf8,
             .stdin_ = text.cyrillic,
             .stdout_ = text.latin}};
}

// Lines with what lat2cyr's conversion weighs: digraphs, words kept Latin,
// placeholders, markup, addresses, acronyms and stray bytes.
const std::vector<std::string> latin_lines = {
    "Ljubav i njiva, džak i đak.",
    "Ne mogu da otvorim datoteku „%s“: %s",
    "<b>Upozorenje:</b> konjugovan glagol nije nađen.",
    "Pogledajte https://example.org/nju/ za više podataka.",
    "NJIVA LJUBAV DŽAK — GTK HTML i ID",
    "Napredak: 50% završeno, preostalo %d minuta",
    "Izaberite {name} ili ${HOME}/.config/lj",
    "\t  uvučen red sa tabom",
    "",
    "Sve je u redu\r",
    "bajtovi \xC3 \xFF van reda",
    "Kôd i grȁd, ćup i čaša, šuma i žaba",
};

// The lines converted one by one, in one small run each.
std::vector<std::string> converted_lines()
{
    std::vector<std::string> converted;
    for (const std::string &line : latin_lines) {
        run_request request;
        request.program = LAT2CYR_BIN;
        request.env = base_env(utf8);
        request.input = line + "\n";
        converted.push_back(run(request).out);
    }
    return converted;
}

// Pseudo-random lines of the ones above, and what they give.
paired_text many_lines(size_t bytes, unsigned seed)
{
    static const std::vector<std::string> converted = converted_lines();
    paired_text text;
    unsigned state = seed;
    while (text.latin.size() < bytes) {
        state = state * 1103515245u + 12345u;
        size_t i = (state >> 16) % latin_lines.size();
        text.add(converted[i], latin_lines[i] + "\n");
    }
    return text;
}

filter_row lat2cyr_row(const char *name, const paired_text &text)
{
    return {lat2cyr,
            {.name = name,
             .env = utf8,
             .stdin_ = text.latin,
             .stdout_ = text.cyrillic}};
}

// Lines longer than a block of the threads, between short ones, which
// the threads do not split: only a run on one CPU tells their bytes.
filter_row lat2cyr_long_lines(const char *name, size_t line_bytes)
{
    filter_row r = lat2cyr_row(name, many_lines(1 << 20, 3));
    for (int round = 0; round < 3; round++) {
        std::string line;
        for (size_t i = 0; line.size() < line_bytes; i++)
            line += latin_lines[i % latin_lines.size()] + " ";
        r.row.stdin_ += line + "\n" + many_lines(1 << 20, 4 + round).latin;
    }
    r.row.stdout_.clear();
    return r;
}

// Every read of translitor's ends among the capitals with two forms and
// their neighbours, or inside a stretch without a place to cut. A row
// with no expected output is checked against its run on one CPU.
const filter_row large_rows[] = {
    translitor_row("ShortLines", prose(6 << 20, 3)),
    translitor_row("OneLongLine", one_line(6 << 20, 5)),
    translitor_row("Stretches", stretches()),
    lat2cyr_row("ShortLines", many_lines(6 << 20, 1)),
    lat2cyr_long_lines("LongLines", 3 << 20),
};

// The row run on one CPU, where the filter keeps to one thread, from a
// file; with no arguments when taskset cannot put it there.
cli_row on_one_cpu_from_file(const filter_row &r)
{
    cli_row row = expanded(r);
    std::vector<std::string> one_cpu = on_one_cpu();
    if (one_cpu.empty())
        return row;
    one_cpu.push_back(program_paths[r.program]);
    row.args.insert(row.args.begin(), one_cpu.begin(), one_cpu.end());
    row.stdio = stdin_file;
    return row;
}

// What that run gives.
run_result run_on_one_cpu(const cli_row &row)
{
    temp_dir dir;
    run_request request;
    request.program = taskset;
    request.args = row.args;
    request.env = with_env(base_env(), row.env);
    request.stdin_path = dir.file("input", row.stdin_);
    return run(request);
}

class LargeInput : public filter_table {
  protected:
    // On several CPUs, the output the row knows, or else the bytes of its
    // run on one CPU.
    void expect_on_threads(stdio_arrangement stdio)
    {
        SKIP_ON_ONE_CPU();
        cli_row row = expanded(GetParam());
        if (row.stdout_.empty()) {
            cli_row alone = on_one_cpu_from_file(GetParam());
            SKIP_WITHOUT_TASKSET(alone.args);
            run_result r = run_on_one_cpu(alone);
            ASSERT_EQ(r.status, 0) << r.err;
            row.stdout_ = r.out;
        }
        row.stdio = stdio;
        expect_row(program_paths[GetParam().program], row);
    }
};

TEST_P(LargeInput, FromFile)
{
    expect_on_threads(stdin_file);
}

TEST_P(LargeInput, ThroughPipe)
{
    expect_on_threads(piped);
}

TEST_P(LargeInput, FromFileOnOneCpu)
{
    cli_row row = on_one_cpu_from_file(GetParam());
    SKIP_WITHOUT_TASKSET(row.args);
    if (!row.stdout_.empty()) {
        expect_row(taskset, row);
        return;
    }
    // Only the status and the silence tell.
    run_result r = run_on_one_cpu(row);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Utf8, LargeInput, testing::ValuesIn(large_rows),
                         filter_row_name);

} // namespace

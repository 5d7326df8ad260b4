// SPDX-License-Identifier: GPL-3.0-or-later
// translitor on inputs of many blocks, which it reads, transforms and
// writes on several threads where it may run on more than one CPU, and on
// one thread on one CPU: a read error after many blocks still writes every
// block before it. Memory does not grow with the length of a line, also
// where the locale needs a conversion, which takes a long line in pieces.

#include "tests/cpus.h"
#include "tests/translitor_support.h"

#include <unistd.h>

namespace {

using namespace translitor_test;

const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};

cli_row large_row(const char *name, const paired_text &text)
{
    return {.name = name,
            .env = utf8,
            .stdin_ = text.cyrillic,
            .stdout_ = text.latin};
}

// The row run on one CPU, where the filter keeps to one thread.
void expect_on_one_cpu(cli_row row)
{
    std::vector<std::string> one_cpu = on_one_cpu();
    SKIP_WITHOUT_TASKSET(one_cpu);
    one_cpu.push_back(program);
    row.args.insert(row.args.begin(), one_cpu.begin(), one_cpu.end());
    expect_row(taskset, row);
}

class LargeInputReadError : public cli_table {};

// The row's input is what the terminal gives.
TEST_P(LargeInputReadError, FromTerminal)
{
    SKIP_ON_ONE_CPU();
    expect_row(program, GetParam());
}

TEST_P(LargeInputReadError, FromTerminalOnOneCpu)
{
    expect_on_one_cpu(GetParam());
}

const paired_text before_error = prose(3 << 20, 9);

// Every block before the error is written, and the unfinished rest up to
// its last letter, which the next character read could still change.
// clang-format off
const cli_row read_error_rows[] = {
    {.name = "AfterManyBlocks", .env = utf8,
     .stdin_ = before_error.cyrillic + "недовршен",
     .stdout_ = before_error.latin + "nedovrše",
     .stderr_ = program + ": error while reading \"standard input\": "
                          "Input/output error\n",
     .status = 1, .stdio = stdin_terminal},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Utf8, LargeInputReadError,
                         testing::ValuesIn(read_error_rows),
                         case_name<cli_row>);

// Words without ASCII, joined by no-break spaces: lines without a single
// ASCII byte. The pieces come out alike whatever stands around them.
paired_text without_ascii(size_t bytes, const std::vector<piece> &pieces,
                          const char *joint = "\u00A0")
{
    paired_text text;
    unsigned state = 7;
    while (text.cyrillic.size() < bytes) {
        state = state * 1103515245u + 12345u;
        const piece &w = pieces[(state >> 16) % pieces.size()];
        if (std::string(w.cyrillic)
                .find_first_of("abcdefghijklmnopqrstuvwxyz"
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
            std::string::npos)
            continue;
        text.add(w.cyrillic, w.latin);
        text.add(joint, joint);
    }
    return text;
}

// The capitals with two forms alone: each has capitals on both sides.
paired_text two_form_capitals(size_t bytes)
{
    paired_text text;
    while (text.cyrillic.size() < bytes)
        text.add("ЉЊЏ", "LJNJDŽ");
    return text;
}

// A row too large to build before it runs, and the limit of the address
// space (ulimit -v) that it runs under: below what holding its longest
// line twice over would take.
struct limited_row {
    const char *name;
    cli_row (*make)(void);
    size_t limit_kib;
};

void PrintTo(const limited_row &row, std::ostream *os)
{
    *os << row.name;
}

const size_t line_limit_kib = 80000;

const limited_row limited_rows[] = {
    {"NoAsciiLine",
     [] { return large_row("NoAsciiLine", without_ascii(48 << 20, words)); },
     line_limit_kib},
    {"TwoFormCapitalsLine",
     [] {
         return large_row("TwoFormCapitalsLine", two_form_capitals(48 << 20));
     },
     line_limit_kib},
    // A line below the length that is converted in pieces is converted
    // whole: up to four times its 16 MB here.
    {"ConvertedNoAsciiLine",
     [] {
         paired_text text = without_ascii(16 << 20, ascii_words);
         return cli_row{.name = "ConvertedNoAsciiLine",
                        .args = {},
                        .env = in_locale("translitor.ISO-8859-5"),
                        .stdin_ = encode(text.cyrillic + "\n", "ISO-8859-5"),
                        .stdout_ = encode(text.latin + "\n", "ISO-8859-5"),
                        .stderr_ = "",
                        .status = 0};
     },
     64000},
    // A line longer than the limit is converted in pieces, cut where a
    // character ends: in GB18030 one falls inside a character, as the
    // Cyrillic letters take two bytes and the blanks one.
    {"ConvertedLongLine",
     [] {
         paired_text before = prose(1 << 20, 11, 0, ascii_words);
         paired_text line = without_ascii(64 << 20, ascii_words);
         return cli_row{
             .name = "ConvertedLongLine",
             .args = {},
             .env = in_locale("translitor.ISO-8859-5"),
             .stdin_ =
                 encode(before.cyrillic + "\n" + line.cyrillic + "\nЉубав\n",
                        "ISO-8859-5"),
             .stdout_ = encode(before.latin + "\n" + line.latin + "\nLjubav\n",
                               "ISO-8859-5"),
             .stderr_ = "",
             .status = 0};
     },
     line_limit_kib},
    {"ConvertedLongLineInGb18030",
     [] {
         // Every character after the first takes two or four bytes, so
         // that none starts at an even offset, where reads from a file end.
         paired_text line = without_ascii(64 << 20, words);
         return cli_row{
             .name = "ConvertedLongLineInGb18030",
             .args = {},
             .env = in_locale("translitor.GB18030"),
             .stdin_ = encode("x" + line.cyrillic + "\nЉубав\n", "GB18030"),
             .stdout_ = encode("x" + line.latin + "\nLjubav\n", "GB18030"),
             .stderr_ = "",
             .status = 0};
     },
     line_limit_kib},
};

class LimitedMemory : public testing::TestWithParam<limited_row> {
  protected:
    // The row under its limit, its input in a file, under taskset with
    // the arguments cpus, or on all CPUs when there are none.
    void expect_within_limit(const std::vector<std::string> &cpus)
    {
#ifdef LEXORA_SANITIZE
        GTEST_SKIP() << "the sanitizers reserve more address space than the "
                        "limit";
#endif
        const limited_row &limited = GetParam();
        cli_row row = limited.make();
        std::string locale = row_locale(row);
        if (locale != "C.UTF-8")
            NEED_LOCALE(locale);
        row.args = {"-c",
                    "ulimit -v " + std::to_string(limited.limit_kib) +
                        " && exec \"$@\"",
                    "sh"};
        if (!cpus.empty()) {
            row.args.push_back(taskset);
            row.args.insert(row.args.end(), cpus.begin(), cpus.end());
        }
        row.args.push_back(program);
        row.stdio = stdin_file;
        expect_row("/bin/sh", row);
    }
};

// A letter that the encoding cannot hold near the end of a line longer
// than the pieces it is converted in: the pieces before come out, and
// then the error.
TEST(LineInPieces, UnconvertibleLetterAfterThePiecesBefore)
{
    NEED_LOCALE("translitor.ISO-8859-5");
    paired_text line = without_ascii(40 << 20, ascii_words);
    std::string latin = encode(line.latin, "ISO-8859-5");
    temp_dir dir;
    run_request request;
    request.program = program;
    request.env = locale_env("translitor.ISO-8859-5");
    request.stdin_path =
        dir.file("input", encode(line.cyrillic + "Ч\nЉубав\n", "ISO-8859-5"));
    run_result r = run(request);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, program +
                         ": error while converting from \"UTF-8\" encoding to "
                         "\"ISO-8859-5\" encoding: Invalid or incomplete "
                         "multibyte or wide character\n");
    EXPECT_GE(r.out.size(), 16u << 20);
    EXPECT_LT(r.out.size(), latin.size());
    EXPECT_TRUE(latin.compare(0, r.out.size(), r.out) == 0)
        << difference(r.out, latin.substr(0, r.out.size()));
}

TEST_P(LimitedMemory, OnThreads)
{
    SKIP_ON_ONE_CPU();
    expect_within_limit({});
}

TEST_P(LimitedMemory, OnOneCpu)
{
    std::vector<std::string> one_cpu = on_one_cpu();
    SKIP_WITHOUT_TASKSET(one_cpu);
    expect_within_limit(one_cpu);
}

INSTANTIATE_TEST_SUITE_P(Lines, LimitedMemory, testing::ValuesIn(limited_rows),
                         case_name<limited_row>);

} // namespace

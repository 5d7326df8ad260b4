// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver through a toy filter of its own: a malformed record
// stops it at once; text that a step holds back waits for the rest, in
// every locale and whatever the reads give; and when memory runs out, the
// blocks before are written first, on several threads as on one.

#include "tests/cpus.h"
#include "tests/harness.h"
#include "tests/translitor_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const std::string toy = STREAM_FILTER_TOY;

// Each record broken in one way, and what the driver says of it.
struct malformed_case {
    const char *name;
    const char *filter; // the toy's name for the record
    const char *message;
};

void PrintTo(const malformed_case &c, std::ostream *os)
{
    *os << c.name;
}

const malformed_case malformed_cases[] = {
    {"NoStep", "no_step", "no step"},
    {"NoCapacity", "no_capacity", "no capacity"},
    {"TooMuchContext", "too_much_context", "too much context"},
    {"StateWithoutSize", "state_without_size",
     "a state without a size, or a size without a state"},
    {"SerialWithSplit", "serial_with_split", "a serial filter with a split"},
    {"PartsWithoutSplit", "parts_without_split",
     "a filter in parts without split"},
};

class MalformedRecord : public testing::TestWithParam<malformed_case> {};

TEST_P(MalformedRecord, AbortsBeforeReading)
{
    const malformed_case &c = GetParam();
    run_request request;
    request.program = toy;
    request.args = {c.filter};
    request.env = base_env({"LC_ALL=C.UTF-8"});
    request.input = "text\n";
    run_result r = run(request);
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, toy + ": malformed stream_filter: " + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Toy, MalformedRecord,
                         testing::ValuesIn(malformed_cases),
                         case_name<malformed_case>);

// The toy's paragraphs: each, up to its blank line, after the number of its
// lines.
std::string counted_paragraphs(const std::string &text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\n\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        std::string paragraph = text.substr(start, end - start);
        size_t lines = 0;
        for (char c : paragraph)
            lines += c == '\n';
        out += "[" + std::to_string(lines) + "]" + paragraph;
        start = end;
    }
    return out;
}

// Paragraphs of one to nine lines, to about bytes in all.
std::string paragraph_text(size_t bytes)
{
    std::string text;
    unsigned state = 7;
    while (text.size() < bytes) {
        state = state * 1103515245u + 12345u;
        size_t lines = 1 + (state >> 16) % 9;
        for (size_t i = 0; i < lines; i++)
            text += "line " + std::to_string(i) + " of " +
                    std::to_string(text.size()) + "\n";
        text += "\n";
    }
    return text + "last paragraph\nwithout its end";
}

// The locales of the driver's three ways: UTF-8 as it comes, runs of
// lines through a conversion, and a line at a time in an encoding with a
// shift state.
const char *const held_locales[] = {"C.UTF-8", "translitor.ISO-8859-5",
                                    "translitor.GB18030",
                                    "translitor.BIG5-HKSCS"};

class HeldText : public testing::TestWithParam<const char *> {
  protected:
    void SetUp() override
    {
        if (std::string(GetParam()) != "C.UTF-8")
            NEED_LOCALE(GetParam());
    }
};

// Far past the first block, with paragraphs across its end.
TEST_P(HeldText, WaitsForTheRestInLargeInput)
{
    std::string text = paragraph_text(3 << 19);
    run_request request;
    request.program = toy;
    request.args = {"paragraphs"};
    request.env = translitor_test::locale_env(GetParam());
    for (bool through_pipe : {false, true}) {
        temp_dir dir;
        request.input.clear();
        request.stdin_path.clear();
        if (through_pipe)
            request.input = text;
        else
            request.stdin_path = dir.file("input", text);
        run_result r = run(request);
        const char *how = through_pipe ? "through a pipe" : "from a file";
        EXPECT_EQ(r.status, 0) << how;
        EXPECT_EQ(r.err, "") << how;
        std::string expected = counted_paragraphs(text);
        EXPECT_TRUE(r.out == expected)
            << how << ": " << difference(r.out, expected);
    }
}

// A few bytes at a time, each read ending inside a line or a paragraph.
TEST_P(HeldText, WaitsForTheRestOfSlowReads)
{
    std::string text = paragraph_text(400);
    temp_dir dir;
    std::string input = dir.file("input", text);
    run_request request;
    request.program = "/bin/sh";
    request.args = {"-c",
                    "i=0; while [ $i -lt $(($(wc -c < \"$1\") / 7 + 1)) ]; do "
                    "dd if=\"$1\" bs=7 skip=$i count=1 2>/dev/null; "
                    "sleep 0.01; i=$((i + 1)); done | \"$2\" paragraphs",
                    "sh", input, toy};
    request.env = translitor_test::locale_env(GetParam());
    run_result r = run(request);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, counted_paragraphs(text));
}

// The locale's name without its punctuation.
std::string locale_case_name(const testing::TestParamInfo<const char *> &info)
{
    std::string name;
    for (const char *c = info.param; *c != '\0'; c++)
        if (isalnum((unsigned char)*c))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Toy, HeldText, testing::ValuesIn(held_locales),
                         locale_case_name);

// The environment of a toy whose malloc is made to fail. AddressSanitizer,
// where it is built in, lets malloc fail as the C library's does, and its
// warning of that failure, which is expected here, goes to standard error
// and not to a log that reports faults. Each sanitizer reads the log's
// path from its own options, the last one read winning, so each is told.
std::vector<std::string> malloc_may_fail_env()
{
    std::vector<std::string> options = {"LC_ALL=C.UTF-8"};
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char *value = getenv(name);
        options.push_back(std::string(name) + "=" +
                          (value != nullptr ? value : "") + ":log_path=stderr");
    }
    options[1] += ":allocator_may_return_null=1";
    return base_env(options);
}

// The sanitizer's warning of the failed allocation, where it is built in,
// comes first on standard error.
void drop_sanitizer_warning(std::string *err)
{
#ifdef LEXORA_SANITIZE
    if (err->rfind("==", 0) == 0)
        err->erase(0, err->find('\n') + 1);
#else
    (void)err;
#endif
}

// Numbered short lines, at least size bytes of them, and in *capitals the
// same in capital letters, as the toy writes them.
std::string numbered_lines(size_t size, std::string *capitals)
{
    std::string lines;
    for (int i = 0; lines.size() < size; i++) {
        std::string line = "line " + std::to_string(i) + " of many\n";
        lines += line;
        for (char &ch : line)
            if (ch >= 'a' && ch <= 'z')
                ch = (char)(ch - 'a' + 'A');
        *capitals += line;
    }
    return lines;
}

// Many short lines, then one line longer than the toy's output room can be
// made for: everything before that line comes out.
struct exhausted_case {
    const char *name;
    const char *filter;
    bool one_cpu;
};

void PrintTo(const exhausted_case &c, std::ostream *os)
{
    *os << c.name;
}

const exhausted_case exhausted_cases[] = {
    {"InPartsOnThreads", "in_parts", false},
    {"SlowPartsOnThreads", "in_parts_slowly", false},
    {"InPartsOnOneCpu", "in_parts", true},
    {"Serial", "serial", false},
};

class MemoryExhausted : public testing::TestWithParam<exhausted_case> {};

TEST_P(MemoryExhausted, WritesTheBlocksBefore)
{
    const exhausted_case &c = GetParam();
    run_request request;
    if (c.one_cpu) {
        request.args = on_one_cpu();
        SKIP_WITHOUT_TASKSET(request.args);
        request.program = taskset;
        request.args.insert(request.args.end(), {toy, c.filter});
    } else {
        if (c.filter != std::string("serial"))
            SKIP_ON_ONE_CPU();
        request.program = toy;
        request.args = {c.filter};
    }
    request.env = malloc_may_fail_env();
    std::string capitals;
    std::string lines = numbered_lines(3u << 20, &capitals);
    std::string input = lines + std::string(2 << 20, 'x') + "\nlast\n";
    // From a file, reads give all that is asked; through a pipe, less.
    for (bool through_pipe : {false, true}) {
        temp_dir dir;
        if (through_pipe)
            request.input = input;
        else
            request.stdin_path = dir.file("input", input);
        run_result r = run(request);
        drop_sanitizer_warning(&r.err);
        const char *how = through_pipe ? "through a pipe" : "from a file";
        EXPECT_EQ(r.status, 1) << how;
        EXPECT_EQ(r.err, toy + ": memory exhausted\n") << how;
        EXPECT_TRUE(r.out == capitals)
            << how << ": " << difference(r.out, capitals);
        request.stdin_path.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Toy, MemoryExhausted,
                         testing::ValuesIn(exhausted_cases),
                         case_name<exhausted_case>);

// A step that runs out of memory where the driver stepped it on a thread
// of its own: on a worker among short lines, or on the reader in a line
// too long to split. The blocks before come out whole, and the message
// once, from the main thread.
struct hungry_case {
    const char *name;
    std::string line; // the line that the step cannot convert
};

void PrintTo(const hungry_case &c, std::ostream *os)
{
    *os << c.name;
}

const hungry_case hungry_cases[] = {
    {"OnAWorker", "a hungry line\n"},
    {"OnTheReader", "hungry " + std::string(3 << 20, 'y') + "\n"},
};

class StepOutOfMemory : public testing::TestWithParam<hungry_case> {};

TEST_P(StepOutOfMemory, WritesTheBlocksBefore)
{
    SKIP_ON_ONE_CPU();
    run_request request;
    request.program = toy;
    request.args = {"hungry"};
    request.env = malloc_may_fail_env();
    std::string capitals;
    std::string lines = numbered_lines(6u << 20, &capitals);
    temp_dir dir;
    request.stdin_path = dir.file("input", lines + GetParam().line + "last\n");
    run_result r = run(request);
    drop_sanitizer_warning(&r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, toy + ": memory exhausted\n");
    ASSERT_LE(r.out.size(), capitals.size());
    EXPECT_TRUE(capitals.compare(0, r.out.size(), r.out) == 0)
        << difference(r.out, capitals.substr(0, r.out.size()));
    // Only the block with the line in it is missing: from a file, one
    // read's worth after the last line end before it.
    EXPECT_LE(capitals.size() - r.out.size(), (256u << 10) + 32)
        << "of " << capitals.size() << " bytes, " << r.out.size()
        << " came out";
}

INSTANTIATE_TEST_SUITE_P(Toy, StepOutOfMemory, testing::ValuesIn(hungry_cases),
                         case_name<hungry_case>);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// lat2cyr on inputs of many blocks, which it converts on several threads
// where it may run on more than one CPU: a worker that runs out of memory,
// and PO messages kept whole wherever a read ends, in every locale.

#include "tests/cpus.h"
#include "tests/harness.h"
#include "tests/translitor_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string program = LAT2CYR_BIN;
const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};

// A block whose output grows past what the workers may allocate, among
// short lines: its worker runs out of memory. Every block before comes
// out, and the message once.
TEST(WorkerOutOfMemory, WritesTheBlocksBefore)
{
#ifdef LEXORA_SANITIZE
    GTEST_SKIP() << "the sanitizers replace malloc themselves, before the "
                    "preloaded one";
#endif
    SKIP_ON_ONE_CPU();
    temp_dir dir;
    // Each "zzz" becomes 3000 letters, 6000 bytes.
    std::string dictionary = dir.file(
        "dictionary", "zzz\t" + [] {
            std::string cyrillic;
            for (int i = 0; i < 3000; i++)
                cyrillic += "ж";
            return cyrillic;
        }() + "\n");
    std::string input;
    for (int i = 0; i < 200000; i++)
        input += "ljubav i njiva broj " + std::to_string(i) + "\n";
    for (int i = 0; i < 100; i++) {
        for (int j = 0; j < 20; j++)
            input += "zzz ";
        input += "\n";
    }
    for (int i = 0; i < 10000; i++)
        input += "kraj " + std::to_string(i) + "\n";
    run_request request;
    request.program = program;
    request.args = {"--dictionary=" + dictionary};
    request.env = base_env(utf8);
    request.stdin_path = dir.file("input", input);
    run_result full = run(request);
    ASSERT_EQ(full.status, 0) << full.err;
    size_t grown = full.out.find("ж");
    ASSERT_NE(grown, std::string::npos);

    request.env =
        base_env({"LC_ALL=C.UTF-8", "LD_PRELOAD=" + std::string(FAILING_MALLOC),
                  "STREAM_FILTER_FAIL_ABOVE=4000000"});
    run_result r = run(request);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, program + ": memory exhausted\n");
    ASSERT_LE(r.out.size(), grown);
    EXPECT_TRUE(full.out.compare(0, r.out.size(), r.out) == 0)
        << difference(r.out, full.out.substr(0, r.out.size()));
    // The block with the first of those lines is the one missing: from a
    // file, at most a read's worth after the line end before it.
    EXPECT_LE(grown - r.out.size(), (256u << 10) + 64)
        << r.out.size() << " bytes came out of the " << grown << " before";
}

// A wrapped message, whose lines the conversion reads together: split
// where a read ends, it would give "Л" "јубав и н" "јива".
const std::string wrapped_entry =
    "msgid \"x\"\nmsgstr \"\"\n\"L\"\n\"jubav i n\"\n\"jiva\"\n\n";
const std::string converted_entry =
    "msgid \"x\"\nmsgstr \"\"\n\"Љ\"\n\"убав и њ\"\n\"ива\"\n\n";

// UTF-8 as it comes, and runs of lines through a conversion.
const char *const po_locales[] = {"C.UTF-8", "translitor.ISO-8859-5",
                                  "translitor.GB18030"};

class WrappedMessage : public testing::TestWithParam<const char *> {
  protected:
    void SetUp() override
    {
        if (locale() != "C.UTF-8")
            NEED_LOCALE(locale());
    }
    std::string locale() const
    {
        return GetParam();
    }
    std::string charset() const
    {
        return locale() == "C.UTF-8" ? "UTF-8" : locale().substr(11);
    }
};

// Entries past the first block of a read, shifted by a comment line so
// that the end of the block falls on each of the entry's bytes in turn.
TEST_P(WrappedMessage, IsWholeAcrossTheFirstBlock)
{
    run_request request;
    request.program = program;
    request.args = {"--po"};
    request.env = translitor_test::locale_env(locale());
    for (size_t shift = 0; shift < wrapped_entry.size(); shift++) {
        // Built by appending: GCC 12 warns falsely (-Wrestrict) of
        // "#" + std::string(shift, '.') in this function.
        std::string comment = "#";
        comment.append(shift, '.');
        comment += "\n";
        std::string input = comment, expected = comment;
        while (input.size() < (256u << 10) + 4 * wrapped_entry.size()) {
            input += wrapped_entry;
            expected += converted_entry;
        }
        temp_dir dir;
        request.stdin_path =
            dir.file("input", translitor_test::encode(input, charset()));
        run_result r = run(request);
        EXPECT_EQ(r.status, 0) << "shifted by " << shift;
        EXPECT_EQ(r.err, "") << "shifted by " << shift;
        std::string encoded = translitor_test::encode(expected, charset());
        EXPECT_TRUE(r.out == encoded)
            << "shifted by " << shift << ": " << difference(r.out, encoded);
    }
}

// The entry a few bytes at a time from a pipe.
TEST_P(WrappedMessage, IsWholeFromSlowReads)
{
    temp_dir dir;
    std::string input =
        dir.file("input", translitor_test::encode(wrapped_entry + wrapped_entry,
                                                  charset()));
    run_request request;
    request.program = "/bin/sh";
    request.args = {"-c",
                    "i=0; while [ $i -lt $(($(wc -c < \"$1\") / 5 + 1)) ]; do "
                    "dd if=\"$1\" bs=5 skip=$i count=1 2>/dev/null; "
                    "sleep 0.01; i=$((i + 1)); done | \"$2\" --po",
                    "sh", input, program};
    request.env = translitor_test::locale_env(locale());
    run_result r = run(request);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, translitor_test::encode(converted_entry + converted_entry,
                                             charset()));
}

std::string po_case_name(const testing::TestParamInfo<const char *> &info)
{
    std::string name;
    for (const char *c = info.param; *c != '\0'; c++)
        if (isalnum((unsigned char)*c))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Locales, WrappedMessage, testing::ValuesIn(po_locales),
                         po_case_name);

} // namespace

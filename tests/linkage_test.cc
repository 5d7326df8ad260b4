// SPDX-License-Identifier: GPL-3.0-or-later
// The programs must start as fast as C programs: their only run-time
// dependency is the C library, with its dynamic loader.

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

// What readelf shows of a program's dynamic linking.
struct linkage {
    std::string problem; // why readelf could not tell, when it could not
    bool readelf_missing = false;
    std::vector<std::string> needed; // the DT_NEEDED entries, in order
    std::string loader;              // the interpreter's file name
};

linkage read_linkage(const std::string &program)
{
    linkage l;
    run_request request;
    request.program = "/usr/bin/readelf";
    request.args = {"--dynamic", "--program-headers", "--wide", program};
    run_result r = run(request);
    if (r.status != 0) {
        l.readelf_missing = r.status == 125 || r.status == 127;
        l.problem = "readelf " + program + " (status " +
                    std::to_string(r.status) + "): " + r.err;
        return l;
    }
    auto bracketed = [](const std::string &line, const char *label) {
        size_t open = line.find(label);
        if (open == std::string::npos)
            return std::string();
        open += strlen(label);
        return line.substr(open, line.find(']', open) - open);
    };
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::string library = bracketed(line, "Shared library: [");
        if (!library.empty())
            l.needed.push_back(library);
        std::string interpreter =
            bracketed(line, "Requesting program interpreter: ");
        if (!interpreter.empty())
            l.loader = interpreter.substr(interpreter.rfind('/') + 1);
    }
    return l;
}

// The libraries a program needs besides the C library and its loader. The
// loader is the program's own interpreter: on aarch64 it holds the stack
// protector's guard, so a program built with -fstack-protector-strong
// needs it by name there.
std::vector<std::string> beyond_the_c_library(const linkage &l)
{
    std::vector<std::string> others;
    for (const std::string &library : l.needed)
        if (library != "libc.so.6" && library != l.loader)
            others.push_back(library);
    return others;
}

class Linkage : public testing::TestWithParam<const char *> {};

TEST_P(Linkage, NeedsOnlyTheCLibrary)
{
#ifdef LEXORA_SANITIZE
    GTEST_SKIP() << "sanitizer runtimes add their own libraries";
#endif
    linkage l = read_linkage(GetParam());
    if (l.readelf_missing)
        GTEST_SKIP() << "readelf cannot run here: " << l.problem;
    ASSERT_EQ(l.problem, "");
    EXPECT_EQ(beyond_the_c_library(l), std::vector<std::string>{});
    EXPECT_EQ(std::count(l.needed.begin(), l.needed.end(), "libc.so.6"), 1)
        << testing::PrintToString(l.needed);
}

// Each program is known by the last component of its path.
std::string binary_name(const testing::TestParamInfo<const char *> &info)
{
    return strrchr(info.param, '/') + 1;
}

INSTANTIATE_TEST_SUITE_P(Programs, Linkage,
                         testing::Values(HOSTNAME_BIN, TRANSLITOR_BIN,
                                         PAGEFETCH_BIN, LAT2CYR_BIN),
                         binary_name);

// This test program is C++ through and through: the same check names the
// libraries that the programs must do without.
TEST(Linkage, RefusesTheCxxRuntime)
{
#ifdef LEXORA_SANITIZE
    GTEST_SKIP() << "sanitizer runtimes add their own libraries";
#endif
    char self[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
    linkage l = read_linkage(self);
    if (l.readelf_missing)
        GTEST_SKIP() << "readelf cannot run here: " << l.problem;
    ASSERT_EQ(l.problem, "");
    EXPECT_NE(l.loader, "");
    std::vector<std::string> others = beyond_the_c_library(l);
    EXPECT_NE(std::find(others.begin(), others.end(), "libstdc++.so.6"),
              others.end())
        << testing::PrintToString(l.needed);
    EXPECT_EQ(std::find(others.begin(), others.end(), l.loader), others.end());
}

} // namespace

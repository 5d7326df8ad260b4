// SPDX-License-Identifier: GPL-3.0-or-later
// The programs must start as fast as C programs: their only run-time
// dependency is the C library.

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <sstream>

#include <string.h>

namespace {

class Linkage : public testing::TestWithParam<const char *> {};

TEST_P(Linkage, NeedsOnlyTheCLibrary)
{
#ifdef LEXORA_SANITIZE
    GTEST_SKIP() << "sanitizer runtimes add their own libraries";
#endif
    run_request request;
    request.program = "/usr/bin/readelf";
    request.args = {"--dynamic", "--wide", GetParam()};
    run_result r = run(request);
    if (r.status == 125 || r.status == 127)
        GTEST_SKIP() << "readelf cannot run here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> needed;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto open = line.find("Shared library: [");
        if (open != std::string::npos)
            needed.push_back(
                line.substr(open + 17, line.find(']') - open - 17));
    }
    EXPECT_EQ(needed, std::vector<std::string>{"libc.so.6"});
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

} // namespace

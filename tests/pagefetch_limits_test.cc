// SPDX-License-Identifier: GPL-3.0-or-later
// pagefetch's bounds with the real wget, lynx and curl against the loopback
// HTTP server: the idle limit, with a build of pagefetch whose limit is a
// few seconds, so that a stall is waited out quickly, and a file-size limit
// (ulimit -f) on the capture file.

#include "tests/pagefetch_helpers.h"

#include <gtest/gtest.h>

#include <time.h>

#include <filesystem>
#include <ostream>

namespace {

const std::string FILE_CONTENTS = "the local file\n";
const int LIMIT = PAGEFETCH_TEST_IDLE_SECONDS;

struct limit_row {
    const char *name;
    const char *tool;
    std::string path; // on the loopback server
    std::string out;  // the document, or FILE_CONTENTS
    // With FILE_CONTENTS: a text that follows " failed.\n", where
    // {tmpdir} stands for TMPDIR. pagefetch's messages begin with the path
    // of the binary under test.
    std::string reason;
    int min_seconds, max_seconds; // the whole run's bounds
    // When not 0, the shell's "ulimit -f" before pagefetch starts.
    int file_size_limit = 0;
};

void PrintTo(const limit_row &row, std::ostream *os)
{
    *os << row.name << ": " << row.tool << " " << row.path;
}

class PagefetchLimit : public testing::TestWithParam<limit_row> {};

TEST_P(PagefetchLimit, HoldsTheBound)
{
    const limit_row &row = GetParam();
    SKIP_WITHOUT_LOOPBACK_NETWORK();
    const loopback_server &server = shared_loopback_server();
    ASSERT_EQ(server.error, "");
    temp_dir dir;
    std::string bin = dir.path + "/bin";
    SKIP_WITHOUT_TOOL(bin, row.tool);

    std::string file = dir.file("file", FILE_CONTENTS);
    std::string url = server.url(row.path);
    // The shell sets the limit and then becomes pagefetch.
    std::string script = "exec \"$0\" \"$@\"";
    if (row.file_size_limit != 0)
        script = "ulimit -f " + std::to_string(row.file_size_limit) + " && " +
                 script;
    run_request s = pagefetch_request(
        dir.path, {"-c", script, PAGEFETCH_SHORT_IDLE_BIN, url, file},
        {"PATH=" + bin, "HOME=" + dir.path, "TMPDIR=" + dir.path});
    s.program = "/bin/sh";
    s.argv0 = "sh";
    s.timeout_seconds = row.max_seconds + 30;
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    run_result r = run(s);
    clock_gettime(CLOCK_MONOTONIC, &end);
    double seconds = (double)(end.tv_sec - start.tv_sec) +
                     (double)(end.tv_nsec - start.tv_nsec) / 1e9;

    EXPECT_TRUE(r.out == row.out)
        << "output of " << r.out.size() << " bytes, expected " << row.out.size()
        << "; begins: " << r.out.substr(0, 80);
    EXPECT_EQ(r.status, 0) << "signal " << r.signal;
    EXPECT_GE(seconds, row.min_seconds);
    EXPECT_LE(seconds, row.max_seconds);
    std::string retrieving = "Retrieving " + url + "...";
    if (row.out != FILE_CONTENTS) {
        EXPECT_EQ(r.err, retrieving + " done.\n");
        return;
    }
    std::string line = retrieving + " failed.\n";
    EXPECT_EQ(r.err.substr(0, line.size()), line);
    std::string reason = row.reason;
    size_t at = reason.find("{tmpdir}");
    if (at != std::string::npos)
        reason.replace(at, 8, dir.path);
    EXPECT_NE(r.err.find(reason, line.size()), std::string::npos) << r.err;
}

std::vector<limit_row> limit_rows()
{
    const std::string file = FILE_CONTENTS;
    const std::string trickle = SERVER_TRICKLE_DOCUMENT;
    // A byte every two thirds of the limit, the first one as late: never
    // given up. Four bytes take four such pauses.
    const int pause_ms = LIMIT * 2000 / 3;
    const std::string slow = "/trickle?" + std::to_string(pause_ms);
    const int trickle_seconds = 4 * pause_ms / 1000;
    // The same pauses before each piece of the status line and headers,
    // which some tools receive without read(2).
    const std::string slow_head = "/header-trickle?" + std::to_string(pause_ms);
    const int head_seconds = SERVER_HEADER_PIECES * pause_ms / 1000;
    // Given up once the limit has passed without a byte; the tool then has
    // up to two seconds to end.
    auto idle = [](const char *tool) {
        return std::string(": no data came through ") + tool + " for " +
               std::to_string(LIMIT) + " seconds\n";
    };
    const int given_up = LIMIT + 6;
    // 1000 blocks of at most 1024 bytes, while the document has 5 MiB.
    const std::string too_large =
        ": error writing the temporary file in \"{tmpdir}\": File too "
        "large\n";
    return {
        {"WgetByteNowAndThen", "wget", slow, trickle, "", trickle_seconds,
         trickle_seconds + 10},
        {"CurlByteNowAndThen", "curl", slow, trickle, "", trickle_seconds,
         trickle_seconds + 10},
        {"LynxByteNowAndThen", "lynx", slow, trickle, "", trickle_seconds,
         trickle_seconds + 10},
        {"WgetHeaderNowAndThen", "wget", slow_head, trickle, "", head_seconds,
         head_seconds + 10},
        {"CurlHeaderNowAndThen", "curl", slow_head, trickle, "", head_seconds,
         head_seconds + 10},
        {"LynxHeaderNowAndThen", "lynx", slow_head, trickle, "", head_seconds,
         head_seconds + 10},
        // The headers and the first bytes come, then nothing.
        {"WgetPauseInTheBody", "wget", "/pause", file, idle("wget"), LIMIT,
         given_up},
        {"CurlPauseInTheBody", "curl", "/pause", file, idle("curl"), LIMIT,
         given_up},
        {"LynxPauseInTheBody", "lynx", "/pause", file, idle("lynx"), LIMIT,
         given_up},
        // No answer at all.
        {"WgetNoAnswer", "wget", "/stall", file, idle("wget"), LIMIT, given_up},
        {"CurlNoAnswer", "curl", "/stall", file, idle("curl"), LIMIT, given_up},
        {"LynxNoAnswer", "lynx", "/stall", file, idle("lynx"), LIMIT, given_up},
        // wget and curl write the capture file themselves and report the
        // failing write; pagefetch writes it for lynx. Either way the
        // reason is given and FILE is delivered.
        {"WgetFileSizeLimit", "wget", "/large", file, too_large, 0, 20, 1000},
        {"CurlFileSizeLimit", "curl", "/large", file, too_large, 0, 20, 1000},
        {"LynxFileSizeLimit", "lynx", "/large", file, too_large, 0, 20, 1000},
    };
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, PagefetchLimit, testing::ValuesIn(limit_rows()),
    [](const testing::TestParamInfo<limit_row> &param_info) {
        return std::string(param_info.param.name);
    });

} // namespace

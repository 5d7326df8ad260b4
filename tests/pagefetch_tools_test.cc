// pagefetch with the real wget, lynx and curl against a loopback HTTP
// server on 127.0.0.1. Each run's search path holds only the tool under
// test, so the chain picks that tool.

#include "tests/pagefetch_helpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>

namespace {

const std::string FILE_CONTENTS = "the local file\n";

// lynx warns about every user agent that does not name it.
const std::string LYNX_WARNING =
    "Warning: User-Agent string does not contain \"Lynx\" or \"L_y_n_x\"!\n";

enum scenario {
    DOCUMENT,   // 200
    NOT_FOUND,  // 404
    REDIRECT,   // 302 to the document
    REFUSED,    // nothing listens on the port
    CUT_SHORT,  // the connection closes before Content-Length is reached
    USER_AGENT, // the server answers with the User-Agent it saw
    GLOB,       // braces and brackets in the URL
    LOOKS_LIKE_VERSION,     // "--version"
    LOOKS_LIKE_OUTPUT,      // "-o" with a file name
    LOOKS_LIKE_LONG_OUTPUT, // "--output-document=" with a file name
};

enum expected_output { THE_DOCUMENT, THE_FILE, ERROR_PAGE, PART, AGENT };

struct tool_case {
    const char *tool;
    scenario what;
    expected_output out;
    bool quiet = true;
};

void PrintTo(const tool_case &c, std::ostream *os)
{
    *os << c.tool << " " << (int)c.what;
}

class PagefetchRealTool : public testing::TestWithParam<tool_case> {
  protected:
    static loopback_server *server;
    static void SetUpTestSuite()
    {
        server = new loopback_server;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
};

loopback_server *PagefetchRealTool::server = nullptr;

std::string tool_path(const std::string &tool)
{
    for (const char *dir : {"/usr/bin/", "/bin/"})
        if (access((dir + tool).c_str(), X_OK) == 0)
            return dir + tool;
    return "";
}

TEST_P(PagefetchRealTool, DeliversTheDocumentOrExactlyFile)
{
    const tool_case &c = GetParam();
    std::string installed = tool_path(c.tool);
    if (installed.empty())
        GTEST_SKIP() << c.tool << " is not installed";
    ASSERT_EQ(server->error, "");

    temp_dir dir;
    std::string bin = dir.path + "/bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(installed, bin + "/" + c.tool);
    std::string file = dir.file("file", FILE_CONTENTS);
    std::string written = dir.path + "/written";
    std::vector<std::string> env = {"PATH=" + bin, "HOME=" + dir.path,
                                    "TMPDIR=" + dir.path};

    refusing_port refusing;
    std::string url;
    switch (c.what) {
    case DOCUMENT:
        url = server->url("/doc");
        break;
    case NOT_FOUND:
        url = server->url("/missing");
        break;
    case REDIRECT:
        url = server->url("/redirect");
        break;
    case REFUSED:
        url = "http://127.0.0.1:" + std::to_string(refusing.port) + "/doc";
        break;
    case CUT_SHORT:
        url = server->url("/short");
        break;
    case USER_AGENT:
        url = server->url("/agent");
        break;
    case GLOB:
        url = server->url("/{doc,agent}[1-2]");
        break;
    case LOOKS_LIKE_VERSION:
        url = "--version";
        break;
    case LOOKS_LIKE_OUTPUT:
        url = "-o" + written;
        break;
    case LOOKS_LIKE_LONG_OUTPUT:
        url = "--output-document=" + written;
        break;
    }
    if (c.what >= LOOKS_LIKE_VERSION)
        // Taken as a URL, such a word names a host; wget and curl ask the
        // loopback server for it as a proxy instead of looking the name up.
        env.push_back("http_proxy=" + server->url("/"));

    // pagefetch's own options end at "--" too.
    std::vector<std::string> args = {"--", url, file};
    if (c.quiet)
        args.insert(args.begin(), "-q");
    run_request s = pagefetch_request(dir.path, args, env);
    s.timeout_seconds = 25;
    run_result r = run(s);

    std::string out;
    switch (c.out) {
    case THE_DOCUMENT:
        out = SERVER_DOCUMENT;
        break;
    case THE_FILE:
        out = FILE_CONTENTS;
        break;
    case ERROR_PAGE:
        out = SERVER_ERROR_PAGE;
        break;
    case PART:
        out = SERVER_SHORT_SENT;
        break;
    case AGENT:
        out = "pagefetch\n";
        break;
    }
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(written));

    bool lynx = std::string(c.tool) == "lynx";
    std::string opening = c.quiet ? "" : "Retrieving " + url + "...";
    std::string closing = c.quiet             ? ""
                          : c.out == THE_FILE ? " failed.\n"
                                              : " done.\n";
    if (lynx && c.out == THE_FILE) {
        // lynx explains its failure in words of its own after the warning.
        std::string start = opening + LYNX_WARNING;
        EXPECT_EQ(r.err.substr(0, start.size()), start);
        EXPECT_NE(r.err.find("lynx: Can't access startfile"), std::string::npos)
            << r.err;
        EXPECT_TRUE(r.err.ends_with(closing)) << r.err;
    } else {
        EXPECT_EQ(r.err, opening + (lynx ? LYNX_WARNING : "") + closing);
    }
}

// lynx exits with 0 whatever the server answers, and after a body that was
// cut short: pagefetch then delivers what lynx wrote. wget and curl report
// both as failures, and pagefetch delivers FILE.
const tool_case tool_cases[] = {
    {"wget", DOCUMENT, THE_DOCUMENT},
    {"wget", DOCUMENT, THE_DOCUMENT, false},
    {"wget", NOT_FOUND, THE_FILE},
    {"wget", NOT_FOUND, THE_FILE, false},
    {"wget", REDIRECT, THE_DOCUMENT},
    {"wget", REFUSED, THE_FILE},
    {"wget", CUT_SHORT, THE_FILE},
    {"wget", USER_AGENT, AGENT},
    {"wget", GLOB, THE_FILE},
    {"wget", LOOKS_LIKE_VERSION, THE_FILE},
    {"wget", LOOKS_LIKE_OUTPUT, THE_FILE},
    {"wget", LOOKS_LIKE_LONG_OUTPUT, THE_FILE},

    {"curl", DOCUMENT, THE_DOCUMENT},
    {"curl", DOCUMENT, THE_DOCUMENT, false},
    {"curl", NOT_FOUND, THE_FILE},
    {"curl", NOT_FOUND, THE_FILE, false},
    {"curl", REDIRECT, THE_DOCUMENT},
    {"curl", REFUSED, THE_FILE},
    {"curl", CUT_SHORT, THE_FILE},
    {"curl", USER_AGENT, AGENT},
    {"curl", GLOB, THE_FILE},
    {"curl", LOOKS_LIKE_VERSION, THE_FILE},
    {"curl", LOOKS_LIKE_OUTPUT, THE_FILE},
    {"curl", LOOKS_LIKE_LONG_OUTPUT, THE_FILE},

    {"lynx", DOCUMENT, THE_DOCUMENT},
    {"lynx", DOCUMENT, THE_DOCUMENT, false},
    {"lynx", NOT_FOUND, ERROR_PAGE},
    {"lynx", REDIRECT, THE_DOCUMENT},
    {"lynx", REFUSED, THE_FILE},
    {"lynx", REFUSED, THE_FILE, false},
    {"lynx", CUT_SHORT, PART},
    {"lynx", USER_AGENT, AGENT},
    {"lynx", GLOB, ERROR_PAGE},
    {"lynx", LOOKS_LIKE_VERSION, THE_FILE},
    {"lynx", LOOKS_LIKE_OUTPUT, THE_FILE},
    {"lynx", LOOKS_LIKE_LONG_OUTPUT, THE_FILE},
};

const char *const scenario_names[] = {
    "Document",
    "NotFound",
    "Redirect",
    "Refused",
    "CutShort",
    "UserAgent",
    "Glob",
    "LooksLikeVersion",
    "LooksLikeOutput",
    "LooksLikeLongOutput",
};

INSTANTIATE_TEST_SUITE_P(
    Loopback, PagefetchRealTool, testing::ValuesIn(tool_cases),
    [](const testing::TestParamInfo<tool_case> &param_info) {
        return std::string(param_info.param.tool) +
               scenario_names[param_info.param.what] +
               (param_info.param.quiet ? "" : "WithProgress");
    });

} // namespace

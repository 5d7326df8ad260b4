// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages: each renders without a warning in every locale and on
// every device that man uses, and describes what the program's help lists.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// ------------------------------------------------------------ manual pages

struct page_case {
    const char *name;
    const char *source; // below man/
    const char *program;
};

void PrintTo(const page_case &c, std::ostream *os)
{
    *os << c.source;
}

class ManPage : public testing::TestWithParam<page_case> {
  protected:
    void SetUp() override
    {
        if (tool("groff").empty())
            GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
    }

    std::string page() const
    {
        return source_dir + "/man/" + GetParam().source;
    }
};

// groff's own check, on the terminal device of a UTF-8 locale.
TEST_P(ManPage, RendersWithoutWarnings)
{
    run_result r =
        run_tool(tool("groff"), {"-man", "-Tutf8", "-ww", "-z", page()});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_P(ManPage, DescribesEveryOptionOfTheHelp)
{
    run_result rendered =
        run_tool(tool("groff"), {"-man", "-Tutf8", "-P-cbou", page()},
                 {"LC_ALL=C.UTF-8"});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    run_result help = run_tool(GetParam().program, {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;

    int options = 0;
    for (const std::string &line : lines_of(help.out)) {
        if (!line.starts_with("  -"))
            continue;
        // The option names stand before the description, in column 31.
        std::istringstream names(line.substr(0, 30));
        for (std::string name; std::getline(names >> std::ws, name, ' ');) {
            if (name.ends_with(","))
                name.pop_back();
            if (!name.starts_with("-"))
                continue;
            options++;
            EXPECT_NE(rendered.out.find(name), std::string::npos)
                << name << " is not in the page";
        }
    }
    EXPECT_GE(options, 4);
    for (const char *section :
         {"\nSYNOPSIS\n", "\nOPTIONS\n", "\nEXIT STATUS\n", "\nENVIRONMENT\n",
          "\nEXAMPLES\n"})
        EXPECT_NE(rendered.out.find(section), std::string::npos) << section;
}

// The NAME line is what whatis and apropos show, and it stays one line in
// an 80-column terminal.
TEST_P(ManPage, NameLineFitsEightyColumns)
{
    std::vector<std::string> source = lines_of(read_file(page()));
    auto heading = std::find(source.begin(), source.end(), ".SH NAME");
    ASSERT_TRUE(heading != source.end() && heading + 1 != source.end());
    std::string name = heading[1];
    for (size_t at; (at = name.find("\\-")) != std::string::npos;)
        name.erase(at, 1);
    EXPECT_LE(name.size(), 80u) << name;

    run_result r = run_tool(tool("groff"),
                            {"-man", "-Tascii", "-P-cbou", "-rLL=80n", page()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rendered = lines_of(r.out);
    auto title = std::find(rendered.begin(), rendered.end(), "NAME");
    ASSERT_TRUE(title != rendered.end()) << r.out;
    ASSERT_GE(rendered.end() - title, 3);
    EXPECT_EQ(title[2], "")
        << "NAME takes more than one line: " << title[1] << "\n"
        << title[2];
    EXPECT_LE(title[1].size(), 80u) << title[1];
}

const page_case pages[] = {
    {"Translitor", "translitor.1", TRANSLITOR_BIN},
    {"Lat2cyr", "lat2cyr.1", LAT2CYR_BIN},
    {"Pagefetch", "pagefetch.1", PAGEFETCH_BIN},
    {"Hostname", "hostname.1", HOSTNAME_BIN},
};

INSTANTIATE_TEST_SUITE_P(Pages, ManPage, testing::ValuesIn(pages),
                         case_name<page_case>);

// How man renders a page: as lintian checks it, on the ASCII device, and
// as a user sees it in the locale's own device.
struct render_case {
    const char *name;
    const char *locale;
    std::vector<std::string> options; // before the page's path
    bool ascii;                       // the output must be ASCII
};

const render_case renders[] = {
    {"LintianC",
     "C",
     {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z"},
     false},
    {"LintianUtf8",
     "C.UTF-8",
     {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z"},
     false},
    {"AsciiC", "C", {"--warnings", "-l", "-Tascii"}, true},
    {"AsciiUtf8", "C.UTF-8", {"--warnings", "-l", "-Tascii"}, true},
    {"TerminalC", "C", {"--warnings", "-l"}, true},
    {"TerminalUtf8", "C.UTF-8", {"--warnings", "-l"}, false},
};

// Every page in every rendering.
struct page_render_case {
    std::string name;
    page_case page;
    render_case render;
};

void PrintTo(const page_render_case &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<page_render_case> page_renders()
{
    std::vector<page_render_case> cases;
    for (const page_case &page : pages)
        for (const render_case &render : renders)
            cases.push_back(
                {page.name + std::string(render.name), page, render});
    return cases;
}

class ManRender : public testing::TestWithParam<page_render_case> {};

// A letter that a device cannot show is a warning; in the C locale the
// pages name such letters instead.
TEST_P(ManRender, WithoutWarnings)
{
    if (tool("man").empty())
        GTEST_SKIP() << "man is not installed (Debian: man-db)";
    const page_case &page = GetParam().page;
    const render_case &render = GetParam().render;
    std::vector<std::string> args = render.options;
    args.push_back(source_dir + "/man/" + page.source);
    run_result r =
        run_tool(tool("man"), args, {std::string("LC_ALL=") + render.locale});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.out.empty());
    if (render.ascii) {
        EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(),
                                [](unsigned char c) { return c < 0x80; }))
            << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManRender, testing::ValuesIn(page_renders()),
                         case_name<page_render_case>);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages: each renders without a warning in every locale and on
// every device that man uses, and describes what the program's help lists.
// The Serbian translations keep to their English pages, render as lintian
// renders them, and are what man shows in a Serbian locale.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

// ------------------------------------------------------------ manual pages

struct page_case {
    const char *name;
    const char *source; // below man/, configured in the build directory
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
        return build_dir + "/man/" + GetParam().source;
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

// ------------------------------------------------------------ translations

// A translation's skeleton: its .SH, .SS and .TP lines by kind, in order,
// so that a section, a subsection or an entry of a list that is added to
// one page and not to the other shows.
std::vector<std::string> skeleton(const std::vector<std::string> &lines)
{
    std::vector<std::string> kinds;
    for (const std::string &line : lines)
        for (const char *macro : {".SH", ".SS", ".TP"})
            if (line == macro || line.starts_with(std::string(macro) + " "))
                kinds.push_back(macro);
    return kinds;
}

// The option names a page mentions, written \- or \-\- in roff and not
// inside a word (so not lexora\-tools): --dictionary, -q, -useragent.
std::set<std::string> option_names(const std::string &text)
{
    std::set<std::string> names;
    for (size_t at = 0; (at = text.find("\\-", at)) != std::string::npos;) {
        if (at > 0 &&
            (isalnum((unsigned char)text[at - 1]) || text[at - 1] == '-')) {
            at += 2;
            continue;
        }
        std::string name = "-";
        size_t end = at + 2;
        if (text.compare(end, 2, "\\-") == 0) {
            name += "-";
            end += 2;
        }
        if (end >= text.size() || !isalpha((unsigned char)text[end])) {
            at = end;
            continue;
        }
        while (end < text.size()) {
            unsigned char c = text[end];
            if (isalnum(c) || c == '_') {
                name += (char)c;
                end++;
            } else if (text.compare(end, 2, "\\-") == 0 &&
                       end + 2 < text.size() &&
                       isalnum((unsigned char)text[end + 2])) {
                name += "-";
                end += 2;
            } else {
                break;
            }
        }
        names.insert(name);
        at = end;
    }
    return names;
}

// The examples: the lines between .EX and .EE, each block as it stands.
std::vector<std::string> examples(const std::vector<std::string> &lines)
{
    std::vector<std::string> blocks;
    bool inside = false;
    for (const std::string &line : lines) {
        if (line == ".EX") {
            inside = true;
            blocks.emplace_back();
        } else if (line == ".EE") {
            inside = false;
        } else if (inside) {
            blocks.back() += line + "\n";
        }
    }
    return blocks;
}

// The command a NAME line names, before " \- ".
std::string named_command(const std::vector<std::string> &lines)
{
    for (size_t i = 0; i + 1 < lines.size(); i++)
        if (lines[i].starts_with(".SH "))
            return lines[i + 1].substr(0, lines[i + 1].find(" \\- "));
    return "";
}

const page_case translations[] = {
    {"Translitor", "sr/translitor.1", TRANSLITOR_BIN},
    {"Lat2cyr", "sr/lat2cyr.1", LAT2CYR_BIN},
    {"Pagefetch", "sr/pagefetch.1", PAGEFETCH_BIN},
    {"Hostname", "sr/hostname.1", HOSTNAME_BIN},
};

class Translation : public testing::TestWithParam<page_case> {};

// A translation has the sections, the options and the examples of its
// English page, so that the two cannot drift apart unnoticed.
TEST_P(Translation, KeepsToTheEnglishPage)
{
    std::string source = GetParam().source;
    std::string english_text =
        read_file(source_dir + "/man/" + source.substr(source.find('/') + 1));
    std::string translated_text = read_file(source_dir + "/man/" + source);
    std::vector<std::string> english = lines_of(english_text);
    std::vector<std::string> translated = lines_of(translated_text);
    ASSERT_FALSE(translated.empty());

    EXPECT_EQ(skeleton(translated), skeleton(english));
    EXPECT_EQ(option_names(translated_text), option_names(english_text));
    EXPECT_EQ(examples(translated), examples(english));
    EXPECT_EQ(named_command(translated), named_command(english));
    EXPECT_TRUE(has_cyrillic(translated_text));
}

INSTANTIATE_TEST_SUITE_P(Pages, Translation, testing::ValuesIn(translations),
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

// Every page of the list in each of the first render_count renderings.
template <size_t page_count>
std::vector<page_render_case>
page_renders(const page_case (&list)[page_count],
             size_t render_count = std::size(renders))
{
    std::vector<page_render_case> cases;
    for (const page_case &page : list)
        for (const render_case &render : renders) {
            if (&render - renders >= (ptrdiff_t)render_count)
                break;
            cases.push_back(
                {page.name + std::string(render.name), page, render});
        }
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
    args.push_back(build_dir + "/man/" + page.source);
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

INSTANTIATE_TEST_SUITE_P(Pages, ManRender,
                         testing::ValuesIn(page_renders(pages)),
                         case_name<page_render_case>);

// The Serbian pages, in Cyrillic and in the Latin script the build writes,
// as lintian renders them: Serbian has no rendering on an ASCII device.
const page_case serbian_pages[] = {
    {"CyrillicTranslitor", "sr/translitor.1", TRANSLITOR_BIN},
    {"CyrillicLat2cyr", "sr/lat2cyr.1", LAT2CYR_BIN},
    {"CyrillicPagefetch", "sr/pagefetch.1", PAGEFETCH_BIN},
    {"CyrillicHostname", "sr/hostname.1", HOSTNAME_BIN},
    {"LatinTranslitor", "sr@latin/translitor.1", TRANSLITOR_BIN},
    {"LatinLat2cyr", "sr@latin/lat2cyr.1", LAT2CYR_BIN},
    {"LatinPagefetch", "sr@latin/pagefetch.1", PAGEFETCH_BIN},
    {"LatinHostname", "sr@latin/hostname.1", HOSTNAME_BIN},
};

INSTANTIATE_TEST_SUITE_P(Serbian, ManRender,
                         testing::ValuesIn(page_renders(serbian_pages, 2)),
                         case_name<page_render_case>);

// man finds the installed Serbian pages for a Serbian locale, in the
// script the locale names, and the English ones otherwise.
struct locale_case {
    const char *name;
    const char *lang;
    const char *heading; // the first section's heading, rendered
    const char *named;   // the rendered NAME line
};

void PrintTo(const locale_case &c, std::ostream *os)
{
    *os << c.name;
}

class InstalledManPages : public testing::TestWithParam<locale_case> {};

TEST_P(InstalledManPages, ShownInTheLocalesLanguage)
{
    if (tool("man").empty())
        GTEST_SKIP() << "man is not installed (Debian: man-db)";
    SKIP_WITHOUT_LOCALE("sr_RS.UTF-8", "sr_RS", "UTF-8");
    SKIP_WITHOUT_LOCALE("sr_RS.UTF-8@latin", "sr_RS@latin", "UTF-8");
    temp_dir dest;
    run_result r = install_into(dest.path, "/usr");
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    const locale_case &c = GetParam();
    r = run_tool(tool("man"), {"-P", "cat", "lat2cyr"},
                 {"MANPATH=" + dest.path + "/usr/share/man",
                  std::string("LANG=") + c.lang, "LC_ALL=", "LANGUAGE=",
                  "MANWIDTH=80", "LOCPATH=" + test_locale_dir()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[2], c.heading) << r.out;
    EXPECT_EQ(lines[3], c.named) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, InstalledManPages,
    testing::Values(
        locale_case{"Cyrillic", "sr_RS.UTF-8", "ИМЕ",
                    "       lat2cyr - пресловљава српски текст са латинице "
                    "на ћирилицу"},
        locale_case{"Latin", "sr_RS.UTF-8@latin", "IME",
                    "       lat2cyr - preslovljava srpski tekst sa latinice "
                    "na ćirilicu"},
        locale_case{"English", "C.UTF-8", "NAME",
                    "       lat2cyr - recode Serbian text from Latin to "
                    "Cyrillic script"}),
    case_name<locale_case>);

} // namespace

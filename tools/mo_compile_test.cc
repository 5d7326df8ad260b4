// SPDX-License-Identifier: GPL-3.0-or-later
// mo_compile, the build's catalogue writer: what it writes the C library
// reads, and what it cannot read it rejects.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A catalogue compiled by mo_compile, read back by the C library's own
// message lookup.
TEST(MoCompile, WritesWhatTheCLibraryReads)
{
    temp_dir dir;
    // Each entry stands for one thing the compiler must get right, and the lookups below test them
    // in the same order: plain text, strings in pieces, escapes, a fuzzy entry, an empty
    // translation, an obsolete entry, a context and plural forms. A new entry here proves nothing
    // until a lookup asks for it.
    std::string po = dir.file(
        "test.po", "# A translator's comment.\n"
                   "msgid \"\"\n"
                   "msgstr \"\"\n"
                   "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                   "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
                   "\n"
                   "#: frame/frame.cc:1\n"
                   "#, c-format\n"
                   "msgid \"Usage: %s [OPTION]\\n\"\n"
                   "msgstr \"Употреба: %s [ОПЦИЈА]\\n\"\n"
                   "\n"
                   "msgid \"\"\n"
                   "\"two \"\n"
                   "\"lines\\n\"\n"
                   "\"joined\"\n"
                   "msgstr \"\"\n"
                   "\"два \"\n"
                   "\"реда\\n\"\n"
                   "\"спојена\"\n"
                   "\n"
                   "msgid \"quote \\\" backslash \\\\ tab \\t octal \\101\"\n"
                   "msgstr \"наводник \\\" коса \\\\ таб \\t октално \\102\"\n"
                   "\n"
                   "#, fuzzy\n"
                   "msgid \"doubtful\"\n"
                   "msgstr \"сумњиво\"\n"
                   "\n"
                   "msgid \"untranslated\"\n"
                   "msgstr \"\"\n"
                   "\n"
                   "#~ msgid \"obsolete\"\n"
                   "#~ msgstr \"застарело\"\n"
                   "\n"
                   "msgctxt \"menu\"\n"
                   "msgid \"File\"\n"
                   "msgstr \"Датотека\"\n"
                   "\n"
                   "msgid \"%d file\"\n"
                   "msgid_plural \"%d files\"\n"
                   "msgstr[0] \"%d датотека\"\n"
                   "msgstr[1] \"%d датотеке\"\n");
    // Message lookup builds the path from the bound directory, the locale, the category and the
    // domain. The directory must therefore match the name given to setlocale, and the file's stem
    // the domain.
    fs::create_directories(dir.path + "/C.UTF-8/LC_MESSAGES");
    run_result r =
        run_tool(MO_COMPILE_BIN,
                 {po, dir.path + "/C.UTF-8/LC_MESSAGES/mo-compile-test.mo"});
    // The lookups need the file, so the test stops here when the tool fails.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // LANGUAGE goes before the locale when gettext picks a catalogue, so a value from the
    // environment could lead the lookups past C.UTF-8.
    unsetenv("LANGUAGE");
    // The plain C locale, in which a program starts, translates nothing. The call returns null
    // where the system has no C.UTF-8.
    ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const char *domain = "mo-compile-test";
    ASSERT_NE(bindtextdomain(domain, dir.path.c_str()), nullptr);
    // dgettext returns its argument when it finds no translation, so Cyrillic here means that the
    // entry was found.
    EXPECT_STREQ(dgettext(domain, "Usage: %s [OPTION]\n"),
                 "Употреба: %s [ОПЦИЈА]\n");
    EXPECT_STREQ(dgettext(domain, "two lines\njoined"), "два реда\nспојена");
    // Escapes are decoded on both sides. Octal 101 is 64 + 1 = 65, the letter A, and octal 102 is
    // 66, the letter B.
    EXPECT_STREQ(dgettext(domain, "quote \" backslash \\ tab \t octal A"),
                 "наводник \" коса \\ таб \t октално B");
    // For the next three, getting the argument back shows that the entry was left out. Had the
    // empty msgstr been written, the lookup would give an empty string.
    EXPECT_STREQ(dgettext(domain, "doubtful"), "doubtful");
    EXPECT_STREQ(dgettext(domain, "untranslated"), "untranslated");
    EXPECT_STREQ(dgettext(domain, "obsolete"), "obsolete");
    // A context is part of the key, joined to the msgid by the byte 4. The same msgid without it
    // is another key, which this catalogue lacks.
    EXPECT_STREQ(dgettext(domain, "menu\004File"), "Датотека");
    EXPECT_STREQ(dgettext(domain, "File"), "File");
    // The header's rule n != 1 gives 0 for 1 and so msgstr[0], and 1 for 5 and so msgstr[1].
    EXPECT_STREQ(dngettext(domain, "%d file", "%d files", 1), "%d датотека");
    EXPECT_STREQ(dngettext(domain, "%d file", "%d files", 5), "%d датотеке");
    // The locale belongs to the whole process, so tests that run after this one would inherit it.
    setlocale(LC_ALL, "C");
}

struct bad_po_case {
    const char *name;
    const char *po;
    const char *message; // part of the diagnostic
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// bad_po_case.
void PrintTo(const bad_po_case &c, std::ostream *os)
{
    *os << c.name;
}

class MoCompileRejects : public testing::TestWithParam<bad_po_case> {};

TEST_P(MoCompileRejects, ABrokenFile)
{
    temp_dir dir;
    std::string po = dir.file("bad.po", GetParam().po);
    std::string mo = dir.path + "/bad.mo";
    run_result r = run_tool(MO_COMPILE_BIN, {po, mo});
    EXPECT_EQ(r.status, 1);
    // The diagnostic must name the input as it was given, with a colon after it.
    EXPECT_NE(r.err.find(po + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // An output left behind by a failed run could pass for a finished catalogue in a later build.
    EXPECT_FALSE(fs::exists(mo));
}

// Each catalogue breaks one rule. In NoMsgstr, for example, the second msgid arrives while the
// first still waits for its msgstr.
INSTANTIATE_TEST_SUITE_P(
    Files, MoCompileRejects,
    testing::Values(
        bad_po_case{"Unclosed", "msgid \"a\nmsgstr \"b\"\n",
                    "no closing quote"},
        bad_po_case{"BadEscape", "msgid \"a\\q\"\nmsgstr \"b\"\n",
                    "unknown escape"},
        bad_po_case{"Duplicate",
                    "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n",
                    "duplicate message"},
        bad_po_case{"NoMsgid", "msgstr \"b\"\n", "msgstr must follow msgid"},
        bad_po_case{"NoMsgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n",
                    "without msgstr"},
        bad_po_case{"PluralWithoutForms",
                    "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n",
                    "msgid_plural needs msgstr[N]"},
        bad_po_case{"StrayText", "msgid \"a\" x\nmsgstr \"b\"\n",
                    "unexpected text"}),
    case_name<bad_po_case>);

} // namespace

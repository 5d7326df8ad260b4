// SPDX-License-Identifier: GPL-3.0-or-later
// The scripts that make and check the catalogue sources: check.py catches
// what breaks a translated program, extract.py a template that no longer
// matches the code.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A translated manual page whose English page has changed since it was
// translated is named until update_page_hashes.py records the new English.
TEST(CheckTranslations, NamesAManualPageWhoseEnglishChanged)
{
    if (std::string(PYTHON3_PROGRAM).empty())
        GTEST_SKIP() << "python3 is not installed";
    temp_dir dir;
    std::string pot = dir.file("t.pot", "msgid \"\"\nmsgstr \"\"\n");
    std::string po =
        dir.file("sr.po", "msgid \"\"\nmsgstr \"\"\n\"Language: sr\\n\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
    // The English page lies in man/, the parent of the directory given to --pages. This call makes
    // both levels, so the writes below find their directories.
    std::filesystem::create_directories(dir.path + "/man/sr");
    write_file(dir.path + "/man/x.1", ".TH X 1\n.SH NAME\nx \\- a page\n");
    std::string page = dir.path + "/man/sr/x.1";
    // A SHA-256 digest has 64 hexadecimal digits, so the recorded "0" cannot match any English
    // page and the first check has to complain.
    write_file(page, ".\\\" English page: x.1 sha256:0\n.TH X 1\n");
    // The paths stay the same while the files change between calls, so each call judges the pages
    // as they are on disk at that moment.
    auto check = [&] {
        return run_tool(PYTHON3_PROGRAM,
                        {source_dir + "/po/check.py", "--pages",
                         dir.path + "/man/sr", pot, po});
    };
    run_result r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("x.1: " + dir.path +
                         "/man/x.1 has changed since it "
                         "was translated"),
              std::string::npos)
        << r.err;

    // The updater is given only the translated page, not the English one whose hash it has to
    // record.
    r = run_tool(PYTHON3_PROGRAM,
                 {source_dir + "/po/update_page_hashes.py", page});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the first line, which holds the hash, may be rewritten. The comparison starts after the
    // first newline, so a translation altered below it fails here.
    EXPECT_EQ(read_file(page).substr(read_file(page).find('\n') + 1),
              ".TH X 1\n");
    r = check();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // One more word in the English makes the hash just recorded out of date. This shows that the
    // updater stored a real hash and did not merely silence the check.
    write_file(dir.path + "/man/x.1", ".TH X 1\n.SH NAME\nx \\- a new page\n");
    EXPECT_EQ(check().status, 1);
}

// The checks of the translations catch what breaks a translated program.
const char check_template[] =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "msgid \"Usage: %s [OPTION]\\n\"\nmsgstr \"\"\n"
    "\n"
    "msgid \"\"\n"
    "\"  -f, --fqdn, --long          long host name, includes fully "
    "qualified domain\\n\"\n"
    "\"                                name, and aliases\\n\"\n"
    "msgstr \"\"\n"
    "\n"
    "msgid \"too many arguments\"\nmsgstr \"\"\n";

// One translation to be judged. The cases fill the fields by position, so a field added or moved
// here has to be added or moved in each of them.
struct check_case {
    const char *name;
    std::vector<std::string> options;
    const char *usage; // msgstr of the usage line, PO-escaped
    // Unlike usage and too_many, this carries its own quotes, because it spans two PO lines that
    // follow an empty msgstr.
    const char *fqdn;  // msgstr lines of the -f text, PO-escaped
    // A null pointer leaves the whole entry out, while "" keeps the entry with an empty msgstr;
    // the two lead to different complaints.
    const char *too_many;
    const char *message; // part of the complaint, or "" when it passes
};

// Builds the translation file for a case. The msgids repeat those of check_template letter for
// letter and only the msgstrs vary: a text changed in one place has to change in the other, or the
// cases would meet a missing entry instead of the mistake they are about.
std::string check_po(const check_case &c)
{
    // The header says sr for every case. Good asks for that same language, and Language asks for
    // sr@latin to provoke the conflict.
    std::string po = "msgid \"\"\nmsgstr \"\"\n"
                     "\"Language: sr\\n\"\n"
                     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    po += "msgid \"Usage: %s [OPTION]\\n\"\nmsgstr \"" + std::string(c.usage) +
          "\"\n\n";
    po += "msgid \"\"\n"
          "\"  -f, --fqdn, --long          long host name, includes fully "
          "qualified domain\\n\"\n"
          "\"                                name, and aliases\\n\"\n"
          "msgstr \"\"\n" +
          std::string(c.fqdn) + "\n\n";
    // The test for null has to come first, since a std::string must not be built from a null
    // pointer.
    if (c.too_many != nullptr)
        po += "msgid \"too many arguments\"\nmsgstr \"" +
              std::string(c.too_many) + "\"\n";
    return po;
}

const char good_fqdn[] =
    "\"  -f, --fqdn, --long          дуго име рачунара\\n\"\n"
    "\"                                и алијаси\\n\"";

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// check_case. A failing case is then shown by its name.
void PrintTo(const check_case &c, std::ostream *os)
{
    *os << c.name;
}

// The instances are registered as Cases/CheckTranslations. That keeps them apart from the plain
// TEST of the same suite name above, which has another fixture class; googletest does not allow
// two in one suite.
class CheckTranslations : public testing::TestWithParam<check_case> {};

TEST_P(CheckTranslations, AcceptsOnlyUsableTranslations)
{
    if (std::string(PYTHON3_PROGRAM).empty())
        GTEST_SKIP() << "python3 is not installed";
    const check_case &c = GetParam();
    temp_dir dir;
    std::string pot = dir.file("t.pot", check_template);
    std::string po = dir.file("sr.po", check_po(c));
    std::vector<std::string> args = {source_dir + "/po/check.py"};
    // The options of the case go between the script and the two file names, the template before
    // the translation.
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {pot, po});
    run_result r = run_tool(PYTHON3_PROGRAM, args);
    if (std::string(c.message).empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        // A good translation has to pass in silence: a warning with status 0 would fail here too.
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.status, 1);
        // Python also exits with 1 after an uncaught exception, so the status alone proves little.
        // The text shows that the script made the expected complaint.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Each rejected case departs from a good translation in one respect, so that its complaint has one
// cause. For Column, the option names with their indent take 20 characters; ten blanks put the
// description in column 31, while the eight used there put it in column 29. Indent likewise has
// two blanks fewer than good_fqdn on its second line. Latin leaves only the -f text in Cyrillic.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTranslations,
    testing::Values(
        check_case{"Good",
                   {"--language", "sr"},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   ""},
        check_case{"Placeholder",
                   {},
                   "Употреба: %d [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   "placeholders differ"},
        check_case{"MissingPlaceholder",
                   {},
                   "Употреба: [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   "placeholders differ"},
        check_case{"LineEnd",
                   {},
                   "Употреба: %s [ОПЦИЈА]",
                   good_fqdn,
                   "превише аргумената",
                   "line end"},
        check_case{"Missing",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   nullptr,
                   "no translation for"},
        check_case{"Empty",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   "",
                   "not translated"},
        check_case{"Column",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   "\"  -f, --fqdn, --long        дуго име рачунара\\n\"\n"
                   "\"                                и алијаси\\n\"",
                   "превише аргумената",
                   "description in column 31"},
        check_case{"OptionName",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   "\"  -f, --фкдн, --long          дуго име рачунара\\n\"\n"
                   "\"                                и алијаси\\n\"",
                   "превише аргумената",
                   "option names"},
        check_case{"Indent",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   "\"  -f, --fqdn, --long          дуго име рачунара\\n\"\n"
                   "\"                              и алијаси\\n\"",
                   "превише аргумената",
                   "indented by 32 blanks"},
        check_case{"Latin",
                   {"--latin"},
                   "Upotreba: %s [OPCIJA]\\n",
                   good_fqdn,
                   "previše argumenata",
                   "Cyrillic letters left"},
        check_case{"Language",
                   {"--language", "sr@latin"},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   "names the language sr"}),
    case_name<check_case>);

// The template check notices a text that the code gained.
TEST(ExtractTemplate, NoticesATextMissingFromTheTemplate)
{
    if (std::string(PYTHON3_PROGRAM).empty())
        GTEST_SKIP() << "python3 is not installed";
    temp_dir top;
    top.file("CMakeLists.txt", "project(lexora-tools VERSION 9.8)\n");
    top.file("frame/project.h.in",
             "inline constexpr char BUG_EMAIL[] = \"bugs@example.org\";\n");
    top.file("frame/a.cc",
             "// _(\"in a comment\") is no text\n"
             "static const char *m = N_(\"marked \"\n"
             "                          \"in two pieces\\n\");\n"
             "void f() { error(1, 0, \"%s\", _(\"too many arguments\")); "
             "puts(_(m)); }\n");
    std::string extract = source_dir + "/po/extract.py";
    run_result made = run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path});
    ASSERT_EQ(made.status, 0) << made.err;
    // The version in the header is the one CMakeLists.txt gives the project.
    EXPECT_NE(made.out.find("\"Project-Id-Version: lexora-tools 9.8\\n\"\n"),
              std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find("#: frame/a.cc:2\nmsgid \"marked in two "
                            "pieces\\n\"\n"),
              std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find("msgid \"too many arguments\""), std::string::npos);
    EXPECT_EQ(made.out.find("in a comment"), std::string::npos);

    // The fresh template has to pass first; otherwise the failure below could have a cause other
    // than the added text.
    std::string pot = top.file("t.pot", made.out);
    run_result r =
        run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path, "--check", pot});
    EXPECT_EQ(r.status, 0) << r.err;

    // The template is not made again, so this text is in the code alone.
    top.file("support/b.cc", "void g() { puts(_(\"a new text\")); }\n");
    r = run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path, "--check", pot});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("support/b.cc:1: not in"), std::string::npos) << r.err;
}

// A template whose places ("#:") no longer match the code fails the check:
// the translator would look for a text in the wrong place.
TEST(ExtractTemplate, NoticesStaleReferences)
{
    if (std::string(PYTHON3_PROGRAM).empty())
        GTEST_SKIP() << "python3 is not installed";
    temp_dir top;
    top.file("CMakeLists.txt", "project(lexora-tools VERSION 9.8)\n");
    top.file("frame/project.h.in",
             "inline constexpr char BUG_EMAIL[] = \"bugs@example.org\";\n");
    // Kept in a variable so that the same statement can be written again further down the file.
    std::string code = "void f() { puts(_(\"too many arguments\")); }\n";
    top.file("frame/a.cc", code);
    std::string extract = source_dir + "/po/extract.py";
    run_result made = run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string pot = top.file("t.pot", made.out);

    top.file("frame/a.cc", "// A line more above the text.\n" + code);
    run_result r =
        run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path, "--check", pot});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"#: frame/a.cc:1\" where the code has "
                         "\"#: frame/a.cc:2\""),
              std::string::npos)
        << r.err;
}

} // namespace

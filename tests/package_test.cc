// The package as a user or a packager meets it: the installed files, the
// programs speaking Serbian in both scripts from the installed catalogues,
// the manual pages, the shell completion, the Debian package and the
// tarball, and the tools that make and check the catalogues.

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Both directories come from macros, so the tests are tied to one build tree and one source tree.
// install_into and make_package work on build_dir; the manual pages, completions and catalogue
// scripts are read from source_dir.
const std::string build_dir = LEXORA_BUILD_DIR;
const std::string source_dir = LEXORA_SOURCE_DIR;

// The files of an installation, relative to its prefix.
const std::vector<std::string> installed_files = {
    "bin/pagefetch",
    "bin/translitor",
    "libexec/lexora-tools/hostname",
    "share/bash-completion/completions/pagefetch",
    "share/bash-completion/completions/translitor",
    "share/doc/lexora-tools/README.md",
    "share/doc/lexora-tools/copyright",
    "share/locale/sr/LC_MESSAGES/lexora-tools.mo",
    "share/locale/sr@latin/LC_MESSAGES/lexora-tools.mo",
    "share/man/man1/lexora-tools-hostname.1.gz",
    "share/man/man1/pagefetch.1.gz",
    "share/man/man1/translitor.1.gz",
};

// Keeps the order of installed_files, so callers sort the result before comparing it with
// files_below. "usr" gives "usr/bin/pagefetch" and "" gives "bin/pagefetch", with no slash in
// front, because files_below gives relative paths too.
std::vector<std::string> with_prefix(const std::string &prefix)
{
    std::vector<std::string> files;
    for (const std::string &file : installed_files)
        files.push_back(prefix.empty() ? file : prefix + "/" + file);
    return files;
}

// Files and symbolic links below root, relative to it, sorted.
std::vector<std::string> files_below(const std::string &root)
{
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        // is_directory follows links, so the second test is what keeps a link to a directory in
        // the list. Plain directories are left out, and an empty one therefore goes unnoticed.
        if (entry.is_directory() && !entry.is_symlink())
            continue;
        files.push_back(fs::relative(entry.path(), root).string());
    }
    // The iterator promises no order. Sorting lets the tests compare the whole list with ==, which
    // catches a surplus file as well as a missing one.
    std::sort(files.begin(), files.end());
    return files;
}

// Looks in three fixed directories and not on PATH, so the answer does not depend on the caller's
// environment. The first executable match wins. Tests take "" as the sign to skip themselves.
std::string tool(const std::string &name)
{
    for (const char *dir : {"/usr/bin/", "/bin/", "/usr/sbin/"}) {
        std::string path = dir + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

// Fills a run_request and hands it to the harness. env holds "NAME=value" entries that go through
// base_env, so a caller gives just what it wants beyond the usual test environment.
run_result run_tool(const std::string &program, std::vector<std::string> args,
                    std::vector<std::string> env = {},
                    const std::string &cwd = "")
{
    run_request request;
    request.program = program;
    request.args = std::move(args);
    request.env = base_env(env);
    request.cwd = cwd;
    // One limit of five minutes serves quick calls such as dpkg-deb --field as well as slow ones
    // such as cpack.
    request.timeout_seconds = 300;
    return run(request);
}

// Installing and packaging write into the build directory (the install
// manifest, CPack's staging area), so test processes take turns.
class build_lock {
  public:
    // Creates the lock file on first use and then blocks in flock until no other process holds it.
    // The lock belongs to the open file, which a forked child would share, so O_CLOEXEC keeps the
    // tools started meanwhile from holding it on. When open fails, no lock is taken.
    build_lock()
    {
        fd_ = open((build_dir + "/package-test.lock").c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    // Closing the descriptor gives the lock back, so no explicit unlock is needed. The lock file
    // stays in place: if it were removed, a waiting process could lock the old file while a
    // newcomer locks a new one.
    ~build_lock()
    {
        if (fd_ >= 0)
            close(fd_);
    }

  private:
    // Negative when the lock file could not be opened; the destructor then has nothing to release.
    int fd_;
};

// Installs the build with the prefix into destdir, as a packager does.
run_result install_into(const std::string &destdir, const std::string &prefix)
{
    // Held until the function returns, so it covers the whole cmake run. Do not call this while
    // another build_lock is alive in the same process: each one opens the file anew, and flock
    // would wait for its own process without end.
    build_lock lock;
    // DESTDIR is put in front of the prefix when the files are copied: destdir "/tmp/x" and prefix
    // "/usr" give "/tmp/x/usr/bin/translitor". Nothing is written to the real prefix, so no root
    // rights are needed.
    return run_tool(CMAKE_PROGRAM, {"--install", build_dir, "--prefix", prefix},
                    {"DESTDIR=" + destdir});
}

// The newline is dropped from each line, and a final newline adds no empty line: "a\n\nb\n" gives
// "a", "" and "b". Blank lines in the middle are kept, which matters to tests that pick a line by
// its index. An empty text gives an empty list.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The loop variable must be unsigned: a plain char may be signed, and then no byte would equal
// 0xD0. In valid UTF-8 these four values occur just as lead bytes, and Serbian Latin letters such
// as č (C4 8D) and š (C5 A1) start with others, so Latin text is not mistaken for Cyrillic.
bool has_cyrillic(const std::string &text)
{
    // UTF-8 lead bytes of U+0400 to U+04FF.
    for (unsigned char c : text)
        if (c == 0xD0 || c == 0xD1 || c == 0xD2 || c == 0xD3)
            return true;
    return false;
}

// ---------------------------------------------------------------- install

class Install : public testing::TestWithParam<const char *> {};

// Installs into an empty directory and compares the complete tree with the list, so a file added
// to the installation must be added to installed_files as well.
TEST_P(Install, HoldsExactlyTheExpectedFiles)
{
    std::string prefix = GetParam();
    temp_dir dest;
    run_result r = install_into(dest.path, prefix);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // Cuts the leading slash, since files_below gives paths relative to the destination:
    // "/opt/lexora-tools" becomes "opt/lexora-tools/bin/pagefetch" and so on.
    std::vector<std::string> expected = with_prefix(prefix.substr(1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(dest.path), expected);
    EXPECT_FALSE(fs::exists(dest.path + prefix + "/bin/hostname"))
        << "hostname would stand in for the system's on PATH";

    for (const std::string &file : installed_files) {
        struct stat st;
        ASSERT_EQ(stat((dest.path + prefix + "/" + file).c_str(), &st), 0)
            << file;
        bool program = file.starts_with("bin/") || file.starts_with("libexec/");
        // The mask 07777 keeps the setuid, setgid and sticky bits along with the permissions, so a
        // program installed setuid fails here too. The mode must match exactly.
        EXPECT_EQ(st.st_mode & 07777, program ? 0755u : 0644u) << file;
    }
}

// Each prefix must be absolute, because the test strips its first character and also joins it
// directly to the destination directory.
INSTANTIATE_TEST_SUITE_P(Prefixes, Install,
                         testing::Values("/usr", "/opt/lexora-tools"));

// ---------------------------------------------------- translated programs

struct program_case {
    // Passed as argv[0] and expected at the start of the program's error messages and version
    // line.
    const char *name;
    const char *installed; // below the prefix /usr
};

// The order is part of the tests: the arrays in scripts and authors run parallel to it, and the
// code below uses index 0 for translitor, 1 for pagefetch and 2 for hostname. A program added or
// moved here means changing those places and the loops that count to 3.
const program_case programs[] = {
    {"translitor", "bin/translitor"},
    {"pagefetch", "bin/pagefetch"},
    {"hostname", "libexec/lexora-tools/hostname"},
};

// The installed programs with the installed catalogues visible in the
// catalogue directory they read, through a bind mount in a private mount
// namespace, and a Serbian locale made with localedef.
class Serbian : public testing::Test {
  protected:
    // One installation shared by the tests of the suite, since installing for each of them would
    // repeat the same work. It exists from SetUpTestSuite to TearDownTestSuite; tests should just
    // read it, or they would influence each other.
    static temp_dir *installed;

    static void SetUpTestSuite()
    {
        installed = new temp_dir;
        // The prefix has to stay "/usr", because run_in builds its program paths and the source of
        // its bind mount from it. A failure is recorded together with cmake's output.
        run_result r = install_into(installed->path, "/usr");
        if (r.status != 0) {
            ADD_FAILURE() << "install failed: " << r.out << r.err;
        }
    }

    static void TearDownTestSuite()
    {
        // The pointer is cleared so that it never dangles between two rounds of the suite, as with
        // --gtest_repeat, where SetUpTestSuite makes a new directory.
        delete installed;
        installed = nullptr;
    }

    void SetUp() override
    {
        // Checks what run_in relies on: namespaces for the private mount, the Serbian locale, and
        // an existing directory to mount on, which a bind mount cannot do without. A skip in SetUp
        // also keeps the test body from running.
        SKIP_WITHOUT_NAMESPACES();
        SKIP_WITHOUT_LOCALE("sr_RS.UTF-8", "sr_RS", "UTF-8");
        if (!fs::is_directory(LEXORA_LOCALEDIR))
            GTEST_SKIP() << LEXORA_LOCALEDIR << " does not exist to mount on";
    }

    // language: "" for the locale's own (Cyrillic), or a LANGUAGE value.
    static run_result run_in(const program_case &program,
                             std::vector<std::string> args,
                             const std::string &language,
                             const std::string &locale = "sr_RS.UTF-8")
    {
        run_request request;
        request.program = installed->path + "/usr/" + program.installed;
        // The program lies at a long temporary path, but the expected messages begin with its
        // plain name, as "hostname: " does.
        request.argv0 = program.name;
        request.args = std::move(args);
        // LC_ALL overrides the other locale variables, whatever they are set to. LOCPATH makes the
        // C library look for compiled locales in the test's own directory, so sr_RS need not be
        // installed on the system.
        std::vector<std::string> env = {"LC_ALL=" + locale,
                                        "LOCPATH=" + test_locale_dir()};
        // gettext prefers LANGUAGE to the locale's own language, so "sr@latin" picks the Latin
        // catalogue while the locale stays sr_RS. With the locale "C" gettext translates nothing,
        // which is how the tests obtain the English text.
        if (!language.empty())
            env.push_back("LANGUAGE=" + language);
        request.env = base_env(env);
        // Lays the installed catalogues over the directory that the programs read. Without the
        // mount they would find there whatever the system holds, perhaps an older installation or
        // nothing.
        request.binds = {
            {installed->path + "/usr/share/locale", LEXORA_LOCALEDIR}};
        return run(request);
    }
};

temp_dir *Serbian::installed = nullptr;

// Compared byte for byte with the output, so a change of wording in the catalogue needs the same
// change here. The option names are padded to 30 characters, which puts the descriptions in column
// 31, and the continuation line starts with 32 blanks.
const char hostname_help_cyrillic[] =
    "Употреба: hostname [ОПЦИЈА]\n"
    "\n"
    "Исписује име рачунара.\n"
    "\n"
    "Облик излаза:\n"
    "  -s, --short                 кратко име рачунара\n"
    "  -f, --fqdn, --long          дуго име рачунара: потпуно одређено име "
    "домена\n"
    "                                и алијаси\n"
    "  -i, --ip-address            адресе за име рачунара\n"
    "\n"
    "Подаци о програму:\n"
    "  -h, --help                  приказује ову помоћ и излази\n"
    "  -V, --version               исписује податке о издању и излази\n"
    "\n"
    "Грешке пријавите на страници <https://lexora-tools.example.org/issues>\n"
    "или е-поштом на <bugs@lexora-tools.example.org>.\n";

// The same help in Latin letters, with the same columns. Letters such as č and š take two bytes
// but one column, so the layout has to be judged by characters and not by bytes.
const char hostname_help_latin[] =
    "Upotreba: hostname [OPCIJA]\n"
    "\n"
    "Ispisuje ime računara.\n"
    "\n"
    "Oblik izlaza:\n"
    "  -s, --short                 kratko ime računara\n"
    "  -f, --fqdn, --long          dugo ime računara: potpuno određeno ime "
    "domena\n"
    "                                i alijasi\n"
    "  -i, --ip-address            adrese za ime računara\n"
    "\n"
    "Podaci o programu:\n"
    "  -h, --help                  prikazuje ovu pomoć i izlazi\n"
    "  -V, --version               ispisuje podatke o izdanju i izlazi\n"
    "\n"
    "Greške prijavite na stranici <https://lexora-tools.example.org/issues>\n"
    "ili e-poštom na <bugs@lexora-tools.example.org>.\n";

// The other tests look at parts of the help; this one fixes one program's complete text, blanks
// included. The two runs differ in LANGUAGE alone, so a difference between them comes from the
// catalogue chosen.
TEST_F(Serbian, HostnameHelpKeepsItsColumnsInBothScripts)
{
    run_result r = run_in(programs[2], {"--help"}, "");
    EXPECT_EQ(r.out, hostname_help_cyrillic);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    r = run_in(programs[2], {"--help"}, "sr@latin");
    EXPECT_EQ(r.out, hostname_help_latin);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

struct script_case {
    const char *language; // LANGUAGE, or "" for the locale's Cyrillic
    const char *usage[3]; // each program's usage line, in programs' order
    const char *error[3]; // each program's error for a bad operand count
    const char *try_line; // translitor's line after a bad option
};

// The usage lines are compared with the start of the help, the error lines with all of standard
// error, and try_line with its end. An error message that gains a second line therefore fails the
// test.
const script_case scripts[] = {
    {"",
     {"Употреба: translitor [ОПЦИЈА]\n",
      "Употреба: pagefetch [ОПЦИЈА] URL ДАТОТЕКА\n",
      "Употреба: hostname [ОПЦИЈА]\n"},
     {"translitor: превише аргумената\n",
      "pagefetch: очекују се два аргумента\n",
      "hostname: превише аргумената\n"},
     "Покушајте „translitor --help“ за више података.\n"},
    {"sr@latin",
     {"Upotreba: translitor [OPCIJA]\n",
      "Upotreba: pagefetch [OPCIJA] URL DATOTEKA\n",
      "Upotreba: hostname [OPCIJA]\n"},
     {"translitor: previše argumenata\n",
      "pagefetch: očekuju se dva argumenta\n",
      "hostname: previše argumenata\n"},
     "Pokušajte „translitor --help“ za više podataka.\n"},
};

TEST_F(Serbian, HelpAndErrorsComeOutInEachScript)
{
    for (const script_case &script : scripts) {
        bool latin = script.language[0] != '\0';
        for (int i = 0; i < 3; i++) {
            const program_case &program = programs[i];
            SCOPED_TRACE(std::string(program.name) + " in " +
                         (latin ? "Latin" : "Cyrillic") + " script");
            // The English help is taken from the program itself and not kept here as a copy, so a
            // new option is checked for a translation without any change to the test.
            run_result english = run_in(program, {"--help"}, "", "C");
            run_result r = run_in(program, {"--help"}, script.language);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(r.out.starts_with(script.usage[i])) << r.out;
            // Every text of the help is translated: no English line is
            // left, apart from the blank ones.
            for (const std::string &line : lines_of(english.out)) {
                if (!line.empty()) {
                    // The newline is part of the search, so a line counts as untranslated when it
                    // closes an output line in full, not when it merely occurs inside one. A help
                    // line that reads the same in English and Serbian would fail here.
                    EXPECT_EQ(r.out.find(line + "\n"), std::string::npos)
                        << "untranslated: " << line;
                }
            }
            // Works in both directions: the Cyrillic help must contain at least one Cyrillic
            // letter, and the Latin help must contain none.
            EXPECT_EQ(has_cyrillic(r.out), !latin) << r.out;

            // pagefetch wants two operands, so one URL is too few. The others accept none, so a
            // single word is too many. The expected message is about the count, so no page has to
            // be fetched.
            std::vector<std::string> bad_operands =
                i == 1 ? std::vector<std::string>{"http://127.0.0.1:9/"}
                       : std::vector<std::string>{"extra"};
            r = run_in(program, bad_operands, script.language);
            EXPECT_EQ(r.err, script.error[i]);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.status, 1);
        }
        run_result r = run_in(programs[0], {"--bogus"}, script.language);
        // Just the end is compared; the complaint about the option itself, which comes before it,
        // is left open.
        EXPECT_TRUE(r.err.ends_with(script.try_line)) << r.err;
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(Serbian, VersionLineIsTheSameInEveryLocale)
{
    // The first row is for Cyrillic and the second for Latin, with the columns in the order of
    // programs. The names keep their Latin spelling in both rows, so the Cyrillic output is not
    // checked for being free of Latin letters.
    const char *authors[2][3] = {
        {"Аутори: Dragana Petrović и Mira Lindqvist.", "Аутор: Mira Lindqvist.",
         "Аутор: Tomas Reyes."},
        {"Autori: Dragana Petrović i Mira Lindqvist.", "Autor: Mira Lindqvist.",
         "Autor: Tomas Reyes."},
    };
    for (int i = 0; i < 3; i++) {
        const program_case &program = programs[i];
        SCOPED_TRACE(program.name);
        std::string version_line =
            std::string(program.name) + " (ORVEN lexora-tools) 0.21";
        run_result english = run_in(program, {"--version"}, "", "C");
        run_result cyrillic = run_in(program, {"--version"}, "");
        run_result latin = run_in(program, {"--version"}, "sr@latin");
        for (const run_result *r : {&english, &cyrillic, &latin}) {
            EXPECT_EQ(r->status, 0) << r->err;
            std::vector<std::string> lines = lines_of(r->out);
            // An ASSERT, because the lines below use the indexes 1 and 5; with fewer lines they
            // would read past the end of the vector.
            ASSERT_EQ(lines.size(), 6u) << r->out;
            EXPECT_EQ(lines[0], version_line);
        }
        EXPECT_EQ(lines_of(cyrillic.out)[5], authors[0][i]);
        EXPECT_EQ(lines_of(latin.out)[5], authors[1][i]);
        // Proves that a catalogue was in use at all: the first line is the same in each locale, so
        // comparing that alone would also pass with untranslated programs.
        EXPECT_NE(lines_of(cyrillic.out)[1], lines_of(english.out)[1]);
        EXPECT_FALSE(has_cyrillic(latin.out)) << latin.out;
    }
}

// ------------------------------------------------------------ manual pages

struct page_case {
    const char *source; // below man/
    const char *program;
};

// gtest finds this function by the argument's type and uses it when it names a failing parameter.
// Without it the raw bytes of the struct would be printed, which are pointers and tell the reader
// nothing.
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

// The terminal device, as man uses it in a UTF-8 locale: the pages show
// Cyrillic examples, which a PostScript or ASCII rendering has no glyphs
// for.
TEST_P(ManPage, RendersWithoutWarnings)
{
    // -ww turns on all of groff's warnings and -z suppresses the formatted page, so whatever
    // appears on standard error is a complaint. groff can warn and still exit with 0, which is why
    // the empty error output is the check that counts.
    run_result r =
        run_tool(tool("groff"), {"-man", "-Tutf8", "-ww", "-z", page()});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_P(ManPage, DescribesEveryOptionOfTheHelp)
{
    // -P hands -cbou to the terminal driver, which then leaves out colour escapes and the
    // overstriking for bold and underlined text. Otherwise a bold option name would be mixed with
    // control characters and the searches below would miss it.
    run_result rendered =
        run_tool(tool("groff"), {"-man", "-Tutf8", "-P-cbou", page()},
                 {"LC_ALL=C.UTF-8"});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    run_result help = run_tool(GetParam().program, {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;

    int options = 0;
    for (const std::string &line : lines_of(help.out)) {
        // Option lines begin with two blanks and a dash. Continuation lines are indented further
        // and fall out here, as do headings and the usage line.
        if (!line.starts_with("  -"))
            continue;
        // The option names stand before the description, in column 31.
        std::istringstream names(line.substr(0, 30));
        // Takes the names apart at the blanks: "  -f, --fqdn, --long" followed by padding gives
        // "-f,", "--fqdn," and "--long", and the commas are cut off next. std::ws skips runs of
        // blanks; once just padding is left it reaches the end and the loop stops.
        for (std::string name; std::getline(names >> std::ws, name, ' ');) {
            if (name.ends_with(","))
                name.pop_back();
            // Leaves out words that are not options themselves, such as the name of an option's
            // argument.
            if (!name.starts_with("-"))
                continue;
            options++;
            EXPECT_NE(rendered.out.find(name), std::string::npos)
                << name << " is not in the page";
        }
    }
    // Guards against passing for nothing: if the layout of the help changed and no line matched,
    // the loop would check no name at all. Help and version in their short and long forms already
    // make four.
    EXPECT_GE(options, 4);
    // A heading must fill a line of its own, so the word "OPTIONS" within a sentence does not
    // count as the section.
    for (const char *section :
         {"SYNOPSIS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"})
        EXPECT_NE(rendered.out.find("\n" + std::string(section) + "\n"),
                  std::string::npos)
            << section;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ManPage,
    testing::Values(page_case{"translitor.1", TRANSLITOR_BIN},
                    page_case{"pagefetch.1", PAGEFETCH_BIN},
                    page_case{"hostname.1", HOSTNAME_BIN}),
    [](const testing::TestParamInfo<page_case> &param_info) {
        // gtest accepts just letters, digits and underscores in test names, so the part from the
        // dot on is cut: "translitor.1" becomes "translitor".
        std::string name = param_info.param.source;
        return name.substr(0, name.find('.'));
    });

// ---------------------------------------------------------------- packages

// Makes a package with CPack in a directory of its own and returns the
// path of the one file it made, or "" with the reason in *why.
std::string make_package(const std::string &generator, const temp_dir &out,
                         std::string *why)
{
    // Held to the end of the function, because CPack uses the shared build directory. out must be
    // a fresh directory, since an older package in it would be counted along with the new one.
    build_lock lock;
    run_result r = run_tool(CPACK_PROGRAM,
                            {"-G", generator, "-B", out.path, "--config",
                             build_dir + "/CPackConfig.cmake"},
                            {}, build_dir);
    if (r.status != 0) {
        *why = "cpack failed: " + r.out + r.err;
        return "";
    }
    // Anything but "DEB" is taken to produce a .tar.gz, so a further generator needs its suffix
    // added here.
    std::string suffix = generator == "DEB" ? ".deb" : ".tar.gz";
    std::vector<std::string> made;
    // Looks at the top level alone, so files that CPack keeps in subdirectories while it works are
    // not taken for packages.
    for (const auto &entry : fs::directory_iterator(out.path))
        if (entry.path().string().ends_with(suffix))
            made.push_back(entry.path().string());
    // None and several are both errors: with two packages it would be unclear which one the caller
    // should test.
    if (made.size() != 1) {
        *why = "cpack made " + std::to_string(made.size()) + " " + suffix +
               " files: " + r.out;
        return "";
    }
    return made[0];
}

// The packaged programs run from where the package was unpacked.
void expect_programs_run(const std::string &prefix_dir)
{
    // prefix_dir is the directory that holds bin and libexec: "usr" below the root for the Debian
    // package, the top directory for the tarball. The EXPECTs let all three programs be tried even
    // when the first one fails.
    run_request request;
    request.program = prefix_dir + "/bin/translitor";
    request.argv0 = "translitor";
    request.env = base_env({"LC_ALL=C.UTF-8"});
    // The words cover the letters that become two: Љ before a small letter gives "Lj", Њ within
    // capitals gives "NJ", and Џ before a small letter gives "Dž". The comma and the blanks must
    // come through unchanged.
    request.input = "Љубав, ЊИВА и Џак\n";
    run_result r = run(request);
    EXPECT_EQ(r.out, "Ljubav, NJIVA i Džak\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    // Starts from a fresh request, so that the input and environment of the previous run do not
    // carry over.
    request = run_request();
    request.program = prefix_dir + "/libexec/lexora-tools/hostname";
    request.argv0 = "hostname";
    request.args = {"--version"};
    r = run(request);
    EXPECT_TRUE(r.out.starts_with("hostname (ORVEN lexora-tools) 0.21\n"))
        << r.out;
    EXPECT_EQ(r.status, 0) << r.err;

    request = run_request();
    request.program = prefix_dir + "/bin/pagefetch";
    request.argv0 = "pagefetch";
    // --help is enough to show that the program starts from its unpacked place, and unlike a real
    // fetch it needs no network.
    request.args = {"--help"};
    r = run(request);
    EXPECT_TRUE(r.out.starts_with("Usage: pagefetch [OPTION] URL FILE\n"))
        << r.out;
    EXPECT_EQ(r.status, 0) << r.err;
}

// With a single field name dpkg-deb prints the bare value and a newline, which is cut off here.
// The exit status is not looked at: a field that is absent gives "", which matches none of the
// values the test expects.
std::string deb_field(const std::string &deb, const std::string &field)
{
    run_result r = run_tool(tool("dpkg-deb"), {"--field", deb, field});
    std::string value = r.out;
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

TEST(DebianPackage, ExtractsAndItsProgramsRun)
{
    // dpkg-deb unpacks and queries the package. dpkg-shlibdeps is what works out library
    // dependencies from the programs, and the check of Depends below relies on such an entry.
    if (tool("dpkg-deb").empty() || tool("dpkg-shlibdeps").empty())
        GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (Debian: dpkg-dev) "
                        "are needed";
    temp_dir out;
    std::string why;
    std::string deb = make_package("DEB", out, &why);
    ASSERT_FALSE(deb.empty()) << why;

    EXPECT_EQ(deb_field(deb, "Package"), "lexora-tools");
    EXPECT_EQ(deb_field(deb, "Version"), "0.21");
    EXPECT_EQ(deb_field(deb, "Section"), "utils");
    EXPECT_EQ(deb_field(deb, "Suggests"), "wget, curl, lynx");
    EXPECT_EQ(deb_field(deb, "Homepage"), "https://lexora-tools.example.org/");
    EXPECT_NE(deb_field(deb, "Maintainer").find("<bugs@"), std::string::npos);
    std::string depends = deb_field(deb, "Depends");
    std::vector<std::string> packages;
    std::istringstream list(depends);
    // Splits the list at its commas and skips the blank after each: "libc6 (>= 2.34), libfoo"
    // gives "libc6 (>= 2.34)" and "libfoo". With the blank left in, the starts_with below would
    // fail for any entry but the first.
    for (std::string item; std::getline(list >> std::ws, item, ',');)
        packages.push_back(item);
    // The minimum version is left open, because it depends on the C library of the machine that
    // built the programs.
    EXPECT_TRUE(std::any_of(
        packages.begin(), packages.end(),
        [](const std::string &p) { return p.starts_with("libc6 (>= "); }))
        << depends;
#ifndef LEXORA_SANITIZE
    // The programs need nothing but the C library.
    EXPECT_EQ(packages.size(), 1u) << depends;
#endif

    temp_dir root;
    // -x just unpacks the files: nothing is registered with dpkg, no maintainer scripts run, and
    // no root rights are needed.
    run_result r = run_tool(tool("dpkg-deb"), {"-x", deb, root.path});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = with_prefix("usr");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(root.path), expected);
    expect_programs_run(root.path + "/usr");
}

TEST(Tarball, UnpacksAndItsProgramsRun)
{
    if (tool("tar").empty())
        GTEST_SKIP() << "tar is not installed";
    temp_dir out;
    std::string why;
    std::string tarball = make_package("TGZ", out, &why);
    ASSERT_FALSE(tarball.empty()) << why;

    temp_dir root;
    run_result r = run_tool(tool("tar"), {"-xzf", tarball, "-C", root.path});
    ASSERT_EQ(r.status, 0) << r.err;
    // CPack's name for the tree contains the version and the system, so a new release has to
    // change this line along with the other places that expect 0.21.
    std::string top = root.path + "/lexora-tools-0.21-Linux";
    ASSERT_TRUE(fs::is_directory(top)) << "no top directory " << top;
    // The tarball has no "usr" level: bin, libexec and share lie directly in the top directory,
    // hence the empty prefix.
    std::vector<std::string> expected = with_prefix("");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(top), expected);
    expect_programs_run(top);
}

// ------------------------------------------------------- shell completion

struct completion_case {
    const char *command;               // whose completion is loaded
    std::vector<std::string> words;    // COMP_WORDS as bash splits them
    std::string line;                  // COMP_LINE, the cursor at its end
    std::vector<std::string> expected; // COMPREPLY, sorted
};

// The quotes show a blank at the end of the line, which is the whole difference between completing
// a word and starting a new one.
void PrintTo(const completion_case &c, std::ostream *os)
{
    *os << '"' << c.line << '"';
}

class Completion : public testing::TestWithParam<completion_case> {};

// Plays the part of an interactive bash: it loads the completion, sets the COMP_ variables as bash
// would, calls the function named "_" plus the command, and prints what that leaves in COMPREPLY.
TEST_P(Completion, OffersWhatFitsTheWord)
{
    const completion_case &c = GetParam();
    temp_dir dir;
    // The directory becomes bash's working directory, so these names are the ones file completion
    // can find. Two start with "no" and one with "o", which shows whether the typed beginning is
    // respected.
    dir.file("notes.txt", "");
    dir.file("nothing.html", "");
    dir.file("other", "");

    std::string words;
    // The quotes keep an empty last word as a word of its own; without them it would vanish and
    // COMP_CWORD would point past the array. A word in a case must not contain a single quote
    // itself.
    for (const std::string &word : c.words)
        words += " '" + word + "'";
    // The last word is the one being completed, so {"pagefetch", "no"} gives COMP_CWORD=1. A case
    // needs at least one word, or the subtraction would wrap around.
    std::string script = "source '" + source_dir + "/completions/" + c.command +
                         "'\n" + "COMP_WORDS=(" + words + ")\n" +
                         "COMP_CWORD=" + std::to_string(c.words.size() - 1) +
                         "\n" + "COMP_LINE='" + c.line + "'\n" +
                         "COMP_POINT=${#COMP_LINE}\n" + "_" + c.command + "\n" +
                         "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    run_result r = run_tool(
        "/bin/bash", {"--norc", "--noprofile", "-c", script}, {}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    // The script's exit status is that of its last command, printf, so a completion file that
    // fails to load shows up here and not in the status.
    EXPECT_EQ(r.err, "");
    std::vector<std::string> got;
    // With an empty COMPREPLY printf still prints one blank line, which must not count as an
    // offer.
    for (const std::string &line : lines_of(r.out))
        if (!line.empty())
            got.push_back(line);
    // The order of the offers does not matter, but the expected lists must be in byte order:
    // "--help" and "--version" come before "-V", and "-V" before "-h".
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Completion,
    testing::Values(
        completion_case{"translitor",
                        {"translitor", "--v"},
                        "translitor --v",
                        {"--version"}},
        completion_case{"translitor",
                        {"translitor", "-"},
                        "translitor -",
                        {"--help", "--version", "-V", "-h"}},
        completion_case{"translitor", {"translitor", ""}, "translitor ", {}},
        completion_case{
            "pagefetch", {"pagefetch", "--q"}, "pagefetch --q", {"--quiet"}},
        // The URL has no completion, not even file names.
        completion_case{"pagefetch", {"pagefetch", "no"}, "pagefetch no", {}},
        // bash splits a URL at its ":"; FILE is still the second operand.
        completion_case{"pagefetch",
                        {"pagefetch", "https", ":", "//example.org/a", "no"},
                        "pagefetch https://example.org/a no",
                        {"notes.txt", "nothing.html"}},
        completion_case{"pagefetch",
                        {"pagefetch", "-q", "http", ":", "//x", "o"},
                        "pagefetch -q http://x o",
                        {"other"}},
        completion_case{"pagefetch",
                        {"pagefetch", "--", "-url", "note"},
                        "pagefetch -- -url note",
                        {"notes.txt"}},
        // After "--" a word with a dash is an operand, the URL here.
        completion_case{
            "pagefetch", {"pagefetch", "--", "--q"}, "pagefetch -- --q", {}},
        completion_case{"pagefetch",
                        {"pagefetch", "url", "file", "no"},
                        "pagefetch url file no",
                        {}}));

// ------------------------------------------------------ catalogue tools

// A catalogue compiled by mo_compile, read back by the C library's own
// message lookup.
TEST(MoCompile, WritesWhatTheCLibraryReads)
{
    temp_dir dir;
    // Each entry stands for one feature of the format: comments and flags, strings in several
    // pieces, escapes, a fuzzy, an empty and an obsolete entry, a context, and plurals. An entry
    // added here needs its lookup below.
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
    // The C library searches for <directory>/<locale>/LC_MESSAGES/<domain>.mo, so the path must
    // repeat the locale set below and the file name must be the domain.
    fs::create_directories(dir.path + "/C.UTF-8/LC_MESSAGES");
    run_result r =
        run_tool(MO_COMPILE_BIN,
                 {po, dir.path + "/C.UTF-8/LC_MESSAGES/mo-compile-test.mo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // LANGUAGE would take precedence over the locale and send the search to another directory.
    // C.UTF-8 is used because gettext translates nothing in the plain "C" locale.
    unsetenv("LANGUAGE");
    ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const char *domain = "mo-compile-test";
    ASSERT_NE(bindtextdomain(domain, dir.path.c_str()), nullptr);
    EXPECT_STREQ(dgettext(domain, "Usage: %s [OPTION]\n"),
                 "Употреба: %s [ОПЦИЈА]\n");
    EXPECT_STREQ(dgettext(domain, "two lines\njoined"), "два реда\nспојена");
    // The escapes must be resolved on both sides: octal 101 is "A" in the key and 102 is "B" in
    // the translation. If the key had kept its backslashes, this lookup would find nothing.
    EXPECT_STREQ(dgettext(domain, "quote \" backslash \\ tab \t octal A"),
                 "наводник \" коса \\ таб \t октално B");
    // dgettext returns its argument when it finds no translation. Getting the key back for these
    // three shows that fuzzy, empty and obsolete entries do not reach the programs.
    EXPECT_STREQ(dgettext(domain, "doubtful"), "doubtful");
    EXPECT_STREQ(dgettext(domain, "untranslated"), "untranslated");
    EXPECT_STREQ(dgettext(domain, "obsolete"), "obsolete");
    // A message with a context is stored under the context, the byte 004 and the text. The plain
    // "File" on the next line must therefore remain untranslated.
    EXPECT_STREQ(dgettext(domain, "menu\004File"), "Датотека");
    EXPECT_STREQ(dgettext(domain, "File"), "File");
    // The header's rule (n != 1) gives 0 for one file, which selects msgstr[0], and 1 for five
    // files, which selects msgstr[1]. The %d stays, since the lookup returns the format and does
    // not fill it in.
    EXPECT_STREQ(dngettext(domain, "%d file", "%d files", 1), "%d датотека");
    EXPECT_STREQ(dngettext(domain, "%d file", "%d files", 5), "%d датотеке");
    // The locale belongs to the whole process, so it is set back for tests that run after this
    // one.
    setlocale(LC_ALL, "C");
}

struct bad_po_case {
    // Becomes part of the test's name, so it may contain just letters, digits and underscores.
    const char *name;
    const char *po;
    const char *message; // part of the diagnostic
};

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
    // The diagnostic has to name the file, followed by a colon, so that whoever edits a catalogue
    // can find the place.
    EXPECT_NE(r.err.find(po + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // A failed run must leave no output behind, or a later build step could take a partial
    // catalogue for a finished one.
    EXPECT_FALSE(fs::exists(mo));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MoCompileRejects,
    testing::Values(
        bad_po_case{"unclosed", "msgid \"a\nmsgstr \"b\"\n",
                    "no closing quote"},
        bad_po_case{"bad_escape", "msgid \"a\\q\"\nmsgstr \"b\"\n",
                    "unknown escape"},
        bad_po_case{"duplicate",
                    "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n",
                    "duplicate message"},
        bad_po_case{"no_msgid", "msgstr \"b\"\n", "msgstr must follow msgid"},
        bad_po_case{"no_msgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n",
                    "without msgstr"},
        bad_po_case{"plural_without_forms",
                    "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n",
                    "msgid_plural needs msgstr[N]"},
        bad_po_case{"stray_text", "msgid \"a\" x\nmsgstr \"b\"\n",
                    "unexpected text"}),
    [](const testing::TestParamInfo<bad_po_case> &param_info) {
        return std::string(param_info.param.name);
    });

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

struct check_case {
    const char *name;
    // Placed between the script's path and the two file names on the command line of check.py.
    std::vector<std::string> options;
    const char *usage; // msgstr of the usage line, PO-escaped
    const char *fqdn;  // msgstr lines of the -f text, PO-escaped
    // nullptr leaves the entry out of the file, while "" writes it with an empty translation. The
    // script reports these differently, as "no translation for" and "not translated".
    const char *too_many;
    const char *message; // part of the complaint, or "" when it passes
};

// Builds a catalogue for check_template with the translations of one case. The msgids must stay
// identical to those of the template, or each case would fail for a missing message. The header
// names the language sr in each case, which is what the "language" case clashes with.
std::string check_po(const check_case &c)
{
    std::string po = "msgid \"\"\nmsgstr \"\"\n"
                     "\"Language: sr\\n\"\n"
                     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    po += "msgid \"Usage: %s [OPTION]\\n\"\nmsgstr \"" + std::string(c.usage) +
          "\"\n\n";
    // msgstr starts with an empty string and the text follows on further lines, so c.fqdn has to
    // bring its own quotes, one pair for each line.
    po += "msgid \"\"\n"
          "\"  -f, --fqdn, --long          long host name, includes fully "
          "qualified domain\\n\"\n"
          "\"                                name, and aliases\\n\"\n"
          "msgstr \"\"\n" +
          std::string(c.fqdn) + "\n\n";
    if (c.too_many != nullptr)
        po += "msgid \"too many arguments\"\nmsgstr \"" +
              std::string(c.too_many) + "\"\n";
    return po;
}

// Laid out as the check wants it: the names take 20 characters and 10 blanks follow, so the
// description starts in column 31; the continuation has 32 blanks. The "column" case has 8 blanks
// in the first line, so its description starts in column 29.
const char good_fqdn[] =
    "\"  -f, --fqdn, --long          дуго име рачунара\\n\"\n"
    "\"                                и алијаси\\n\"";

void PrintTo(const check_case &c, std::ostream *os)
{
    *os << c.name;
}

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
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {pot, po});
    run_result r = run_tool(PYTHON3_PROGRAM, args);
    // An empty message marks a case that must pass, and pass silently. For the others status 1
    // would not be enough, because Python also exits with 1 after an uncaught exception; the text
    // shows that the intended check spoke.
    if (std::string(c.message).empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Most failing cases depart from "good" in a single text, so the complaint can be traced to it.
// "latin" works the other way round: its other texts are Latin and good_fqdn stays Cyrillic, which
// is what --latin has to notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTranslations,
    testing::Values(
        check_case{"good",
                   {"--language", "sr"},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   ""},
        check_case{"placeholder",
                   {},
                   "Употреба: %d [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   "placeholders differ"},
        check_case{"missing_placeholder",
                   {},
                   "Употреба: [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   "placeholders differ"},
        check_case{"line_end",
                   {},
                   "Употреба: %s [ОПЦИЈА]",
                   good_fqdn,
                   "превише аргумената",
                   "line end"},
        check_case{"missing",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   nullptr,
                   "no translation for"},
        check_case{"empty",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   "",
                   "not translated"},
        check_case{"column",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   "\"  -f, --fqdn, --long        дуго име рачунара\\n\"\n"
                   "\"                                и алијаси\\n\"",
                   "превише аргумената",
                   "description in column 31"},
        check_case{"option_name",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   "\"  -f, --фкдн, --long          дуго име рачунара\\n\"\n"
                   "\"                                и алијаси\\n\"",
                   "превише аргумената",
                   "option names"},
        check_case{"indent",
                   {},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   "\"  -f, --fqdn, --long          дуго име рачунара\\n\"\n"
                   "\"                              и алијаси\\n\"",
                   "превише аргумената",
                   "indented by 32 blanks"},
        check_case{"latin",
                   {"--latin"},
                   "Upotreba: %s [OPCIJA]\\n",
                   good_fqdn,
                   "previše argumenata",
                   "Cyrillic letters left"},
        check_case{"language",
                   {"--language", "sr@latin"},
                   "Употреба: %s [ОПЦИЈА]\\n",
                   good_fqdn,
                   "превише аргумената",
                   "names the language sr"}),
    [](const testing::TestParamInfo<check_case> &param_info) {
        return std::string(param_info.param.name);
    });

// The template check notices a text that the code gained.
TEST(ExtractTemplate, NoticesATextMissingFromTheTemplate)
{
    if (std::string(PYTHON3_PROGRAM).empty())
        GTEST_SKIP() << "python3 is not installed";
    temp_dir top;
    top.file("frame/project.h",
             "inline constexpr char PACKAGE_VERSION[] = \"0.21\";\n");
    top.file("frame/a.cc",
             "// _(\"in a comment\") is no text\n"
             "static const char *m = N_(\"marked \"\n"
             "                          \"in two pieces\\n\");\n"
             "void f() { error(1, 0, \"%s\", _(\"too many arguments\")); "
             "puts(_(m)); }\n");
    std::string extract = source_dir + "/po/extract.py";
    run_result made = run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("#: frame/a.cc:2\nmsgid \"marked in two "
                            "pieces\\n\"\n"),
              std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find("msgid \"too many arguments\""), std::string::npos);
    EXPECT_EQ(made.out.find("in a comment"), std::string::npos);

    // The script's own output must pass its check while the sources are unchanged; otherwise the
    // failure expected below would prove nothing about the new text.
    std::string pot = top.file("t.pot", made.out);
    run_result r =
        run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path, "--check", pot});
    EXPECT_EQ(r.status, 0) << r.err;

    // Adds a text in another directory without renewing the template. The complaint must give the
    // file and line of the new text, so that the developer knows what to add.
    top.file("support/b.cc", "void g() { puts(_(\"a new text\")); }\n");
    r = run_tool(PYTHON3_PROGRAM, {extract, "--top", top.path, "--check", pot});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("support/b.cc:1: not in"), std::string::npos) << r.err;
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The package as a packager meets it: the install layout, the hardened
// programs, the Debian package and the tarball; their reproducibility is
// in package_reproducible_test.cc.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- install

struct prefix_case {
    // Becomes the last part of the test's name through case_name, so it may hold letters and
    // digits only, which is why "/opt/lexora-tools" is called OptLexoraTools.
    const char *name;
    // Starts with a slash: the test appends it directly to the staging directory and drops that
    // first character to get relative paths.
    const char *prefix;
};

void PrintTo(const prefix_case &c, std::ostream *os)
{
    *os << c.prefix;
}

// The plain TESTs below that also carry the suite name Install do not use this fixture and have no
// GetParam().
class Install : public testing::TestWithParam<prefix_case> {};

TEST_P(Install, HoldsExactlyTheExpectedFiles)
{
    std::string prefix = GetParam().prefix;
    temp_dir dest;
    run_result r = install_into(dest.path, prefix);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // The listing of dest.path holds relative paths, so the leading slash goes: "/usr" gives
    // "usr". The vectors are compared element by element, hence the sort, and an extra file fails
    // the test just as a missing one does.
    std::vector<std::string> expected = with_prefix(prefix.substr(1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(dest.path), expected);
    EXPECT_FALSE(fs::exists(dest.path + prefix + "/bin/hostname"))
        << "hostname would stand in for the system's on PATH";

    for (const std::string &file : installed_files) {
        struct stat st;
        // Fatal, because st holds nothing usable when stat fails.
        ASSERT_EQ(stat((dest.path + prefix + "/" + file).c_str(), &st), 0)
            << file;
        bool program = file.starts_with("bin/") || file.starts_with("libexec/");
        // The mask drops the file type but keeps the set-user-ID, set-group-ID and sticky bits, so
        // a program with mode 04755 fails as well.
        EXPECT_EQ(st.st_mode & 07777, program ? 0755u : 0644u) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, Install,
                         testing::Values(prefix_case{"Usr", "/usr"},
                                         prefix_case{"OptLexoraTools",
                                                     "/opt/lexora-tools"}),
                         case_name<prefix_case>);

// The files that lat2cyr(1) names are where an install with the configured
// prefix puts them.
TEST(InstalledPages, NameTheInstalledFiles)
{
    temp_dir dest;
    // The page names absolute paths under the configured prefix, so the install has to use that
    // same prefix for dest.path + path to meet the files.
    run_result r = install_into(dest.path, LEXORA_INSTALL_PREFIX);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> named;
    for (std::string line : lines_of(read_file(build_dir + "/man/lat2cyr.1")))
        if (line.starts_with(".I /")) {
            // Drops the three characters of ".I ", leaving the line from its slash on.
            line.erase(0, 3);
            // In roff a hyphen is written as backslash and hyphen. Each pass removes one
            // backslash, so "/a\-b" becomes "/a-b", and the loop ends when no pair is left.
            for (size_t at; (at = line.find("\\-")) != std::string::npos;)
                line.erase(at, 1);
            named.push_back(line);
        }
    // Without a lower bound, a change in the page's markup could leave the list empty and the loop
    // below would check nothing.
    EXPECT_GE(named.size(), 2u);
    for (const std::string &path : named)
        EXPECT_TRUE(fs::is_regular_file(dest.path + path)) << path;
}

// The change log holds the lines of NEWS's entries as they stand, in
// order, letters outside ASCII (Serbian examples) included.
// A user who is not root is told which packages are missing and the
// command that installs them, and nothing is installed.
TEST(Install, PackagesMissingNamedWithTheCommand)
{
    if (tool("setpriv").empty() || tool("dpkg-query").empty())
        GTEST_SKIP() << "setpriv (Debian: util-linux) and dpkg-query are "
                        "needed";
    // Only root may switch to another user and group, which setpriv does below.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the script as another user";
    // User and group 65534 with the supplementary groups cleared make the script see an ordinary
    // user. Of the three packages asked for, the last two have names made up for this test.
    run_result r = run_tool(tool("setpriv"),
                            {"--reuid=65534", "--regid=65534", "--clear-groups",
                             source_dir + "/tests/install_packages.sh", "bash",
                             "lexora-no-such-package", "lexora-nor-this"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The whole text is compared, so it also shows that bash, the first package asked for, is not
    // reported as missing.
    EXPECT_EQ(r.err, "not installed: lexora-no-such-package lexora-nor-this; "
                     "install them as root with: apt-get install "
                     "lexora-no-such-package lexora-nor-this\n");
}

// Both texts are reduced to the body lines of their entries and compared as lists, so a line lost,
// added, altered or moved fails the test.
TEST(Install, ChangelogHoldsTheNews)
{
    std::string gzip = tool("gzip");
    if (gzip.empty())
        GTEST_SKIP() << "gzip is not installed (Debian: gzip)";
    temp_dir dest;
    run_result r = install_into(dest.path, "/usr");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // With -dc gzip writes the text to standard output and leaves the installed file as it is.
    run_result log = run_tool(
        gzip, {"-dc", dest.path + "/usr/share/doc/lexora-tools/changelog.gz"});
    ASSERT_EQ(log.status, 0) << log.err;
    // An entry's text is indented by two blanks; its heading and signature
    // are not.
    std::vector<std::string> logged, news;
    for (const std::string &line : lines_of(log.out))
        if (line.starts_with("  "))
            logged.push_back(line);
    // Whatever precedes the first heading in NEWS belongs to no entry. The flag is set at that
    // heading and stays set, since one entry follows another to the end.
    bool in_entry = false;
    for (const std::string &line : lines_of(read_file(source_dir + "/NEWS"))) {
        bool heading = line.starts_with("* Version ");
        in_entry = in_entry || heading;
        // Two blanks are added to match the log: "- text" is expected as "  - text". Headings and
        // empty lines are left out because the filter on the log drops them too.
        if (in_entry && !heading && !line.empty())
            news.push_back("  " + line);
    }
    // Two empty lists would compare equal, so this makes sure that the headings were recognised
    // and lines collected.
    EXPECT_GE(news.size(), 10u);
    EXPECT_EQ(logged, news);
}

// ---------------------------------------------------------------- packages

// The packaged programs run from where the package was unpacked.
void expect_programs_run(const std::string &prefix_dir)
{
    run_request request;
    request.argv0 = "translitor";
    // The row is filled in by position: name, arguments, environment, input, output, error and
    // status. A field inserted in cli_row before status would shift these values. LC_ALL=C.UTF-8
    // replaces the C locale of base_env, since the input is Cyrillic in UTF-8.
    expect_row(prefix_dir + "/bin/translitor",
               {"translitor",
                {},
                {"LC_ALL=C.UTF-8"},
                "Љубав, ЊИВА и Џак\n",
                "Ljubav, NJIVA i Džak\n",
                "",
                0},
               request);
    // lat2cyr finds the word lists it was packaged with.
    request.argv0 = "lat2cyr";
    // Replacing letters alone would not give this result: the "nj" in "konjunkcija" is two sounds
    // and becomes "нј", not "њ", and GNOME stays in Latin script.
    expect_row(prefix_dir + "/bin/lat2cyr",
               {"lat2cyr",
                {},
                {"LC_ALL=C.UTF-8"},
                "Ljubav i konjunkcija, GNOME\n",
                "Љубав и конјункција, GNOME\n",
                "",
                0},
               request);

    // A fresh request, so that nothing set for the earlier programs carries over.
    request = run_request();
    request.program = prefix_dir + "/libexec/lexora-tools/hostname";
    request.argv0 = "hostname";
    request.args = {"--version"};
    run_result r = run(request);
    // The release number is also written out in the checks of the Debian version, the tarball's
    // top directory and the source tarball's name; a new release has to change them together.
    EXPECT_TRUE(r.out.starts_with("hostname (ORVEN lexora-tools) 0.21\n"))
        << r.out;
    EXPECT_EQ(r.status, 0) << r.err;

    request = run_request();
    request.program = prefix_dir + "/bin/pagefetch";
    request.argv0 = "pagefetch";
    // Asking for the help text shows that the program starts, without needing a URL or a network.
    request.args = {"--help"};
    r = run(request);
    EXPECT_TRUE(r.out.starts_with("Usage: pagefetch [OPTION]... URL FILE\n"))
        << r.out;
    EXPECT_EQ(r.status, 0) << r.err;
}

// The packaged programs are stripped, of the compiler's notes too.
void expect_stripped(const std::string &prefix_dir)
{
    if (tool("readelf").empty()) {
        // A failure rather than a skip, so that a package is not passed with this check left
        // undone.
        ADD_FAILURE() << "readelf (Debian: binutils) is needed";
        return;
    }
    for (const char *program :
         {"bin/translitor", "bin/lat2cyr", "bin/pagefetch",
          "libexec/lexora-tools/hostname"}) {
        run_result r = run_tool(tool("readelf"), {"--section-headers", "--wide",
                                                  prefix_dir + "/" + program});
        // Being fatal, this leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_EQ(r.status, 0) << r.err;
        // The blanks on both sides make the search match a whole section name, so a longer name
        // that merely begins the same way does not count.
        EXPECT_EQ(r.out.find(" .comment "), std::string::npos) << program;
        EXPECT_EQ(r.out.find(" .symtab "), std::string::npos) << program;
    }
}

// Gives one control field of the package without its trailing newlines. The exit status is not
// examined here, so a failed query shows up in the caller's comparison.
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
    if (tool("dpkg-deb").empty() || tool("dpkg-shlibdeps").empty())
        GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (Debian: dpkg-dev) "
                        "are needed";
    temp_dir out;
    std::string why;
    // An empty path means that the package could not be made, and why then holds the reason for
    // the message.
    std::string deb = make_package("DEB", out.path, &why);
    ASSERT_FALSE(deb.empty()) << why;

    EXPECT_EQ(deb_field(deb, "Package"), "lexora-tools");
    EXPECT_EQ(deb_field(deb, "Version"), "0.21");
    EXPECT_EQ(deb_field(deb, "Section"), "utils");
    EXPECT_EQ(deb_field(deb, "Multi-Arch"), "foreign");
    EXPECT_EQ(deb_field(deb, "Recommends"), "wget | curl | lynx");
    EXPECT_EQ(deb_field(deb, "Homepage"), "https://lexora-tools.example.org/");
    EXPECT_NE(deb_field(deb, "Maintainer").find("<bugs@"), std::string::npos);
    std::string depends = deb_field(deb, "Depends");
    std::vector<std::string> packages;
    std::istringstream list(depends);
    // std::ws skips the blank after each comma: "libc6 (>= 2.34), libgcc-s1" gives "libc6 (>=
    // 2.34)" and "libgcc-s1". The first is what the check below looks for, whatever the version,
    // as that depends on the system the package is built on.
    for (std::string item; std::getline(list >> std::ws, item, ',');)
        packages.push_back(item);
    EXPECT_TRUE(std::any_of(
        packages.begin(), packages.end(),
        [](const std::string &p) { return p.starts_with("libc6 (>= "); }))
        << depends;
#ifndef LEXORA_SANITIZE
    // The programs need nothing but the C library.
    EXPECT_EQ(packages.size(), 1u) << depends;
#endif

    // lat2cyr's word sets are made from the dictionaries of these two.
    run_result sources = run_tool(
        tool("dpkg-query"),
        {"--show", "--showformat=${source:Package} (= ${source:Version})\n",
         "hunspell-sr", "hunspell-en-us"});
    // dpkg-query fails when either package is unknown to it, and that counts as a failure of the
    // test, not as a reason to skip it.
    if (sources.status == 0) {
        std::vector<std::string> used = lines_of(sources.out);
        std::sort(used.begin(), used.end());
        // Fatal, because the next line reads used[0] and used[1]. The sort before it puts the two
        // sources in the order in which the field lists them.
        ASSERT_EQ(used.size(), 2u) << sources.out;
        EXPECT_EQ(deb_field(deb, "Built-Using"), used[0] + ", " + used[1]);
    } else {
        ADD_FAILURE() << "hunspell-sr and hunspell-en-us are not installed: "
                      << sources.err;
    }

    temp_dir root;
    // Unpacks the files alone: nothing is installed on the system and no maintainer script runs.
    run_result r = run_tool(tool("dpkg-deb"), {"-x", deb, root.path});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = with_prefix("usr");
    // lintian reads the accepted tags from the package itself.
    expected.push_back("usr/share/lintian/overrides/lexora-tools");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(root.path), expected);
    expect_programs_run(root.path + "/usr");
    expect_stripped(root.path + "/usr");

    // The Installed-Size is the files' size in KiB, rounded up: a
    // directory's own size depends on the file system it was staged on.
    std::uintmax_t bytes = 0;
    // Given an absolute directory, with_prefix yields paths that can be opened, unlike the
    // relative ones used for the listing above.
    for (const std::string &file : with_prefix(root.path + "/usr"))
        bytes += fs::file_size(file);
    bytes +=
        fs::file_size(root.path + "/usr/share/lintian/overrides/lexora-tools");
    // The bytes are summed first and rounded once: 1024 bytes give 2047 / 1024 = 1, and 1025 give
    // 2048 / 1024 = 2. Rounding file by file would give a larger figure.
    EXPECT_EQ(deb_field(deb, "Installed-Size"),
              std::to_string((bytes + 1023) / 1024));
}

TEST(Tarball, UnpacksAndItsProgramsRun)
{
    if (tool("tar").empty())
        GTEST_SKIP() << "tar is not installed";
    temp_dir out;
    std::string why;
    std::string tarball = make_package("TGZ", out.path, &why);
    ASSERT_FALSE(tarball.empty()) << why;

    temp_dir root;
    run_result r = run_tool(tool("tar"), {"-xzf", tarball, "-C", root.path});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string top = root.path + "/lexora-tools-0.21-Linux";
    ASSERT_TRUE(fs::is_directory(top)) << "no top directory " << top;
    // The tarball has no usr level: bin, libexec and share lie directly under its top directory,
    // hence the empty prefix.
    std::vector<std::string> expected = with_prefix("");
    // Without a system copy of the licence to point to, the text itself.
    expected.push_back("share/doc/lexora-tools/COPYING");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(top), expected);
    EXPECT_EQ(read_file(top + "/share/doc/lexora-tools/COPYING"),
              read_file(source_dir + "/COPYING"));
    expect_programs_run(top);
    expect_stripped(top);

    // Members in sorted order, whatever order the file system lists them
    // in.
    r = run_tool(tool("tar"), {"-tzf", tarball});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> members = lines_of(r.out);
    // std::string compares by bytes, so the expected order does not depend on the locale.
    EXPECT_TRUE(std::is_sorted(members.begin(), members.end())) << r.out;
}

// The members of a listing of `tar -tv` or `dpkg-deb -c` whose mode is
// neither drwxr-xr-x, -rwxr-xr-x nor -rw-r--r--.
std::vector<std::string> odd_modes(const std::string &listing)
{
    std::vector<std::string> odd;
    for (const std::string &line : lines_of(listing)) {
        // The mode is the first column, up to the first blank. For "-rwxrwxr-x root/root ..." it
        // is "-rwxrwxr-x", and the whole line is returned so that a failure names the member.
        std::string mode = line.substr(0, line.find(' '));
        // Empty lines are passed over. A symbolic link, listed as lrwxrwxrwx, counts as odd.
        if (!line.empty() && mode != "drwxr-xr-x" && mode != "-rwxr-xr-x" &&
            mode != "-rw-r--r--")
            odd.push_back(line);
    }
    return odd;
}

// Under umask 077 the packages still give every user the programs and
// their data: directories and programs 0755, other files 0644.
TEST(Packages, ModesWhateverTheUmask)
{
    for (const char *needed : {"tar", "dpkg-deb", "dpkg-shlibdeps"})
        if (tool(needed).empty())
            GTEST_SKIP() << needed << " is not installed";
    // Each test runs in a process of its own: the umask is this test's.
    umask(077);
    temp_dir out;
    std::string why;
    std::string deb = make_package("DEB", out.path, &why);
    ASSERT_FALSE(deb.empty()) << why;
    run_result r = run_tool(tool("dpkg-deb"), {"--contents", deb});
    ASSERT_EQ(r.status, 0) << r.err;
    // Compared with an empty list instead of tested with empty(), so that a failure prints the
    // offending lines.
    EXPECT_EQ(odd_modes(r.out), std::vector<std::string>{}) << deb;

    std::string tarball = make_package("TGZ", out.path, &why);
    ASSERT_FALSE(tarball.empty()) << why;
    r = run_tool(tool("tar"), {"-tvzf", tarball});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(odd_modes(r.out), std::vector<std::string>{}) << tarball;

    {
        // The lock covers only the run of cpack, which works from the shared build directory. The
        // block releases it before the listing, and r is declared outside so that the result
        // outlives it.
        build_lock lock;
        r = run_tool(CPACK_PROGRAM,
                     {"-B", out.path, "--config",
                      build_dir + "/CPackSourceConfig.cmake"},
                     {}, build_dir);
    }
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = run_tool(tool("tar"),
                 {"-tvzf", out.path + "/lexora-tools-0.21.tar.gz"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(odd_modes(r.out), std::vector<std::string>{})
        << "the source tarball";
}

// The source tarball is named after the release, as distributions fetch
// it, and carries the licence text and the tracked files alone.
TEST(SourceTarball, NamedAfterTheReleaseWithTheTrackedFiles)
{
    if (tool("tar").empty())
        GTEST_SKIP() << "tar is not installed";
    temp_dir out;
    run_result r;
    {
        build_lock lock;
        r = run_tool(CPACK_PROGRAM,
                     {"-B", out.path, "--config",
                      build_dir + "/CPackSourceConfig.cmake"},
                     {}, build_dir);
    }
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string tarball = out.path + "/lexora-tools-0.21.tar.gz";
    ASSERT_TRUE(fs::exists(tarball)) << r.out;
    r = run_tool(tool("tar"), {"-tzf", tarball});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> members = lines_of(r.out);
    EXPECT_TRUE(std::is_sorted(members.begin(), members.end())) << r.out;
    // Looked up by name because the comparison with the tracked files at the end is skipped
    // outside a checkout.
    for (const char *member : {"COPYING", "NEWS", "packaging/copyright",
                               "packaging/lintian-overrides"})
        EXPECT_NE(std::find(members.begin(), members.end(),
                            std::string("lexora-tools-0.21/") + member),
                  members.end())
            << member;
    // Neither git's files nor a build directory.
    const std::string top = "lexora-tools-0.21/";
    std::vector<std::string> packed;
    for (const std::string &member : members) {
        // "lexora-tools-0.21/NEWS" becomes "NEWS", and the top directory's own entry becomes
        // empty. This relies on every member lying under top, as substr throws when the name is
        // shorter.
        std::string inside = member.substr(top.size());
        // The slash is what marks a directory: "build/x" and "build-debug/x" are refused, while a
        // file at the top such as "build.sh" may be packed.
        EXPECT_FALSE(inside.starts_with(".git/") || inside == ".git" ||
                     (inside.starts_with("build") &&
                      inside.find('/') != std::string::npos))
            << member;
        // tar lists directories with a final slash. They are left out because git tracks files
        // only.
        if (!inside.empty() && !inside.ends_with("/"))
            packed.push_back(inside);
    }
    // In a checkout, nothing else: no log or stray file lying in it.
    std::string why;
    std::vector<std::string> tracked = tracked_files(&why);
    // An empty list means that the tracked files could not be found out. The checks above have run
    // by then, and a failure among them still fails the test.
    if (tracked.empty())
        GTEST_SKIP() << why;
    std::sort(tracked.begin(), tracked.end());
    std::sort(packed.begin(), packed.end());
    EXPECT_EQ(packed, tracked);
}

// --------------------------------------------------------------- hardening

struct hardened_case {
    const char *name;
    // The path of a built program, handed to readelf as it is; these are the programs of the build
    // tree, not the stripped ones of a package.
    const char *program;
    const char *checked; // a checked C library function it calls
};

void PrintTo(const hardened_case &c, std::ostream *os)
{
    *os << c.name;
}

class Hardened : public testing::TestWithParam<hardened_case> {
  protected:
    // The check is not fatal because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value. After a failure the output is still returned for the caller to search.
    std::string readelf(const std::string &option)
    {
        run_result r =
            run_tool(tool("readelf"), {option, "--wide", GetParam().program});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

TEST_P(Hardened, AsDistributionsBuild)
{
    if (tool("readelf").empty())
        GTEST_SKIP() << "readelf is not installed (Debian: binutils)";
    // This is readelf's own wording for a position-independent executable, so the check depends on
    // it as well as on the program.
    EXPECT_NE(readelf("--file-header")
                  .find("DYN (Position-Independent Executable file)"),
              std::string::npos);
    EXPECT_NE(readelf("--program-headers").find("GNU_RELRO"),
              std::string::npos);
    std::string dynamic = readelf("--dynamic");
    // Together with GNU_RELRO this means that all symbols are resolved at start, after which the
    // loader can make the relocation tables read-only. Either one alone leaves part of them
    // writable.
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
    std::string symbols = readelf("--dyn-syms");
    // Code built with the stack protector calls this function when a guard value has changed, so
    // its presence among the dynamic symbols shows that the option took effect.
    EXPECT_NE(symbols.find(" __stack_chk_fail"), std::string::npos);
#ifdef LEXORA_FORTIFY
    // With _FORTIFY_SOURCE the C library's headers turn printf into __printf_chk. Only a leading
    // blank is added, since a symbol version such as "@GLIBC_..." may follow the name.
    EXPECT_NE(symbols.find(std::string(" ") + GetParam().checked),
              std::string::npos)
        << GetParam().checked << " is not called";
#else
    // The checks above have already run; the skip only records that this last one could not be
    // made.
    GTEST_SKIP() << "this build is not fortified: it is not optimised, or "
                    "the sanitizers check the calls instead";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Hardened,
    testing::Values(hardened_case{"Translitor", TRANSLITOR_BIN, "__printf_chk"},
                    hardened_case{"Lat2cyr", LAT2CYR_BIN, "__printf_chk"},
                    hardened_case{"Pagefetch", PAGEFETCH_BIN, "__printf_chk"},
                    hardened_case{"Hostname", HOSTNAME_BIN, "__printf_chk"}),
    case_name<hardened_case>);

// The position of needle in haystack, failing the test when it is missing.
size_t position_of(const std::string &haystack, const std::string &needle)
{
    size_t at = haystack.find(needle);
    // npos is the largest size_t, so without this check a missing second option would satisfy
    // EXPECT_LT in the test below.
    EXPECT_NE(at, std::string::npos) << needle << " is not in " << haystack;
    return at;
}

// A packager who turns hardening off, or changes it, or chooses another
// optimisation than the build type's, has the last word.
TEST(Hardened, PackagerFlagsComeLast)
{
    temp_dir build;
    // This only configures a scratch build and compiles nothing: CMake writes the compile and link
    // commands read below at this stage. The flags are passed in the environment, where CMake
    // takes its initial values from.
    run_result r =
        run_tool(CMAKE_PROGRAM,
                 {"-S", source_dir, "-B", build.path,
                  "-DCMAKE_BUILD_TYPE=Release", "-DLEXORA_TESTS=OFF"},
                 {"CFLAGS=-U_FORTIFY_SOURCE -O2",
                  "CXXFLAGS=-U_FORTIFY_SOURCE -fno-stack-protector -O2",
                  "LDFLAGS=-Wl,-z,lazy"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::string compile;
    for (const std::string &line :
         lines_of(read_file(build.path + "/compile_commands.json")))
        if (line.find("\"command\"") != std::string::npos &&
            line.find("translitor/translitor.cc") != std::string::npos)
            compile = line;
    ASSERT_FALSE(compile.empty()) << "no compile command of translitor.cc";
    // The compiler obeys the last of two contradicting options, so the project's has to come
    // first. position_of finds the first occurrence, so a packager's option that also appeared
    // ahead of the project's would fail here.
    EXPECT_LT(position_of(compile, "-D_FORTIFY_SOURCE=2"),
              position_of(compile, "-U_FORTIFY_SOURCE"));
    EXPECT_LT(position_of(compile, "-fstack-protector-strong"),
              position_of(compile, "-fno-stack-protector"));
    // -O3 comes from CMake's Release flags, which CMake by default places after those taken from
    // CXXFLAGS, so the packager's -O2 would lose without the project's own ordering. The blanks
    // match the whole option.
    EXPECT_LT(position_of(compile, " -O3 "), position_of(compile, " -O2 "));

    // link.txt is written by CMake's Makefile generators; with another generator the command has
    // to be read from elsewhere.
    std::string link = read_file(
        build.path + "/translitor/CMakeFiles/translitor.dir/link.txt");
    // The linker too lets the later -z option win, so lazy binding replaces the project's
    // immediate binding.
    EXPECT_LT(position_of(link, "-Wl,-z,now"),
              position_of(link, "-Wl,-z,lazy"));
}

} // namespace

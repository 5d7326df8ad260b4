// SPDX-License-Identifier: GPL-3.0-or-later
// translitor -i and lat2cyr -i: each file named is converted into a new
// file beside it that replaces it only when the whole conversion
// succeeded; a file that fails gets a message naming it and stays as it
// was, and the others are still converted.

#include "tests/harness.h"
#include "tests/translitor_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string translitor = TRANSLITOR_BIN;
const std::string lat2cyr = LAT2CYR_BIN;

// The names in a directory, sorted, without "." and "..": a temporary
// file left behind shows here.
std::vector<std::string> names_in(const std::string &directory)
{
    std::vector<std::string> names;
    DIR *d = opendir(directory.c_str());
    if (d == nullptr)
        return names;
    while (dirent *entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

run_result run_in_place(const std::string &program,
                        std::vector<std::string> args,
                        const std::string &locale = "C.UTF-8",
                        std::vector<long> failing_syscalls = {},
                        int failing_errno = EPERM)
{
    run_request request;
    request.program = program;
    request.args = std::move(args);
    request.env = translitor_test::locale_env(locale);
    request.failing_syscalls = std::move(failing_syscalls);
    request.failing_errno = failing_errno;
    return run(request);
}

TEST(InPlace, ConvertsEachFileAndKeepsModeOwnerAndGroup)
{
    temp_dir dir;
    std::string a = dir.file("a.txt", "Љубав и њива\nЏАК\n");
    std::string b = dir.file("b.txt", "Ђак\n");
    ASSERT_EQ(chmod(a.c_str(), 0640), 0);
    ASSERT_EQ(chmod(b.c_str(), 02751), 0);
    // Root may give any owner; others keep their own.
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(a.c_str(), 1234, 5678), 0);
    }
    run_result r = run_in_place(translitor, {"-i", a, b});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(a), "Ljubav i njiva\nDŽAK\n");
    EXPECT_EQ(read_file(b), "Đak\n");
    struct stat sa, sb;
    ASSERT_EQ(stat(a.c_str(), &sa), 0);
    ASSERT_EQ(stat(b.c_str(), &sb), 0);
    EXPECT_EQ(sa.st_mode & 07777, 0640u);
    EXPECT_EQ(sb.st_mode & 07777, 02751u);
    if (root) {
        EXPECT_EQ(sa.st_uid, 1234u);
        EXPECT_EQ(sa.st_gid, 5678u);
    }
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Without the right to give the file its owner, the new file keeps ours,
// and the set-user-ID bit, which would then be ours, goes.
TEST(InPlace, OwnerThatCannotBeGivenIsLeft)
{
    temp_dir dir;
    std::string a = dir.file("a.txt", "Љубав\n");
    ASSERT_EQ(chmod(a.c_str(), 04755), 0);
    run_result r =
        run_in_place(translitor, {"-i", a}, "C.UTF-8", {SYS_fchown}, EPERM);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(a), "Ljubav\n");
    struct stat sa;
    ASSERT_EQ(stat(a.c_str(), &sa), 0);
    EXPECT_EQ(sa.st_mode & 07777, 0755u);
}

// Texts whose ends need care: nothing at all, and no line end at the end,
// in UTF-8 and through a conversion.
struct edge_case {
    const char *name;
    const char *locale;
    std::string before; // in UTF-8
    std::string after;
};

void PrintTo(const edge_case &c, std::ostream *os)
{
    *os << c.name;
}

const edge_case edge_cases[] = {
    {"Empty", "C.UTF-8", "", ""},
    {"EmptyWithConversion", "translitor.ISO-8859-5", "", ""},
    {"NoFinalLineEnd", "C.UTF-8", "Љубав\nЊива", "Ljubav\nNjiva"},
    {"NoFinalLineEndWithConversion", "translitor.ISO-8859-5", "Љубав\nЊива",
     "Ljubav\nNjiva"},
    {"OnlyALineEnd", "C.UTF-8", "\n", "\n"},
};

class InPlaceEdge : public testing::TestWithParam<edge_case> {};

TEST_P(InPlaceEdge, KeepsTheBytes)
{
    const edge_case &c = GetParam();
    std::string charset = "UTF-8";
    if (std::string(c.locale) != "C.UTF-8") {
        NEED_LOCALE(c.locale);
        charset = std::string(c.locale).substr(11);
    }
    temp_dir dir;
    std::string f =
        dir.file("f.txt", translitor_test::encode(c.before, charset));
    run_result r = run_in_place(translitor, {"--in-place", f}, c.locale);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(f), translitor_test::encode(c.after, charset));
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"f.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Texts, InPlaceEdge, testing::ValuesIn(edge_cases),
                         case_name<edge_case>);

// A link is followed to its file, in another directory, through a second
// link; the links stay links, and the new file is made beside the file.
TEST(InPlace, FollowsSymbolicLinks)
{
    temp_dir dir;
    ASSERT_EQ(mkdir((dir.path + "/files").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path + "/links").c_str(), 0755), 0);
    std::string target = dir.file("files/t.txt", "Љубав\n");
    std::string first = dir.path + "/links/first";
    std::string second = dir.path + "/links/second";
    ASSERT_EQ(symlink("../files/t.txt", first.c_str()), 0);
    ASSERT_EQ(symlink("first", second.c_str()), 0);
    run_result r = run_in_place(translitor, {"-i", second});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(target), "Ljubav\n");
    struct stat s;
    ASSERT_EQ(lstat(first.c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    ASSERT_EQ(lstat(second.c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_EQ(names_in(dir.path + "/files"),
              (std::vector<std::string>{"t.txt"}));
    EXPECT_EQ(names_in(dir.path + "/links"),
              (std::vector<std::string>{"first", "second"}));
}

// Named twice, and once more through a link: converted once.
TEST(InPlace, SameFileNamedTwice)
{
    temp_dir dir;
    std::string f = dir.file("f.txt", "Љубав\n");
    std::string link = dir.path + "/link";
    ASSERT_EQ(symlink("f.txt", link.c_str()), 0);
    run_result r = run_in_place(translitor, {"-i", f, f, link});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(f), "Ljubav\n");
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"f.txt", "link"}));
}

// Files that are not regular files, or are not there, each get their
// message; the files among them are still converted, and the status
// tells that some failed.
TEST(InPlace, NamesEachFileThatFails)
{
    temp_dir dir;
    std::string first = dir.file("first", "Љубав\n");
    std::string last = dir.file("last", "Њива\n");
    std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string directory = dir.path + "/directory";
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    std::string missing = dir.path + "/missing";
    std::string dangling = dir.path + "/dangling";
    ASSERT_EQ(symlink("nowhere", dangling.c_str()), 0);
    run_result r = run_in_place(
        translitor, {"-i", first, fifo, directory, missing, dangling, last});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, translitor + ": " + fifo + ": not a regular file\n" +
                         translitor + ": " + directory +
                         ": not a regular file\n" + translitor + ": " +
                         missing +
                         ": cannot open: No such file or directory\n" +
                         translitor + ": " + dangling +
                         ": cannot open: No such file or directory\n");
    EXPECT_EQ(read_file(first), "Ljubav\n");
    EXPECT_EQ(read_file(last), "Njiva\n");
    EXPECT_EQ(names_in(dir.path),
              (std::vector<std::string>{"dangling", "directory", "fifo",
                                        "first", "last"}));
}

// A letter that the locale's encoding cannot hold: that file stays as it
// was, byte for byte, and the message names it.
TEST(InPlace, FileThatCannotBeConvertedStaysAsItWas)
{
    NEED_LOCALE("translitor.ISO-8859-5");
    temp_dir dir;
    std::string bad_text =
        translitor_test::encode("Љубав\nЧаша\nЊива\n", "ISO-8859-5");
    std::string bad = dir.file("bad", bad_text);
    std::string good =
        dir.file("good", translitor_test::encode("Љубав\n", "ISO-8859-5"));
    run_result r =
        run_in_place(translitor, {"-i", bad, good}, "translitor.ISO-8859-5");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              translitor + ": " + bad +
                  ": error while converting from \"UTF-8\" encoding to "
                  "\"ISO-8859-5\" encoding: Invalid or incomplete multibyte "
                  "or wide character\n");
    EXPECT_EQ(read_file(bad), bad_text);
    EXPECT_EQ(read_file(good), "Ljubav\n");
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"bad", "good"}));
}

// Input that is not valid in the locale's encoding.
TEST(InPlace, InvalidInputStaysAsItWas)
{
    NEED_LOCALE("translitor.GB18030");
    temp_dir dir;
    std::string text = "Ljubav\n\x81\n";
    std::string f = dir.file("f", text);
    run_result r = run_in_place(translitor, {"-i", f}, "translitor.GB18030");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, translitor + ": " + f +
                         ": input is not valid in \"GB18030\" encoding: "
                         "Invalid or incomplete multibyte or wide "
                         "character\n");
    EXPECT_EQ(read_file(f), text);
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"f"}));
}

// The steps after the conversion failing as a device can make them fail:
// the file stays as it was and the new one goes.
struct failing_case {
    const char *name;
    std::vector<long> syscalls;
    int errnum;
    const char *message;
};

void PrintTo(const failing_case &c, std::ostream *os)
{
    *os << c.name;
}

const failing_case failing_cases[] = {
    {"Sync",
     {SYS_fsync},
     EIO,
     ": cannot write the converted text: Input/output error\n"},
    {"Rename",
     {SYS_rename, SYS_renameat, SYS_renameat2},
     EIO,
     ": cannot replace it: Input/output error\n"},
    {"Mode",
     {SYS_fchmod},
     EPERM,
     ": cannot keep its mode and owner: Operation not permitted\n"},
    {"Fork",
     {SYS_fork, SYS_vfork, SYS_clone, SYS_clone3},
     EAGAIN,
     ": cannot start the conversion: Resource temporarily unavailable\n"},
};

class InPlaceFailing : public testing::TestWithParam<failing_case> {};

TEST_P(InPlaceFailing, LeavesTheFile)
{
    const failing_case &c = GetParam();
    temp_dir dir;
    std::string f = dir.file("f", "Љубав\n");
    // LeakSanitizer, where it is built in, stops the threads at exit with
    // clone, which fails here as fork does.
    const char *asan = getenv("ASAN_OPTIONS");
    run_request request;
    request.program = translitor;
    request.args = {"-i", f};
    request.env = translitor_test::locale_env(
        "C.UTF-8", {"ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                    ":detect_leaks=0"});
    request.failing_syscalls = c.syscalls;
    request.failing_errno = c.errnum;
    run_result r = run(request);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, translitor + ": " + f + c.message);
    EXPECT_EQ(read_file(f), "Љубав\n");
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"f"}));
}

INSTANTIATE_TEST_SUITE_P(Steps, InPlaceFailing,
                         testing::ValuesIn(failing_cases),
                         case_name<failing_case>);

// Runs script with sh in a mount namespace of its own, where it may mount
// without touching the system's tree; its arguments follow.
run_result in_mount_namespace(const std::string &script,
                              const std::vector<std::string> &arguments)
{
    run_request request;
    request.program = "/usr/bin/unshare";
    request.args = {"-m", "--propagation", "private", "/bin/sh",
                    "-c", script,          "sh"};
    request.args.insert(request.args.end(), arguments.begin(), arguments.end());
    request.env = translitor_test::locale_env("C.UTF-8");
    return run(request);
}

// The directory is mounted read-only: no new file can be made there.
TEST(InPlace, ReadOnlyDirectory)
{
    SKIP_WITHOUT_NAMESPACES();
    temp_dir dir;
    std::string f = dir.file("f", "Љубав\n");
    run_result r = in_mount_namespace(
        "mount --bind -o ro \"$1\" \"$1\" && exec \"$2\" -i \"$1/f\"",
        {dir.path, translitor});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, translitor + ": " + dir.path +
                         "/f: cannot create a temporary file beside it: "
                         "Read-only file system\n");
    EXPECT_EQ(read_file(f), "Љубав\n");
}

// As a user without the right to write the directory or to read a file:
// the files stay as they were, and each message says why.
TEST(InPlace, WithoutPermission)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    if (access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs /usr/bin/setpriv (util-linux)";
    temp_dir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    std::string readable = dir.file("readable", "Љубав\n");
    std::string secret = dir.file("secret", "Њива\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    run_request request;
    request.program = "/usr/bin/setpriv";
    request.args = {
        "--reuid=65534", "--regid=65534", "--clear-groups", translitor, "-i",
        readable,        secret};
    request.env = translitor_test::locale_env("C.UTF-8");
    run_result r = run(request);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, translitor + ": " + readable +
                         ": cannot create a temporary file beside it: "
                         "Permission denied\n" +
                         translitor + ": " + secret +
                         ": cannot open: Permission denied\n");
    EXPECT_EQ(read_file(readable), "Љубав\n");
    EXPECT_EQ(read_file(secret), "Њива\n");
    EXPECT_EQ(names_in(dir.path),
              (std::vector<std::string>{"readable", "secret"}));
}

// A file system too small for the file and its converted copy: the write
// that fills it fails, and the file is left.
TEST(InPlace, FullFileSystem)
{
    SKIP_WITHOUT_NAMESPACES();
    temp_dir dir;
    std::string text;
    while (text.size() < (700u << 10))
        text += "Ljubav i njiva, nothing to change here.\n";
    std::string source = dir.file("source", text);
    std::string mounted = dir.path + "/small";
    ASSERT_EQ(mkdir(mounted.c_str(), 0755), 0);
    std::string after = dir.path + "/after";
    run_result r = in_mount_namespace(
        "mount -t tmpfs -o size=1m tmpfs \"$1\" && cp \"$2\" \"$1/f\" && "
        "{ \"$3\" -i \"$1/f\"; status=$?; cp \"$1/f\" \"$4\"; ls -A \"$1\"; "
        "exit $status; }",
        {mounted, source, translitor, after});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, translitor + ": " + mounted +
                         "/f: write error: No space left on device\n");
    EXPECT_EQ(r.out, "f\n");
    EXPECT_TRUE(read_file(after) == text);
}

// lat2cyr converts in place with its options: --po and --keep-acronyms.
struct lat2cyr_case {
    const char *name;
    std::vector<std::string> options;
    std::string before;
    std::string after;
};

void PrintTo(const lat2cyr_case &c, std::ostream *os)
{
    *os << c.name;
}

const lat2cyr_case lat2cyr_cases[] = {
    {"Plain", {}, "Ljubav i njiva\n", "Љубав и њива\n"},
    {"Po",
     {"--po"},
     "# Ljubav\nmsgid \"Ljubav\"\nmsgstr \"\"\n\"L\"\n\"jubav i n\"\n"
     "\"jiva\"\n",
     "# Ljubav\nmsgid \"Ljubav\"\nmsgstr \"\"\n\"Љ\"\n\"убав и њ\"\n"
     "\"ива\"\n"},
    {"KeepAcronyms", {"--keep-acronyms"}, "NATO i ljubav\n", "NATO и љубав\n"},
};

class Lat2cyrInPlace : public testing::TestWithParam<lat2cyr_case> {};

TEST_P(Lat2cyrInPlace, Converts)
{
    const lat2cyr_case &c = GetParam();
    temp_dir dir;
    std::string f = dir.file("f", c.before);
    std::vector<std::string> args = c.options;
    args.push_back("-i");
    args.push_back(f);
    run_result r = run_in_place(lat2cyr, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(f), c.after);
}

INSTANTIATE_TEST_SUITE_P(Options, Lat2cyrInPlace,
                         testing::ValuesIn(lat2cyr_cases),
                         case_name<lat2cyr_case>);

// Without -i an operand is refused; -i without one is a usage error.
struct operand_case {
    const char *name;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const operand_case &c, std::ostream *os)
{
    *os << c.name;
}

const operand_case operand_cases[] = {
    {"NoFile",
     {"-i"},
     ": missing file operand\nTry '%s --help' for more "
     "information.\n"},
    {"NoFileLong",
     {"--po", "--in-place"},
     ": missing file operand\nTry "
     "'%s --help' for more "
     "information.\n"},
    {"OperandWithoutInPlace", {"file"}, ": too many arguments\n"},
};

class InPlaceOperands : public testing::TestWithParam<operand_case> {};

TEST_P(InPlaceOperands, AreUsageErrors)
{
    const operand_case &c = GetParam();
    for (const std::string &program : {translitor, lat2cyr}) {
        std::vector<std::string> args = c.args;
        if (program == translitor)
            args.erase(std::remove(args.begin(), args.end(), "--po"),
                       args.end());
        run_request request;
        request.program = program;
        request.args = args;
        request.env = translitor_test::locale_env("C.UTF-8");
        request.input = "Ljubav\n";
        run_result r = run(request);
        std::string message = program + c.message;
        size_t at = message.find("%s");
        if (at != std::string::npos)
            message.replace(at, 2, program);
        EXPECT_EQ(r.status, 1) << program;
        EXPECT_EQ(r.out, "") << program;
        EXPECT_EQ(r.err, message) << program;
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, InPlaceOperands,
                         testing::ValuesIn(operand_cases),
                         case_name<operand_case>);

} // namespace

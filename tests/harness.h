// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built programs the way a user does: a real environment, standard
// input, standard output and standard error, and the exit status.
#pragma once

#include <errno.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Paths of the built programs, filled in by the build.
#ifndef HOSTNAME_BIN
#define HOSTNAME_BIN ""
#endif
#ifndef TRANSLITOR_BIN
#define TRANSLITOR_BIN ""
#endif
#ifndef PAGEFETCH_BIN
#define PAGEFETCH_BIN ""
#endif
#ifndef LAT2CYR_BIN
#define LAT2CYR_BIN ""
#endif

// PATH=/usr/bin:/bin, LC_ALL=C, the sanitizers' settings from our own
// environment, then each "NAME=value" of extra, replacing the same name.
std::vector<std::string> base_env(const std::vector<std::string> &extra = {});
// env with each "NAME=value" of extra added, replacing the same name.
std::vector<std::string> with_env(std::vector<std::string> env,
                                  const std::vector<std::string> &extra);

struct run_request {
    std::string program;           // the file to execute
    std::vector<std::string> args; // the arguments after argv[0]
    std::string argv0;             // argv[0]; the program's path when empty
    std::vector<std::string> env = base_env();
    std::string input;      // written to standard input through a pipe
    std::string stdin_path; // else standard input is opened from this path
    int stdin_fd = -1;      // else it is this descriptor of ours
    bool stdin_closed = false;
    std::string stdout_path; // standard output opened for writing on this
    bool stdout_closed = false;
    std::string cwd;
    // Root only: a new UTS namespace with this host name when not empty.
    std::string hostname;
    // Root only: a new mount namespace in which each source is bind-mounted
    // on its target.
    std::vector<std::pair<std::string, std::string>> binds;
    // System calls that fail with failing_errno in the program, through a
    // seccomp filter installed just before it starts: a real fault where no
    // other way to cause one exists.
    std::vector<long> failing_syscalls;
    int failing_errno = EPERM;
    int timeout_seconds = 120;
};

struct run_result {
    std::string out;
    std::string err;
    int status = -1; // the exit status; -1 when a signal ended the program
    int signal = 0;  // the signal that ended it, else 0
};

run_result run(const run_request &request);

// How a row's standard input and output are arranged. Standard error is
// always read through a pipe.
enum stdio_arrangement {
    piped,           // stdin_ written through a pipe, output read from one
    stdin_file,      // stdin_ in a regular file: every read but the last
                     // returns as many bytes as were asked for
    stdin_terminal,  // stdin_ written by a pseudo-terminal that then hangs
                     // up: reading gives the whole text, then fails (EIO)
    stdin_directory, // a directory, "/": reading fails (EISDIR)
    stdin_null,      // /dev/null
    stdin_closed,    // <&-
    stdout_full,     // /dev/full: writing fails (ENOSPC)
    stdout_closed,   // >&-
};

// One command-line case: a row of a table, run against one program.
// Written with designated initializers, leaving out what a row does not
// need: {.name = "Operand", .args = {"x"}, .stderr_ = "...", .status = 1}.
struct cli_row {
    // Every field has an initializer, so that the compiler sees the fields
    // that a row leaves out as given.
    const char *name = "";              // the case's test name (case_name)
    std::vector<std::string> args = {}; // the arguments after argv[0]
    std::vector<std::string> env = {};  // "NAME=value" added to the request's
    std::string stdin_ = {};            // what standard input gives
    std::string stdout_ = {};           // expected standard output
    std::string stderr_ = {};           // expected standard error
    int status = 0;                     // expected exit status
    stdio_arrangement stdio = piped;
    std::string argv0 = {}; // argv[0] when not empty, else the program's path
};

// Prints the row's name and arguments, for failure messages.
void PrintTo(const cli_row &row, std::ostream *os);

// Test names follow one convention: suites, tests and cases are words in
// PascalCase ([A-Z][A-Za-z0-9]*, no underscores, as GoogleTest asks), and
// the suite of a program's rows begins with the program's name. Names each
// instantiated case of a table after its entry's name, or after the name
// of the row that the entry wraps as its field row.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case> &info)
{
    if constexpr (requires { info.param.row.name; })
        return info.param.row.name;
    else
        return info.param.name;
}

// Where two texts first differ, for a readable failure with long texts.
std::string difference(const std::string &got, const std::string &want);

// Runs program with the row's arguments, argv[0], standard input and
// output as the row arranges them, and the row's environment added to the
// request's, starting from request (for whatever else a table needs: binds,
// a working directory), and checks standard output, standard error and
// status.
void expect_row(const std::string &program, const cli_row &row,
                run_request request = {});

// What every program's --version prints: the version line for name, the
// licence notice with the program's notice years, then author_line, such
// as "Written by Tomas Reyes.\n".
std::string expected_version(const std::string &name, const std::string &years,
                             const std::string &author_line);
// What every program's --help prints: usage_line, a blank line, the body,
// then the bug-report paragraph.
std::string expected_help(const std::string &usage_line,
                          const std::string &body);

// The text with each first of replacements replaced by its second,
// everywhere: a translated text made from the English one.
std::string
replaced(std::string text,
         const std::vector<std::pair<std::string, std::string>> &replacements);

// A table of rows: TEST_P(Suite, Runs) { expect_row(PROGRAM, GetParam()); }
// and INSTANTIATE_TEST_SUITE_P(Table, Suite, testing::ValuesIn(rows),
// case_name<cli_row>).
class cli_table : public testing::TestWithParam<cli_row> {};

// Empty when this process may make UTS and mount namespaces; else the reason.
std::string namespace_unavailable_reason();

#define SKIP_WITHOUT_NAMESPACES()                                              \
    do {                                                                       \
        std::string why_ = namespace_unavailable_reason();                     \
        if (!why_.empty())                                                     \
            GTEST_SKIP() << why_;                                              \
    } while (0)

// Skips the test, with the reason, when ensure_locale cannot make the locale.
#define SKIP_WITHOUT_LOCALE(name, input, charmap)                              \
    do {                                                                       \
        std::string why_ = ensure_locale(name, input, charmap);                \
        if (!why_.empty())                                                     \
            GTEST_SKIP() << why_;                                              \
    } while (0)

// Sets a signal's disposition for the life of the object, then puts the
// one before back.
struct disposition {
    int signal_number;
    struct sigaction saved;
    disposition(int signal_number, void (*handler)(int), int flags = 0);
    ~disposition();
    disposition(const disposition &) = delete;
    disposition &operator=(const disposition &) = delete;
};

// A directory under TMPDIR (or /tmp) removed with its contents at the end.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    // Writes a file inside the directory and returns its path.
    std::string file(const std::string &name,
                     const std::string &contents) const;
};

void write_file(const std::string &path, const std::string &contents,
                int mode = 0644);
std::string read_file(const std::string &path);

// The directory to give as LOCPATH for locales made by ensure_locale.
std::string test_locale_dir();

// Makes the locale `name` under test_locale_dir() with localedef from the
// locale source `input` (a name such as "sr_RS" or a path) and `charmap` (a
// name such as "UTF-8" or a path). Made once and shared by all test
// processes. Returns an empty string on success, else why it failed.
std::string ensure_locale(const std::string &name, const std::string &input,
                          const std::string &charmap);

// Writes a GNU MO catalogue holding the given (original, translation)
// pairs. The header entry, with charset UTF-8, is added unless present.
void write_mo_file(const std::string &path,
                   std::vector<std::pair<std::string, std::string>> messages);

// A directory that stands in for the catalogue directory /usr/share/locale
// of the programs that request() runs, through a bind mount in a private
// mount namespace, in the German locale de_DE.UTF-8 made by ensure_locale.
// Until write() it holds no catalogue at all. Tests using it start with
// SKIP_WITHOUT_GERMAN().
struct german_catalogue {
    temp_dir dir;
    // Writes the text domain's German catalogue with these translations.
    void write(std::vector<std::pair<std::string, std::string>> messages) const;
    run_request request() const;
};

#define SKIP_WITHOUT_GERMAN()                                                  \
    do {                                                                       \
        SKIP_WITHOUT_NAMESPACES();                                             \
        SKIP_WITHOUT_LOCALE("de_DE.UTF-8", "de_DE", "UTF-8");                  \
    } while (0)

// Rows for a german_catalogue holding translations(), or no catalogue at
// all when that is empty. Run them with catalogue.request().
class german_table : public cli_table {
  protected:
    german_catalogue catalogue;

    virtual std::vector<std::pair<std::string, std::string>>
    translations() const
    {
        return {};
    }

    void SetUp() override
    {
        SKIP_WITHOUT_GERMAN();
        auto messages = translations();
        if (!messages.empty())
            catalogue.write(std::move(messages));
    }
};

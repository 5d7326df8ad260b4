// SPDX-License-Identifier: GPL-3.0-or-later
// The shell completion: the bash completion functions called as bash calls
// them, the installed fish completions asked for by fish's own
// `complete -C`, and the installed completions in a real interactive bash
// with bash-completion, zsh with compinit and fish, typed into through a
// terminal.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------- shell completion

struct completion_case {
    const char *name;
    const char *command;               // whose completion is loaded
    std::vector<std::string> words;    // COMP_WORDS as bash splits them
    std::string line;                  // COMP_LINE, the cursor at its end
    std::vector<std::string> expected; // COMPREPLY, sorted
};

void PrintTo(const completion_case &c, std::ostream *os)
{
    *os << c.name << ": \"" << c.line << '"';
}

class Completion : public testing::TestWithParam<completion_case> {};

TEST_P(Completion, OffersWhatFitsTheWord)
{
    const completion_case &c = GetParam();
    temp_dir dir;
    dir.file("notes.txt", "");
    dir.file("nothing.html", "");
    dir.file("other", "");

    std::string words;
    for (const std::string &word : c.words)
        words += " '" + word + "'";
    std::string script = "source '" + source_dir + "/completions/" + c.command +
                         "'\n" + "COMP_WORDS=(" + words + ")\n" +
                         "COMP_CWORD=" + std::to_string(c.words.size() - 1) +
                         "\n" + "COMP_LINE='" + c.line + "'\n" +
                         "COMP_POINT=${#COMP_LINE}\n" + "_" + c.command + "\n" +
                         "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    run_result r = run_tool(
        "/bin/bash", {"--norc", "--noprofile", "-c", script}, {}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> got;
    for (const std::string &line : lines_of(r.out))
        if (!line.empty())
            got.push_back(line);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Completion,
    testing::Values(
        completion_case{"TranslitorLongOption",
                        "translitor",
                        {"translitor", "--v"},
                        "translitor --v",
                        {"--version"}},
        completion_case{
            "TranslitorAnyOption",
            "translitor",
            {"translitor", "-"},
            "translitor -",
            {"--help", "--in-place", "--po", "--version", "-V", "-h", "-i"}},
        completion_case{"TranslitorOperand",
                        "translitor",
                        {"translitor", ""},
                        "translitor ",
                        {}},
        completion_case{"Lat2cyrOptions",
                        "lat2cyr",
                        {"lat2cyr", "-"},
                        "lat2cyr -",
                        {"--dictionary=", "--help", "--in-place",
                         "--keep-acronyms", "--keep-english", "--man", "--po",
                         "--version", "--xml", "-V", "-h", "-i"}},
        completion_case{"Lat2cyrLongOption",
                        "lat2cyr",
                        {"lat2cyr", "--p"},
                        "lat2cyr --p",
                        {"--po"}},
        completion_case{
            "Lat2cyrOperand", "lat2cyr", {"lat2cyr", ""}, "lat2cyr ", {}},
        // The files to convert in place.
        completion_case{"TranslitorInPlaceFile",
                        "translitor",
                        {"translitor", "-i", "no"},
                        "translitor -i no",
                        {"notes.txt", "nothing.html"}},
        completion_case{"Lat2cyrInPlaceFile",
                        "lat2cyr",
                        {"lat2cyr", "--in-place", "--po", "notes.txt", "o"},
                        "lat2cyr --in-place --po notes.txt o",
                        {"other"}},
        // The dictionary is a file, given in either form.
        completion_case{"Lat2cyrDictionaryAfterEquals",
                        "lat2cyr",
                        {"lat2cyr", "--dictionary", "=", "no"},
                        "lat2cyr --dictionary=no",
                        {"notes.txt", "nothing.html"}},
        completion_case{"Lat2cyrDictionarySeparate",
                        "lat2cyr",
                        {"lat2cyr", "--po", "--dictionary", "o"},
                        "lat2cyr --po --dictionary o",
                        {"other"}},
        completion_case{"Lat2cyrDictionaryEmpty",
                        "lat2cyr",
                        {"lat2cyr", "--dictionary", "="},
                        "lat2cyr --dictionary=",
                        {"notes.txt", "nothing.html", "other"}},
        completion_case{"PagefetchLongOption",
                        "pagefetch",
                        {"pagefetch", "--q"},
                        "pagefetch --q",
                        {"--quiet"}},
        // The URL has no completion, not even file names.
        completion_case{"PagefetchUrl",
                        "pagefetch",
                        {"pagefetch", "no"},
                        "pagefetch no",
                        {}},
        // bash splits a URL at its ":"; FILE is still the second operand.
        completion_case{"PagefetchFileAfterSplitUrl",
                        "pagefetch",
                        {"pagefetch", "https", ":", "//example.org/a", "no"},
                        "pagefetch https://example.org/a no",
                        {"notes.txt", "nothing.html"}},
        completion_case{"PagefetchFileAfterOption",
                        "pagefetch",
                        {"pagefetch", "-q", "http", ":", "//x", "o"},
                        "pagefetch -q http://x o",
                        {"other"}},
        completion_case{"PagefetchFileAfterDoubleDash",
                        "pagefetch",
                        {"pagefetch", "--", "-url", "note"},
                        "pagefetch -- -url note",
                        {"notes.txt"}},
        // After "--" a word with a dash is an operand, the URL here.
        completion_case{"PagefetchDashedUrl",
                        "pagefetch",
                        {"pagefetch", "--", "--q"},
                        "pagefetch -- --q",
                        {}},
        completion_case{"PagefetchThirdOperand",
                        "pagefetch",
                        {"pagefetch", "Url", "file", "no"},
                        "pagefetch url file no",
                        {}}),
    case_name<completion_case>);

// -------------------------------------------------- fish, installed

// What fish offers for a command line, cursor at its end: its own
// `complete -C`, with the installed package's completions.
struct fish_case {
    const char *name;
    std::string line;
    std::vector<std::string> expected; // the words offered, sorted
};

void PrintTo(const fish_case &c, std::ostream *os)
{
    *os << '"' << c.line << '"';
}

const fish_case fish_lines[] = {
    {"TranslitorOptions",
     "translitor -",
     {"--help", "--in-place", "--po", "--version", "-V", "-h", "-i"}},
    {"TranslitorNoFiles", "translitor no", {}},
    {"TranslitorFilesInPlace",
     "translitor -i no",
     {"notes.txt", "nothing.html"}},
    {"TranslitorFilesInPlaceLong", "translitor --po --in-place o", {"other"}},
    {"Lat2cyrOptions",
     "lat2cyr --",
     {"--dictionary", "--help", "--in-place", "--keep-acronyms",
      "--keep-english", "--man", "--po", "--version", "--xml"}},
    {"Lat2cyrNoFiles", "lat2cyr no", {}},
    {"Lat2cyrFilesInPlace", "lat2cyr --po -i note", {"notes.txt"}},
    {"Lat2cyrDictionaryAfterEquals",
     "lat2cyr --dictionary=no",
     {"--dictionary=notes.txt", "--dictionary=nothing.html"}},
    {"Lat2cyrDictionarySeparate", "lat2cyr --dictionary o", {"other"}},
    {"PagefetchOptions",
     "pagefetch -",
     {"--help", "--quiet", "--silent", "--version", "-V", "-h", "-q"}},
    // The URL has no completion, not even file names; FILE has.
    {"PagefetchUrl", "pagefetch no", {}},
    {"PagefetchFile", "pagefetch http://127.0.0.1/a note", {"notes.txt"}},
    {"PagefetchFileAfterOption", "pagefetch -q http://127.0.0.1/ o", {"other"}},
    // After "--" a word with a dash is an operand, and no option is offered.
    {"PagefetchFileAfterDoubleDash",
     "pagefetch -- -url no",
     {"notes.txt", "nothing.html"}},
    {"PagefetchDashedUrl", "pagefetch -- -", {}},
    {"PagefetchThirdOperand", "pagefetch url file no", {}},
    // hostname's completion is bound to its full path alone.
    {"HostnameOptions",
     "/usr/libexec/lexora-tools/hostname --",
     {"--fqdn", "--help", "--ip-address", "--long", "--short", "--version"}},
    {"HostnameOneForm",
     "/usr/libexec/lexora-tools/hostname -s --",
     {"--help", "--version"}},
};

// The package installed under /usr in a directory, for the tests of one
// suite at a time.
temp_dir *installed = nullptr;

void install_tree()
{
    installed = new temp_dir;
    run_result r = install_into(installed->path, "/usr");
    if (r.status != 0)
        ADD_FAILURE() << "install failed: " << r.out << r.err;
}

void remove_tree()
{
    delete installed;
    installed = nullptr;
}

class FishCompletion : public testing::TestWithParam<fish_case> {
  protected:
    static void SetUpTestSuite()
    {
        install_tree();
    }
    static void TearDownTestSuite()
    {
        remove_tree();
    }
};

TEST_P(FishCompletion, OffersWhatFitsTheWord)
{
    if (tool("fish").empty())
        GTEST_SKIP() << "fish is not installed";
    const fish_case &c = GetParam();
    temp_dir home;
    temp_dir work;
    for (const char *name : {"notes.txt", "nothing.html", "other"})
        work.file(name, "");
    std::string usr = installed->path + "/usr";
    // fish loads a command's completion when the command is found: the
    // installed programs come first on PATH.
    run_result r =
        run_tool(tool("fish"), {"-c", "complete -C '" + c.line + "'"},
                 {"HOME=" + home.path, "PATH=" + usr + "/bin:/usr/bin:/bin",
                  "XDG_DATA_DIRS=" + usr + "/share"},
                 work.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> got;
    for (const std::string &line : lines_of(r.out))
        if (!line.empty())
            got.push_back(line.substr(0, line.find('\t')));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, FishCompletion, testing::ValuesIn(fish_lines),
                         case_name<fish_case>);

// ------------------------------------- interactive shells, installed

// A line typed into an interactive shell with the installed completions,
// Tab pressed once.
struct typed_case {
    const char *name;
    const char *shell; // bash, zsh or fish
    std::string typed;
    std::string expected; // the command line after the Tab
};

void PrintTo(const typed_case &c, std::ostream *os)
{
    *os << c.shell << ": \"" << c.typed << '"';
}

const typed_case typed_lines[] = {
    // File names after a redirection, which the program never sees.
    {"TranslitorInput", "bash", "translitor < sr.", "translitor < sr.txt "},
    {"TranslitorOutput", "bash", "translitor < sr.txt > ou",
     "translitor < sr.txt > output.txt "},
    {"PagefetchOutput", "bash", "pagefetch http://127.0.0.1/ cache.txt > ou",
     "pagefetch http://127.0.0.1/ cache.txt > output.txt "},
    // The program's own words still complete as before.
    {"PagefetchFile", "bash", "pagefetch http://127.0.0.1/ ca",
     "pagefetch http://127.0.0.1/ cache.txt "},
    {"TranslitorOption", "bash", "translitor --ver", "translitor --version "},
    {"Lat2cyrInput", "bash", "lat2cyr --po < sr.", "lat2cyr --po < sr.txt "},
    {"Lat2cyrDictionary", "bash", "lat2cyr --dictionary=ca",
     "lat2cyr --dictionary=cache.txt "},
    {"Lat2cyrOperand", "bash", "lat2cyr ca", "lat2cyr ca"},
    // No file names where the program takes none.
    {"PagefetchUrl", "bash", "pagefetch ca", "pagefetch ca"},
    {"TranslitorOperand", "bash", "translitor ca", "translitor ca"},

    {"ZshTranslitorOption", "zsh", "translitor --ver", "translitor --version "},
    {"ZshTranslitorOperand", "zsh", "translitor ca", "translitor ca"},
    {"ZshTranslitorInPlace", "zsh", "translitor -i ca",
     "translitor -i cache.txt "},
    {"ZshTranslitorInput", "zsh", "translitor < sr.", "translitor < sr.txt "},
    {"ZshLat2cyrOption", "zsh", "lat2cyr --keep-e", "lat2cyr --keep-english "},
    {"ZshLat2cyrDictionary", "zsh", "lat2cyr --dictionary=ca",
     "lat2cyr --dictionary=cache.txt "},
    {"ZshLat2cyrOperand", "zsh", "lat2cyr ca", "lat2cyr ca"},
    {"ZshLat2cyrInPlace", "zsh", "lat2cyr --po --in-place ca",
     "lat2cyr --po --in-place cache.txt "},
    {"ZshPagefetchUrl", "zsh", "pagefetch ca", "pagefetch ca"},
    {"ZshPagefetchFile", "zsh", "pagefetch http://127.0.0.1/ ca",
     "pagefetch http://127.0.0.1/ cache.txt "},
    {"ZshPagefetchOption", "zsh", "pagefetch --qu", "pagefetch --quiet "},
    {"ZshPagefetchThirdOperand", "zsh", "pagefetch url cache.txt ca",
     "pagefetch url cache.txt ca"},
    {"ZshHostnameOption", "zsh", "/usr/libexec/lexora-tools/hostname --sh",
     "/usr/libexec/lexora-tools/hostname --short "},

    {"FishTranslitorOption", "fish", "translitor --ver",
     "translitor --version "},
    {"FishTranslitorOperand", "fish", "translitor ca", "translitor ca"},
    {"FishTranslitorInPlace", "fish", "translitor -i ca",
     "translitor -i cache.txt "},
    {"FishLat2cyrDictionary", "fish", "lat2cyr --dictionary=ca",
     "lat2cyr --dictionary=cache.txt "},
    {"FishPagefetchFile", "fish", "pagefetch http://127.0.0.1/ ca",
     "pagefetch http://127.0.0.1/ cache.txt "},
    {"FishHostnameOption", "fish", "/usr/libexec/lexora-tools/hostname --sh",
     "/usr/libexec/lexora-tools/hostname --short "},
};

class InteractiveCompletion : public testing::TestWithParam<typed_case> {
  protected:
    static void SetUpTestSuite()
    {
        install_tree();
    }
    static void TearDownTestSuite()
    {
        remove_tree();
    }
};

const char bash_completion_script[] =
    "/usr/share/bash-completion/bash_completion";

// Ends the tmux server on the socket when the test ends, however it ends.
struct tmux_server {
    std::string socket;
    ~tmux_server()
    {
        run_tool(tool("tmux"), {"-S", socket, "kill-server"});
    }
};

// The terminal's text, or "" when tmux fails.
std::string screen(const std::string &socket)
{
    run_result r = run_tool(tool("tmux"), {"-S", socket, "capture-pane", "-p"});
    return r.status == 0 ? r.out : "";
}

// The line that starts with the prompt, once one ends with `end`; waits up
// to ten seconds for it.
std::string prompt_line_ending(const std::string &socket,
                               const std::string &end)
{
    for (int i = 0; i < 200; i++) {
        for (std::string line : lines_of(screen(socket))) {
            while (line.ends_with(' '))
                line.pop_back();
            if (line.starts_with("ready$") && line.ends_with(end))
                return line.size() > 7 ? line.substr(7) : "";
        }
        struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return "(nothing after ten seconds:)\n" + screen(socket);
}

// The command that starts the interactive shell, its prompt "ready$ ",
// with the installed completions and nothing of the user's; "" when the
// shell is missing, with the reason in why.
std::string interactive_shell(const typed_case &c, const temp_dir &home,
                              std::string *why)
{
    std::string usr = installed->path + "/usr";
    std::string env = "env -i HOME=" + home.path + " TERM=screen PATH=" + usr +
                      "/bin:/usr/bin:/bin";
    std::string shell = c.shell;
    if (tool(shell).empty()) {
        *why = shell + " is not installed";
        return "";
    }
    if (shell == "bash") {
        if (access(bash_completion_script, R_OK) != 0) {
            *why = "bash-completion is not installed";
            return "";
        }
        std::string rc =
            home.file("bashrc", std::string(". ") + bash_completion_script +
                                    "\nPS1='ready$ '\n");
        // bash-completion loads a command's completion on first use from
        // the completions directory of each XDG data directory: here the
        // installed package's.
        return env + " XDG_DATA_DIRS=" + usr +
               "/share bash --noprofile --rcfile " + rc + " -i";
    }
    if (shell == "zsh") {
        home.file(".zshrc", "fpath=(" + usr +
                                "/share/zsh/vendor-completions $fpath)\n"
                                "autoload -Uz compinit\n"
                                "compinit -u -d " +
                                home.path + "/zcompdump\nPS1='ready$ '\n");
        return env + " ZDOTDIR=" + home.path + " zsh -i";
    }
    fs::create_directories(home.path + "/.config/fish");
    home.file(".config/fish/config.fish",
              "set -g fish_greeting\n"
              "set -g fish_autosuggestion_enabled 0\n"
              "function fish_prompt; echo -n 'ready$ '; end\n");
    // fish reads the vendor completions of each XDG data directory.
    return env + " XDG_DATA_DIRS=" + usr + "/share fish -i";
}

TEST_P(InteractiveCompletion, CompletesOnTab)
{
    if (tool("tmux").empty())
        GTEST_SKIP() << "tmux is not installed";
    const typed_case &c = GetParam();
    temp_dir home;
    std::string why;
    std::string shell = interactive_shell(c, home, &why);
    if (shell.empty())
        GTEST_SKIP() << why;
    temp_dir work;
    for (const char *name : {"sr.txt", "output.txt", "cache.txt"})
        work.file(name, "");
    std::string socket = home.path + "/tmux";
    tmux_server server{socket};
    // tmux starts the command through SHELL, and without one through the
    // user's login shell, which may be nologin.
    run_result r =
        run_tool(tool("tmux"),
                 {"-S", socket, "-f", "/dev/null", "new-session", "-d", "-x",
                  "200", "-y", "20", "-c", work.path, shell},
                 {"SHELL=/bin/sh"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(prompt_line_ending(socket, "ready$"), "") << "no prompt";

    // The shell reads the keys in order: once the marker after the Tab
    // shows, the completion is done.
    run_tool(tool("tmux"), {"-S", socket, "send-keys", "-l", c.typed});
    run_tool(tool("tmux"), {"-S", socket, "send-keys", "Tab"});
    run_tool(tool("tmux"), {"-S", socket, "send-keys", "-l", "@"});
    std::string line = prompt_line_ending(socket, "@");
    ASSERT_TRUE(line.ends_with("@")) << line;
    line.pop_back();
    EXPECT_EQ(line, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, InteractiveCompletion,
                         testing::ValuesIn(typed_lines), case_name<typed_case>);

} // namespace

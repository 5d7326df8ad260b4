// The command-line frame, seen through hostname: option precedence, the
// usage-error line, --help and --version layout, failures to write standard
// output, and translated messages from a real catalogue.

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const std::string program = HOSTNAME_BIN;

std::string help_text(const std::string &name)
{
    return "Usage: " + name +
           " [OPTION]\n"
           "\n"
           "Print the machine's hostname.\n"
           "\n"
           "Output format:\n"
           "  -s, --short                 short host name\n"
           "  -f, --fqdn, --long          long host name, includes fully "
           "qualified domain\n"
           "                                name, and aliases\n"
           "  -i, --ip-address            addresses for the hostname\n"
           "\n"
           "Informative output:\n"
           "  -h, --help                  display this help and exit\n"
           "  -V, --version               output version information and "
           "exit\n"
           "\n"
           "Report bugs in the bug tracker at "
           "<https://lexora-tools.example.org/issues>\n"
           "or by email to <bugs@lexora-tools.example.org>.\n";
}

std::string version_text(const std::string &name)
{
    return name +
           " (ORVEN lexora-tools) 0.21\n"
           "Copyright (C) 2025-2026 Lexora Tools contributors.\n"
           "License GPLv3+: GNU GPL version 3 or later "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute "
           "it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n"
           "Written by Tomas Reyes.\n";
}

run_result run_hostname(std::vector<std::string> args,
                        const std::string &argv0 = "")
{
    run_request request;
    request.program = program;
    request.argv0 = argv0;
    request.args = std::move(args);
    return run(request);
}

struct informative_case {
    std::vector<std::string> args;
    bool version; // else help
};

std::string joined(const std::vector<std::string> &args)
{
    std::string text;
    for (const std::string &a : args)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

void PrintTo(const informative_case &c, std::ostream *os)
{
    *os << "hostname " << joined(c.args);
}

class InformativeOutput : public testing::TestWithParam<informative_case> {};

TEST_P(InformativeOutput, PrintsOneTextAndSucceeds)
{
    const informative_case &c = GetParam();
    run_result r = run_hostname(c.args);
    EXPECT_EQ(r.out, c.version ? version_text("hostname") : help_text(program));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, InformativeOutput,
    testing::Values(
        // Version wins over help, in every order and spelling.
        informative_case{{"-V", "-h"}, true},
        informative_case{{"-h", "-V"}, true},
        informative_case{{"--help", "--version"}, true},
        informative_case{{"--version", "--help"}, true},
        informative_case{{"-hV"}, true}, informative_case{{"-Vh"}, true},
        informative_case{{"-h", "--version"}, true},
        // Operands are not looked at once help or version is asked for.
        informative_case{{"--help", "a", "b"}, false},
        informative_case{{"a", "-h"}, false},
        informative_case{{"-V", "operand"}, true},
        informative_case{{"-V", "--", "x"}, true},
        // Abbreviations and repeats.
        informative_case{{"--vers"}, true}, informative_case{{"--v"}, true},
        informative_case{{"--he"}, false}, informative_case{{"-hh"}, false},
        informative_case{{"-s", "-h", "-i"}, false}));

struct usage_case {
    std::vector<std::string> args;
    std::string diagnostic; // the option parser's own line
};

void PrintTo(const usage_case &c, std::ostream *os)
{
    *os << "hostname " << joined(c.args);
}

class UsageError : public testing::TestWithParam<usage_case> {};

TEST_P(UsageError, ParserLineThenTryLine)
{
    const usage_case &c = GetParam();
    run_result r = run_hostname(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, program + ": " + c.diagnostic + "\n" + "Try '" + program +
                         " --help' for more information.\n");
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    BadOptions, UsageError,
    testing::Values(
        usage_case{{"-x"}, "invalid option -- 'x'"},
        // An unknown option after -V still fails: nothing is printed first.
        usage_case{{"-V", "-x"}, "invalid option -- 'x'"},
        usage_case{{"-h", "--bogus"}, "unrecognized option '--bogus'"},
        usage_case{{"--help=yes"}, "option '--help' doesn't allow an argument"},
        usage_case{{"-Vq"}, "invalid option -- 'q'"}));

TEST(Frame, InvokedThroughAPath)
{
    // The usage and Try lines show the name as typed, the version line only
    // its last component.
    const std::string typed = "./some/dir/hn";
    EXPECT_EQ(run_hostname({"--help"}, typed).out, help_text(typed));
    EXPECT_EQ(run_hostname({"--version"}, typed).out, version_text("hn"));
    run_result r = run_hostname({"-z"}, typed);
    EXPECT_EQ(r.err, typed + ": invalid option -- 'z'\nTry '" + typed +
                         " --help' for more information.\n");
}

TEST(Frame, OperandAfterDoubleDash)
{
    for (auto args : std::vector<std::vector<std::string>>{
             {"--", "x"}, {"--", "-s"}, {"x"}, {"-s", "x", "-f"}}) {
        run_result r = run_hostname(args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, program + ": too many arguments\n");
        EXPECT_EQ(r.status, 1);
    }
}

struct output_failure_case {
    const char *name;
    std::vector<std::string> args;
    bool closed; // else /dev/full
    std::string system_text;
};

void PrintTo(const output_failure_case &c, std::ostream *os)
{
    *os << c.name;
}

class OutputFailure : public testing::TestWithParam<output_failure_case> {};

TEST_P(OutputFailure, IsReportedAtExit)
{
    const output_failure_case &c = GetParam();
    run_request request;
    request.program = program;
    request.args = c.args;
    if (c.closed)
        request.stdout_closed = true;
    else
        request.stdout_path = "/dev/full";
    run_result r = run(request);
    EXPECT_EQ(r.err, program + ": write error: " + c.system_text + "\n");
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stdout, OutputFailure,
    testing::Values(
        output_failure_case{
            "HelpFull", {"--help"}, false, "No space left on device"},
        output_failure_case{
            "VersionFull", {"--version"}, false, "No space left on device"},
        output_failure_case{"NameFull", {}, false, "No space left on device"},
        output_failure_case{
            "HelpClosed", {"--help"}, true, "Bad file descriptor"},
        output_failure_case{"NameClosed", {}, true, "Bad file descriptor"}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(Frame, ClosedStdoutWithNothingWrittenIsFine)
{
    // A usage error writes only to standard error; the closed standard
    // output must not turn into a second failure.
    run_request request;
    request.program = program;
    request.args = {"-x"};
    request.stdout_closed = true;
    run_result r = run(request);
    EXPECT_EQ(r.err, program + ": invalid option -- 'x'\nTry '" + program +
                         " --help' for more information.\n");
    EXPECT_EQ(r.status, 1);
}

// A German catalogue for a few of the texts, made visible under the real
// catalogue directory through a bind mount in a private mount namespace.
class Translated : public testing::Test {
  protected:
    temp_dir catalogues;

    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        SKIP_WITHOUT_LOCALE("de_DE.UTF-8", "de_DE", "UTF-8");
    }

    void write_catalogue()
    {
        write_mo_file(
            catalogues.file("de/LC_MESSAGES/lexora-tools.mo", ""),
            {{"Usage: %s [OPTION]\n", "Aufruf: %s [OPTION]\n"},
             {"Print the machine's hostname.\n",
              "Den Rechnernamen ausgeben.\n"},
             {"Informative output:\n", "Informative Ausgabe:\n"},
             {"too many arguments", "zu viele Argumente"},
             {"Try '%s --help' for more information.\n",
              "\xC2\xBB%s --help\xC2\xAB gibt weitere Informationen.\n"},
             {"could not get host name", "Rechnername nicht ermittelbar"},
             {"Written by %s.\n", "Geschrieben von %s.\n"},
             {"write error", "Schreibfehler"}});
    }

    run_result run_in_german(std::vector<std::string> args,
                             const std::string &stdout_path = "")
    {
        run_request request;
        request.program = program;
        request.args = std::move(args);
        request.env =
            base_env({"LC_ALL=de_DE.UTF-8", "LOCPATH=" + test_locale_dir()});
        request.binds = {{catalogues.path, "/usr/share/locale"}};
        request.stdout_path = stdout_path;
        return run(request);
    }
};

TEST_F(Translated, HelpAndErrorsComeFromTheCatalogue)
{
    write_catalogue();
    run_result help = run_in_german({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, help.out.find("Output format")),
              "Aufruf: " + program +
                  " [OPTION]\n\nDen Rechnernamen ausgeben.\n\n");
    EXPECT_NE(help.out.find("\nInformative Ausgabe:\n"), std::string::npos);
    // Texts without a translation stay English.
    EXPECT_NE(help.out.find("  -s, --short                 short host name\n"),
              std::string::npos);

    run_result operand = run_in_german({"extra"});
    EXPECT_EQ(operand.err, program + ": zu viele Argumente\n");
    EXPECT_EQ(operand.status, 1);

    run_result bad = run_in_german({"-x"});
    EXPECT_NE(bad.err.find("\xC2\xBB" + program +
                           " --help\xC2\xAB gibt weitere Informationen.\n"),
              std::string::npos);

    run_result full = run_in_german({"--help"}, "/dev/full");
    EXPECT_EQ(full.err.rfind(program + ": Schreibfehler: ", 0), 0u) << full.err;
    EXPECT_EQ(full.status, 1);
}

TEST_F(Translated, VersionLineIsNeverTranslated)
{
    write_catalogue();
    run_result r = run_in_german({"--version"});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "hostname (ORVEN lexora-tools) 0.21\n");
    EXPECT_NE(r.out.find("Geschrieben von Tomas Reyes.\n"), std::string::npos);
}

TEST_F(Translated, WithoutACatalogueEverythingIsEnglish)
{
    // The directory is empty: the domain has no catalogue for German.
    EXPECT_EQ(run_in_german({"--help"}).out, help_text(program));
    EXPECT_EQ(run_in_german({"--version"}).out, version_text("hostname"));
    EXPECT_EQ(run_in_german({"x"}).err, program + ": too many arguments\n");
}

} // namespace

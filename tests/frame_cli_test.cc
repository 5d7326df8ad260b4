// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line frame, seen through hostname: option precedence, the
// usage-error line, --help and --version layout, failures to write standard
// output, and translated messages from a real catalogue.

#include "tests/harness.h"

#include <gtest/gtest.h>

namespace {

const std::string program = HOSTNAME_BIN;

std::string help_text(const std::string &name)
{
    return expected_help(
        "Usage: " + name + " [OPTION]\n",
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
        "\n");
}

std::string version_text(const std::string &name)
{
    return expected_version(name, "2025-2026", "Written by Tomas Reyes.\n");
}

// The option parser's own line, then the frame's.
std::string usage_error(const std::string &name, const std::string &parser)
{
    return name + ": " + parser + "\nTry '" + name +
           " --help' for more information.\n";
}

const std::string help = help_text(program);
const std::string version = version_text("hostname");
const std::string too_many = program + ": too many arguments\n";

// Rows run as they stand, with hostname's path as argv[0].
class FrameCommandLine : public cli_table {};

TEST_P(FrameCommandLine, Runs)
{
    expect_row(program, GetParam());
}

const cli_row informative_rows[] = {
    // Version wins over help, in every order and spelling.
    {"ShortVersionThenHelp", {"-V", "-h"}, {}, "", version, "", 0},
    {"ShortHelpThenVersion", {"-h", "-V"}, {}, "", version, "", 0},
    {"LongHelpThenVersion", {"--help", "--version"}, {}, "", version, "", 0},
    {"LongVersionThenHelp", {"--version", "--help"}, {}, "", version, "", 0},
    {"GroupedHelpVersion", {"-hV"}, {}, "", version, "", 0},
    {"GroupedVersionHelp", {"-Vh"}, {}, "", version, "", 0},
    {"MixedSpellings", {"-h", "--version"}, {}, "", version, "", 0},
    // Operands are not looked at once help or version is asked for.
    {"HelpBeforeOperands", {"--help", "a", "b"}, {}, "", help, "", 0},
    {"HelpAfterOperand", {"a", "-h"}, {}, "", help, "", 0},
    {"VersionWithOperand", {"-V", "operand"}, {}, "", version, "", 0},
    {"VersionWithDoubleDash", {"-V", "--", "x"}, {}, "", version, "", 0},
    // Abbreviations and repeats.
    {"VersionAbbreviated", {"--vers"}, {}, "", version, "", 0},
    {"VersionOneLetter", {"--v"}, {}, "", version, "", 0},
    {"HelpAbbreviated", {"--he"}, {}, "", help, "", 0},
    {"HelpRepeated", {"-hh"}, {}, "", help, "", 0},
    {"HelpAmongOwnOptions", {"-s", "-h", "-i"}, {}, "", help, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Informative, FrameCommandLine,
                         testing::ValuesIn(informative_rows), row_name);

const std::string bad_x = usage_error(program, "invalid option -- 'x'");
const std::string bad_q = usage_error(program, "invalid option -- 'q'");
const std::string bad_bogus =
    usage_error(program, "unrecognized option '--bogus'");
const std::string help_with_argument =
    usage_error(program, "option '--help' doesn't allow an argument");

const cli_row usage_rows[] = {
    {"UnknownShort", {"-x"}, {}, "", "", bad_x, 1},
    // An unknown option after -V still fails: nothing is printed first.
    {"UnknownAfterVersion", {"-V", "-x"}, {}, "", "", bad_x, 1},
    {"UnknownLongAfterHelp", {"-h", "--bogus"}, {}, "", "", bad_bogus, 1},
    {"HelpWithArgument", {"--help=yes"}, {}, "", "", help_with_argument, 1},
    {"UnknownGroupedWithVersion", {"-Vq"}, {}, "", "", bad_q, 1},
};

INSTANTIATE_TEST_SUITE_P(UsageError, FrameCommandLine,
                         testing::ValuesIn(usage_rows), row_name);

const cli_row operand_rows[] = {
    {"AfterDoubleDash", {"--", "x"}, {}, "", "", too_many, 1},
    {"OptionAfterDoubleDash", {"--", "-s"}, {}, "", "", too_many, 1},
    {"Alone", {"x"}, {}, "", "", too_many, 1},
    {"BetweenOptions", {"-s", "x", "-f"}, {}, "", "", too_many, 1},
};

INSTANTIATE_TEST_SUITE_P(Operand, FrameCommandLine,
                         testing::ValuesIn(operand_rows), row_name);

// Started through a path with a directory part: the usage and Try lines
// show the name as typed, the version line only its last component.
const std::string typed = "./some/dir/hn";
const std::string typed_bad_z = usage_error(typed, "invalid option -- 'z'");

class FrameThroughAPath : public cli_table {};

TEST_P(FrameThroughAPath, Runs)
{
    run_request request;
    request.argv0 = typed;
    expect_row(program, GetParam(), request);
}

const cli_row through_a_path_rows[] = {
    {"Help", {"--help"}, {}, "", help_text(typed), "", 0},
    {"Version", {"--version"}, {}, "", version_text("hn"), "", 0},
    {"UsageError", {"-z"}, {}, "", "", typed_bad_z, 1},
};

INSTANTIATE_TEST_SUITE_P(Typed, FrameThroughAPath,
                         testing::ValuesIn(through_a_path_rows), row_name);

// Standard output on /dev/full: the failure is reported once, at exit.
class FrameFullStdout : public cli_table {};

TEST_P(FrameFullStdout, Runs)
{
    expect_row(program, GetParam(), stdout_to("/dev/full"));
}

const std::string full = program + ": write error: No space left on device\n";

const cli_row full_stdout_rows[] = {
    {"Help", {"--help"}, {}, "", "", full, 1},
    {"Version", {"--version"}, {}, "", "", full, 1},
    {"Name", {}, {}, "", "", full, 1},
};

INSTANTIATE_TEST_SUITE_P(WriteError, FrameFullStdout,
                         testing::ValuesIn(full_stdout_rows), row_name);

// Standard output closed (>&-).
class FrameClosedStdout : public cli_table {};

TEST_P(FrameClosedStdout, Runs)
{
    expect_row(program, GetParam(), closed_stdout());
}

const std::string closed = program + ": write error: Bad file descriptor\n";

const cli_row closed_stdout_rows[] = {
    {"Help", {"--help"}, {}, "", "", closed, 1},
    {"Name", {}, {}, "", "", closed, 1},
    // Only standard error is written: the closed standard output must not
    // turn into a second failure.
    {"UsageErrorAlone", {"-x"}, {}, "", "", bad_x, 1},
};

INSTANTIATE_TEST_SUITE_P(WriteError, FrameClosedStdout,
                         testing::ValuesIn(closed_stdout_rows), row_name);

// A German catalogue for a few of the texts. Texts without a translation
// stay English; the system's texts for error numbers come from the C
// library's own catalogue, which the stand-in directory hides.
class FrameInGerman : public german_table {
  protected:
    std::vector<std::pair<std::string, std::string>>
    translations() const override
    {
        return {
            {"Usage: %s [OPTION]\n", "Aufruf: %s [OPTION]\n"},
            {"Print the machine's hostname.\n", "Den Rechnernamen ausgeben.\n"},
            {"Informative output:\n", "Informative Ausgabe:\n"},
            {"too many arguments", "zu viele Argumente"},
            {"Try '%s --help' for more information.\n",
             "\xC2\xBB%s --help\xC2\xAB gibt weitere Informationen.\n"},
            {"could not get host name", "Rechnername nicht ermittelbar"},
            {"Written by %s.\n", "Geschrieben von %s.\n"},
            {"write error", "Schreibfehler"}};
    }
};

TEST_P(FrameInGerman, Runs)
{
    expect_row(program, GetParam(), catalogue.request());
}

const std::string german_help = expected_help(
    "Aufruf: " + program + " [OPTION]\n",
    "Den Rechnernamen ausgeben.\n"
    "\n"
    "Output format:\n"
    "  -s, --short                 short host name\n"
    "  -f, --fqdn, --long          long host name, includes fully "
    "qualified domain\n"
    "                                name, and aliases\n"
    "  -i, --ip-address            addresses for the hostname\n"
    "\n"
    "Informative Ausgabe:\n"
    "  -h, --help                  display this help and exit\n"
    "  -V, --version               output version information and exit\n"
    "\n");

// The version line is the same in every locale.
const std::string german_version =
    expected_version("hostname", "2025-2026", "Geschrieben von Tomas Reyes.\n");
const std::string german_too_many = program + ": zu viele Argumente\n";
const std::string german_bad_x =
    program + ": invalid option -- 'x'\n" + "\xC2\xBB" + program +
    " --help\xC2\xAB gibt weitere Informationen.\n";

const cli_row german_rows[] = {
    {"Help", {"--help"}, {}, "", german_help, "", 0},
    {"Version", {"--version"}, {}, "", german_version, "", 0},
    {"Operand", {"extra"}, {}, "", "", german_too_many, 1},
    {"UsageError", {"-x"}, {}, "", "", german_bad_x, 1},
};

INSTANTIATE_TEST_SUITE_P(Translated, FrameInGerman,
                         testing::ValuesIn(german_rows), row_name);

class FrameInGermanFullStdout : public FrameInGerman {};

TEST_P(FrameInGermanFullStdout, Runs)
{
    expect_row(program, GetParam(),
               stdout_to("/dev/full", catalogue.request()));
}

const std::string german_full =
    program + ": Schreibfehler: No space left on device\n";

const cli_row german_full_stdout_rows[] = {
    {"Help", {"--help"}, {}, "", "", german_full, 1},
};

INSTANTIATE_TEST_SUITE_P(Translated, FrameInGermanFullStdout,
                         testing::ValuesIn(german_full_stdout_rows), row_name);

// The stand-in directory is empty: the domain has no catalogue for German,
// and every message is English.
class FrameInGermanWithoutCatalogue : public german_table {};

TEST_P(FrameInGermanWithoutCatalogue, Runs)
{
    expect_row(program, GetParam(), catalogue.request());
}

const cli_row no_catalogue_rows[] = {
    {"Help", {"--help"}, {}, "", help, "", 0},
    {"Version", {"--version"}, {}, "", version, "", 0},
    {"Operand", {"x"}, {}, "", "", too_many, 1},
};

INSTANTIATE_TEST_SUITE_P(English, FrameInGermanWithoutCatalogue,
                         testing::ValuesIn(no_catalogue_rows), row_name);

} // namespace

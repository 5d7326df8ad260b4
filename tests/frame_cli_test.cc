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

// clang-format off
const cli_row informative_rows[] = {
    // Version wins over help, in every order and spelling.
    {.name = "ShortVersionThenHelp", .args = {"-V", "-h"}, .stdout_ = version},
    {.name = "ShortHelpThenVersion", .args = {"-h", "-V"}, .stdout_ = version},
    {.name = "LongHelpThenVersion", .args = {"--help", "--version"},
     .stdout_ = version},
    {.name = "LongVersionThenHelp", .args = {"--version", "--help"},
     .stdout_ = version},
    {.name = "GroupedHelpVersion", .args = {"-hV"}, .stdout_ = version},
    {.name = "GroupedVersionHelp", .args = {"-Vh"}, .stdout_ = version},
    {.name = "MixedSpellings", .args = {"-h", "--version"}, .stdout_ = version},
    // Operands are not looked at once help or version is asked for.
    {.name = "HelpBeforeOperands", .args = {"--help", "a", "b"},
     .stdout_ = help},
    {.name = "HelpAfterOperand", .args = {"a", "-h"}, .stdout_ = help},
    {.name = "VersionWithOperand", .args = {"-V", "operand"},
     .stdout_ = version},
    {.name = "VersionWithDoubleDash", .args = {"-V", "--", "x"},
     .stdout_ = version},
    // Abbreviations and repeats.
    {.name = "VersionAbbreviated", .args = {"--vers"}, .stdout_ = version},
    {.name = "VersionOneLetter", .args = {"--v"}, .stdout_ = version},
    {.name = "HelpAbbreviated", .args = {"--he"}, .stdout_ = help},
    {.name = "HelpRepeated", .args = {"-hh"}, .stdout_ = help},
    {.name = "HelpAmongOwnOptions", .args = {"-s", "-h", "-i"},
     .stdout_ = help},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Informative, FrameCommandLine,
                         testing::ValuesIn(informative_rows),
                         case_name<cli_row>);

const std::string bad_x = usage_error(program, "invalid option -- 'x'");
const std::string bad_q = usage_error(program, "invalid option -- 'q'");
const std::string bad_bogus =
    usage_error(program, "unrecognized option '--bogus'");
const std::string help_with_argument =
    usage_error(program, "option '--help' doesn't allow an argument");

// clang-format off
const cli_row usage_rows[] = {
    {.name = "UnknownShort", .args = {"-x"}, .stderr_ = bad_x, .status = 1},
    // An unknown option after -V still fails: nothing is printed first.
    {.name = "UnknownAfterVersion", .args = {"-V", "-x"}, .stderr_ = bad_x,
     .status = 1},
    {.name = "UnknownLongAfterHelp", .args = {"-h", "--bogus"},
     .stderr_ = bad_bogus, .status = 1},
    {.name = "HelpWithArgument", .args = {"--help=yes"},
     .stderr_ = help_with_argument, .status = 1},
    {.name = "UnknownGroupedWithVersion", .args = {"-Vq"}, .stderr_ = bad_q,
     .status = 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(UsageError, FrameCommandLine,
                         testing::ValuesIn(usage_rows), case_name<cli_row>);

// clang-format off
const cli_row operand_rows[] = {
    {.name = "AfterDoubleDash", .args = {"--", "x"}, .stderr_ = too_many,
     .status = 1},
    {.name = "OptionAfterDoubleDash", .args = {"--", "-s"}, .stderr_ = too_many,
     .status = 1},
    {.name = "Alone", .args = {"x"}, .stderr_ = too_many, .status = 1},
    {.name = "BetweenOptions", .args = {"-s", "x", "-f"}, .stderr_ = too_many,
     .status = 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Operand, FrameCommandLine,
                         testing::ValuesIn(operand_rows), case_name<cli_row>);

// Started through a path with a directory part: the usage and Try lines
// show the name as typed, the version line only its last component.
const std::string typed = "./some/dir/hn";
const std::string typed_bad_z = usage_error(typed, "invalid option -- 'z'");

// clang-format off
const cli_row through_a_path_rows[] = {
    {.name = "Help", .args = {"--help"}, .stdout_ = help_text(typed),
     .argv0 = typed},
    {.name = "Version", .args = {"--version"}, .stdout_ = version_text("hn"),
     .argv0 = typed},
    {.name = "UsageError", .args = {"-z"}, .stderr_ = typed_bad_z, .status = 1,
     .argv0 = typed},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Typed, FrameCommandLine,
                         testing::ValuesIn(through_a_path_rows),
                         case_name<cli_row>);

// Standard output on /dev/full or closed (>&-): the failure is reported
// once, at exit.
const std::string full = program + ": write error: No space left on device\n";
const std::string closed = program + ": write error: Bad file descriptor\n";

// clang-format off
const cli_row write_error_rows[] = {
    {.name = "FullHelp", .args = {"--help"}, .stderr_ = full, .status = 1,
     .stdio = stdout_full},
    {.name = "FullVersion", .args = {"--version"}, .stderr_ = full, .status = 1,
     .stdio = stdout_full},
    {.name = "FullName", .stderr_ = full, .status = 1, .stdio = stdout_full},
    {.name = "ClosedHelp", .args = {"--help"}, .stderr_ = closed, .status = 1,
     .stdio = stdout_closed},
    {.name = "ClosedName", .stderr_ = closed, .status = 1,
     .stdio = stdout_closed},
    // Only standard error is written: the closed standard output must not
    // turn into a second failure.
    {.name = "ClosedUsageErrorAlone", .args = {"-x"}, .stderr_ = bad_x,
     .status = 1, .stdio = stdout_closed},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(WriteError, FrameCommandLine,
                         testing::ValuesIn(write_error_rows),
                         case_name<cli_row>);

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

// The same help with the three translated texts.
const std::string german_help = replaced(
    help, {{"Usage: ", "Aufruf: "},
           {"Print the machine's hostname.\n", "Den Rechnernamen ausgeben.\n"},
           {"Informative output:\n", "Informative Ausgabe:\n"}});

// The version line is the same in every locale.
const std::string german_version =
    expected_version("hostname", "2025-2026", "Geschrieben von Tomas Reyes.\n");
const std::string german_too_many = program + ": zu viele Argumente\n";
const std::string german_bad_x =
    program + ": invalid option -- 'x'\n" + "\xC2\xBB" + program +
    " --help\xC2\xAB gibt weitere Informationen.\n";

const std::string german_full =
    program + ": Schreibfehler: No space left on device\n";

// clang-format off
const cli_row german_rows[] = {
    {.name = "Help", .args = {"--help"}, .stdout_ = german_help},
    {.name = "Version", .args = {"--version"}, .stdout_ = german_version},
    {.name = "Operand", .args = {"extra"}, .stderr_ = german_too_many,
     .status = 1},
    {.name = "UsageError", .args = {"-x"}, .stderr_ = german_bad_x,
     .status = 1},
    {.name = "FullHelp", .args = {"--help"}, .stderr_ = german_full,
     .status = 1, .stdio = stdout_full},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Translated, FrameInGerman,
                         testing::ValuesIn(german_rows), case_name<cli_row>);

// The stand-in directory is empty: the domain has no catalogue for German,
// and every message is English.
class FrameInGermanWithoutCatalogue : public german_table {};

TEST_P(FrameInGermanWithoutCatalogue, Runs)
{
    expect_row(program, GetParam(), catalogue.request());
}

// clang-format off
const cli_row no_catalogue_rows[] = {
    {.name = "Help", .args = {"--help"}, .stdout_ = help},
    {.name = "Version", .args = {"--version"}, .stdout_ = version},
    {.name = "Operand", .args = {"x"}, .stderr_ = too_many, .status = 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(English, FrameInGermanWithoutCatalogue,
                         testing::ValuesIn(no_catalogue_rows),
                         case_name<cli_row>);

} // namespace

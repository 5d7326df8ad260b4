// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line frame that every program of the package runs: start-up,
// options, --help, --version and the usage-error line. What differs between
// programs is data in their program_frame.
#pragma once

#include "support/support.h"

#include <getopt.h>

// One paragraph or option line of the help body, ending in "\n", translated
// when printed. The body ends with HELP_END, as the option tables end with
// their empty entries.
struct help_item {
    const char *text;
};
// Printed as "\n" without a lookup: the empty text is the key under which a
// catalogue keeps its own header.
inline constexpr help_item HELP_BLANK = {""};
inline constexpr help_item HELP_END = {nullptr};

// The help texts that every program's body carries.
inline constexpr help_item HELP_INFORMATIVE_HEADING = {
    N_("Informative output:\n")};
inline constexpr help_item HELP_OPTION_HELP = {
    N_("  -h, --help                  display this help and exit\n")};
inline constexpr help_item HELP_OPTION_VERSION = {
    N_("  -V, --version               output version information and "
       "exit\n")};

// The arguments given to an own option that takes one, in the order of the
// command line; the block lives until the process ends.
struct option_arguments {
    const char **items;
    size_t count;
};

// A program's own option letter stores value into *setting. One record type
// serves every program, so every own-option setting is an int, also one
// that holds an enumeration or a yes/no choice (pagefetch's
// show_progress = true). An option that takes an argument (lat2cyr's
// --dictionary=FILE) instead appends each one given to *arguments.
struct own_option {
    int letter;
    int *setting;
    int value;
    option_arguments *arguments = nullptr;
};

struct author {
    const char *ascii;
    const char *utf8; // null when the name has only its ASCII form
};

struct program_frame {
    const char *short_options;
    const struct option *long_options; // ends with an all-empty entry
    const own_option *own_options;     // ends with letter 0
    bool progname_prefix;       // install maybe_print_progname as error prefix
    const char *usage_format;   // translatable, one %s
    const help_item *help_body; // ends with HELP_END
    const char *notice_years;
    author first_author;
    const char *second_author; // null with a single author
};

struct frame_flags {
    bool version_requested;
    bool help_requested;
};

void start_program(char **argv, const program_frame *frame);
// Leaves optind at the first operand.
frame_flags read_options(int argc, char **argv, const program_frame *frame);
[[noreturn]] void print_version(const program_frame *frame);
[[noreturn]] void print_help(const program_frame *frame);
[[noreturn]] void usage_error(void);
// A usage error when no operand follows the options, for a mode that
// works on the files named.
void require_file_operands(int argc);

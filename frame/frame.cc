// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/frame.h"

#include "frame/project.h"
#include "support/support.h"

#include <error.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

// Runs a program's command line from the data in its program_frame. start_program comes first,
// since the later messages use the program name and the text domain it sets. read_options then
// only records requests for help or version, and the caller acts on them. print_version and
// print_help end the process with status 0, usage_error with 1. require_file_operands depends on
// the optind that read_options leaves.
void start_program(char **argv, const program_frame *frame)
{
    set_program_name(argv[0]);
    // error() calls this hook instead of printing the program name itself.
    if (frame->progname_prefix)
        error_print_progname = maybe_print_progname;
    setlocale(LC_ALL, "");
    bindtextdomain(TEXT_DOMAIN, LOCALEDIR);
    textdomain(TEXT_DOMAIN);
    // Runs on every exit() below too, so the help and version texts are covered.
    atexit(close_stdout);
}

frame_flags read_options(int argc, char **argv, const program_frame *frame)
{
    frame_flags flags = {false, false};
    int c;
    while ((c = getopt_long(argc, argv, frame->short_options,
                            frame->long_options, nullptr)) != -1) {
        switch (c) {
        case 'V':
            flags.version_requested = true;
            continue;
        case 'h':
            flags.help_requested = true;
            continue;
        // getopt_long has already stored the value of a long option that has a flag pointer.
        case 0:
            continue;
        }
        const own_option *own = frame->own_options;
        while (own->letter != 0 && own->letter != c)
            own++;
        // Also reached for the '?' of an unknown option, so a bad option after --help still ends
        // in a usage error.
        if (own->letter == 0)
            usage_error();
        if (own->arguments != nullptr) {
            option_arguments *given = own->arguments;
            // Starting from a null block and count 0, the first call allocates.
            given->items = (const char **)xrealloc(
                given->items, (given->count + 1) * sizeof *given->items);
            // Keeps the pointer into argv, not a copy of the text.
            given->items[given->count++] = optarg;
        } else {
            *own->setting = own->value;
        }
    }
    return flags;
}

void print_version(const program_frame *frame)
{
    printf("%s (ORVEN %s) %s\n", last_component(program_name), PACKAGE_NAME,
           PACKAGE_VERSION);
    printf(_("Copyright (C) %s Lexora Tools contributors.\n"
             "License GPLv3+: GNU GPL version 3 or later <%s>.\n"
             "This is free software: you are free to change and "
             "redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n"),
           frame->notice_years, LICENSE_URL);
    const author *first = &frame->first_author;
    const char *first_name = first->utf8 != nullptr
                                 ? proper_name_utf8(first->ascii, first->utf8)
                                 : proper_name(first->ascii);
    if (frame->second_author == nullptr) {
        printf(_("Written by %s.\n"), first_name);
    } else {
        const char *second_name = proper_name(frame->second_author);
        printf(_("Written by %s and %s.\n"), first_name, second_name);
    }
    exit(0);
}

void print_help(const program_frame *frame)
{
    printf(_(frame->usage_format), program_name);
    putchar('\n');
    // Items go through fputs, so a percent sign in them is plain text, unlike in usage_format.
    for (const help_item *item = frame->help_body; item->text != nullptr;
         item++) {
        if (item->text[0] == '\0')
            putchar('\n');
        else
            fputs(_(item->text), stdout);
    }
    printf(_("Report bugs in the bug tracker at <%s>\n"
             "or by email to <%s>.\n"),
           BUG_TRACKER_URL, BUG_EMAIL);
    exit(0);
}

void usage_error(void)
{
    fprintf(stderr, _("Try '%s --help' for more information.\n"), program_name);
    exit(1);
}

void require_file_operands(int argc)
{
    if (optind < argc)
        return;
    // Status 0 makes error() return, so usage_error can add its line and exit with 1.
    error(0, 0, "%s", _("missing file operand"));
    usage_error();
}

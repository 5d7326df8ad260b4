// SPDX-License-Identifier: GPL-3.0-or-later
// lat2cyr: copies standard input to standard output with Serbian Latin text
// in Cyrillic script, in the encoding of the current locale. The stream
// driver does the reading, the conversions and the writing; this file loads
// the word lists and gives the driver the conversion and its cut rule.

#include "frame/frame.h"
#include "frame/project.h"
#include "frame/stream_filter.h"
#include "lat2cyr/latin_to_cyrillic.h"
#include "support/support.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { OPTION_PO = 256, OPTION_DICTIONARY, OPTION_KEEP_ACRONYMS };

static int po_input = false;
static int keep_acronyms = false;
static option_arguments dictionaries;

static const struct option long_options[] = {
    {"dictionary", required_argument, nullptr, OPTION_DICTIONARY},
    {"help", no_argument, nullptr, 'h'},
    {"keep-acronyms", no_argument, nullptr, OPTION_KEEP_ACRONYMS},
    {"po", no_argument, nullptr, OPTION_PO},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

static const own_option own_options[] = {
    {OPTION_PO, &po_input, true},
    {OPTION_KEEP_ACRONYMS, &keep_acronyms, true},
    {OPTION_DICTIONARY, nullptr, 0, &dictionaries},
    {0, nullptr, 0},
};

static const help_item help_body[] = {
    {N_("Recode Serbian text from Latin to Cyrillic script.\n")},
    {N_("The input text is read from standard input.  The converted text is "
        "output to\n"
        "standard output.\n")},
    HELP_BLANK,
    {N_("Conversion:\n")},
    {N_("      --po                    the input is a PO file: convert only "
        "the\n"
        "                                translations\n")},
    {N_("      --dictionary=FILE       add the entries of FILE to the word "
        "lists: a word\n"
        "                                kept Latin, or latin TAB cyrillic; "
        "may be\n"
        "                                given more than once\n")},
    {N_("      --keep-acronyms         keep every word in capital letters (an "
        "acronym)\n"
        "                                in Latin script\n")},
    HELP_BLANK,
    HELP_INFORMATIVE_HEADING,
    HELP_OPTION_HELP,
    HELP_OPTION_VERSION,
    HELP_BLANK,
    HELP_END,
};

static const program_frame lat2cyr_frame = {
    .short_options = "hV",
    .long_options = long_options,
    .own_options = own_options,
    .progname_prefix = false,
    .usage_format = N_("Usage: %s [OPTION]\n"),
    .help_body = help_body,
    .notice_years = LAT2CYR_YEARS,
    .first_author = {.ascii = TRANSLITOR_AUTHOR_ASCII,
                     .utf8 = TRANSLITOR_AUTHOR_UTF8},
    .second_author = nullptr,
};

// What the conversion knows and carries from block to block; it lives
// until the process ends, also through die().
static lat2cyr_lexicon lexicon;
static lat2cyr_state state;
// The conversion of the last block, reused from block to block.
static struct {
    char *data;
    size_t capacity;
} converted;
// A block that the cut rule has converted already, in the scan that found
// where it ends: the driver transforms it next, and gets these bytes.
static struct {
    const char *block;
    size_t length, output_length;
    lat2cyr_state after;
} ready;

static const char *convert_block(const char *block, size_t length,
                                 size_t *result_length)
{
    if (ready.block != nullptr && block == ready.block &&
        length == ready.length) {
        ready.block = nullptr;
        state = ready.after;
        *result_length = ready.output_length;
        return converted.data;
    }
    ready.block = nullptr;
    *result_length = latin_to_cyrillic_into(
        &lexicon, &state, block, length, &converted.data, &converted.capacity);
    return converted.data;
}

// After the last line end, where the state there is not known yet, else
// where the conversion allows inside the unfinished line.
static size_t conversion_cut(const char *text, size_t length, size_t fresh)
{
    ready.block = nullptr;
    const char *last_newline =
        (const char *)memrchr(text + fresh, '\n', length - fresh);
    if (last_newline != nullptr)
        return (size_t)(last_newline + 1 - text);
    size_t cut = lat2cyr_cut_converted(
        &lexicon, &state, &ready.after, text, length, &converted.data,
        &converted.capacity, &ready.output_length);
    if (cut != 0) {
        ready.block = text;
        ready.length = cut;
    }
    return cut;
}

static const stream_filter conversion = {
    .transform = convert_block,
    .cut = conversion_cut,
    .state = &state,
    .state_size = sizeof state,
    .capacity = nullptr,
    .transform_into = nullptr,
};

// The directory of the installed word lists: where the install put them
// beside the program, else where it was to put them.
static const char *data_directory(void)
{
    static char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    char *slash = length > 0 && (size_t)length < sizeof path
                      ? (char *)memrchr(path, '/', (size_t)length)
                      : nullptr;
    if (slash == nullptr ||
        (size_t)(slash + 1 - path) + sizeof LAT2CYR_DATA_FROM_PROGRAM >
            sizeof path)
        return LAT2CYR_DATADIR;
    memcpy(slash + 1, LAT2CYR_DATA_FROM_PROGRAM,
           sizeof LAT2CYR_DATA_FROM_PROGRAM);
    return path;
}

// Ends the process when a list could not be loaded: status is what
// lat2cyr_load or lat2cyr_map returned, with errno set when it is -1;
// unreadable_format is translated here.
static void check_loaded(int status, const char *file_name, size_t bad_line,
                         const char *unreadable_format)
{
    if (status == 0)
        return;
    int errnum = errno;
    if (status == -1)
        die(errnum, _(unreadable_format), file_name);
    if (status == -3)
        die(0, _("%s: not a word set file of this version"), file_name);
    die(0, _("%s:%lu: not a valid entry"), file_name, (unsigned long)bad_line);
}

static void load_lists(void)
{
    // Kept reachable for leak checkers when it ends the process.
    static char *failed_file;
    size_t bad_line;
    int status = lat2cyr_load_defaults(&lexicon, data_directory(), &failed_file,
                                       &bad_line);
    check_loaded(status, failed_file, bad_line,
                 N_("cannot read the word list \"%s\""));
    for (size_t i = 0; i < dictionaries.count; i++) {
        const char *file_name = dictionaries.items[i];
        status =
            lat2cyr_load(&lexicon, lat2cyr_dictionary, file_name, &bad_line);
        check_loaded(status, file_name, bad_line,
                     N_("cannot read the dictionary \"%s\""));
    }
}

int main(int argc, char **argv)
{
    start_program(argv, &lat2cyr_frame);
    frame_flags flags = read_options(argc, argv, &lat2cyr_frame);
    if (flags.version_requested)
        print_version(&lat2cyr_frame);
    if (flags.help_requested)
        print_help(&lat2cyr_frame);
    if (optind < argc)
        die(0, "%s", _("too many arguments"));
    load_lists();
    lexicon.keep_acronyms = keep_acronyms;
    state.po = po_input;
    filter_stream(&conversion);
}

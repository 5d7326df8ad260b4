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

enum {
    OPTION_PO = 256,
    OPTION_XML,
    OPTION_MAN,
    OPTION_DICTIONARY,
    OPTION_KEEP_ACRONYMS,
    OPTION_KEEP_ENGLISH,
};

static int input_format = LAT2CYR_TEXT;
static int keep_acronyms = false;
static int keep_english = false;
static int in_place = false;
static option_arguments dictionaries;

static const struct option long_options[] = {
    {"dictionary", required_argument, nullptr, OPTION_DICTIONARY},
    {"help", no_argument, nullptr, 'h'},
    {"in-place", no_argument, nullptr, 'i'},
    {"keep-acronyms", no_argument, nullptr, OPTION_KEEP_ACRONYMS},
    {"keep-english", no_argument, nullptr, OPTION_KEEP_ENGLISH},
    {"man", no_argument, nullptr, OPTION_MAN},
    {"po", no_argument, nullptr, OPTION_PO},
    {"version", no_argument, nullptr, 'V'},
    {"xml", no_argument, nullptr, OPTION_XML},
    {nullptr, 0, nullptr, 0},
};

static const own_option own_options[] = {
    {'i', &in_place, true},
    {OPTION_PO, &input_format, LAT2CYR_PO},
    {OPTION_XML, &input_format, LAT2CYR_XML},
    {OPTION_MAN, &input_format, LAT2CYR_ROFF},
    {OPTION_KEEP_ACRONYMS, &keep_acronyms, true},
    {OPTION_KEEP_ENGLISH, &keep_english, true},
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
    {N_("  -i, --in-place              convert each file named after the "
        "options in\n"
        "                                place, instead of standard input\n")},
    {N_("      --po                    the input is a PO file: convert only "
        "the\n"
        "                                translations\n")},
    {N_("      --xml                   the input is an XML or HTML document: "
        "convert\n"
        "                                only its text\n")},
    {N_("      --man                   the input is the roff source of a "
        "manual page:\n"
        "                                keep its requests, escapes and "
        "commands\n")},
    {N_("      --dictionary=FILE       add the entries of FILE to the word "
        "lists: a word\n"
        "                                kept Latin, or latin TAB cyrillic; "
        "may be\n"
        "                                given more than once\n")},
    {N_("      --keep-acronyms         keep every word in capital letters (an "
        "acronym)\n"
        "                                in Latin script\n")},
    {N_("      --keep-english          keep every English word that is no "
        "Serbian word\n"
        "                                in Latin script\n")},
    HELP_BLANK,
    HELP_INFORMATIVE_HEADING,
    HELP_OPTION_HELP,
    HELP_OPTION_VERSION,
    HELP_BLANK,
    HELP_END,
};

static const program_frame lat2cyr_frame = {
    .short_options = "hiV",
    .long_options = long_options,
    .own_options = own_options,
    .progname_prefix = false,
    .usage_format = N_("Usage: %s [OPTION]...\n"),
    .help_body = help_body,
    .notice_years = LAT2CYR_YEARS,
    .first_author = {.ascii = TRANSLITOR_AUTHOR_ASCII,
                     .utf8 = TRANSLITOR_AUTHOR_UTF8},
    .second_author = nullptr,
};

// What the conversion knows; it lives until the process ends, also
// through die().
static lat2cyr_lexicon lexicon;

// The room that the engine wants before it converts, twice the input, what
// most text needs: given less, it would replace the driver's buffer on
// every step. It grows the buffer itself where a dictionary's mappings
// need more.
static size_t conversion_capacity(size_t length)
{
    size_t capacity = 2 * length + 16;
    if (capacity < length)
        xalloc_die(); // the size does not even fit in a size_t
    return capacity;
}

// Plain text is converted line by line, so a line end is a place to split
// it: the next line starts from the initial state.
static size_t after_last_line(const filter_text *text)
{
    const char *last_newline =
        (const char *)memrchr(text->bytes, '\n', text->length);
    return last_newline != nullptr ? (size_t)(last_newline + 1 - text->bytes)
                                   : 0;
}

// The first taken bytes of text, converted.
static filter_step convert_prefix(lat2cyr_state *conversion,
                                  const filter_text *text, size_t taken,
                                  filter_output *output)
{
    return {.taken = taken,
            .unchanged = false,
            .output_length =
                latin_to_cyrillic_into(&lexicon, conversion, text->bytes, taken,
                                       &output->data, &output->capacity)};
}

// As far as the conversion itself allows, found and converted in one scan.
static filter_step convert_safe_prefix(lat2cyr_state *conversion,
                                       const filter_text *text,
                                       filter_output *output)
{
    lat2cyr_state after;
    size_t output_length = 0;
    size_t taken = lat2cyr_cut_converted(
        &lexicon, conversion, &after, text->bytes, text->length, &output->data,
        &output->capacity, &output_length);
    if (taken != 0)
        *conversion = after;
    return {.taken = taken, .unchanged = false, .output_length = output_length};
}

// Up to the last line end, where the state after it is known, else as far
// as the conversion allows inside the unfinished line.
static filter_step conversion_step(void *state, const filter_text *text,
                                   filter_output *output)
{
    lat2cyr_state *conversion = (lat2cyr_state *)state;
    size_t taken = text->ends ? text->length : after_last_line(text);
    if (taken != 0)
        return convert_prefix(conversion, text, taken, output);
    return convert_safe_prefix(conversion, text, output);
}

// A PO message, a tag or a roff request is converted whole, and it may run
// on past the last line end of the text, so the conversion says how far it
// may go.
static filter_step serial_step(void *state, const filter_text *text,
                               filter_output *output)
{
    lat2cyr_state *conversion = (lat2cyr_state *)state;
    if (text->ends)
        return convert_prefix(conversion, text, text->length, output);
    return convert_safe_prefix(conversion, text, output);
}

// What the conversion starts from, as the options set it.
static lat2cyr_state initial_state;

static const stream_filter plain_conversion = {
    .mode = FILTER_IN_PARTS,
    .step = conversion_step,
    .capacity = conversion_capacity,
    .context = 0,
    .initial_state = &initial_state,
    .state_size = sizeof initial_state,
    .split = after_last_line,
};

static const stream_filter serial_conversion = {
    .mode = FILTER_SERIAL,
    .step = serial_step,
    .capacity = conversion_capacity,
    .context = 0,
    .initial_state = &initial_state,
    .state_size = sizeof initial_state,
    .split = nullptr,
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
    if (in_place)
        require_file_operands(argc);
    else if (optind < argc)
        die(0, "%s", _("too many arguments"));
    load_lists();
    lexicon.keep_acronyms = keep_acronyms;
    lexicon.keep_english = keep_english;
    initial_state.format = (lat2cyr_format)input_format;
    // Plain text falls into parts at its line ends; the other formats'
    // lines depend on the syntax before them.
    const stream_filter *filter =
        input_format == LAT2CYR_TEXT ? &plain_conversion : &serial_conversion;
    if (in_place)
        filter_files_in_place(filter, argv + optind, (size_t)(argc - optind));
    filter_stream(filter);
}

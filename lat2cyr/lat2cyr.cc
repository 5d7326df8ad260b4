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

// Each format option sets its own flag, so that two of them given
// together are an error, not the last one winning.
static int format_po = false;
static int format_xml = false;
static int format_man = false;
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
    {OPTION_PO, &format_po, true},
    {OPTION_XML, &format_xml, true},
    {OPTION_MAN, &format_man, true},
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
    .usage_format = N_("Usage: %s [OPTION]... [-i FILE...]\n"),
    .help_body = help_body,
    .notice_years = LAT2CYR_YEARS,
    .first_author = {.ascii = TRANSLITOR_AUTHOR_ASCII,
                     .utf8 = TRANSLITOR_AUTHOR_UTF8},
    .second_author = nullptr,
};

// What the conversion knows; it lives until the process ends, also
// through die().
static lat2cyr_lexicon *lexicon;

// The room that the engine wants before it converts, twice the input, what
// most text needs: given less, it would replace the driver's buffer on
// every step. It grows the buffer itself where a dictionary's mappings
// need more.
static size_t conversion_capacity(size_t length)
{
    size_t capacity = lat2cyr_output_room(length);
    if (capacity == SIZE_MAX)
        xalloc_die(); // the size does not even fit in a size_t
    return capacity;
}

// What the start of plain input may show it to be, with the note that
// names the mode for it.
struct format_sign {
    bool (*shows)(const char *p, const char *end);
    const char *note;
};

// The line that starts at p ends at the returned line end, or at end.
static const char *line_end_of(const char *p, const char *end)
{
    const char *newline = (const char *)memchr(p, '\n', end - p);
    return newline != nullptr ? newline : end;
}

static bool starts_with(const char *p, const char *end, const char *text)
{
    size_t n = strlen(text);
    return (size_t)(end - p) >= n && memcmp(p, text, n) == 0;
}

// How many lines at the start of the input are looked at.
enum { SIGN_LINES = 30 };

// A header entry, msgid "", after comments and blank lines.
static bool shows_po(const char *p, const char *end)
{
    for (int line = 0; line < SIGN_LINES && p < end; line++) {
        const char *line_end = line_end_of(p, end);
        if (starts_with(p, line_end, "msgid \"\""))
            return true;
        if (p < line_end && *p != '#' && *p != '\r')
            return false;
        p = line_end + 1;
    }
    return false;
}

// An XML declaration, a document type or an html element first.
static bool shows_xml(const char *p, const char *end)
{
    if (starts_with(p, end, "\xEF\xBB\xBF"))
        p += 3;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        p++;
    static const char *const starts[] = {
        "<?xml ", "<!DOCTYPE", "<!doctype", "<html", "<HTML", nullptr,
    };
    for (const char *const *start = starts; *start != nullptr; start++)
        if (starts_with(p, end, *start))
            return true;
    return false;
}

// A title request, .TH, after comments and other requests.
static bool shows_roff(const char *p, const char *end)
{
    for (int line = 0; line < SIGN_LINES && p < end; line++) {
        const char *line_end = line_end_of(p, end);
        if (starts_with(p, line_end, ".TH "))
            return true;
        if (p < line_end && *p != '.' && *p != '\'')
            return false;
        p = line_end + 1;
    }
    return false;
}

static const format_sign format_signs[] = {
    {shows_po, N_("the input looks like a PO file; --po converts only its "
                  "translations\n")},
    {shows_xml, N_("the input looks like an XML document; --xml converts "
                   "only its text\n")},
    {shows_roff, N_("the input looks like a manual page; --man keeps its "
                    "requests and escapes\n")},
    {nullptr, nullptr},
};

// Whether the start of the input was looked at. The first step, or the
// first split, is offered the text from the start of the input; a text
// that shows too little of it (no line end yet) is offered again.
static bool start_looked_at;

// Notes on standard error, once, when plain input starts like a format
// that has a mode of its own; the input is still converted as text.
static void note_format(const filter_text *text)
{
    if (__atomic_load_n(&start_looked_at, __ATOMIC_ACQUIRE))
        return;
    constexpr size_t ENOUGH = 4096;
    if (!text->ends && text->length < ENOUGH &&
        memchr(text->bytes, '\n', text->length) == nullptr)
        return;
    if (__atomic_exchange_n(&start_looked_at, true, __ATOMIC_ACQ_REL))
        return;
    const char *end =
        text->bytes + (text->length < ENOUGH ? text->length : ENOUGH);
    for (const format_sign *sign = format_signs; sign->shows != nullptr; sign++)
        if (sign->shows(text->bytes, end)) {
            fprintf(stderr, "%s: %s", program_name, _(sign->note));
            return;
        }
}

// Plain text is converted line by line, so a line end is a place to split
// it: the next line starts from the initial state.
static size_t after_last_line(const filter_text *text)
{
    note_format(text);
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
                latin_to_cyrillic_into(lexicon, conversion, text->bytes, taken,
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
        lexicon, conversion, &after, text->bytes, text->length, &output->data,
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
    note_format(text);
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

// Drops the "." and "dir/.." components of an absolute path in place, so
// that a message names the file where it is installed
// (/usr/share/lexora-tools, not /usr/bin/../share/lexora-tools). The
// program's directory it starts from has no links to undo.
static void drop_dot_components(char *path)
{
    char *out = path;
    for (const char *p = path; *p;) {
        while (*p == '/')
            p++;
        const char *end = strchrnul(p, '/');
        size_t n = (size_t)(end - p);
        if (n == 2 && p[0] == '.' && p[1] == '.') {
            while (out > path && out[-1] != '/')
                out--;
            if (out > path)
                out--;
        } else if (n > 0 && !(n == 1 && p[0] == '.')) {
            *out++ = '/';
            memmove(out, p, n);
            out += n;
        }
        p = end;
    }
    if (out == path)
        *out++ = '/';
    *out = '\0';
}

// The directory of the installed word lists and word-set file: where the
// install put them beside the program, else where it was to put them.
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
    drop_dot_components(path);
    return path;
}

// Whether the file is the word-set file, not one of the lists.
static bool word_set_file(const char *file_name)
{
    size_t n = strlen(file_name), suffix = strlen(lat2cyr_word_sets_file);
    return n > suffix && file_name[n - suffix - 1] == '/' &&
           strcmp(file_name + n - suffix, lat2cyr_word_sets_file) == 0;
}

// Ends the process when a list, a dictionary or the word-set file could
// not be loaded: status is what lat2cyr_load or lat2cyr_map returned, with
// errno set for LAT2CYR_UNREADABLE; unreadable_format is translated here.
static void check_loaded(lat2cyr_load_result status, const char *file_name,
                         size_t bad_line, const char *unreadable_format)
{
    int errnum = errno;
    switch (status) {
    case LAT2CYR_LOADED:
        return;
    case LAT2CYR_UNREADABLE:
        die(errnum, _(unreadable_format), file_name);
    case LAT2CYR_NOT_WORD_SETS:
        die(0, _("%s: not a word-set file of this version"), file_name);
    case LAT2CYR_INVALID_ENTRY:
        break;
    }
    die(0, _("%s:%lu: not a valid entry"), file_name, (unsigned long)bad_line);
}

static void load_lists(void)
{
    // Kept reachable for leak checkers when it ends the process.
    static char *failed_file;
    size_t bad_line;
    lexicon = lat2cyr_lexicon_new();
    lat2cyr_load_result status = lat2cyr_load_defaults(
        lexicon, data_directory(), &failed_file, &bad_line);
    check_loaded(status, failed_file, bad_line,
                 failed_file && word_set_file(failed_file)
                     ? N_("cannot read the word-set file \"%s\"")
                     : N_("cannot read the word list \"%s\""));
    for (size_t i = 0; i < dictionaries.count; i++) {
        const char *file_name = dictionaries.items[i];
        status =
            lat2cyr_load(lexicon, lat2cyr_dictionary, file_name, &bad_line);
        check_loaded(status, file_name, bad_line,
                     N_("cannot read the dictionary \"%s\""));
    }
}

// The input has one format: two format options are a usage error that
// names them.
static void check_formats(void)
{
    const char *given[3];
    size_t count = 0;
    if (format_po)
        given[count++] = "--po";
    if (format_xml)
        given[count++] = "--xml";
    if (format_man)
        given[count++] = "--man";
    if (count < 2)
        return;
    fprintf(stderr, "%s: ", program_name);
    fprintf(stderr, _("the options '%s' and '%s' cannot be used together\n"),
            given[0], given[1]);
    usage_error();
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
    check_formats();
    load_lists();
    lat2cyr_set_word_options(lexicon, {.keep_acronyms = (bool)keep_acronyms,
                                       .keep_english = (bool)keep_english});
    lat2cyr_format input_format = format_po    ? LAT2CYR_PO
                                  : format_xml ? LAT2CYR_XML
                                  : format_man ? LAT2CYR_ROFF
                                               : LAT2CYR_TEXT;
    initial_state.format = input_format;
    // Plain text falls into parts at its line ends; the other formats'
    // lines depend on the syntax before them.
    const stream_filter *filter =
        input_format == LAT2CYR_TEXT ? &plain_conversion : &serial_conversion;
    if (in_place)
        filter_files_in_place(filter, argv + optind, (size_t)(argc - optind));
    filter_stream(filter);
}

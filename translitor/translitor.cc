// SPDX-License-Identifier: GPL-3.0-or-later
// translitor: copies standard input to standard output with Serbian Cyrillic
// letters in Latin script, in the encoding of the current locale. The
// stream driver does the reading, the conversions and the writing; this
// file gives it the transliteration and the rule for where the text may be
// cut.

#include "frame/frame.h"
#include "frame/project.h"
#include "frame/stream_filter.h"
#include "support/support.h"
#include "translitor/po_mode.h"
#include "translitor/transliterate.h"

enum {
    OPTION_PO = 256,
};

static int po_mode = false;

static const struct option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"in-place", no_argument, nullptr, 'i'},
    {"po", no_argument, nullptr, OPTION_PO},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

static int in_place = false;

static const own_option own_options[] = {
    {'i', &in_place, true},
    {OPTION_PO, &po_mode, true},
    {0, nullptr, 0},
};

static const help_item help_body[] = {
    {N_("Recode Serbian text from Cyrillic to Latin script.\n")},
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
        "                                translations, and name the "
        "language's\n"
        "                                Latin form in the header\n")},
    HELP_BLANK,
    HELP_INFORMATIVE_HEADING,
    HELP_OPTION_HELP,
    HELP_OPTION_VERSION,
    HELP_BLANK,
    HELP_END,
};

static const program_frame translitor_frame = {
    .short_options = "hiV",
    .long_options = long_options,
    .own_options = own_options,
    .progname_prefix = false,
    .usage_format = N_("Usage: %s [OPTION]... [-i FILE...]\n"),
    .help_body = help_body,
    .notice_years = TRANSLITOR_YEARS,
    .first_author = {.ascii = TRANSLITOR_AUTHOR_ASCII,
                     .utf8 = TRANSLITOR_AUTHOR_UTF8},
    .second_author = TRANSLITOR_SECOND_AUTHOR,
};

// The capital rule reads one character on each side of a letter, the
// two bytes of a Cyrillic capital at most; so after the place to cut, the
// rest reads the two bytes before it.
enum { TRANSLITERATION_CONTEXT = 2 };

static size_t transliteration_split(const filter_text *text)
{
    return cyrillic_to_latin_cut(text->bytes, text->context, text->length);
}

static filter_step transliteration_step(void *, const filter_text *text,
                                        filter_output *output)
{
    size_t taken = text->ends ? text->length : transliteration_split(text);
    size_t length = 0;
    const char *result = cyrillic_to_latin_part(text->bytes, text->context,
                                                taken, output->data, &length);
    return {.taken = taken,
            .unchanged = result == text->bytes,
            .output_length = length};
}

// A catalogue's lines depend on the syntax before them, so it is read in
// one pass.
static const translitor_po_state po_start = {};

static const stream_filter po_transliteration = {
    .mode = FILTER_SERIAL,
    .step = translitor_po_step,
    .capacity = translitor_po_capacity,
    .context = 0,
    .initial_state = &po_start,
    .state_size = sizeof po_start,
    .split = nullptr,
};

static const stream_filter transliteration = {
    .mode = FILTER_IN_PARTS,
    .step = transliteration_step,
    .capacity = cyrillic_to_latin_capacity,
    .context = TRANSLITERATION_CONTEXT,
    .initial_state = nullptr,
    .state_size = 0,
    .split = transliteration_split,
};

int main(int argc, char **argv)
{
    start_program(argv, &translitor_frame);
    frame_flags flags = read_options(argc, argv, &translitor_frame);
    if (flags.version_requested)
        print_version(&translitor_frame);
    if (flags.help_requested)
        print_help(&translitor_frame);
    const stream_filter *filter =
        po_mode ? &po_transliteration : &transliteration;
    if (in_place) {
        require_file_operands(argc);
        filter_files_in_place(filter, argv + optind, (size_t)(argc - optind));
    }
    if (optind < argc)
        die(0, "%s", _("too many arguments"));
    filter_stream(filter);
}

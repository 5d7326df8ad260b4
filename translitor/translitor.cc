// translitor: copies standard input to standard output with Serbian Cyrillic
// letters in Latin script, in the encoding of the current locale.
//
// Input is read in large blocks and every run of complete lines is handed to
// the transliteration in one piece. That gives the same bytes as one call per
// line, because the capital-neighbour rule never looks past a "\n", and it
// keeps the cost per byte close to that of a plain copy. Where a conversion
// fails, the block is redone one line at a time, so that the lines before the
// bad one are written and the error names the bad line's own failure.

#include "frame/frame.h"
#include "frame/project.h"
#include "support/support.h"
#include "translitor/transliterate.h"

#include <errno.h>
#include <error.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const struct option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

static const own_option own_options[] = {
    {0, nullptr, 0},
};

static const help_item help_body[] = {
    {N_("Recode Serbian text from Cyrillic to Latin script.\n")},
    {N_("The input text is read from standard input.  The converted text is "
        "output to\n"
        "standard output.\n")},
    HELP_BLANK,
    HELP_INFORMATIVE_HEADING,
    HELP_OPTION_HELP,
    HELP_OPTION_VERSION,
    HELP_BLANK,
    HELP_END,
};

static const program_frame translitor_frame = {
    .short_options = "hV",
    .long_options = long_options,
    .own_options = own_options,
    .progname_prefix = false,
    .usage_format = N_("Usage: %s [OPTION]\n"),
    .help_body = help_body,
    .notice_years = TRANSLITOR_YEARS,
    .first_author = {.ascii = TRANSLITOR_AUTHOR_ASCII,
                     .utf8 = TRANSLITOR_AUTHOR_UTF8},
    .second_author = TRANSLITOR_SECOND_AUTHOR,
};

// Bytes asked of each read. It bounds a block of complete lines to this much
// plus the line that was unfinished before the read, so that memory follows
// the longest line and not the input. The transliteration of such a block
// (half as much again) stays below the size from which malloc maps fresh
// pages for every block, so the same heap memory serves block after block.
enum { READ_SIZE = 64 * 1024 };

// The result of the last conversion, reused while it is large enough.
struct scratch_buffer {
    char *data;
    size_t capacity;
};

// The filter's state lives until the process ends, also through error(),
// where it stays reachable for leak checkers.
static struct {
    const char *charset;
    bool conversion_needed;
    // The locale's encoding carries a shift state from byte to byte, so a
    // run of lines converted at once could differ from the lines converted
    // one by one, each from the initial state.
    bool stateful;
    iconv_t to_utf8;
    iconv_t from_utf8;
    // The bytes read and not yet filtered: the unfinished last line, then
    // the fresh bytes of the current read.
    char *input;
    size_t input_capacity;
    scratch_buffer input_scratch;
    scratch_buffer output_scratch;
    // The transliteration result being converted or written.
    char *replacement;
} filter;

// Converts source with cd into scratch. Returns false with errno set by the
// conversion when it fails.
static bool convert_with_scratch(const char *source, size_t source_length,
                                 iconv_t cd, scratch_buffer *scratch,
                                 const char **converted,
                                 size_t *converted_length)
{
    char *result = scratch->data;
    size_t length = scratch->capacity;
    if (xmem_cd_iconv(source, source_length, cd, &result, &length) != 0)
        return false;
    if (result != scratch->data) {
        free(scratch->data);
        scratch->data = result;
        scratch->capacity = length;
    }
    *converted = scratch->data;
    *converted_length = length;
    return true;
}

static void write_block(const char *text, size_t length)
{
    // A failed write is noticed by close_stdout at exit.
    fwrite(text, 1, length, stdout);
}

// Transliterates UTF-8 text and writes it, converted back when needed.
// Returns false with errno set when the conversion back fails; nothing of
// the text has been written then.
static bool replace_and_write(const char *utf8, size_t utf8_length)
{
    size_t replaced_length;
    filter.replacement = cyrillic_to_latin(utf8, utf8_length, &replaced_length);
    bool written = true;
    if (!filter.conversion_needed) {
        write_block(filter.replacement, replaced_length);
    } else {
        const char *out;
        size_t out_length;
        if (convert_with_scratch(filter.replacement, replaced_length,
                                 filter.from_utf8, &filter.output_scratch, &out,
                                 &out_length))
            write_block(out, out_length);
        else
            written = false;
    }
    int saved_errno = errno;
    free(filter.replacement);
    filter.replacement = nullptr;
    errno = saved_errno;
    return written;
}

// One line through both conversions; a failure ends the process.
static void filter_line(const char *line, size_t length)
{
    const char *utf8;
    size_t utf8_length;
    if (!convert_with_scratch(line, length, filter.to_utf8,
                              &filter.input_scratch, &utf8, &utf8_length)) {
        int saved_errno = errno;
        error(1, saved_errno, _("input is not valid in \"%s\" encoding"),
              filter.charset);
    }
    if (!replace_and_write(utf8, utf8_length)) {
        int saved_errno = errno;
        error(1, saved_errno,
              _("error while converting from \"%s\" encoding to \"%s\" "
                "encoding"),
              "UTF-8", filter.charset);
    }
}

// Filters a block of whole lines; only the last may lack its "\n".
static void filter_lines(const char *block, size_t length)
{
    if (!filter.conversion_needed) {
        replace_and_write(block, length);
        return;
    }
    if (!filter.stateful) {
        const char *utf8;
        size_t utf8_length;
        if (convert_with_scratch(block, length, filter.to_utf8,
                                 &filter.input_scratch, &utf8, &utf8_length) &&
            replace_and_write(utf8, utf8_length))
            return;
        // Something in the block cannot be converted: find the line.
    }
    const char *end = block + length;
    while (block < end) {
        const char *newline =
            (const char *)memchr(block, '\n', (size_t)(end - block));
        const char *line_end = newline != nullptr ? newline + 1 : end;
        filter_line(block, (size_t)(line_end - block));
        block = line_end;
    }
}

[[noreturn]] static void unsupported_conversion(const char *from,
                                                const char *to)
{
    error(1, 0,
          _("Cannot convert from \"%s\" to \"%s\". %s relies on iconv(), "
            "and iconv() does not support this conversion."),
          from, to, last_component(program_name));
    abort(); // error with a non-zero status does not return
}

[[noreturn]] static void filter_stream(int argc)
{
    if (optind < argc)
        error(1, 0, "%s", _("too many arguments"));

    filter.charset = locale_charset();
    filter.conversion_needed = c_strcasecmp(filter.charset, "UTF-8") != 0;
    if (filter.conversion_needed) {
        filter.to_utf8 = iconv_open("UTF-8", filter.charset);
        filter.from_utf8 = iconv_open(filter.charset, "UTF-8");
        if (filter.to_utf8 == (iconv_t)-1)
            unsupported_conversion(filter.charset, "UTF-8");
        if (filter.from_utf8 == (iconv_t)-1)
            unsupported_conversion("UTF-8", filter.charset);
        // mblen of a null text tells whether the locale's multibyte
        // encoding depends on a shift state.
        filter.stateful = mblen(nullptr, 0) != 0;
    }

    size_t pending = 0; // bytes of the unfinished line at filter.input
    for (;;) {
        if (filter.input_capacity - pending < READ_SIZE) {
            size_t wanted = pending + READ_SIZE;
            if (wanted < 2 * filter.input_capacity)
                wanted = 2 * filter.input_capacity;
            filter.input = (char *)xrealloc(filter.input, wanted);
            filter.input_capacity = wanted;
        }
        char *fresh = filter.input + pending;
        ssize_t got = read(STDIN_FILENO, fresh, READ_SIZE);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int saved_errno = errno;
            error(1, saved_errno, _("error while reading \"%s\""),
                  _("standard input"));
        }
        if (got == 0)
            break;
        pending += (size_t)got;
        const char *last_newline =
            (const char *)memrchr(fresh, '\n', (size_t)got);
        if (last_newline == nullptr)
            continue;
        size_t complete = (size_t)(last_newline + 1 - filter.input);
        filter_lines(filter.input, complete);
        pending -= complete;
        memmove(filter.input, filter.input + complete, pending);
    }
    if (pending != 0)
        filter_lines(filter.input, pending);

    if (filter.conversion_needed) {
        iconv_close(filter.from_utf8);
        iconv_close(filter.to_utf8);
    }
    free(filter.input);
    filter.input = nullptr;
    exit(0);
}

int main(int argc, char **argv)
{
    start_program(argv, &translitor_frame);
    frame_flags flags = read_options(argc, argv, &translitor_frame);
    if (flags.version_requested)
        print_version(&translitor_frame);
    if (flags.help_requested)
        print_help(&translitor_frame);
    filter_stream(argc);
}

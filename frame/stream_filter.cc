// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver of translitor and lat2cyr.
//
// The driver has two pieces that know the transformation: the per-block
// transform and the rule for where a block may end, both in the program's
// stream_filter. The rest reads, converts and writes.
//
// In a UTF-8 locale input is read in large blocks; each block is cut after
// the last place where the transformation cannot see across, which gives
// the same bytes as filtering each line whole, and the rest is carried
// over to the next block. So memory does not grow with the length of a
// line. Each block is written with one write, straight from the input when
// nothing in it changes, and a failed write ends the filter at once.
//
// Where the locale needs a conversion, whole lines are converted, so that a
// line that cannot be converted leaves nothing of itself on the output: a
// run of complete lines goes to UTF-8 and back piece by piece, its output
// is collected, and written when the run is done. Where a conversion fails,
// the run is redone one line at a time, so that the lines before the bad
// one are written and the error names the bad line's own failure.

#include "frame/stream_filter.h"

#include "support/support.h"

#include <errno.h>
#include <error.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Bytes asked of each read.
enum { READ_SIZE = 128 * 1024 };
// The UTF-8 text taken at a time from a run of lines that needs conversion.
enum { PIECE_SIZE = 64 * 1024 };

// A buffer reused from block to block, grown when a block needs more.
struct scratch_buffer {
    char *data;
    size_t capacity;
};

// The driver's state lives until the process ends, also through die(),
// where it stays reachable for leak checkers.
static struct {
    const stream_filter *filter;
    const char *charset;
    bool conversion_needed;
    // The locale's encoding carries a shift state from byte to byte, so a
    // run of lines converted at once could differ from the lines converted
    // one by one, each from the initial state.
    bool stateful;
    iconv_t to_utf8;
    iconv_t from_utf8;
    // The bytes read and not yet filtered: the carried-over rest, then the
    // fresh bytes of the current read.
    scratch_buffer input;
    // With conversion: UTF-8 text not yet transformed, and the converted
    // output of the run of lines.
    scratch_buffer utf8;
    scratch_buffer output;
    // A copy of the transform's state at the start of a run of lines.
    void *saved_state;
} stream;

// Makes room for at least size bytes; the contents need not survive.
static void reserve(scratch_buffer *buffer, size_t size)
{
    if (buffer->capacity >= size)
        return;
    free(buffer->data);
    buffer->data = (char *)xmalloc(size);
    buffer->capacity = size;
}

// Makes room for at least size bytes, keeping the contents; grows by half
// at least, so that a long line costs few copies.
static void grow(scratch_buffer *buffer, size_t size)
{
    if (buffer->capacity >= size)
        return;
    size_t wanted = buffer->capacity + buffer->capacity / 2;
    if (wanted < size)
        wanted = size;
    buffer->data = (char *)xrealloc(buffer->data, wanted);
    buffer->capacity = wanted;
}

static void write_output(const char *text, size_t length)
{
    if (full_write(STDOUT_FILENO, text, length) != length) {
        int saved_errno = errno;
        die(saved_errno, "%s", _("write error"));
    }
}

static bool is_ascii_charset(const char *charset)
{
    return c_strcasecmp(charset, "ANSI_X3.4-1968") == 0 ||
           c_strcasecmp(charset, "ASCII") == 0 ||
           c_strcasecmp(charset, "US-ASCII") == 0;
}

[[noreturn]] static void invalid_input(int errnum)
{
    const char *format = _("input is not valid in \"%s\" encoding");
    if (!is_ascii_charset(stream.charset))
        die(errnum, format, stream.charset);
    error(0, errnum, format, stream.charset);
    // The usual trap: UTF-8 text read in the C locale.
    die(0, "%s",
        _("the locale's encoding is ASCII; for UTF-8 text, run it with "
          "LC_ALL=C.UTF-8"));
}

[[noreturn]] static void unconvertible_output(int errnum)
{
    die(errnum,
        _("error while converting from \"%s\" encoding to \"%s\" encoding"),
        "UTF-8", stream.charset);
}

enum conversion_result {
    CONVERTED,
    INPUT_INVALID,
    OUTPUT_UNCONVERTIBLE,
};

// Converts UTF-8 text back into the locale's encoding at the end of
// stream.output, whose first *length bytes are taken; a null text returns
// the descriptor to its initial state. Returns false with errno set when
// the text cannot be converted.
static bool append_converted(const char *text, size_t text_length,
                             size_t *length)
{
    char *in = (char *)text;
    size_t in_left = text_length;
    for (;;) {
        grow(&stream.output, *length + text_length + 16);
        char *next = stream.output.data + *length;
        size_t room = stream.output.capacity - *length;
        size_t r =
            text != nullptr
                ? iconv(stream.from_utf8, &in, &in_left, &next, &room)
                : iconv(stream.from_utf8, nullptr, nullptr, &next, &room);
        *length = (size_t)(next - stream.output.data);
        if (r != (size_t)-1)
            return true;
        if (errno != E2BIG)
            return false;
        // Full: room for as much again.
        grow(&stream.output, 2 * stream.output.capacity);
    }
}

// Filters whole lines through both conversions into stream.output, in
// pieces of UTF-8 text cut where the transliteration allows. Returns
// CONVERTED with the output's length in *length, or what failed, with errno
// set by the conversion.
static conversion_result convert_lines(const char *lines, size_t length,
                                       size_t *output_length)
{
    iconv(stream.to_utf8, nullptr, nullptr, nullptr, nullptr);
    iconv(stream.from_utf8, nullptr, nullptr, nullptr, nullptr);
    char *in = (char *)lines;
    size_t in_left = length;
    size_t carried = 0; // UTF-8 bytes after the last cut
    *output_length = 0;
    reserve(&stream.utf8, PIECE_SIZE);
    for (;;) {
        char *next = stream.utf8.data + carried;
        size_t room = stream.utf8.capacity - carried;
        if (iconv(stream.to_utf8, &in, &in_left, &next, &room) == (size_t)-1 &&
            errno != E2BIG)
            // EINVAL, a sequence cut off by the end of the lines, is no
            // more valid than EILSEQ here.
            return INPUT_INVALID;
        bool finished = in_left == 0;
        size_t utf8_length = (size_t)(next - stream.utf8.data);
        size_t cut = finished ? utf8_length
                              : stream.filter->cut(stream.utf8.data,
                                                   utf8_length, carried);
        if (cut != 0) {
            size_t replaced_length;
            const char *replaced = stream.filter->transform(
                stream.utf8.data, cut, &replaced_length);
            if (!append_converted(replaced, replaced_length, output_length))
                return OUTPUT_UNCONVERTIBLE;
        }
        carried = utf8_length - cut;
        if (finished)
            break;
        memmove(stream.utf8.data, stream.utf8.data + cut, carried);
        // A long run without a place to cut: room for as much again.
        if (stream.utf8.capacity - carried < PIECE_SIZE / 2)
            grow(&stream.utf8, 2 * stream.utf8.capacity);
    }
    // Stateful encodings may need to return to their initial shift state.
    if (!append_converted(nullptr, 0, output_length))
        return OUTPUT_UNCONVERTIBLE;
    return CONVERTED;
}

// One line through both conversions; a failure ends the process.
static void convert_line(const char *line, size_t length)
{
    size_t output_length;
    switch (convert_lines(line, length, &output_length)) {
    case CONVERTED:
        write_output(stream.output.data, output_length);
        return;
    case INPUT_INVALID:
        invalid_input(errno);
    case OUTPUT_UNCONVERTIBLE:
        unconvertible_output(errno);
    }
}

// Filters a run of whole lines that need conversion; only the last may lack
// its "\n".
static void convert_run(const char *run, size_t length)
{
    const stream_filter *filter = stream.filter;
    if (!stream.stateful) {
        if (filter->state_size != 0)
            memcpy(stream.saved_state, filter->state, filter->state_size);
        size_t output_length;
        if (convert_lines(run, length, &output_length) == CONVERTED) {
            write_output(stream.output.data, output_length);
            return;
        }
        // Something in the run cannot be converted: find the line, from
        // the transform's state at the start of the run.
        if (filter->state_size != 0)
            memcpy(filter->state, stream.saved_state, filter->state_size);
    }
    const char *end = run + length;
    while (run < end) {
        const char *newline =
            (const char *)memchr(run, '\n', (size_t)(end - run));
        const char *line_end = newline != nullptr ? newline + 1 : end;
        convert_line(run, (size_t)(line_end - run));
        run = line_end;
    }
}

// Filters the first length bytes of stream.input, which may be cut there.
static void filter_block(size_t length)
{
    if (stream.conversion_needed) {
        convert_run(stream.input.data, length);
        return;
    }
    size_t result_length;
    const char *result =
        stream.filter->transform(stream.input.data, length, &result_length);
    write_output(result, result_length);
}

// The end of the bytes that may be filtered now, when the fresh bytes read
// after pending others end there: 0 when none may.
static size_t block_end(size_t pending, size_t fresh)
{
    if (!stream.conversion_needed)
        // The bytes carried over hold no place to cut, or they would have
        // gone.
        return stream.filter->cut(stream.input.data, pending + fresh, pending);
    const char *start = stream.input.data + pending;
    const char *last_newline = (const char *)memrchr(start, '\n', fresh);
    return last_newline != nullptr
               ? (size_t)(last_newline + 1 - stream.input.data)
               : 0;
}

[[noreturn]] static void unsupported_conversion(const char *from,
                                                const char *to)
{
    die(0,
        _("Cannot convert from \"%s\" to \"%s\". %s relies on iconv(), "
          "and iconv() does not support this conversion."),
        from, to, last_component(program_name));
}

void filter_stream(const stream_filter *filter)
{
    stream.filter = filter;
    if (filter->state_size != 0)
        stream.saved_state = xmalloc(filter->state_size);
    stream.charset = locale_charset();
    stream.conversion_needed = c_strcasecmp(stream.charset, "UTF-8") != 0;
    if (stream.conversion_needed) {
        stream.to_utf8 = iconv_open("UTF-8", stream.charset);
        stream.from_utf8 = iconv_open(stream.charset, "UTF-8");
        if (stream.to_utf8 == (iconv_t)-1)
            unsupported_conversion(stream.charset, "UTF-8");
        if (stream.from_utf8 == (iconv_t)-1)
            unsupported_conversion("UTF-8", stream.charset);
        // mblen of a null text tells whether the locale's multibyte
        // encoding depends on a shift state.
        stream.stateful = mblen(nullptr, 0) != 0;
    }

    size_t pending = 0; // bytes carried over at stream.input
    for (;;) {
        grow(&stream.input, pending + READ_SIZE);
        ssize_t got = read(STDIN_FILENO, stream.input.data + pending,
                           stream.input.capacity - pending);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int saved_errno = errno;
            die(saved_errno, _("error while reading \"%s\""),
                _("standard input"));
        }
        if (got == 0)
            break;
        size_t end = block_end(pending, (size_t)got);
        pending += (size_t)got;
        if (end == 0)
            continue;
        filter_block(end);
        pending -= end;
        memmove(stream.input.data, stream.input.data + end, pending);
    }
    if (pending != 0)
        filter_block(pending);

    if (stream.conversion_needed) {
        iconv_close(stream.from_utf8);
        iconv_close(stream.to_utf8);
    }
    free(stream.input.data);
    stream.input = {};
    exit(0);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver where the locale needs a conversion: the runs of lines
// and their redo one line at a time.
//
// Whole lines are converted, so that a line that cannot be converted leaves
// nothing of itself on the output: a run of complete lines goes to UTF-8
// and back piece by piece, stepped as in a UTF-8 locale, its output is
// collected, and written when the run is done. Where a conversion fails,
// the run is redone one line at a time, from the state at its start, so
// that the lines before the bad one are written and the error names the
// bad line's own failure.

#include "frame/stream_driver.h"

#include "support/support.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

// The UTF-8 text taken at a time from a run of lines.
enum { PIECE_SIZE = 64 * 1024 };

static struct {
    // UTF-8 text not yet stepped, and the converted output of the run.
    scratch_buffer utf8;
    scratch_buffer converted;
    // A copy of the state at the start of a run of lines.
    void *saved_state;
} run;

enum conversion_result {
    CONVERTED,
    INPUT_INVALID,
    OUTPUT_UNCONVERTIBLE,
};

// Converts UTF-8 text back into the locale's encoding at the end of
// run.converted, whose first *length bytes are taken; a null text returns
// the descriptor to its initial state. Returns false with errno set when
// the text cannot be converted.
static bool append_converted(const char *text, size_t text_length,
                             size_t *length)
{
    char *in = (char *)text;
    size_t in_left = text_length;
    for (;;) {
        grow(&run.converted, *length + text_length + 16);
        char *next = run.converted.data + *length;
        size_t room = run.converted.capacity - *length;
        size_t r =
            text != nullptr
                ? iconv(stream.from_utf8, &in, &in_left, &next, &room)
                : iconv(stream.from_utf8, nullptr, nullptr, &next, &room);
        *length = (size_t)(next - run.converted.data);
        if (r != (size_t)-1)
            return true;
        if (errno != E2BIG)
            return false;
        // Full: room for as much again.
        grow(&run.converted, 2 * run.converted.capacity);
    }
}

// Filters whole lines through both conversions into run.converted, in
// pieces of UTF-8 text that the step takes. Returns CONVERTED with the
// output's length in *length, or what failed, with errno set by the
// conversion.
static conversion_result convert_lines(const char *lines, size_t length,
                                       size_t *output_length)
{
    iconv(stream.to_utf8, nullptr, nullptr, nullptr, nullptr);
    iconv(stream.from_utf8, nullptr, nullptr, nullptr, nullptr);
    char *in = (char *)lines;
    size_t in_left = length;
    *output_length = 0;
    reserve(&run.utf8, PIECE_SIZE);
    // A run starts at the start of a line, with nothing before it that
    // the step would need to see.
    pending_text piece = {
        .buffer = &run.utf8, .context = 0, .length = 0, .fresh = 0};
    for (;;) {
        size_t kept = piece.context + piece.length;
        char *next = run.utf8.data + kept;
        size_t room = run.utf8.capacity - kept;
        if (iconv(stream.to_utf8, &in, &in_left, &next, &room) == (size_t)-1 &&
            errno != E2BIG)
            // EINVAL, a sequence cut off by the end of the lines, is no
            // more valid than EILSEQ here.
            return INPUT_INVALID;
        bool finished = in_left == 0;
        piece.length = (size_t)(next - run.utf8.data) - piece.context;
        reserve(&stream.output, stream.filter->capacity(piece.length));
        filter_step step = step_pending(stream.state, &piece, piece.length,
                                        finished, &stream.output);
        step_bytes result = step_result(&step, &piece, &stream.output);
        if (step.taken != 0 &&
            !append_converted(result.data, result.length, output_length))
            return OUTPUT_UNCONVERTIBLE;
        if (finished)
            break;
        carry(&piece, step.taken, &run.utf8);
        // A long stretch that the step does not take yet: room for as much
        // again.
        if (run.utf8.capacity - (piece.context + piece.length) < PIECE_SIZE / 2)
            grow(&run.utf8, 2 * run.utf8.capacity);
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
        write_output(run.converted.data, output_length);
        return;
    case INPUT_INVALID:
        invalid_input(errno);
    case OUTPUT_UNCONVERTIBLE:
        unconvertible_output(errno);
    }
}

// Filters a run of whole lines that need conversion; only the last may lack
// its "\n".
static void convert_run(const char *lines, size_t length)
{
    size_t state_size = stream.filter->state_size;
    if (!stream.stateful) {
        if (state_size != 0) {
            if (run.saved_state == nullptr)
                run.saved_state = xmalloc(state_size);
            memcpy(run.saved_state, stream.state, state_size);
        }
        size_t output_length;
        if (convert_lines(lines, length, &output_length) == CONVERTED) {
            write_output(run.converted.data, output_length);
            return;
        }
        // Something in the run cannot be converted: find the line, from
        // the state at the start of the run.
        if (state_size != 0)
            memcpy(stream.state, run.saved_state, state_size);
    }
    const char *end = lines + length;
    while (lines < end) {
        const char *newline =
            (const char *)memchr(lines, '\n', (size_t)(end - lines));
        const char *line_end = newline != nullptr ? newline + 1 : end;
        convert_line(lines, (size_t)(line_end - lines));
        lines = line_end;
    }
}

bool take_lines(pending_text *pending, bool ends)
{
    const char *text = pending->buffer->data + pending->context;
    size_t length = pending->length;
    if (!ends) {
        // The bytes before the fresh ones hold no line end, or they would
        // have gone.
        const char *fresh = text + length - pending->fresh;
        const char *last_newline =
            (const char *)memrchr(fresh, '\n', pending->fresh);
        if (last_newline == nullptr)
            return true;
        length = (size_t)(last_newline + 1 - text);
    }
    convert_run(text, length);
    carry(pending, length, pending->buffer);
    return true;
}

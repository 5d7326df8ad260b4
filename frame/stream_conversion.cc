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
//
// The UTF-8 text that a step leaves at the end of a run, such as a PO
// message that goes on in the next lines, waits for the next run with the
// context before it, so that the output does not depend on where reads
// end. Only the end of the input ends the text for the step.
//
// A line longer than LONG_LINE is converted in runs of that size, cut
// where iconv stops at an incomplete character, so that memory does not
// grow with the length of a line; an error within such a line comes after
// the runs of it before have been written.

#include "frame/stream_driver.h"

#include "support/support.h"

#include <errno.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>

// The UTF-8 text taken at a time from a run of lines.
enum { PIECE_SIZE = 64 * 1024 };
// A line without its end that has grown to this is converted in runs.
constexpr size_t LONG_LINE = 16 * 1024 * 1024;

// Where a run ends.
enum run_end {
    // At a line end, with more input after it.
    AT_LINE_END,
    // At the end of the input.
    AT_INPUT_END,
    // Inside a long line, after its last whole character.
    WITHIN_LINE,
};

// Where a run lies in the input.
struct run_place {
    // The run goes on with the line that the run before cut.
    bool continues_line;
    run_end end;
};

static struct {
    // UTF-8 text not yet taken by the step, with the context before it,
    // kept from run to run.
    scratch_buffer utf8;
    pending_text piece;
    // The converted output of the run.
    scratch_buffer converted;
    // The last run was cut inside a line.
    bool within_line;
    // At the start of a run or a line being redone: the filter's state
    // and the UTF-8 text not yet taken.
    void *saved_state;
    scratch_buffer saved_utf8;
    pending_text saved_piece;
} run = {
    .utf8 = {},
    .piece = {.buffer = &run.utf8, .context = 0, .length = 0, .fresh = 0},
    .converted = {},
    .within_line = false,
    .saved_state = nullptr,
    .saved_utf8 = {},
    .saved_piece = {},
};

enum conversion_result {
    CONVERTED,
    INPUT_INVALID,
    OUTPUT_UNCONVERTIBLE,
};

static void save_run(void)
{
    size_t state_size = stream.filter->state_size;
    if (state_size != 0) {
        if (run.saved_state == nullptr)
            run.saved_state = xmalloc(state_size);
        memcpy(run.saved_state, stream.state, state_size);
    }
    size_t kept = run.piece.context + run.piece.length;
    reserve(&run.saved_utf8, kept);
    if (kept != 0)
        memcpy(run.saved_utf8.data, run.utf8.data, kept);
    run.saved_piece = run.piece;
}

static void restore_run(void)
{
    size_t state_size = stream.filter->state_size;
    if (state_size != 0)
        memcpy(stream.state, run.saved_state, state_size);
    size_t kept = run.saved_piece.context + run.saved_piece.length;
    reserve(&run.utf8, kept);
    if (kept != 0)
        memcpy(run.utf8.data, run.saved_utf8.data, kept);
    run.piece = run.saved_piece;
    run.piece.buffer = &run.utf8;
}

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

// Filters a run through both conversions into run.converted, in pieces of
// UTF-8 text that the step takes; what it does not take yet stays in
// run.piece. Returns CONVERTED with the bytes of the run converted in
// *consumed, all of them unless it was cut inside a line, and the
// output's length in *output_length; or what failed, with errno set by
// the conversion.
static conversion_result convert_lines(const char *lines, size_t length,
                                       run_place place, size_t *consumed,
                                       size_t *output_length)
{
    // A line that goes on keeps the shift state of the one descriptor that
    // reads it; the other was returned to its initial state at the cut.
    if (!place.continues_line)
        iconv(stream.to_utf8, nullptr, nullptr, nullptr, nullptr);
    iconv(stream.from_utf8, nullptr, nullptr, nullptr, nullptr);
    char *in = (char *)lines;
    size_t in_left = length;
    *output_length = 0;
    pending_text *piece = &run.piece;
    for (;;) {
        size_t kept = piece->context + piece->length;
        grow(&run.utf8, kept + PIECE_SIZE);
        char *next = run.utf8.data + kept;
        size_t room = run.utf8.capacity - kept;
        bool cut = false;
        if (iconv(stream.to_utf8, &in, &in_left, &next, &room) == (size_t)-1 &&
            errno != E2BIG) {
            // EINVAL, a sequence cut off by the end of the lines, is no
            // more valid than EILSEQ there; inside a line it is where the
            // run is cut.
            if (errno != EINVAL || place.end != WITHIN_LINE)
                return INPUT_INVALID;
            cut = true;
        }
        bool finished = in_left == 0 || cut;
        piece->length = (size_t)(next - run.utf8.data) - piece->context;
        bool ends = finished && place.end == AT_INPUT_END;
        reserve(&stream.output, stream.filter->capacity(piece->length));
        filter_step step = step_pending(stream.state, piece, piece->length,
                                        ends, &stream.output);
        step_bytes result = step_result(&step, piece, &stream.output);
        if (step.taken != 0 &&
            !append_converted(result.data, result.length, output_length))
            return OUTPUT_UNCONVERTIBLE;
        carry(piece, step.taken, &run.utf8);
        if (finished)
            break;
    }
    *consumed = length - in_left;
    // Stateful encodings may need to return to their initial shift state,
    // which they may do at a cut as well.
    if (!append_converted(nullptr, 0, output_length))
        return OUTPUT_UNCONVERTIBLE;
    return CONVERTED;
}

// The text that the step has not taken, ended, converted and written, as
// the output of an input that ended there: what a failing line leaves
// before it. Nothing is written when that fails too.
static void write_rest(void)
{
    size_t consumed, output_length;
    if (run.piece.length != 0 &&
        convert_lines("", 0, {.continues_line = false, .end = AT_INPUT_END},
                      &consumed, &output_length) == CONVERTED)
        write_output(run.converted.data, output_length);
}

// One line, or the piece of a long line, through both conversions; a
// failure ends the process once the lines before it are written. Returns
// the bytes converted.
static size_t convert_line(const char *line, size_t length, run_place place)
{
    save_run();
    size_t consumed, output_length;
    switch (convert_lines(line, length, place, &consumed, &output_length)) {
    case CONVERTED:
        write_output(run.converted.data, output_length);
        return consumed;
    case INPUT_INVALID: {
        int errnum = errno;
        restore_run();
        write_rest();
        invalid_input(errnum);
    }
    case OUTPUT_UNCONVERTIBLE: {
        int errnum = errno;
        restore_run();
        write_rest();
        unconvertible_output(errnum);
    }
    }
    abort();
}

// Filters a run of whole lines that need conversion, only the last
// without its "\n" when the input or the run ends there. Returns the bytes
// converted.
static size_t convert_run(const char *lines, size_t length, run_place place)
{
    if (!stream.stateful) {
        save_run();
        size_t consumed, output_length;
        if (convert_lines(lines, length, place, &consumed, &output_length) ==
            CONVERTED) {
            write_output(run.converted.data, output_length);
            return consumed;
        }
        // Something in the run cannot be converted: find the line, from
        // the state at the start of the run.
        restore_run();
    }
    const char *start = lines;
    const char *end = lines + length;
    for (;;) {
        const char *newline =
            (const char *)memchr(lines, '\n', (size_t)(end - lines));
        const char *line_end = newline != nullptr ? newline + 1 : end;
        run_place line_place = place;
        if (lines != start)
            line_place.continues_line = false;
        if (line_end != end)
            line_place.end = AT_LINE_END;
        size_t line_length = (size_t)(line_end - lines);
        size_t consumed = convert_line(lines, line_length, line_place);
        lines += consumed;
        if (consumed != line_length || lines == end)
            break;
    }
    return (size_t)(lines - start);
}

bool take_lines(pending_text *pending, bool ends)
{
    const char *text = pending->buffer->data + pending->context;
    size_t length = pending->length;
    run_place place = {.continues_line = run.within_line,
                       .end = ends ? AT_INPUT_END : AT_LINE_END};
    if (!ends) {
        // The bytes before the fresh ones hold no line end, or they would
        // have gone.
        const char *fresh = text + length - pending->fresh;
        const char *last_newline =
            (const char *)memrchr(fresh, '\n', pending->fresh);
        if (last_newline != nullptr)
            length = (size_t)(last_newline + 1 - text);
        else if (length >= LONG_LINE)
            place.end = WITHIN_LINE;
        else
            return true;
    }
    size_t consumed = convert_run(text, length, place);
    run.within_line = place.end == WITHIN_LINE;
    carry(pending, consumed, pending->buffer);
    return true;
}

void finish_lines(void)
{
    if (run.piece.length != 0)
        convert_run("", 0, {.continues_line = false, .end = AT_INPUT_END});
}

void leave_lines(void)
{
    write_rest();
}

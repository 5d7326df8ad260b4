// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver of translitor and lat2cyr: the loop.
//
// The driver knows the transformation only through the program's
// stream_filter: its step takes the longest first part of the text whose
// output is known now. The rest reads, converts and writes.
//
// In a UTF-8 locale input is read in large blocks; each read is offered to
// the step, whose output is the same as that of the whole input, and what
// it leaves is carried over to the next read with the context the filter
// reads before it. So memory does not grow with the length of a line. Each
// step's output is written with one write, straight from the input when
// nothing in it changes, and a failed write ends the filter at once.
//
// A filter in parts may have its parts stepped on several threads, once
// the input proves longer than one read (stream_ring.cc). Where the
// locale needs a conversion, whole lines go through it (stream_conversion.cc).

#include "frame/stream_driver.h"

#include "support/support.h"

#include <errno.h>
#include <error.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

stream_driver stream;

bool try_reserve(scratch_buffer *buffer, size_t size)
{
    if (buffer->capacity >= size)
        return true;
    free(buffer->data);
    buffer->data = (char *)malloc(size);
    buffer->capacity = buffer->data != nullptr ? size : 0;
    return buffer->data != nullptr;
}

bool try_grow(scratch_buffer *buffer, size_t size)
{
    if (buffer->capacity >= size)
        return true;
    size_t wanted = buffer->capacity + buffer->capacity / 2;
    if (wanted < size)
        wanted = size;
    char *data = (char *)realloc(buffer->data, wanted);
    if (data == nullptr)
        return false;
    buffer->data = data;
    buffer->capacity = wanted;
    return true;
}

void reserve(scratch_buffer *buffer, size_t size)
{
    if (!try_reserve(buffer, size))
        xalloc_die();
}

void grow(scratch_buffer *buffer, size_t size)
{
    if (!try_grow(buffer, size))
        xalloc_die();
}

void trim(scratch_buffer *buffer, size_t size)
{
    if (buffer->capacity <= size)
        return;
    free(buffer->data);
    *buffer = {};
}

// A filter that breaks its record's or its step's promises is a
// programming error, found the first time it runs.
static void require(bool holds, const char *what)
{
    if (holds)
        return;
    error(0, 0, "malformed stream_filter: %s", what);
    abort();
}

static void check_filter(const stream_filter *filter)
{
    require(filter->step != nullptr, "no step");
    require(filter->capacity != nullptr, "no capacity");
    require(filter->context <= FILTER_MAX_CONTEXT, "too much context");
    require((filter->initial_state == nullptr) == (filter->state_size == 0),
            "a state without a size, or a size without a state");
    switch (filter->mode) {
    case FILTER_SERIAL:
        require(filter->split == nullptr, "a serial filter with a split");
        return;
    case FILTER_IN_PARTS:
        require(filter->split != nullptr, "a filter in parts without split");
        return;
    }
    require(false, "no such mode");
}

filter_text text_of(const pending_text *pending, size_t length, bool ends)
{
    return {
        .bytes = pending->buffer->data + pending->context,
        .length = length,
        .context = pending->context,
        .ends = ends,
    };
}

filter_step step_pending(void *state, const pending_text *pending,
                         size_t length, bool ends, filter_output *output)
{
    filter_text text = text_of(pending, length, ends);
    filter_step step = stream.filter->step(state, &text, output);
    require(step.taken <= length, "a step took more than its text");
    require(!ends || step.taken == length,
            "a step left bytes of a text that ends");
    require(step.unchanged || step.output_length <= output->capacity,
            "a step wrote past its output");
    return step;
}

step_bytes step_result(const filter_step *step, const pending_text *pending,
                       const filter_output *output)
{
    if (step->unchanged)
        return {.data = pending->buffer->data + pending->context,
                .length = step->taken};
    return {.data = output->data, .length = step->output_length};
}

void carry(pending_text *pending, size_t taken, scratch_buffer *to)
{
    size_t context = pending->context + taken;
    if (context > stream.filter->context)
        context = stream.filter->context;
    size_t rest = pending->length - taken;
    const char *from = pending->buffer->data + pending->context + taken;
    memmove(to->data, from - context, context + rest);
    pending->buffer = to;
    pending->context = context;
    pending->length = rest;
}

reading_end read_and_cut(pending_text *pending, take_function *take,
                         int *read_errno)
{
    // What another loop left is taken before more is read.
    if (pending->length != 0 && !take(pending, false))
        return MEMORY_EXHAUSTED;
    for (;;) {
        size_t kept = pending->context + pending->length;
        if (!try_grow(pending->buffer, kept + READ_SIZE))
            return MEMORY_EXHAUSTED;
        ssize_t got = read(STDIN_FILENO, pending->buffer->data + kept,
                           pending->buffer->capacity - kept);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *read_errno = errno;
            return READ_FAILED;
        }
        if (got == 0) {
            if (pending->length != 0 && !take(pending, true))
                return MEMORY_EXHAUSTED;
            return INPUT_ENDED;
        }
        pending->length += (size_t)got;
        pending->fresh = (size_t)got;
        stream.bytes_read += (size_t)got;
        if (!take(pending, false))
            return MEMORY_EXHAUSTED;
    }
}

void write_output(const char *text, size_t length)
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

// The message, and in an ASCII locale the usual cause: UTF-8 text read,
// or Cyrillic or accented Latin written, in the C locale.
[[noreturn]] static void encoding_error(int errnum, const char *message)
{
    if (!is_ascii_charset(stream.charset))
        die(errnum, "%s", message);
    error(0, errnum, "%s", message);
    die(0, "%s",
        _("the locale's encoding is ASCII; for UTF-8 text, run it with "
          "LC_ALL=C.UTF-8"));
}

void invalid_input(int errnum)
{
    char message[256];
    snprintf(message, sizeof message,
             _("input is not valid in \"%s\" encoding"), stream.charset);
    encoding_error(errnum, message);
}

void unconvertible_output(int errnum)
{
    char message[256];
    snprintf(message, sizeof message,
             _("error while converting from \"%s\" encoding to \"%s\" "
               "encoding"),
             "UTF-8", stream.charset);
    encoding_error(errnum, message);
}

[[noreturn]] static void read_failed(int errnum)
{
    die(errnum, _("error while reading \"%s\""), _("standard input"));
}

// The end of the input, once everything before it is written.
[[noreturn]] static void finish(void)
{
    if (stream.conversion_needed) {
        finish_lines();
        iconv_close(stream.from_utf8);
        iconv_close(stream.to_utf8);
    }
    free(stream.input.data);
    stream.input = {};
    exit(0);
}

void stop(reading_end end, int read_errno)
{
    switch (end) {
    case INPUT_ENDED:
        finish();
    case READ_FAILED:
        // The lines before the failure are whole, and are written.
        if (stream.conversion_needed)
            leave_lines();
        read_failed(read_errno);
    case MEMORY_EXHAUSTED:
        xalloc_die();
    }
    abort();
}

// Reading in a UTF-8 locale: steps the text and writes the output. The
// threads take over once the input proves longer than one read.
static bool take_steps(pending_text *pending, bool ends)
{
    if (stream.may_go_parallel && !ends && stream.bytes_read > READ_SIZE) {
        if (start_ring(pending) == RING_STARTED)
            write_ring();
        // Not again: the threads would not start the next time either.
        stream.may_go_parallel = false;
    }
    reserve(&stream.output, stream.filter->capacity(pending->length));
    filter_step step = step_pending(stream.state, pending, pending->length,
                                    ends, &stream.output);
    if (step.taken == 0)
        return true;
    step_bytes result = step_result(&step, pending, &stream.output);
    write_output(result.data, result.length);
    carry(pending, step.taken, pending->buffer);
    return true;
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
    check_filter(filter);
    stream.filter = filter;
    if (filter->state_size != 0) {
        stream.state = xmalloc(filter->state_size);
        memcpy(stream.state, filter->initial_state, filter->state_size);
    }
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

    // Small inputs, the usual case in scripts, start no thread.
    stream.may_go_parallel =
        filter->mode == FILTER_IN_PARTS && !stream.conversion_needed;
    stream.pending = {
        .buffer = &stream.input, .context = 0, .length = 0, .fresh = 0};
    int read_errno = 0;
    reading_end end = read_and_cut(
        &stream.pending, stream.conversion_needed ? take_lines : take_steps,
        &read_errno);
    stop(end, read_errno);
}

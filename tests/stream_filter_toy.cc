// SPDX-License-Identifier: GPL-3.0-or-later
// A filter for the stream driver's own tests: ASCII letters become
// capitals, in parts split at line ends. Its argument picks the record: a
// well-formed one, a slow one, or one malformed in one way. The room that
// a text asks for grows past what malloc can give once the text is longer
// than the driver ever splits off at a line end, so that a long line makes
// memory run out for real.

#include "frame/stream_driver.h"
#include "frame/stream_filter.h"
#include "support/support.h"

#include <locale.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static size_t after_last_line(const filter_text *text)
{
    const char *last_newline =
        (const char *)memrchr(text->bytes, '\n', text->length);
    return last_newline != nullptr ? (size_t)(last_newline + 1 - text->bytes)
                                   : 0;
}

static filter_step capitals(void *, const filter_text *text,
                            filter_output *output)
{
    size_t taken = text->ends ? text->length : after_last_line(text);
    for (size_t i = 0; i < taken; i++) {
        char c = text->bytes[i];
        output->data[i] = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
    }
    return {.taken = taken, .unchanged = false, .output_length = taken};
}

// The same, slowly: the parts are still being stepped when the reader
// finds that memory has run out.
static filter_step slow_capitals(void *state, const filter_text *text,
                                 filter_output *output)
{
    struct timespec pause = {.tv_sec = 0, .tv_nsec = 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    return capitals(state, text, output);
}

// A serial filter that holds text back: paragraphs, which end in a blank
// line, are taken whole, each after the number of its lines in brackets.
// A paragraph that the driver ended early shows as two.
static filter_step paragraphs(void *, const filter_text *text,
                              filter_output *output)
{
    size_t length = 0;
    size_t start = 0;
    while (start < text->length) {
        size_t end = start;
        size_t line_count = 0;
        bool closed = false;
        while (end < text->length && !closed) {
            if (text->bytes[end] == '\n')
                line_count++;
            end++;
            closed = end - start >= 2 && text->bytes[end - 1] == '\n' &&
                     text->bytes[end - 2] == '\n';
        }
        if (!closed && !text->ends)
            break;
        length +=
            (size_t)snprintf(output->data + length, output->capacity - length,
                             "[%zu]", line_count);
        memcpy(output->data + length, text->bytes + start, end - start);
        length += end - start;
        start = end;
    }
    return {.taken = start, .unchanged = false, .output_length = length};
}

// Each paragraph, of two bytes at least, gains its count.
static size_t paragraphs_room(size_t length)
{
    return 16 * length + 32;
}

// The same, slowly, but a text with "hungry" in it makes the step ask
// for more memory than there is, through the allocation that ends the
// process.
static filter_step hungry_capitals(void *state, const filter_text *text,
                                   filter_output *output)
{
    if (memmem(text->bytes, text->length, "hungry", 6) != nullptr)
        free(xmalloc(PTRDIFF_MAX));
    return slow_capitals(state, text, output);
}

static size_t room(size_t length)
{
    return length > LONGEST_PART ? SIZE_MAX / 2 : length;
}

struct named_filter {
    const char *name;
    stream_filter filter;
};

static const stream_filter in_parts = {
    .mode = FILTER_IN_PARTS,
    .step = capitals,
    .capacity = room,
    .context = 0,
    .initial_state = nullptr,
    .state_size = 0,
    .split = after_last_line,
};

static constexpr stream_filter with(stream_filter filter,
                                    void (*change)(stream_filter *))
{
    change(&filter);
    return filter;
}

static const named_filter filters[] = {
    {"in_parts", in_parts},
    {"in_parts_slowly",
     with(in_parts, [](stream_filter *f) { f->step = slow_capitals; })},
    {"hungry",
     with(in_parts, [](stream_filter *f) { f->step = hungry_capitals; })},
    {"serial", with(in_parts,
                    [](stream_filter *f) {
                        f->mode = FILTER_SERIAL;
                        f->split = nullptr;
                    })},
    {"paragraphs", with(in_parts,
                        [](stream_filter *f) {
                            f->mode = FILTER_SERIAL;
                            f->split = nullptr;
                            f->step = paragraphs;
                            f->capacity = paragraphs_room;
                        })},
    {"no_step", with(in_parts, [](stream_filter *f) { f->step = nullptr; })},
    {"no_capacity",
     with(in_parts, [](stream_filter *f) { f->capacity = nullptr; })},
    {"too_much_context",
     with(in_parts,
          [](stream_filter *f) { f->context = FILTER_MAX_CONTEXT + 1; })},
    {"state_without_size",
     with(in_parts, [](stream_filter *f) { f->initial_state = &in_parts; })},
    {"serial_with_split",
     with(in_parts, [](stream_filter *f) { f->mode = FILTER_SERIAL; })},
    {"parts_without_split",
     with(in_parts, [](stream_filter *f) { f->split = nullptr; })},
    {nullptr, {}},
};

int main(int argc, char **argv)
{
    set_program_name(argv[0]);
    setlocale(LC_ALL, "");
    if (argc == 2)
        for (const named_filter *f = filters; f->name != nullptr; f++)
            if (strcmp(f->name, argv[1]) == 0)
                filter_stream(&f->filter);
    fprintf(stderr, "usage: %s FILTER\n", argv[0]);
    return 2;
}

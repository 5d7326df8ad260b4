// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver of the two script filters: it reads standard input,
// converts between the locale's encoding and UTF-8 where needed, offers the
// UTF-8 text to the program's step and writes what the step gives. What
// differs between the filters is data in their stream_filter.
#pragma once

#include <stddef.h>

// The text offered to a step: length bytes at bytes, none of them taken
// yet. The context bytes just before them were taken by earlier steps and
// may be read; they are the last of those, up to the filter's context.
struct filter_text {
    const char *bytes;
    size_t length;
    size_t context;
    // Nothing after these bytes can change their output: the input ends
    // there, or the driver split the input there by the filter's rule.
    bool ends;
};

// The driver's buffer for the output of one step: room for
// capacity(length) bytes at data. A step whose output outgrows it may
// replace data by a larger block from malloc and say so in capacity.
struct filter_output {
    char *data;
    size_t capacity;
};

// What one step did.
struct filter_step {
    // The first bytes of the text that the step took: the longest first
    // part whose output is known now. All of them when the text ends; 0
    // when more text is needed first.
    size_t taken;
    // The output of the taken bytes is the taken bytes themselves, and
    // nothing was written.
    bool unchanged;
    // Otherwise the bytes of output written at output->data.
    size_t output_length;
};

enum filter_mode {
    // Each step goes on from the state that the step before left, one
    // after the other on one thread.
    FILTER_SERIAL,
    // The input falls into parts at the places that split finds. Each
    // part, stepped from the initial state with the context before it,
    // gives its own output whatever the other parts hold, so parts may be
    // stepped on several threads at once.
    FILTER_IN_PARTS,
};

// The most context that a filter may ask for.
enum { FILTER_MAX_CONTEXT = 4 };

struct stream_filter {
    filter_mode mode;
    // Takes the longest first part of the text that may be taken now, one
    // whose output, from *state and with the context before it, is what
    // those bytes give within the whole input, writes that output and
    // leaves in *state what the next step goes on from.
    filter_step (*step)(void *state, const filter_text *text,
                        filter_output *output);
    // The room that the driver sets aside for the output of a step on
    // length bytes: all that the step can write, or, for a step that may
    // grow its output, what it needs as a rule.
    size_t (*capacity)(size_t length);
    // How many bytes taken before a text its step may read, at most
    // FILTER_MAX_CONTEXT.
    size_t context;
    // The state at the start of the input, copied by the driver: state_size
    // bytes, or null and 0 for a filter without state.
    const void *initial_state;
    size_t state_size;
    // FILTER_IN_PARTS only, null otherwise: the length of the longest first
    // part of text after which the input may be split, 0 when there is no
    // such place. It reads only the text and its context, and is cheap: the
    // thread that reads runs it on every block.
    size_t (*split)(const filter_text *text);
};

// Filters standard input to standard output until the end of the input,
// then exits with 0; every failure ends the process with its message. A
// malformed filter is a programming error: it aborts at once.
[[noreturn]] void filter_stream(const stream_filter *filter);
// Filters each of the count files named in place, as filter_stream would
// with the file as standard input, replacing it with its output only when
// all of it was converted. Every file that fails gets a message naming it,
// and the rest are still converted; then exits with 0, or 1 when any
// failed.
[[noreturn]] void filter_files_in_place(const stream_filter *filter,
                                        const char *const *file_names,
                                        size_t count);

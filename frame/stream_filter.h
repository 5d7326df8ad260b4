// SPDX-License-Identifier: GPL-3.0-or-later
// The stream driver of the two script filters: it reads standard input,
// converts between the locale's encoding and UTF-8 where needed, hands
// blocks of UTF-8 text to the program's transform and writes the results.
// What differs between the filters is data in their stream_filter.
#pragma once

#include <stddef.h>

struct stream_filter {
    // Transforms a block of UTF-8 text that ends at a place that cut gave,
    // at a line end or at the end of the input. The result lies at the
    // returned pointer, *result_length bytes, until the next call. Null
    // when transform_into is set.
    const char *(*transform)(const char *block, size_t length,
                             size_t *result_length);
    // The length of the longest first part of text that may be transformed
    // now, apart from what follows, with the same bytes as a whole; 0 when
    // there is none. The bytes before fresh were offered before and hold no
    // such place. With transform_into set, it runs on a thread of its own.
    size_t (*cut)(const char *text, size_t length, size_t fresh);
    // What transform carries from block to block, null when nothing: saved
    // before a run of lines whose conversion may have to be redone, and put
    // back before it is.
    void *state;
    size_t state_size;
    // For a filter without state, whose blocks are independent of each
    // other: the transform into a buffer of the driver's with room for
    // capacity(length) bytes. The result lies at the returned pointer,
    // *result_length bytes: output, or the block itself when nothing in it
    // changes. Such blocks may be transformed on several threads at once.
    size_t (*capacity)(size_t length);
    const char *(*transform_into)(const char *block, size_t length,
                                  char *output, size_t *result_length);
};

// Filters standard input to standard output until the end of the input,
// then exits with 0; every failure ends the process with its message.
[[noreturn]] void filter_stream(const stream_filter *filter);

// SPDX-License-Identifier: GPL-3.0-or-later
// What the units of the conversion share: the output they write to and the
// scan of one stretch of text that they read.
#pragma once

#include "lat2cyr/letters.h"
#include "lat2cyr/lexicon.h"

#include <string.h>

namespace lat2cyr_engine {

// A growing block of output; the scan that only finds cut points has none.
struct output {
    char *data;
    size_t length, capacity;
};

void grow(output *out, size_t n);

// The output in the caller's buffer (see latin_to_cyrillic_into), with
// room for what most text of input_length bytes gives.
output reused_output(char *buffer, size_t capacity, size_t input_length);

// Makes room for n more bytes after the output's length.
inline void reserve(output *out, size_t n)
{
    if (out->capacity - out->length < n)
        grow(out, n);
}

inline void put(output *out, const void *bytes, size_t n)
{
    if (!out || n == 0)
        return;
    reserve(out, n);
    memcpy(out->data + out->length, bytes, n);
    out->length += n;
}

inline void put_code_point(output *out, uint32_t cp)
{
    unsigned char bytes[2];
    encode_two(cp, bytes);
    put(out, bytes, 2);
}

struct scan {
    const lat2cyr_lexicon *lexicon;
    // How far a look ahead may read; final when nothing follows it in the
    // line, else (finding cut points) more of the line may follow.
    const unsigned char *end;
    bool final;
    output *out;       // null when only finding cut points
    size_t cut_output; // the output's length at the last cut point
};

// A scan of text up to end.
inline scan new_scan(const lat2cyr_lexicon *lexicon, const unsigned char *end,
                     bool final, output *out)
{
    return {
        .lexicon = lexicon,
        .end = end,
        .final = final,
        .out = out,
        .cut_output = 0,
    };
}

inline bool starts(const unsigned char *p, const unsigned char *end,
                   const char *text)
{
    size_t n = strlen(text);
    return (size_t)(end - p) >= n && memcmp(p, text, n) == 0;
}

} // namespace lat2cyr_engine

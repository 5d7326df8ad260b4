// SPDX-License-Identifier: GPL-3.0-or-later
// The spans: bytes inside a chunk that are not text but stay as they are
// (a printf, Qt or strftime directive, a placeholder in braces, after $ or
// in backquotes, a variant key, a key combination, markup, an entity or a
// backslash escape), and the white space between chunks. A plural or
// select argument of ICU MessageFormat, or a select expression of Fluent,
// is syntax around texts that are converted.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Length of the white space at p, else 0.
inline size_t space_at(const unsigned char *p)
{
    unsigned char b = *p;
    return b == ' ' || (b >= '\t' && b <= '\r') ? 1 : 0;
}

// What starts at a byte: nothing to keep (none), length bytes to copy as
// they are (span), a message of length bytes whose texts are converted
// (message: see message_texts), an opening tag of length bytes whose
// attributes that hold human text are converted (tag: see tag_texts in
// markup.h), or a span that may be one, but more of the line is needed to
// know (need_more; length 0).
enum class span_kind { none, span, message, tag, need_more };
struct span {
    span_kind kind;
    size_t length;
};

// The span at p, in the chunk that starts at chunk.
span span_at(const scan *s, const unsigned char *chunk, const unsigned char *p);

// Whether the span of n bytes at p, which ends in a letter, ends the word
// before it too, so that a word glued to it is a word of its own: \n, \t.
bool ends_word(const unsigned char *p, size_t n);

// The texts of a message that span_at found at p, of length bytes, in
// order: at most max_texts of them (all, as span_at counted no more), each
// from texts[i][0] to texts[i][1]. Returns how many.
constexpr size_t max_texts = 32;
size_t message_texts(const unsigned char *p, size_t length,
                     const unsigned char *texts[][2]);

} // namespace lat2cyr_engine

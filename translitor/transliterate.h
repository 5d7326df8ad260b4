// SPDX-License-Identifier: GPL-3.0-or-later
// Serbian Cyrillic to Latin script, on UTF-8 bytes.
#pragma once

#include <stddef.h>

// Indexed by code point minus U+0400, for U+0400 to U+04EF: the UTF-8 bytes
// of the Latin replacement, NUL-padded; an empty entry passes through.
extern const unsigned char cyrillic_to_latin_table[240][4];

// Returns a new block of *output_length bytes, not NUL-terminated, that the
// caller frees. Never fails; malformed UTF-8 passes through unchanged.
char *cyrillic_to_latin(const char *input, size_t input_length,
                        size_t *output_length);

// The most bytes that input_length bytes can give: one and a half times as
// many. Ends the process when that does not fit in a size_t.
size_t cyrillic_to_latin_capacity(size_t input_length);

// The same transliteration into output, which has room for
// cyrillic_to_latin_capacity(input_length) bytes. Returns where the result
// lies, *output_length bytes: input itself when no byte of it can begin a
// letter (output is then left alone), else output.
const char *cyrillic_to_latin_block(const char *input, size_t input_length,
                                    char *output, size_t *output_length);

// The same for a part of a longer text, cut where cyrillic_to_latin_cut
// allows: the context bytes before input, up to two, are those before the
// cut, which the letters right after it read.
const char *cyrillic_to_latin_part(const char *input, size_t context,
                                   size_t input_length, char *output,
                                   size_t *output_length);

// Where a text may be cut so that its first part transliterated alone,
// and the rest after it with the two bytes before the cut as context, give
// the bytes of the whole: the longest such first part, which leaves at
// least one byte, or 0 when there is none. The context bytes before text
// (up to two) are those before it in the whole.
size_t cyrillic_to_latin_cut(const char *text, size_t context, size_t length);

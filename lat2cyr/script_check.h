// SPDX-License-Identifier: GPL-3.0-or-later
// The property that no word of the output mixes Latin and Cyrillic letters
// unless its word of the input did; for the tests and the fuzz target.
//
// A word is a run of letters and combining marks. The conversion changes
// letters into letters and copies everything else, so the input and the
// output have the same words in the same order, and the n-th word of the
// output is the conversion of the n-th word of the input. A backslash
// escape of a control character (\n, \t) separates words, as the
// character does; a letter after any other backslash is part of a word.
#pragma once

#include "lat2cyr/letters.h"

#include <stddef.h>

namespace lat2cyr_engine {

// What one word holds.
struct word_scripts {
    const unsigned char *start, *end;
    bool latin, cyrillic;
};

// The next word at or after *p before end, else false.
inline bool next_word(const unsigned char **p, const unsigned char *end,
                      word_scripts *word)
{
    const unsigned char *q = *p;
    *word = {};
    while (q < end) {
        if (*q == '\\') {
            // No letter: it ends a word. An escaped backslash or control
            // character is no letter either.
            if (word->start)
                break;
            q += end - q >= 2 && (q[1] == '\\' || word_escape(q)) ? 2 : 1;
            continue;
        }
        uint32_t cp = 0;
        size_t n = decode(q, end, &cp);
        n = n ? n : 1;
        bool latin = cp < 0x80 ? is_ascii_letter((unsigned char)cp)
                               : (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 &&
                                  cp != 0xF7) ||
                                     (cp >= 0x1E00 && cp <= 0x1EFF);
        bool cyrillic = is_cyrillic(cp);
        bool mark = cp >= 0x300 && cp <= 0x36F;
        if (latin || cyrillic || mark) {
            word->start = word->start ? word->start : q;
            word->latin = word->latin || latin;
            word->cyrillic = word->cyrillic || cyrillic;
        } else if (word->start) {
            break;
        }
        q += n;
    }
    word->end = q;
    *p = q;
    return word->start != nullptr;
}

// The first word of output in two scripts whose word of input is not, or
// whose word of input is missing, by its offset in output; else
// no_mixed_word.
constexpr size_t no_mixed_word = (size_t)-1;

inline size_t first_mixed_word(const char *input, size_t input_length,
                               const char *output, size_t output_length)
{
    const unsigned char *in = (const unsigned char *)input;
    const unsigned char *in_end = in + input_length;
    const unsigned char *out = (const unsigned char *)output;
    const unsigned char *out_start = out, *out_end = out + output_length;
    word_scripts in_word, out_word;
    while (next_word(&out, out_end, &out_word)) {
        bool has_input = next_word(&in, in_end, &in_word);
        bool mixed = out_word.latin && out_word.cyrillic;
        if (mixed && !(has_input && in_word.latin && in_word.cyrillic))
            return out_word.start - out_start;
    }
    return no_mixed_word;
}

} // namespace lat2cyr_engine

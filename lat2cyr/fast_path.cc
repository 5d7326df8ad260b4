// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the fast path that run for few words.

#include "lat2cyr/fast_path.h"

namespace lat2cyr_engine {

// Shared by the whole process; fast_word reads it at each call, and sse2 counts only while words
// is on.
fast_path_switch fast_path = {
    .words = true,
    .sse2 = true,
};

unsigned char *write_digraph_word(const lat2cyr_lexicon *lexicon,
                                  const unsigned char *word, size_t length,
                                  const unsigned char *small, unsigned char *w)
{
    // Each pass reads at least one byte and writes two, so the output fits the room of twice the
    // length.
    for (size_t i = 0; i < length;) {
        unsigned char b = word[i];
        if (b >= 0x80) {
            encode_two(diacritic_letter(b, word[i + 1]), w);
            w += 2;
            i += 2;
            continue;
        }
        size_t d = digraph_length_at(small + i, small + length);
        // A pair kept as two letters falls through to be written singly; joined, konj gives three
        // letters, six bytes.
        if (d && !lexicon_two_letters(lexicon, small, length, i, d)) {
            uint32_t letter = digraph_letter(small[i]);
            encode_two(b < 'a' ? cyrillic_capital(letter) : letter, w);
            w += 2;
            i += d;
            continue;
        }
        memcpy(w, ascii_bytes[b], 2);
        w += 2;
        i++;
    }
    return w;
}

} // namespace lat2cyr_engine

// Lookups that the conversion makes in a lexicon.
#pragma once

#include "lat2cyr/latin_to_cyrillic.h"

uint32_t lexicon_hash(const unsigned char *bytes, size_t length, uint32_t seed);

// The entry of exactly these bytes, or null.
const lat2cyr_lexicon::word_slot *
lexicon_find_word(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                  size_t length);

// The length of the small-letter lj, nj or dž at p, else 0.
// Inline: the letter writer asks it of every letter of such a word.
inline size_t digraph_length_at(const unsigned char *p,
                                const unsigned char *end)
{
    if (end - p >= 2 && (p[0] == 'l' || p[0] == 'n') && p[1] == 'j')
        return 2;
    if (end - p >= 3 && p[0] == 'd' && p[1] == 0xC5 && p[2] == 0xBE)
        return 3;
    return 0;
}

// The key fragments are filed under: the byte before a digraph (null at
// the start), the digraph, and the byte after it (null at the end).
uint32_t digraph_key(const unsigned char *before, const unsigned char *digraph,
                     size_t digraph_length, const unsigned char *after);

// Whether the digraph at position of word (in small letters) lies inside a
// fragment of the digraph list, and so is two letters.
bool lexicon_two_letters(const lat2cyr_lexicon *lexicon,
                         const unsigned char *word, size_t length,
                         size_t position, size_t digraph_length);

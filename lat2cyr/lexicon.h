// SPDX-License-Identifier: GPL-3.0-or-later
// Lookups that the conversion makes in a lexicon.
#pragma once

#include "lat2cyr/latin_to_cyrillic.h"
#include "lat2cyr/letters.h"
#include "lat2cyr/word_set_file.h"

using lat2cyr_engine::digraph_length_at;

// What the conversion knows beyond its rules: the word sets made from
// dictionaries (below), and the entries of the lists: words and names
// that stay Latin, explicit mappings, and the fragments of words in which
// lj, nj and dž are two letters. Entries live in one arena and are found
// by hashing.
struct lat2cyr_lexicon {
    char *arena;
    size_t arena_length, arena_capacity;
    // Open addressing over the words: kept words have no value
    // (value_length 0), mappings have their Cyrillic form.
    struct word_slot {
        uint32_t key, key_length, value, value_length;
    } * words;
    size_t word_count, word_capacity;
    size_t mapping_count; // words with a value
    // A filter of the words by first byte, last byte and length, as bits:
    // most words of running text find their bit clear and skip the lookup.
    uint64_t word_filter[64];
    // Each digraph inside a fragment, filed under the digraph with the
    // bytes just before and after it.
    struct fragment_slot {
        uint32_t hash, fragment, fragment_length, digraph_offset;
    } * fragments;
    size_t fragment_count, fragment_capacity;
    // The fragments' keys as bits: most digraphs of running text find
    // their bit clear and are one letter without a probe.
    uint64_t fragment_filter[64];
    // Word sets made from dictionaries when the package was built, in a
    // file mapped as it is (lexicon.h reads them): every Serbian Latin
    // form, English words (with whether each is a Serbian form too), and
    // the Serbian forms in which lj, nj or dž is two letters. Empty when
    // none is mapped.
    struct word_set {
        const uint32_t *edges;
        uint32_t count, start;
        // The edge of the start node for each first byte (0: none),
        // found when the file is mapped: the start has the most edges.
        uint32_t first[256];
    } serbian, english, two_letter_forms;
    // The English words' filter (word_set_file.h), null when none is
    // mapped.
    const uint32_t *english_filter;
    void *map;
    size_t map_length;
    // Words all in capitals (acronyms) stay Latin; else they are
    // converted, as most translations write them.
    bool keep_acronyms;
    // Every English word that is no Serbian form stays Latin, as some
    // projects' translators write; else only English runs and lines do.
    bool keep_english;
};

// A lexicon in place, as lat2cyr_lexicon_new gives one, and its blocks
// freed (it is empty again then).
void lat2cyr_lexicon_init(lat2cyr_lexicon *lexicon);
void lat2cyr_lexicon_free(lat2cyr_lexicon *lexicon);

inline uint32_t lexicon_hash(const unsigned char *bytes, size_t length,
                             uint32_t seed)
{
    return word_set_file::fnv1a(bytes, length, seed);
}

// The bit of a word in the lexicon's word filter.
inline size_t lexicon_word_bit(const unsigned char *word, size_t length)
{
    return (word[0] * 131u + word[length - 1] * 7u + length * 1031u) & 4095;
}

const lat2cyr_lexicon::word_slot *
lexicon_probe_word(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                   size_t length);

// The entry of exactly these bytes, or null. Inline, as the conversion
// asks it of nearly every word and the filter answers most.
inline const lat2cyr_lexicon::word_slot *
lexicon_find_word(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                  size_t length)
{
    if (length == 0)
        return nullptr;
    size_t bit = lexicon_word_bit(word, length);
    if (!(lexicon->word_filter[bit >> 6] >> (bit & 63) & 1))
        return nullptr;
    return lexicon_probe_word(lexicon, word, length);
}

// The key fragments are filed under: the byte before a digraph (null at
// the start), the digraph, and the byte after it (null at the end).
uint32_t digraph_key(const unsigned char *before, const unsigned char *digraph,
                     size_t digraph_length, const unsigned char *after);

// The bit in the lexicon's fragment filter of a digraph (by its first
// letter) between the bytes before and after it, 0 where there is none.
inline size_t lexicon_fragment_bit(unsigned before, unsigned first,
                                   unsigned after)
{
    return (before * 0x9E3779B1u ^ first * 0x85EBCA77u ^ after * 0xC2B2AE3Du) >>
           20;
}

// Edge i of a word set. The file stores its numbers little-endian on every
// processor, so that one file under share/ serves them all.
inline uint32_t lexicon_edge(const lat2cyr_lexicon::word_set *set, uint32_t i)
{
    uint32_t edge = set->edges[i];
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    edge = __builtin_bswap32(edge);
#endif
    return edge;
}

// Follows the bytes of a word in small letters (A-Z and Č Ć Đ Š Ž
// lowered) through a word set, an automaton whose nodes each keep their
// edges side by side, from *node (the first edge of a node; the set's
// start for whole words) and *final (whether a word ends there). Returns
// whether the path exists; then *node is the first edge of the node it
// reaches (0: none) and *final whether a word of the set ends there.
inline bool lexicon_set_walk(const lat2cyr_lexicon::word_set *set,
                             const unsigned char *word, size_t length,
                             uint32_t *node, bool *final)
{
    uint32_t i = *node;
    for (size_t k = 0; k < length; k++) {
        uint32_t edge;
        for (;;) {
            if (i == 0 || i >= set->count)
                return false;
            edge = lexicon_edge(set, i);
            if (word_set_file::edge_byte(edge) == word[k])
                break;
            if (word_set_file::edge_last(edge))
                return false;
            i++;
        }
        *final = word_set_file::edge_final(edge);
        i = word_set_file::edge_target(edge);
    }
    *node = i;
    return true;
}

inline bool lexicon_set_has(const lat2cyr_lexicon::word_set *set,
                            const unsigned char *word, size_t length)
{
    if (length == 0)
        return false;
    uint32_t edge = set->first[word[0]];
    if (edge == 0)
        return false;
    uint32_t node = word_set_file::edge_target(lexicon_edge(set, edge));
    bool final = word_set_file::edge_final(lexicon_edge(set, edge));
    return lexicon_set_walk(set, word + 1, length - 1, &node, &final) && final;
}

// Whether a set whose words are each followed by a 0 byte and a byte of
// their own holds the word; then *tag is that byte.
bool lexicon_set_tag(const lat2cyr_lexicon::word_set *set,
                     const unsigned char *word, size_t length, uint32_t *tag);

// Whether the word (in small letters) is a Serbian Latin word form.
inline bool lexicon_serbian_form(const lat2cyr_lexicon *lexicon,
                                 const unsigned char *word, size_t length)
{
    return lexicon_set_has(&lexicon->serbian, word, length);
}

// What the English list says of a word in small letters.
enum lexicon_english_kind {
    not_english,
    english_alone,       // English, and no Serbian form
    english_and_serbian, // English, and a Serbian form as well
};

// Whether the English words' filter has the bit of a word's hash (the
// filter's FNV-1a of the word in small letters): false says for sure that
// the word is not English. True when no filter is mapped.
inline bool lexicon_may_be_english(const lat2cyr_lexicon *lexicon,
                                   uint32_t hash)
{
    if (!lexicon->english_filter)
        return true;
    uint32_t bit = hash >> (32 - word_set_file::filter_bits_log2);
    uint32_t bits = lexicon->english_filter[bit >> 5];
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    bits = __builtin_bswap32(bits);
#endif
    return bits >> (bit & 31) & 1;
}

inline lexicon_english_kind lexicon_english(const lat2cyr_lexicon *lexicon,
                                            const unsigned char *word,
                                            size_t length)
{
    uint32_t serbian_too;
    if (!lexicon_may_be_english(
            lexicon, lexicon_hash(word, length, word_set_file::filter_seed)))
        return not_english;
    if (!lexicon_set_tag(&lexicon->english, word, length, &serbian_too))
        return not_english;
    return serbian_too ? english_and_serbian : english_alone;
}

// Whether a fragment filed under the digraph at position of word, with
// these bytes before and after it (0: the fragment ends at the digraph and
// any byte may be there), lies in the word around it.
bool lexicon_probe_fragments(const lat2cyr_lexicon *lexicon,
                             const unsigned char *word, size_t length,
                             size_t position, size_t digraph_length,
                             unsigned before, unsigned after);

// Whether the digraph at position of word (in small letters) is two
// letters: as the dictionary's form of the word has it, else where it lies
// inside a fragment of the digraph list. The filter answers for most
// digraphs of unknown words.
bool lexicon_two_letters(const lat2cyr_lexicon *lexicon,
                         const unsigned char *word, size_t length,
                         size_t position, size_t digraph_length);

// A fragment is filed under each of its digraphs with the bytes beside it
// that are its own, and 0 where it ends at the digraph; so the digraph of
// a word is looked for with each neighbour as the word has it and as 0.
inline bool lexicon_in_fragment(const lat2cyr_lexicon *lexicon,
                                const unsigned char *word, size_t length,
                                size_t position, size_t digraph_length)
{
    unsigned before = position > 0 ? word[position - 1] : 0;
    unsigned after = position + digraph_length < length
                         ? word[position + digraph_length]
                         : 0;
    for (unsigned sides = 0; sides < 4; sides++) {
        unsigned b = sides & 1 ? 0 : before, a = sides & 2 ? 0 : after;
        if ((sides & 1 && before == 0) || (sides & 2 && after == 0))
            continue; // the same key as one already asked
        size_t bit = lexicon_fragment_bit(b, word[position], a);
        if ((lexicon->fragment_filter[bit >> 6] >> (bit & 63) & 1) &&
            lexicon_probe_fragments(lexicon, word, length, position,
                                    digraph_length, b, a))
            return true;
    }
    return false;
}

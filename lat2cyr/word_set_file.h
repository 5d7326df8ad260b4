// SPDX-License-Identifier: GPL-3.0-or-later
// The word-set file, which tools/lat2cyr_lexicon.py writes when the
// package is built and lexicon.cc maps as it is. This header is the one
// description of it: the generator reads the numbers below from it.
//
// All numbers are 32-bit little-endian, so that one file under share/
// serves every processor:
//   - the magic, 8 bytes;
//   - for each set, in the order of enum word_set_order, three numbers
//     (header_fields): the offset of its edges from the start of the file
//     (a multiple of 4), their number, and the index of its start node's
//     first edge;
//   - for the filter of the English words, three numbers too: its offset
//     (a multiple of 4), its number of 32-bit words (filter_words) and 0;
//   - the edges of each set, Edge 0 of a set unused, and the filter.
// The filter has bit h >> (32 - filter_bits_log2) set (bit i of a word
// is bit i % 32 of word i / 32) for the hash h of each English word: the
// FNV-1a hash of its bytes from the offset basis XOR filter_seed. Most
// words that are not English find their bit clear, without a walk.
// A set is a minimal acyclic automaton over the bytes of words in small
// letters (A-Z and Č Ć Đ Š Ž lowered); a node's edges lie side by side.
// An edge is one number: the byte in its low bits (edge_byte_mask), a word
// ends here (edge_final_bit), the last edge of its node (edge_last_bit),
// and above edge_target_shift the index of the first edge of the node it
// leads to (0: none).
// A set with tags has each word followed by a 0 byte and a byte of its
// own: the English words' tag is 1 where the word is a Serbian form as
// well; the two-letter forms' tag has bit i set where the i-th lj, nj or
// dž of the word is two letters.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace word_set_file {

inline constexpr char magic[] = "LXLEX\0\0\3"; // and its NUL: 8 bytes
constexpr unsigned magic_length = 8;

enum word_set_order : unsigned {
    serbian_set = 0, // every Serbian Latin word form, no tags
    english_set = 1, // English words, tagged
    digraph_set = 2, // Serbian forms with a two-letter lj, nj or dž, tagged
    set_count = 3,
};

constexpr unsigned header_fields = 3;
constexpr unsigned filter_entry = 3; // after the sets' entries
constexpr unsigned header_entries = 4;
constexpr unsigned header_length =
    magic_length + 4 * header_fields * header_entries;

constexpr unsigned filter_bits_log2 = 20;
constexpr unsigned filter_words = 32768; // 1 << filter_bits_log2 bits
constexpr unsigned filter_seed = 0x5EED;
static_assert(filter_words * 32 == 1u << filter_bits_log2);

// The FNV-1a hash of the bytes, from its offset basis XOR seed, a byte at
// a time.
constexpr uint32_t fnv1a_start(uint32_t seed)
{
    return 2166136261u ^ seed;
}
constexpr uint32_t fnv1a_step(uint32_t hash, unsigned char byte)
{
    return (hash ^ byte) * 16777619u;
}
constexpr uint32_t fnv1a(const unsigned char *bytes, size_t length,
                         uint32_t seed)
{
    uint32_t hash = fnv1a_start(seed);
    for (size_t i = 0; i < length; i++)
        hash = fnv1a_step(hash, bytes[i]);
    return hash;
}

constexpr unsigned edge_byte_mask = 0xFF;
constexpr unsigned edge_final_bit = 8;
constexpr unsigned edge_last_bit = 9;
constexpr unsigned edge_target_shift = 10;

constexpr uint32_t edge_byte(uint32_t edge)
{
    return edge & edge_byte_mask;
}
constexpr bool edge_final(uint32_t edge)
{
    return edge >> edge_final_bit & 1;
}
constexpr bool edge_last(uint32_t edge)
{
    return edge >> edge_last_bit & 1;
}
constexpr uint32_t edge_target(uint32_t edge)
{
    return edge >> edge_target_shift;
}

} // namespace word_set_file

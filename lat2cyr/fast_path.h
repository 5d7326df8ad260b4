// SPDX-License-Identifier: GPL-3.0-or-later
// The fast path: the common chunk, a Serbian word of plain letters perhaps
// followed by a mark, converted in one pass. It decides nothing itself:
// it gathers what word_is_plain (word_rules.h) asks, and gives the chunk
// back to the general path whenever that or the shape says no. Its SSE2
// part takes runs of small letters sixteen bytes at a time; the build
// leaves it out with LEXORA_NO_WIDE_SCAN.
//
// Inline, for the chunk scan of cut.cc alone: it runs once for nearly
// every word, and the call cost a fifteenth of the instructions.
#pragma once

#include "lat2cyr/scan.h"
#include "lat2cyr/word_rules.h"

#if defined(__SSE2__) && !defined(LEXORA_NO_WIDE_SCAN)
#define LAT2CYR_SSE2 1
#include <emmintrin.h>
#else
#define LAT2CYR_SSE2 0
#endif

namespace lat2cyr_engine {

// Which parts of the fast path run; tests and the fuzz target turn them
// off to compare the paths. Both on unless changed.
struct fast_path_switch {
    bool words; // the fast path at all
    bool sse2;  // its SSE2 part, where built
};
extern fast_path_switch fast_path;

// What the fast path needs to know of an ASCII byte: a letter and which,
// a mark that may end a word, white space.
constexpr unsigned char kind_letter = 1, kind_capital = 2, kind_foreign = 4,
                        kind_mark = 8, kind_space = 16;
struct kind_table {
    unsigned char kinds[128];
};
constexpr kind_table make_kind_table()
{
    kind_table table = {};
    for (int b = 0; b < 128; b++) {
        if (!is_ascii_letter((unsigned char)b))
            continue;
        unsigned char kind = kind_letter;
        if (b < 'a')
            kind |= kind_capital;
        if (is_foreign_ascii((unsigned char)b))
            kind |= kind_foreign;
        table.kinds[b] = kind;
    }
    // The one-byte trailing marks that are no part of a name: a chunk
    // with : or . is looked at as a whole, but a word before them at the
    // end of the chunk is the same word.
    for (const char *const *mark = trailing_marks; *mark; mark++)
        if ((*mark)[0] && !(*mark)[1] && (unsigned char)(*mark)[0] < 0x80)
            table.kinds[(unsigned char)(*mark)[0]] = kind_mark;
    for (int b = 0; b < 128; b++)
        if (b == ' ' || (b >= '\t' && b <= '\r'))
            table.kinds[b] = kind_space;
    return table;
}
inline constexpr kind_table ascii_kind = make_kind_table();

// What a letter and the small letter before it say about the word: an
// English pair, or lj or nj, which may be one letter.
inline void note_pair(unsigned previous, unsigned small, bool *pair,
                      bool *digraph)
{
    if (lj_or_nj(previous, small))
        *digraph = true;
    *pair = *pair || english_pair(previous, small);
}

#if LAT2CYR_SSE2
// The English pairs of two different letters, and the letters whose
// doubling is one, from english_pairs: the SSE2 scan compares each byte
// with the first letters of the former and with its neighbour for the
// latter.
struct sse2_pairs {
    char first[8], second[8];
    size_t count;
    uint32_t doubled; // as bits, a = 1
};
constexpr sse2_pairs make_sse2_pairs()
{
    sse2_pairs pairs = {};
    for (unsigned a = 0; a < 26; a++)
        for (unsigned b = 0; b < 26; b++) {
            if (!english_pair('a' + a, 'a' + b))
                continue;
            if (a == b) {
                pairs.doubled |= 1u << a;
            } else if (pairs.count < 8) {
                pairs.first[pairs.count] = (char)('a' + a);
                pairs.second[pairs.count] = (char)('a' + b);
                pairs.count++;
            } else {
                pairs.count++; // caught below
            }
        }
    return pairs;
}
inline constexpr sse2_pairs english_sse2 = make_sse2_pairs();
static_assert(english_sse2.count <= 8,
              "the SSE2 scan compares at most eight pairs of two letters");

// How many of the 16 bytes at p (17 may be read) are small ASCII letters
// other than q, w, x and y, the bulk of Serbian text; notes the pairs among
// them as note_pair does.
inline size_t plain_small_letters(const unsigned char *p, bool *pair,
                                  bool *digraph)
{
    __m128i v = _mm_loadu_si128((const __m128i *)p);
    __m128i next = _mm_loadu_si128((const __m128i *)(p + 1));
    __m128i from_a = _mm_sub_epi8(v, _mm_set1_epi8('a'));
    __m128i letter = _mm_cmpeq_epi8(_mm_max_epu8(from_a, _mm_set1_epi8(25)),
                                    _mm_set1_epi8(25));
    __m128i foreign = _mm_setzero_si128();
    for (size_t i = 0; i + 1 < sizeof foreign_ascii; i++)
        foreign = _mm_or_si128(
            foreign, _mm_cmpeq_epi8(v, _mm_set1_epi8(foreign_ascii[i])));
    unsigned plain =
        (unsigned)_mm_movemask_epi8(_mm_andnot_si128(foreign, letter));
    size_t run = (size_t)__builtin_ctz(~plain);
    if (run < 2)
        return run;
    // The pairs that lie inside the run.
    unsigned inside = (1u << (run - 1)) - 1;
    __m128i before_j =
        _mm_and_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('j')),
                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('l')),
                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('n'))));
    if ((unsigned)_mm_movemask_epi8(before_j) & inside)
        *digraph = true;
    __m128i named = _mm_setzero_si128();
    for (size_t i = 0; i < english_sse2.count; i++)
        named = _mm_or_si128(
            named,
            _mm_and_si128(
                _mm_cmpeq_epi8(v, _mm_set1_epi8(english_sse2.first[i])),
                _mm_cmpeq_epi8(next, _mm_set1_epi8(english_sse2.second[i]))));
    if ((unsigned)_mm_movemask_epi8(named) & inside)
        *pair = true;
    unsigned doubled =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, next)) & inside;
    for (; doubled != 0; doubled &= doubled - 1)
        if (english_sse2.doubled >> ((p[__builtin_ctz(doubled)] - 'a') & 31) &
            1)
            *pair = true;
    return run;
}
#endif

// The most bytes of a chunk that the fast path writes letters for before
// it knows the chunk's end: a chunk longer than a long one is the general
// path's, and the room it makes covers a word's marks too.
constexpr size_t fast_chunk_limit = lat2cyr_long_chunk + longest_word;

// Writes a plain word that has lj, nj or dž in it, at most longest_word
// bytes, at w, where fast_word has made room; returns the end. small is
// the word in small letters, or the word itself when it has no capital.
// The same letters as write_letters, without decoding each one.
unsigned char *write_digraph_word(const lat2cyr_lexicon *lexicon,
                                  const unsigned char *word, size_t length,
                                  const unsigned char *small, unsigned char *w);

// Converts the chunk at p when it is a plain word, perhaps followed by
// marks, that word_is_plain passes; returns its end then, else null and
// nothing is written.
[[gnu::always_inline]] inline const unsigned char *
fast_word(scan *s, const unsigned char *p, const unsigned char *end)
{
    if (!fast_path.words)
        return nullptr;
    const unsigned char *q = p;
    size_t letters = 0, capitals = 0;
    unsigned previous = 0; // the last ASCII letter in small form, or 0
    bool pair = false, digraph = false;
    // The letters are written as they are read, past the output's length,
    // which moves only when the word is taken.
    output *out = s->out;
    unsigned char *w = nullptr, *w_limit = nullptr;
    if (out) {
        size_t left = (size_t)(end - p);
        size_t room = 2 * (left < fast_chunk_limit ? left : fast_chunk_limit);
        reserve(out, room);
        w = (unsigned char *)out->data + out->length;
        w_limit = w + room;
    }
#if LAT2CYR_SSE2
    bool wide = fast_path.sse2;
#endif
    while (q < end) {
        unsigned char b = *q;
#if LAT2CYR_SSE2
        if (wide && b >= 'a' && b <= 'z' && end - q >= 17 &&
            (!w || w_limit - w >= 32)) {
            size_t run = plain_small_letters(q, &pair, &digraph);
            if (run >= 2) {
                if (previous)
                    note_pair(previous, b, &pair, &digraph);
                if (w) {
                    for (size_t i = 0; i < run; i++)
                        memcpy(w + 2 * i, ascii_bytes[q[i]], 2);
                    w += 2 * run;
                }
                letters += run;
                previous = q[run - 1];
                q += run;
                continue;
            }
        }
#endif
        if (b < 0x80) {
            unsigned char kind = ascii_kind.kinds[b];
            if (!(kind & kind_letter))
                break;
            if (kind & kind_foreign)
                return nullptr;
            unsigned small = b | 0x20;
            if (kind & kind_capital)
                capitals++;
            if (previous)
                note_pair(previous, small, &pair, &digraph);
            previous = small;
            letters++;
            if (w && w < w_limit) {
                memcpy(w, ascii_bytes[b], 2);
                w += 2;
            }
            q++;
            continue;
        }
        if (end - q < 2)
            return nullptr;
        uint32_t cyrillic = diacritic_letter(b, q[1]);
        if (!cyrillic)
            return nullptr;
        if (previous == 'd' && z_caron_bytes(b, q[1]))
            digraph = true;
        if (cyrillic < 0x430)
            capitals++;
        previous = 0;
        letters++;
        if (w && w < w_limit) {
            encode_two(cyrillic, w);
            w += 2;
        }
        q += 2;
    }
    if (letters == 0)
        return nullptr;
    const unsigned char *word_end = q;
    while (q < end && *q < 0x80 && (ascii_kind.kinds[*q] & kind_mark))
        q++;
    if (q == end ? !s->final
                 : !(*q < 0x80 && (ascii_kind.kinds[*q] & kind_space)))
        return nullptr;
    if ((size_t)(q - p) > lat2cyr_long_chunk)
        return nullptr;
    // The shapes that no rule splits into parts.
    if (capitals == 1 &&
        !(p[0] < 0x80 ? p[0] < 'a' : diacritic_letter(p[0], p[1]) < 0x430))
        return nullptr; // a capital inside: an identifier
    if (capitals > 1 && capitals != letters)
        return nullptr;
    plain_word word = {
        .start = p,
        .end = word_end,
        .letters = letters,
        .capitals = capitals,
        .english_pair = pair,
        .digraph = digraph,
    };
    if (!word_is_plain(s->lexicon, &word))
        return nullptr;
    if (!out)
        return q;
    if (digraph) {
        size_t length = word_end - p;
        unsigned char lower[longest_word];
        if (capitals)
            lower_word(p, length, lower);
        w = write_digraph_word(s->lexicon, p, length, capitals ? lower : p,
                               (unsigned char *)out->data + out->length);
    }
    for (const unsigned char *r = word_end; r < q; r++)
        *w++ = *r;
    out->length = (char *)w - out->data;
    return q;
}

} // namespace lat2cyr_engine

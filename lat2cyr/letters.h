// SPDX-License-Identifier: GPL-3.0-or-later
// The letters: UTF-8 decoding and the one two-byte encoder, the Serbian
// Latin letters and their Cyrillic ones, case, and which characters make
// up a word.
//
// The Serbian Latin alphabet maps to the Serbian Cyrillic one, case kept
// (Lj and LJ are Љ). è ì ī ū and their capitals become ѐ ѝ ӣ ӯ, the letters
// translitor writes them for, so that such text comes back. A Serbian
// accent mark (see accent_mark) on a letter stays on its Cyrillic letter.
//
// Everything here is inline: the scans ask it of nearly every byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace lat2cyr_engine {

// The well-formed character at p: its length, or 0 when malformed.
inline size_t decode(const unsigned char *p, const unsigned char *end,
                     uint32_t *cp)
{
    unsigned char b = p[0];
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    size_t n;
    uint32_t value, minimum;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, value = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, value = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, value = b & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if ((size_t)(end - p) < n)
        return 0;
    for (size_t i = 1; i < n; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (p[i] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return n;
}

// The two UTF-8 bytes of a character from U+0080 to U+07FF, where every
// letter the conversion writes lies.
constexpr void encode_two(uint32_t cp, unsigned char *bytes)
{
    bytes[0] = (unsigned char)(0xC0 | cp >> 6);
    bytes[1] = (unsigned char)(0x80 | (cp & 0x3F));
}

constexpr bool is_ascii_letter(unsigned char b)
{
    return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}

constexpr bool is_ascii_word(unsigned char b)
{
    return is_ascii_letter(b) || (b >= '0' && b <= '9') || b == '_';
}

// The ASCII letters that Serbian does not write.
inline constexpr char foreign_ascii[] = "qwxy";

// The same letters as bits, a = 1: asked of nearly every byte of a word.
constexpr uint32_t make_foreign_bits()
{
    uint32_t bits = 0;
    for (const char *f = foreign_ascii; *f; f++)
        bits |= uint32_t{1} << (*f - 'a');
    return bits;
}
inline constexpr uint32_t foreign_bits = make_foreign_bits();

constexpr bool is_foreign_ascii(unsigned char b)
{
    unsigned index = (unsigned)(b | 0x20) - 'a';
    return index < 26 && (foreign_bits >> index & 1);
}

// The Cyrillic letter of each Serbian Latin letter beyond ASCII, and of
// the four accented letters that translitor writes for ѐ ѝ ӣ ӯ; else 0.
// Č Ć Đ Š Ž, È Ì Ī Ū and their small letters.
// clang-format off
constexpr uint32_t extra_letter(uint32_t cp)
{
    switch (cp) {
    case 0x10C: return 0x427;
    case 0x10D: return 0x447;
    case 0x106: return 0x40B;
    case 0x107: return 0x45B;
    case 0x110: return 0x402;
    case 0x111: return 0x452;
    case 0x160: return 0x428;
    case 0x161: return 0x448;
    case 0x17D: return 0x416;
    case 0x17E: return 0x436;
    case 0xC8: return 0x400;
    case 0xE8: return 0x450;
    case 0xCC: return 0x40D;
    case 0xEC: return 0x45D;
    case 0x12A: return 0x4E2;
    case 0x12B: return 0x4E3;
    case 0x16A: return 0x4EE;
    case 0x16B: return 0x4EF;
    }
    return 0;
}
// clang-format on

// The small Cyrillic letter of each ASCII letter; 0 for q, w, x, y.
constexpr uint16_t ascii_letters[26] = {
    0x430, 0x431, 0x446, 0x434, 0x435, 0x444, 0x433, 0x445, 0x438,
    0x458, 0x43A, 0x43B, 0x43C, 0x43D, 0x43E, 0x43F, 0,     0x440,
    0x441, 0x442, 0x443, 0x432, 0,     0,     0,     0x437,
};

constexpr uint32_t cyrillic_capital(uint32_t small)
{
    if (small >= 0x430 && small <= 0x44F)
        return small - 0x20;
    if (small >= 0x450 && small <= 0x45F)
        return small - 0x50;
    if (small >= 0x4E2 && small <= 0x4EF && (small & 1))
        return small - 1;
    return small;
}

// The Cyrillic letter of a Latin one (ASCII or beyond), else 0.
constexpr uint32_t cyrillic_letter(uint32_t cp)
{
    if (cp < 0x80) {
        if (!is_ascii_letter((unsigned char)cp))
            return 0;
        uint32_t small = ascii_letters[(cp | 0x20) - 'a'];
        return cp < 'a' ? cyrillic_capital(small) : small;
    }
    return extra_letter(cp);
}

// The UTF-8 bytes of the Cyrillic letter of each ASCII letter, else zero.
struct ascii_table {
    unsigned char bytes[128][2];
};
constexpr ascii_table make_ascii_table()
{
    ascii_table table = {};
    for (uint32_t b = 0; b < 128; b++)
        if (uint32_t cp = cyrillic_letter(b))
            encode_two(cp, table.bytes[b]);
    return table;
}
inline constexpr ascii_table ascii_cyrillic = make_ascii_table();
inline constexpr const unsigned char (&ascii_bytes)[128][2] =
    ascii_cyrillic.bytes;

// The Cyrillic letter of Č Ć Đ Š Ž and their small letters by the second
// byte of their UTF-8 form after 0xC4 or 0xC5, else 0.
constexpr uint32_t diacritic_letter(unsigned char lead, unsigned char second)
{
    if ((lead != 0xC4 && lead != 0xC5) || (second & 0xC0) != 0x80)
        return 0;
    return extra_letter((uint32_t)(lead & 0x1F) << 6 | (second & 0x3F));
}

constexpr bool is_cyrillic(uint32_t cp)
{
    return cp >= 0x400 && cp <= 0x52F;
}

// The combining marks that Serbian writes over a vowel or a syllabic r to
// show its accent or length: grave, acute, circumflex, macron, double
// grave and inverted breve. translitor keeps such a mark after the letter
// it writes for the Cyrillic one (ко̂д becomes o and U+0302 in kôd), so a mark
// on a vowel or r stays on the converted letter.
constexpr bool accent_mark(uint32_t cp)
{
    return cp == 0x300 || cp == 0x301 || cp == 0x302 || cp == 0x304 ||
           cp == 0x30F || cp == 0x311;
}

// A vowel or r with an accent mark in one character, and the two it
// stands for: those with a macron, a double grave or an inverted breve,
// which Serbian accentuation alone writes. With an acute, a grave or a
// circumflex in one character the development catalogues have only
// foreign names (Côte, Réunion, Barthélemy), so such a word stays Latin;
// translitor writes those accents as combining marks. È Ì Ī Ū and their
// small letters are not here: they are letters of their own.
struct accented_letter {
    uint16_t letter;
    char base;
    uint16_t mark;
};
// clang-format off
inline constexpr accented_letter accented_letters[] = {
    {0x100, 'A', 0x304}, {0x101, 'a', 0x304},
    {0x112, 'E', 0x304}, {0x113, 'e', 0x304},
    {0x14C, 'O', 0x304}, {0x14D, 'o', 0x304},
    {0x200, 'A', 0x30F}, {0x201, 'a', 0x30F}, {0x202, 'A', 0x311},
    {0x203, 'a', 0x311}, {0x204, 'E', 0x30F}, {0x205, 'e', 0x30F},
    {0x206, 'E', 0x311}, {0x207, 'e', 0x311}, {0x208, 'I', 0x30F},
    {0x209, 'i', 0x30F}, {0x20A, 'I', 0x311}, {0x20B, 'i', 0x311},
    {0x20C, 'O', 0x30F}, {0x20D, 'o', 0x30F}, {0x20E, 'O', 0x311},
    {0x20F, 'o', 0x311}, {0x210, 'R', 0x30F}, {0x211, 'r', 0x30F},
    {0x212, 'R', 0x311}, {0x213, 'r', 0x311}, {0x214, 'U', 0x30F},
    {0x215, 'u', 0x30F}, {0x216, 'U', 0x311}, {0x217, 'u', 0x311},
    {0, 0, 0},
};
// clang-format on

// The entry of an accented letter, else null.
constexpr const accented_letter *find_accented(uint32_t cp)
{
    if (cp < 0x100 || cp > 0x217)
        return nullptr;
    for (const accented_letter *a = accented_letters; a->letter; a++)
        if (a->letter == cp)
            return a;
    return nullptr;
}

// The letters that may carry an accent mark: the vowels and r, also with
// a mark already.
constexpr bool accent_bearer(uint32_t cp)
{
    unsigned small = cp | 0x20;
    if (cp < 0x80)
        return small == 'a' || small == 'e' || small == 'i' || small == 'o' ||
               small == 'u' || small == 'r';
    return cp == 0xC8 || cp == 0xE8 || cp == 0xCC || cp == 0xEC ||
           cp == 0x12A || cp == 0x12B || cp == 0x16A || cp == 0x16B ||
           find_accented(cp);
}

constexpr bool is_upper(uint32_t cp)
{
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z';
    if (extra_letter(cp))
        return cp == 0x10C || cp == 0x106 || cp == 0x110 || cp == 0x160 ||
               cp == 0x17D || cp == 0xC8 || cp == 0xCC || cp == 0x12A ||
               cp == 0x16A;
    const accented_letter *a = find_accented(cp);
    return a && a->base < 'a';
}

constexpr bool is_lower(uint32_t cp)
{
    if (cp < 0x80)
        return cp >= 'a' && cp <= 'z';
    if (extra_letter(cp))
        return !is_upper(cp);
    const accented_letter *a = find_accented(cp);
    return a && a->base >= 'a';
}

// A letter, a digit, an underscore or a combining mark: what a word is
// made of.
constexpr bool is_word_code_point(uint32_t cp)
{
    return (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||
           (cp >= 0x300 && cp <= 0x36F) || is_cyrillic(cp) ||
           (cp >= 0x1E00 && cp <= 0x1EFF);
}

// Length of the word character at p, else 0.
inline size_t word_char(const unsigned char *p, const unsigned char *end)
{
    if (*p < 0x80)
        return is_ascii_word(*p) ? 1 : 0;
    uint32_t cp;
    size_t n = decode(p, end, &cp);
    return n && is_word_code_point(cp) ? n : 0;
}

// The small Cyrillic letter of lj, nj or dž (by its first letter, small)
// when it is one letter.
constexpr uint32_t digraph_letter(unsigned char small_first)
{
    return small_first == 'l' ? 0x459 : small_first == 'n' ? 0x45A : 0x45F;
}

// Whether the two bytes at p are a backslash escape of a control
// character (\n, \t, ...), which separates the words around it as the
// character would.
constexpr bool word_escape(const unsigned char *p)
{
    if (p[0] != '\\')
        return false;
    for (const char *e = "abefnrtv"; *e; e++)
        if (p[1] == (unsigned char)*e)
            return true;
    return false;
}

// Whether the small ASCII letters are l or n and then j: lj or nj, which
// may be one letter (љ, њ) or two.
constexpr bool lj_or_nj(unsigned first, unsigned second)
{
    return (first == 'l' || first == 'n') && second == 'j';
}

// Whether the two bytes are one of Č Ć Đ Š Ž (C4 8C, 86, 90; C5 A0, BD);
// each small letter is the capital's second byte and one.
constexpr bool serbian_capital_bytes(unsigned char lead, unsigned char second)
{
    return lead == 0xC4   ? second == 0x8C || second == 0x86 || second == 0x90
           : lead == 0xC5 ? second == 0xA0 || second == 0xBD
                          : false;
}

// Whether the two bytes are one of Č Ć Đ Š Ž or its small letter.
constexpr bool serbian_letter_bytes(unsigned char lead, unsigned char second)
{
    return serbian_capital_bytes(lead, second) ||
           serbian_capital_bytes(lead, second - 1);
}

// Whether the two bytes are ž or Ž, which after d makes dž.
constexpr bool z_caron_bytes(unsigned char lead, unsigned char second)
{
    return lead == 0xC5 && (second == 0xBE || second == 0xBD);
}

// The length of lj, nj or dž at p (before end) in small letters, else 0.
inline size_t digraph_length_at(const unsigned char *p,
                                const unsigned char *end)
{
    if (end - p >= 2 && lj_or_nj(p[0], p[1]))
        return 2;
    if (p[0] == 'd' && end - p >= 3 && p[1] == 0xC5 && p[2] == 0xBE)
        return 3;
    return 0;
}

// The same in letters of any case: LJ, Nj, DŽ, dŽ.
inline size_t digraph_length_in_any_case(const unsigned char *p,
                                         const unsigned char *end)
{
    unsigned first = p[0] | 0x20;
    if (end - p >= 2 && lj_or_nj(first, p[1] | 0x20))
        return 2;
    if (first == 'd' && end - p >= 3 && z_caron_bytes(p[1], p[2]))
        return 3;
    return 0;
}

// The longest word whose letters are looked at as a whole (lowered,
// looked up with a capital removed).
constexpr size_t longest_word = 256;

// The word's Latin letters in small form into lower, byte for byte the
// same length: Č Ć Đ Š Ž are one below their small letters in the last
// byte.
inline void lower_word(const unsigned char *word, size_t length,
                       unsigned char *lower)
{
    for (size_t i = 0; i < length; i++) {
        unsigned char b = word[i];
        lower[i] = b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b;
    }
    for (size_t i = 0; i + 1 < length; i++) {
        if (serbian_capital_bytes(lower[i], lower[i + 1]))
            lower[i + 1]++;
    }
}

} // namespace lat2cyr_engine

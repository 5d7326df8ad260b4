// SPDX-License-Identifier: GPL-3.0-or-later
// Serbian Cyrillic to Latin script, on UTF-8 bytes.
//
// Two scans give the same bytes. The portable scan, which every processor
// runs, takes one byte or one letter per step, and copies runs without lead
// bytes 0xD0 to 0xD3 eight bytes at a time. On processors with AVX2 most
// of the input goes through a wide scan that transliterates 32 bytes at once
// (see scan_wide); the portable scan takes the first byte and the last
// bytes then. The scan is chosen once, by what the processor has; the
// tests run both (transliterate_kernels.h). LEXORA_NO_WIDE_SCAN compiles
// the wide scan out.

#include "translitor/transliterate.h"
#include "translitor/transliterate_kernels.h"

#include "support/support.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&        \
    !defined(LEXORA_NO_WIDE_SCAN)
#define HAVE_WIDE_SCAN 1
#include <immintrin.h>
#endif

// The replacement bytes, NUL-padded, by code point. An empty entry passes
// the letter through.
// clang-format off
constexpr unsigned char cyrillic_to_latin_table[240][4] = {
    "\xC3\x88",  // U+0400 Ѐ È
    "",          // U+0401 Ё
    "\xC4\x90",  // U+0402 Ђ Đ
    "",          // U+0403 Ѓ
    "",          // U+0404 Є
    "",          // U+0405 Ѕ
    "",          // U+0406 І
    "",          // U+0407 Ї
    "J",         // U+0408 Ј J
    "Lj",        // U+0409 Љ Lj
    "Nj",        // U+040A Њ Nj
    "\xC4\x86",  // U+040B Ћ Ć
    "",          // U+040C Ќ
    "\xC3\x8C",  // U+040D Ѝ Ì
    "",          // U+040E Ў
    "D\xC5\xBE", // U+040F Џ Dž
    "A",         // U+0410 А A
    "B",         // U+0411 Б B
    "V",         // U+0412 В V
    "G",         // U+0413 Г G
    "D",         // U+0414 Д D
    "E",         // U+0415 Е E
    "\xC5\xBD",  // U+0416 Ж Ž
    "Z",         // U+0417 З Z
    "I",         // U+0418 И I
    "",          // U+0419 Й
    "K",         // U+041A К K
    "L",         // U+041B Л L
    "M",         // U+041C М M
    "N",         // U+041D Н N
    "O",         // U+041E О O
    "P",         // U+041F П P
    "R",         // U+0420 Р R
    "S",         // U+0421 С S
    "T",         // U+0422 Т T
    "U",         // U+0423 У U
    "F",         // U+0424 Ф F
    "H",         // U+0425 Х H
    "C",         // U+0426 Ц C
    "\xC4\x8C",  // U+0427 Ч Č
    "\xC5\xA0",  // U+0428 Ш Š
    "",          // U+0429 Щ
    "",          // U+042A Ъ
    "",          // U+042B Ы
    "",          // U+042C Ь
    "",          // U+042D Э
    "",          // U+042E Ю
    "",          // U+042F Я
    "a",         // U+0430 а a
    "b",         // U+0431 б b
    "v",         // U+0432 в v
    "g",         // U+0433 г g
    "d",         // U+0434 д d
    "e",         // U+0435 е e
    "\xC5\xBE",  // U+0436 ж ž
    "z",         // U+0437 з z
    "i",         // U+0438 и i
    "",          // U+0439 й
    "k",         // U+043A к k
    "l",         // U+043B л l
    "m",         // U+043C м m
    "n",         // U+043D н n
    "o",         // U+043E о o
    "p",         // U+043F п p
    "r",         // U+0440 р r
    "s",         // U+0441 с s
    "t",         // U+0442 т t
    "u",         // U+0443 у u
    "f",         // U+0444 ф f
    "h",         // U+0445 х h
    "c",         // U+0446 ц c
    "\xC4\x8D",  // U+0447 ч č
    "\xC5\xA1",  // U+0448 ш š
    "",          // U+0449 щ
    "",          // U+044A ъ
    "",          // U+044B ы
    "",          // U+044C ь
    "",          // U+044D э
    "",          // U+044E ю
    "",          // U+044F я
    "\xC3\xA8",  // U+0450 ѐ è
    "",          // U+0451 ё
    "\xC4\x91",  // U+0452 ђ đ
    "",          // U+0453 ѓ
    "",          // U+0454 є
    "",          // U+0455 ѕ
    "",          // U+0456 і
    "",          // U+0457 ї
    "j",         // U+0458 ј j
    "lj",        // U+0459 љ lj
    "nj",        // U+045A њ nj
    "\xC4\x87",  // U+045B ћ ć
    "",          // U+045C ќ
    "\xC3\xAC",  // U+045D ѝ ì
    "",          // U+045E ў
    "d\xC5\xBE", // U+045F џ dž
    // U+0460 to U+04DF: no replacements.
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+0460
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+0470
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+0480
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+0490
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+04A0
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+04B0
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+04C0
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", // U+04D0
    "",          // U+04E0 Ӡ
    "",          // U+04E1 ӡ
    "\xC4\xAA",  // U+04E2 Ӣ Ī
    "\xC4\xAB",  // U+04E3 ӣ ī
    "",          // U+04E4 Ӥ
    "",          // U+04E5 ӥ
    "",          // U+04E6 Ӧ
    "",          // U+04E7 ӧ
    "",          // U+04E8 Ө
    "",          // U+04E9 ө
    "",          // U+04EA Ӫ
    "",          // U+04EB ӫ
    "",          // U+04EC Ӭ
    "",          // U+04ED ӭ
    "\xC5\xAA",  // U+04EE Ӯ Ū
    "\xC5\xAB",  // U+04EF ӯ ū
};
// clang-format on

static constexpr bool is_lead(unsigned char b)
{
    return (b & 0xFC) == 0xD0;
}

static constexpr bool is_continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The code point of a lead byte 0xD0 to 0xD3 and a continuation byte:
// U+0400 to U+04FF.
static constexpr unsigned int code_point_of(unsigned char b, unsigned char c)
{
    return (b & 0x1Fu) << 6 | (c & 0x3Fu);
}

static constexpr bool has_replacement(unsigned int code_point)
{
    return code_point <= 0x4EF &&
           cyrillic_to_latin_table[code_point - 0x400][0] != 0;
}

static constexpr bool has_all_capitals_form(unsigned int code_point)
{
    return code_point == 0x409 || code_point == 0x40A || code_point == 0x40F;
}

static constexpr bool is_ascii_capital(unsigned char b)
{
    return b >= 0x41 && b <= 0x5A;
}

// A two-byte character from the capital set: U+0400 to U+042F, Ӣ or Ӯ.
static constexpr bool is_cyrillic_capital(unsigned char b, unsigned char c)
{
    return (b == 0xD0 && c >= 0x80 && c <= 0xAF) ||
           (b == 0xD3 && (c == 0xA2 || c == 0xAE));
}

// The capital set by byte, so that the rule takes a few loads and no
// branches: in ends, bit 0 marks the ASCII capitals, and bit k the bytes
// that end a capital after the lead byte whose bit in starts is k.
struct capital_classes {
    unsigned char ends[256];
    unsigned char starts[256];
};

static constexpr capital_classes make_capital_classes()
{
    capital_classes t{};
    unsigned int bit = 2;
    for (unsigned int b = 0; b < 256; b++) {
        if (is_ascii_capital((unsigned char)b))
            t.ends[b] = 1;
        bool leads_capital = false;
        for (unsigned int c = 0; c < 256; c++) {
            if (is_cyrillic_capital((unsigned char)b, (unsigned char)c)) {
                t.ends[c] = (unsigned char)(t.ends[c] | bit);
                leads_capital = true;
            }
        }
        if (leads_capital) {
            if (bit > 0x80)
                abort(); // more lead bytes than bits: fails the build
            t.starts[b] = (unsigned char)bit;
            bit <<= 1;
        }
    }
    return t;
}

static constexpr capital_classes capital_class = make_capital_classes();

// The capital-neighbour rule on the two bytes before a letter and the two
// after it: whether a capital stands right before or right after it. A byte
// outside the input is given as 0, which is no capital and no part of one.
static inline bool capital_neighbour_bytes(unsigned char before_previous,
                                           unsigned char previous,
                                           unsigned char next,
                                           unsigned char after_next)
{
    const capital_classes &t = capital_class;
    unsigned int before = t.ends[previous] & (1u | t.starts[before_previous]);
    unsigned int after =
        (t.ends[next] & 1u) | (t.ends[after_next] & t.starts[next]);
    return (before | after) != 0;
}

// The rule for the letter at letter, with the input from start to end.
static inline bool capital_neighbour(const unsigned char *start,
                                     const unsigned char *letter,
                                     const unsigned char *end)
{
    return capital_neighbour_bytes(letter - start >= 2 ? letter[-2] : 0,
                                   letter - start >= 1 ? letter[-1] : 0,
                                   end - letter > 2 ? letter[2] : 0,
                                   end - letter > 3 ? letter[3] : 0);
}

// Four bytes each, so that a letter can be written with one 4-byte store.
static constexpr unsigned char capital_lj[4] = "LJ";
static constexpr unsigned char capital_nj[4] = "NJ";
static constexpr unsigned char capital_dz[4] = "D\xC5\xBD";

static constexpr const unsigned char *all_capitals_form(unsigned int code_point)
{
    switch (code_point) {
    case 0x409:
        return capital_lj;
    case 0x40A:
        return capital_nj;
    case 0x40F:
        return capital_dz;
    }
    abort();
}

// Every replacement has a NUL among its four bytes, so none is longer than
// three bytes and the output stays within one and a half times the input.
static constexpr bool replacements_fit()
{
    for (const auto &entry : cyrillic_to_latin_table)
        if (entry[3] != 0)
            return false;
    return true;
}
static_assert(replacements_fit());

// The replacement of the letter at letter, which has one, NUL-padded to
// four bytes: its entry, or its all-capitals form when the rule says so.
static inline const unsigned char *replacement_at(const unsigned char *start,
                                                  const unsigned char *letter,
                                                  const unsigned char *end)
{
    unsigned int code_point = code_point_of(letter[0], letter[1]);
    if (has_all_capitals_form(code_point) &&
        capital_neighbour(start, letter, end))
        return all_capitals_form(code_point);
    return cyrillic_to_latin_table[code_point - 0x400];
}

// The number of bytes before the NUL padding of a replacement.
static inline size_t replacement_length(const unsigned char *replacement)
{
    return 1 + (size_t)(replacement[1] != 0) + (size_t)(replacement[2] != 0);
}

// Writes the replacement of the letter at letter with one 4-byte store,
// where four bytes of room are certain, and returns how many count.
static inline size_t write_letter(const unsigned char *start,
                                  const unsigned char *letter,
                                  const unsigned char *end, unsigned char *out)
{
    const unsigned char *replacement = replacement_at(start, letter, end);
    memcpy(out, replacement, 4);
    return replacement_length(replacement);
}

// Whether the bytes at in, a position that the cursor lands on, begin a
// letter with a replacement; the byte after in must be readable.
static inline bool letter_at(const unsigned char *in)
{
    return is_lead(in[0]) && is_continuation(in[1]) &&
           has_replacement(code_point_of(in[0], in[1]));
}

// Whether any of the eight bytes at p is a lead byte: the bytes equal to
// 0xD0 once their low two bits are cleared.
static inline bool word_has_lead(const unsigned char *p)
{
    uint64_t w;
    memcpy(&w, p, 8);
    const uint64_t ones = 0x0101010101010101u;
    uint64_t x = (w & 0xFCFCFCFCFCFCFCFCu) ^ 0xD0D0D0D0D0D0D0D0u;
    // Nonzero exactly when some byte of x is zero.
    return ((x - ones) & ~x & 0x8080808080808080u) != 0;
}

enum {
    // Input left for a word's steps: the byte after the word can be read,
    // and, as the output never exceeds one and a half times the input
    // consumed, a 4-byte store at any step stays inside the capacity.
    WORD_MARGIN = 16,
};

// The portable scan from in, a position that the cursor lands on, to end;
// start is the start of the input, for the rule. Runs without lead bytes
// are copied a word at a time; the words that hold one go a byte or a letter
// per step.
static unsigned char *scan_portable(const unsigned char *start,
                                    const unsigned char *in,
                                    const unsigned char *end,
                                    unsigned char *out)
{
    while (end - in >= WORD_MARGIN) {
        if (!word_has_lead(in)) {
            memcpy(out, in, 8);
            in += 8;
            out += 8;
            continue;
        }
        // A letter at the word's end may take one byte more.
        const unsigned char *stop = in + 8;
        while (in < stop) {
            if (letter_at(in)) {
                out += write_letter(start, in, end, out);
                in += 2;
            } else {
                *out++ = *in++;
            }
        }
    }
    // The last bytes, each letter written to its length only.
    while (in < end) {
        if (end - in >= 2 && letter_at(in)) {
            const unsigned char *replacement = replacement_at(start, in, end);
            size_t n = replacement_length(replacement);
            memcpy(out, replacement, n);
            out += n;
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    return out;
}

#if defined(HAVE_WIDE_SCAN)

// The wide scan, 32 bytes per step with AVX2, chosen at run time.
//
// The role of every byte is local: a byte is consumed as the second byte of
// a letter exactly when the byte before it is 0xD0 to 0xD3, it is a
// continuation byte and the letter has a replacement, since a lead byte is
// never consumed itself. So a block of 32 bytes is transliterated at once:
// at the position of each letter's second byte, a lookup gives a code of
// the letter (see the codes below), from which two more give the first and
// the second replacement byte. The first goes to the lead byte's position,
// the second stays, or the position is dropped for a one-byte replacement;
// the kept bytes are then packed together, 8 at a time. A lead byte at the
// block's last position is left to the next block. The few letters whose
// output is longer than their input or depends on their neighbours are
// marked; they are written over their place in the packed bytes, which move
// up behind a longer one.

// One 16-byte slice, twice, for both halves of a 32-byte register.
struct wide_vector {
    alignas(32) unsigned char of[32];
};

// The small letters U+0430 to U+045F are looked up as their capitals
// U+0410 to U+042F and U+0400 to U+040F, in three 16-entry slices by the
// capital's code point, and the case is applied to the code afterwards.
// The code of a capital is 0 when it has no replacement; its one byte when
// that is ASCII; the first byte with bit 7 set for a Latin digraph, whose
// second byte is j or is left to the marked letters; else 1 to 7, one for
// each replacement of two bytes that is no digraph. A small letter's code
// is its capital's with 0x20 set, or with 8 set for the codes 0 to 7, so
// that 8 alone is a small letter without a replacement.
enum {
    WIDE_SLICES = 3,
    WIDE_SMALL_CODE = 0x08,
    WIDE_SMALL_LITERAL = 0x20,
    WIDE_DIGRAPH = 0x80,
    WIDE_DIGRAPH_SECOND = 'j',
    // Codes below this one, as signed bytes, are those of marked letters:
    // the digraphs of capitals and of the small letters of three bytes.
    WIDE_MARKED_BELOW = 0xE5,
};

struct wide_tables {
    wide_vector code[WIDE_SLICES];
    // By the low four bits of a code below 16: the code's bits that differ
    // from the first replacement byte, and the second replacement byte.
    wide_vector first_bits, second;
    wide_vector lead_bits, d0, d1, d3, flip, continuation_bias, code_bias,
        small_code, small_literal, literal_bits, digraph_second, marked_below;
    // Per 8-bit mask of kept bytes, the positions of the kept bytes in
    // order, for the low and for the high 8 bytes of 16.
    unsigned char pack_low[256][8];
    unsigned char pack_high[256][8];
    // The marked letters by code point minus U+0400, in their ordinary and
    // in their all-capitals form (the same for those without one): the
    // bytes, NUL-padded, and their number. After 0xD3 a letter without a
    // replacement has its own two bytes.
    unsigned char marked_bytes[2][256][4];
    unsigned char marked_length[2][256];
};

static constexpr wide_vector wide_splat(unsigned char b)
{
    wide_vector v{};
    for (int k = 0; k < 32; k++)
        v.of[k] = b;
    return v;
}

// Whether the wide scan leaves the letter, which has a replacement, to be
// written one by one.
static constexpr bool wide_marked(unsigned int code_point)
{
    const unsigned char *entry = cyrillic_to_latin_table[code_point - 0x400];
    return has_all_capitals_form(code_point) || entry[2] != 0;
}

static constexpr bool is_wide_marked_code(unsigned char code)
{
    return (signed char)code < (signed char)WIDE_MARKED_BELOW;
}

static constexpr wide_tables make_wide_tables()
{
    wide_tables t{};
    // The codes end the build where the table breaks what they assume.
    unsigned char two_byte_codes = 0;
    for (unsigned int capital = 0x400; capital < 0x430; capital++) {
        unsigned int small = capital + (capital < 0x410 ? 0x50 : 0x20);
        const unsigned char *big = cyrillic_to_latin_table[capital - 0x400];
        const unsigned char *little = cyrillic_to_latin_table[small - 0x400];
        unsigned char code = 0;
        if (big[0] == 0) {
            if (little[0] != 0)
                abort();
        } else if (big[0] < 0x80) {
            code =
                big[1] == 0 ? big[0] : (unsigned char)(big[0] | WIDE_DIGRAPH);
            unsigned char small_code =
                (unsigned char)(code | WIDE_SMALL_LITERAL);
            if (!is_ascii_capital(big[0]) ||
                little[0] != (big[0] | WIDE_SMALL_LITERAL) ||
                (big[1] == 0) != (little[1] == 0) ||
                is_wide_marked_code(code) != wide_marked(capital) ||
                is_wide_marked_code(small_code) != wide_marked(small) ||
                (big[1] != 0 && !wide_marked(small) &&
                 (little[1] != WIDE_DIGRAPH_SECOND || little[2] != 0)))
                abort();
        } else {
            code = ++two_byte_codes;
            unsigned char small_code = (unsigned char)(code | WIDE_SMALL_CODE);
            if (code >= WIDE_SMALL_CODE || little[0] < 0x80 ||
                wide_marked(capital) || wide_marked(small))
                abort();
            t.first_bits.of[code] = (unsigned char)(code ^ big[0]);
            t.second.of[code] = big[1];
            t.first_bits.of[small_code] =
                (unsigned char)(small_code ^ little[0]);
            t.second.of[small_code] = little[1];
        }
        unsigned int low = capital & 0xF;
        t.code[(capital - 0x400) >> 4].of[low] = code;
        t.code[(capital - 0x400) >> 4].of[low + 16] = code;
    }
    // A small letter without a replacement has this code.
    t.first_bits.of[WIDE_SMALL_CODE] = WIDE_SMALL_CODE;
    for (int k = 0; k < 16; k++) {
        t.first_bits.of[k + 16] = t.first_bits.of[k];
        t.second.of[k + 16] = t.second.of[k];
    }
    // Only the letters after 0xD3 are left out of the lookups.
    for (unsigned int code_point = 0x460; code_point < 0x4C0; code_point++)
        if (cyrillic_to_latin_table[code_point - 0x400][0] != 0)
            abort();
    t.lead_bits = wide_splat(0xFC);
    t.d0 = wide_splat(0xD0);
    t.d1 = wide_splat(0xD1);
    t.d3 = wide_splat(0xD3);
    t.flip = wide_splat(0x80);
    t.continuation_bias = wide_splat(0x40);
    t.code_bias = wide_splat(0x70);
    t.small_code = wide_splat(WIDE_SMALL_CODE);
    t.small_literal = wide_splat(WIDE_SMALL_LITERAL);
    t.literal_bits = wide_splat(0x7F);
    t.digraph_second = wide_splat(WIDE_DIGRAPH_SECOND);
    t.marked_below = wide_splat(WIDE_MARKED_BELOW);
    for (unsigned int i = 0; i < 256; i++) {
        unsigned int code_point = 0x400 + i;
        unsigned char own[4] = {(unsigned char)(0xC0 | code_point >> 6),
                                (unsigned char)(0x80 | (code_point & 0x3F))};
        const unsigned char *entry =
            code_point <= 0x4EF ? cyrillic_to_latin_table[i] : own;
        if (code_point >= 0x4C0 && entry[0] == 0)
            entry = own;
        else if (code_point < 0x4C0 &&
                 (entry[0] == 0 || !wide_marked(code_point)))
            continue;
        if (entry[3] != 0)
            abort(); // no NUL among the four bytes: fails the build

        for (int capitals = 0; capitals < 2; capitals++) {
            const unsigned char *form =
                capitals && has_all_capitals_form(code_point)
                    ? all_capitals_form(code_point)
                    : entry;
            int n = 0;
            while (n < 3 && form[n] != 0) {
                t.marked_bytes[capitals][i][n] = form[n];
                n++;
            }
            t.marked_length[capitals][i] = (unsigned char)n;
        }
    }
    for (int m = 0; m < 256; m++) {
        int n = 0;
        for (int k = 0; k < 8; k++) {
            if (m & (1 << k)) {
                t.pack_low[m][n] = (unsigned char)k;
                t.pack_high[m][n] = (unsigned char)(k + 8);
                n++;
            }
        }
        for (; n < 8; n++)
            t.pack_low[m][n] = t.pack_high[m][n] = 0x80;
    }
    return t;
}

static constexpr wide_tables wide = make_wide_tables();

// Writes a letter marked in the wide scan, with four bytes after it in the
// input and at least one before it, without branches, as they would go
// wrong half of the time. Writes four bytes and returns how many count.
static inline size_t write_marked_letter(const unsigned char *input,
                                         const unsigned char *letter,
                                         unsigned char *out)
{
    unsigned int index = code_point_of(letter[0], letter[1]) - 0x400;
    // Only the byte two before may lie outside the input.
    unsigned int capitals = capital_neighbour_bytes(
        letter - input >= 2 ? letter[-2] : 0, letter[-1], letter[2], letter[3]);
    memcpy(out, wide.marked_bytes[capitals][index], 4);
    return wide.marked_length[capitals][index];
}

#define WIDE_TARGET __attribute__((target("avx2,popcnt")))
#define WIDE_LOAD(name) _mm256_load_si256((const __m256i *)wide.name.of)

// Writes the bytes of v whose bit in kept is set, in order, and returns the
// new output position. Writes 16 bytes at out in any case.
static inline WIDE_TARGET unsigned char *wide_pack(__m128i v, uint32_t kept,
                                                   unsigned char *out)
{
    // As size_t, so that the table's offset goes into the address.
    size_t low = kept & 0xFF, high = kept >> 8 & 0xFF;
    __m128i order = _mm_unpacklo_epi64(
        _mm_loadl_epi64((const __m128i *)wide.pack_low[low]),
        _mm_loadl_epi64((const __m128i *)wide.pack_high[high]));
    __m128i packed = _mm_shuffle_epi8(v, order);
    _mm_storel_epi64((__m128i *)out, packed);
    out += __builtin_popcount(low);
    _mm_storeh_pi((__m64 *)out, _mm_castsi128_ps(packed)); // unaligned
    return out + __builtin_popcount(high);
}

enum {
    WIDE_BLOCK = 32,
    // Enough input left for a block's loads and for the letters rewritten
    // after it, which read up to four bytes past the block; and, since the
    // output never exceeds one and a half times the input consumed, room
    // for at least 95 more bytes of output: the block's output of at most
    // 48 bytes, the 16-byte stores past it and the 32 bytes moved behind a
    // marked letter, which end within 80 bytes of the block's output.
    WIDE_MARGIN = 2 * WIDE_BLOCK,
};

// The wide scan from in, a position after the first input byte that the
// cursor lands on, while WIDE_MARGIN bytes remain. Returns where it stopped.
static WIDE_TARGET const unsigned char *scan_wide(const unsigned char *input,
                                                  const unsigned char *in,
                                                  const unsigned char *end,
                                                  unsigned char **dst)
{
    unsigned char *out = *dst;
    // The constants stay in registers: left to itself the compiler builds
    // them anew in every step, on the port the lookups need.
    __m256i lead_bits = WIDE_LOAD(lead_bits), d0_byte = WIDE_LOAD(d0),
            d1_byte = WIDE_LOAD(d1), d3_byte = WIDE_LOAD(d3),
            flip = WIDE_LOAD(flip), bias = WIDE_LOAD(continuation_bias),
            code_bias = WIDE_LOAD(code_bias),
            small_code = WIDE_LOAD(small_code),
            small_literal = WIDE_LOAD(small_literal),
            literal_bits = WIDE_LOAD(literal_bits),
            digraph_second = WIDE_LOAD(digraph_second),
            marked_below = WIDE_LOAD(marked_below);
    __asm__(""
            : "+x"(lead_bits), "+x"(d0_byte), "+x"(d1_byte), "+x"(d3_byte),
              "+x"(flip), "+x"(bias), "+x"(code_bias), "+x"(small_code),
              "+x"(small_literal), "+x"(literal_bits), "+x"(digraph_second),
              "+x"(marked_below));
    // The last position where a block may start, compared once per block.
    const unsigned char *last = end - WIDE_MARGIN;
    while (in <= last) {
        __m256i v = _mm256_loadu_si256((const __m256i *)in);
        uint32_t leads = (uint32_t)_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_and_si256(v, lead_bits), d0_byte));
        if (leads == 0) {
            // No letter starts here, and none ends here either: the
            // cursor never lands right after a lead byte that begins one.
            _mm256_storeu_si256((__m256i *)out, v);
            in += WIDE_BLOCK;
            out += WIDE_BLOCK;
            // Then any ASCII after it, 64 bytes at a time.
            while (last - in >= WIDE_BLOCK) {
                __m256i a = _mm256_loadu_si256((const __m256i *)in);
                __m256i b =
                    _mm256_loadu_si256((const __m256i *)(in + WIDE_BLOCK));
                if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) != 0)
                    break;
                _mm256_storeu_si256((__m256i *)out, a);
                _mm256_storeu_si256((__m256i *)(out + WIDE_BLOCK), b);
                in += 2 * WIDE_BLOCK;
                out += 2 * WIDE_BLOCK;
            }
            continue;
        }
        __m256i zero = _mm256_setzero_si256();
        __m256i prev = _mm256_loadu_si256((const __m256i *)(in - 1));
        // Bit 7 clear only for continuation bytes, the low four bits kept.
        __m256i index = _mm256_adds_epu8(_mm256_xor_si256(v, flip), bias);
        // The continuation byte's bits 4 and 5 in bit 7.
        __m256i bit4 = _mm256_slli_epi16(v, 3);
        __m256i bit5 = _mm256_slli_epi16(v, 2);
        __m256i d0 = _mm256_cmpeq_epi8(prev, d0_byte);
        __m256i d1 = _mm256_cmpeq_epi8(prev, d1_byte);
        __m256i d3 = _mm256_cmpeq_epi8(prev, d3_byte);
        // In bit 7: where a letter up to U+045F may end; where it goes to
        // the slice of U+0410, from 0x9_ and 0xB_ after 0xD0; where to that
        // of U+0420, from 0xA_ after 0xD0 and 0x8_ after 0xD1 (the rest
        // goes to U+0400); and where it is a small letter.
        __m256i letter = _mm256_or_si256(d0, _mm256_andnot_si256(bit5, d1));
        __m256i to_0410 = _mm256_and_si256(d0, bit4);
        __m256i to_0420 = _mm256_or_si256(_mm256_and_si256(d0, bit5),
                                          _mm256_andnot_si256(bit4, d1));
        __m256i small = _mm256_or_si256(
            d1, _mm256_and_si256(d0, _mm256_and_si256(bit4, bit5)));
        __m256i key = _mm256_blendv_epi8(flip, index, letter);
        __m256i capital_code = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_shuffle_epi8(WIDE_LOAD(code[0]), key),
                               _mm256_shuffle_epi8(WIDE_LOAD(code[2]), key),
                               to_0420),
            _mm256_shuffle_epi8(WIDE_LOAD(code[1]), key), to_0410);
        // Bit 7 clear for the codes below 16, which are decoded by table.
        __m256i decode = _mm256_adds_epu8(capital_code, code_bias);
        __m256i case_bits = _mm256_blendv_epi8(
            zero, _mm256_blendv_epi8(small_code, small_literal, decode), small);
        __m256i code = _mm256_or_si256(capital_code, case_bits);
        decode = _mm256_or_si256(decode, case_bits);
        // At the second byte of each replaced letter, nonzero there only.
        __m256i first = _mm256_xor_si256(
            _mm256_and_si256(code, literal_bits),
            _mm256_shuffle_epi8(WIDE_LOAD(first_bits), decode));
        __m256i second = _mm256_or_si256(
            _mm256_shuffle_epi8(WIDE_LOAD(second), decode),
            _mm256_and_si256(_mm256_cmpgt_epi8(zero, code), digraph_second));

        // The first bytes moved one position down, to the lead bytes.
        __m256i first_at_lead = _mm256_alignr_epi8(
            _mm256_permute2x128_si256(first, first, 0x81), first, 1);
        __m256i not_second = _mm256_cmpeq_epi8(first, zero);
        __m256i unchanged = _mm256_and_si256(
            _mm256_cmpeq_epi8(first_at_lead, zero), not_second);
        __m256i result =
            _mm256_or_si256(_mm256_and_si256(v, unchanged),
                            _mm256_or_si256(first_at_lead, second));
        uint32_t dropped = (uint32_t)_mm256_movemask_epi8(
            _mm256_andnot_si256(not_second, _mm256_cmpeq_epi8(second, zero)));
        // Continuation bytes after 0xD3 have bit 7 of index clear. Such a
        // pair without a replacement is marked too, and written unchanged;
        // but not at the first position, where the cursor landed because
        // the 0xD3 before it has been written already.
        uint32_t marked = (uint32_t)_mm256_movemask_epi8(_mm256_or_si256(
                              _mm256_cmpgt_epi8(marked_below, code),
                              _mm256_andnot_si256(index, d3))) &
                          ~1u;
        uint32_t last_lead = leads & 0x80000000u;
        uint32_t kept = ~(dropped | last_lead);
        unsigned char *block_out = out;
        out = wide_pack(_mm256_castsi256_si128(result), kept & 0xFFFF, out);
        out = wide_pack(_mm256_extracti128_si256(result, 1), kept >> 16, out);
        // A marked letter holds two bytes of the packed output, its lead
        // byte's and its second byte's: they are overwritten with the
        // letter, and the bytes after it moved up when it is longer. The
        // packed bytes after a letter are fewer than 32, and all of them
        // move with one load and one store.
        while (marked != 0) {
            int at = __builtin_ctz(marked);
            marked &= marked - 1;
            unsigned char *letter_out =
                block_out + __builtin_popcount(kept & ((1u << (at - 1)) - 1));
            __m256i after =
                _mm256_loadu_si256((const __m256i *)(letter_out + 2));
            size_t length = write_marked_letter(input, in + at - 1, letter_out);
            _mm256_storeu_si256((__m256i *)(letter_out + length), after);
            block_out += length - 2;
            out += length - 2;
        }
        in += WIDE_BLOCK - (last_lead >> 31);
    }
    *dst = out;
    return in;
}

#endif

#if defined(HAVE_WIDE_SCAN)
// The first lead byte from in on, 64 bytes at a time, while 64 remain.
// ASCII, which holds no lead byte, is passed 128 bytes at a time, tested
// for bit 7 alone.
static WIDE_TARGET const unsigned char *find_lead_wide(const unsigned char *in,
                                                       const unsigned char *end)
{
    __m256i lead_bits = WIDE_LOAD(lead_bits), d0_byte = WIDE_LOAD(d0);
    while (end - in >= 2 * WIDE_BLOCK) {
        if (end - in >= 4 * WIDE_BLOCK) {
            __m256i any = _mm256_or_si256(
                _mm256_or_si256(
                    _mm256_loadu_si256((const __m256i *)in),
                    _mm256_loadu_si256((const __m256i *)(in + WIDE_BLOCK))),
                _mm256_or_si256(
                    _mm256_loadu_si256((const __m256i *)(in + 2 * WIDE_BLOCK)),
                    _mm256_loadu_si256(
                        (const __m256i *)(in + 3 * WIDE_BLOCK))));
            if (_mm256_movemask_epi8(any) == 0) {
                in += 4 * WIDE_BLOCK;
                continue;
            }
        }
        __m256i a = _mm256_loadu_si256((const __m256i *)in);
        __m256i b = _mm256_loadu_si256((const __m256i *)(in + WIDE_BLOCK));
        __m256i leads = _mm256_or_si256(
            _mm256_cmpeq_epi8(_mm256_and_si256(a, lead_bits), d0_byte),
            _mm256_cmpeq_epi8(_mm256_and_si256(b, lead_bits), d0_byte));
        if (!_mm256_testz_si256(leads, leads))
            break;
        in += 2 * WIDE_BLOCK;
    }
    return in;
}
#endif

// The first lead byte from in on, or end when there is none.
static const unsigned char *find_lead(enum transliterate_kernel kernel,
                                      const unsigned char *in,
                                      const unsigned char *end)
{
#if defined(HAVE_WIDE_SCAN)
    if (kernel == TRANSLITERATE_WIDE)
        in = find_lead_wide(in, end);
#else
    (void)kernel;
#endif
    while (end - in >= 8 && !word_has_lead(in))
        in += 8;
    while (in < end && !is_lead(*in))
        in++;
    return in;
}

// The whole scan from in, a position that the cursor lands on, to end.
static unsigned char *scan(enum transliterate_kernel kernel,
                           const unsigned char *start, const unsigned char *in,
                           const unsigned char *end, unsigned char *out)
{
#if defined(HAVE_WIDE_SCAN)
    if (kernel == TRANSLITERATE_WIDE && end - in > WIDE_MARGIN) {
        // The wide blocks read the byte before them, so the first byte or
        // letter of the input goes first.
        if (in == start) {
            if (letter_at(in)) {
                out += write_letter(start, in, end, out);
                in += 2;
            } else {
                *out++ = *in++;
            }
        }
        in = scan_wide(start, in, end, &out);
    }
#else
    (void)kernel;
#endif
    return scan_portable(start, in, end, out);
}

static const char *const kernel_names[TRANSLITERATE_KERNELS] = {
    "Portable",
    "Wide",
};

const char *transliterate_kernel_name(enum transliterate_kernel kernel)
{
    return kernel_names[kernel];
}

const char *transliterate_kernel_unavailable(enum transliterate_kernel kernel)
{
    if (kernel != TRANSLITERATE_WIDE)
        return NULL;
#if defined(HAVE_WIDE_SCAN)
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt"))
        return "this processor lacks AVX2 or POPCNT";
    return NULL;
#elif defined(LEXORA_NO_WIDE_SCAN)
    return "the build compiles the wide scan out (LEXORA_WIDE_SCAN=OFF)";
#else
    return "the wide scan is built for x86-64 with GCC or Clang only";
#endif
}

// -1 until the first block; threads that race to choose choose the same.
static int chosen_kernel = -1;

enum transliterate_kernel transliterate_chosen_kernel(void)
{
    int kernel = __atomic_load_n(&chosen_kernel, __ATOMIC_RELAXED);
    if (kernel < 0) {
        kernel = transliterate_kernel_unavailable(TRANSLITERATE_WIDE) == NULL
                     ? TRANSLITERATE_WIDE
                     : TRANSLITERATE_PORTABLE;
        __atomic_store_n(&chosen_kernel, kernel, __ATOMIC_RELAXED);
    }
    return (enum transliterate_kernel)kernel;
}

size_t cyrillic_to_latin_capacity(size_t input_length)
{
    size_t capacity = input_length + input_length / 2;
    if (capacity < input_length)
        xalloc_die(); // the size does not even fit in a size_t
    return capacity;
}

const char *cyrillic_to_latin_part_with(enum transliterate_kernel kernel,
                                        const char *input, size_t context,
                                        size_t input_length, char *output,
                                        size_t *output_length)
{
    const unsigned char *first = (const unsigned char *)input;
    const unsigned char *end = first + input_length;
    const unsigned char *lead = find_lead(kernel, first, end);
    *output_length = input_length;
    if (lead == end)
        return input;
    size_t before = (size_t)(lead - first);
    memcpy(output, input, before);
    unsigned char *out_start = (unsigned char *)output;
    unsigned char *out_end =
        scan(kernel, first - context, lead, end, out_start + before);
    size_t written = (size_t)(out_end - out_start);
    if (written > cyrillic_to_latin_capacity(input_length))
        abort();
    *output_length = written;
    return output;
}

const char *cyrillic_to_latin_part(const char *input, size_t context,
                                   size_t input_length, char *output,
                                   size_t *output_length)
{
    return cyrillic_to_latin_part_with(transliterate_chosen_kernel(), input,
                                       context, input_length, output,
                                       output_length);
}

const char *cyrillic_to_latin_block_with(enum transliterate_kernel kernel,
                                         const char *input, size_t input_length,
                                         char *output, size_t *output_length)
{
    return cyrillic_to_latin_part_with(kernel, input, 0, input_length, output,
                                       output_length);
}

const char *cyrillic_to_latin_block(const char *input, size_t input_length,
                                    char *output, size_t *output_length)
{
    return cyrillic_to_latin_part_with(transliterate_chosen_kernel(), input, 0,
                                       input_length, output, output_length);
}

char *cyrillic_to_latin(const char *input, size_t input_length,
                        size_t *output_length)
{
    size_t capacity = cyrillic_to_latin_capacity(input_length);
    char *output = (char *)xmalloc(capacity);
    size_t written;
    if (cyrillic_to_latin_block(input, input_length, output, &written) == input)
        memcpy(output, input, written);
    if (written < capacity)
        output = (char *)xrealloc(output, written);
    *output_length = written;
    return output;
}

// Whether the text from start to at, followed by a byte at at, may be cut
// before at: no character of valid UTF-8 straddles the cut, and the
// character that ends there does not read the one after it. A capital with
// two forms reads both neighbours, but once a capital stands before it the
// one after cannot change it. The letters after the cut read the two bytes
// before it, as context.
static bool may_cut_at(const unsigned char *start, const unsigned char *at)
{
    if (is_continuation(at[0])) {
        // Inside a sequence when the byte that starts it is a lead.
        for (const unsigned char *p = at - 1; p >= start && at - p <= 3; p--)
            if (!is_continuation(*p)) {
                if (*p >= 0xC0)
                    return false;
                break;
            }
    }
    if (at - start < 2 || !is_lead(at[-2]) || !is_continuation(at[-1]) ||
        !has_all_capitals_form(code_point_of(at[-2], at[-1])))
        return true;
    const unsigned char *letter = at - 2;
    return capital_neighbour_bytes(letter - start >= 2 ? letter[-2] : 0,
                                   letter - start >= 1 ? letter[-1] : 0, 0, 0);
}

size_t cyrillic_to_latin_cut(const char *text, size_t context, size_t length)
{
    const unsigned char *first = (const unsigned char *)text;
    // A place to cut is seldom more than two bytes back.
    for (size_t cut = length; cut-- > 1;)
        if (may_cut_at(first - context, first + cut))
            return cut;
    return 0;
}

// Serbian Cyrillic to Latin script, on UTF-8 bytes.
//
// The straightforward scan looks at one byte, then perhaps the next, per
// step. Here the common work is done with a derived table indexed by the
// next two input bytes at once: each entry holds the output bytes, how many
// of them to keep and how many input bytes the step consumes. One step is then
// a load, a lookup, an unconditional 4-byte store and two additions, with no
// branch. Runs without Cyrillic lead bytes are copied 64 bytes at a time.
// The three capitals whose form depends on their neighbours consume nothing
// in the derived table, so the unrolled steps stop on them; they are written
// afterwards by the capital-neighbour rule, which reads the input around
// them.
//
// The unconditional stores may write up to three bytes past the output so
// far; they stay inside the capacity as long as three input bytes remain,
// since the output never exceeds one and a half times the input consumed.
// Near the end of the input the last bytes are copied into a zero-padded
// local block instead: past the end every step writes as many bytes as it
// consumes, so the padding changes nothing before it and is cut off
// afterwards.

#include "translitor/transliterate.h"

#include "support/support.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// Whether a capital stands right after or right before the letter at
// position, reading the input only.
static bool capital_neighbour(const unsigned char *input, size_t length,
                              size_t position)
{
    if (position + 2 < length && is_ascii_capital(input[position + 2]))
        return true;
    if (position + 3 < length &&
        is_cyrillic_capital(input[position + 2], input[position + 3]))
        return true;
    if (position >= 1 && is_ascii_capital(input[position - 1]))
        return true;
    if (position >= 2 &&
        is_cyrillic_capital(input[position - 2], input[position - 1]))
        return true;
    return false;
}

static const unsigned char *all_capitals_form(unsigned int code_point)
{
    switch (code_point) {
    case 0x409:
        return (const unsigned char *)"LJ";
    case 0x40A:
        return (const unsigned char *)"NJ";
    case 0x40F:
        return (const unsigned char *)"D\xC5\xBD";
    }
    abort();
}

// Writes the replacement of a letter whose entry is not empty, or its
// all-capitals form, and returns the number of bytes written.
static size_t write_replacement(unsigned int code_point, bool capitals,
                                unsigned char *output)
{
    const unsigned char *replacement =
        capitals ? all_capitals_form(code_point)
                 : cyrillic_to_latin_table[code_point - 0x400];
    size_t n = 0;
    while (n < 4 && replacement[n] != 0) {
        output[n] = replacement[n];
        n++;
    }
    if (n == 4)
        abort(); // no NUL among the four bytes
    return n;
}

// The same for the letter at position, whose entry is not empty.
static size_t write_letter(const unsigned char *input, size_t length,
                           size_t position, unsigned char *output)
{
    unsigned int code_point =
        ((input[position] & 0x1F) << 6) | (input[position + 1] & 0x3F);
    bool capitals = has_all_capitals_form(code_point) &&
                    capital_neighbour(input, length, position);
    return write_replacement(code_point, capitals, output);
}

// The scan, one byte or one letter per step.
[[maybe_unused]] static unsigned char *
scan_plainly(const unsigned char *input, size_t length, unsigned char *output)
{
    size_t position = 0;
    while (position < length) {
        unsigned char b = input[position];
        if (!is_lead(b) || position + 1 == length ||
            !is_continuation(input[position + 1])) {
            *output++ = b;
            position++;
            continue;
        }
        unsigned int code_point =
            ((b & 0x1F) << 6) | (input[position + 1] & 0x3F);
        if (code_point > 0x4EF ||
            cyrillic_to_latin_table[code_point - 0x400][0] == 0) {
            *output++ = b;
            position++;
            continue;
        }
        output += write_letter(input, length, position, output);
        position += 2;
    }
    return output;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define HAVE_STEP_TABLE 1

// The step tables, indexed by the next two input bytes read as a
// little-endian 16-bit number. 1.25 MiB, read-only; text met in practice
// touches a few pages of them. Each is built in a constant evaluation of its
// own, which keeps within the compilers' limits on one evaluation.

// The output bytes, the first one lowest.
struct step_bytes_table {
    uint32_t of[65536];
};

// 64 bits wide so that a step adds them to its pointers straight from the
// table: the output bytes that count and the input bytes consumed, 0 for a
// letter left to the rule.
struct step_counts_table {
    uint64_t written[65536];
    uint64_t consumed[65536];
};

// The step at a lead byte b followed by a continuation byte c: the number of
// output bytes, or 0 when the rule decides, and the bytes in *bytes.
static constexpr uint32_t letter_step(unsigned char b, unsigned char c,
                                      uint32_t *bytes)
{
    unsigned int code_point = ((b & 0x1F) << 6) | (c & 0x3F);
    if (code_point > 0x4EF ||
        cyrillic_to_latin_table[code_point - 0x400][0] == 0) {
        // The lead byte passes through, and then the continuation byte on
        // its own: both unchanged.
        *bytes = b | c << 8;
        return 2;
    }
    const unsigned char *entry = cyrillic_to_latin_table[code_point - 0x400];
    uint32_t n = 0;
    while (n < 4 && entry[n] != 0)
        n++;
    if (has_all_capitals_form(code_point) || n == 4)
        return 0;
    *bytes = entry[0] | entry[1] << 8 | entry[2] << 16;
    return n;
}

static constexpr step_bytes_table make_step_bytes()
{
    step_bytes_table t{};
    for (uint32_t b = 0; b < 256; b++) {
        bool lead = is_lead(b);
        for (uint32_t c = 0; c < 256; c++) {
            uint32_t w = b | c << 8;
            if (lead && is_continuation(c))
                letter_step(b, c, &t.of[w]);
            else
                t.of[w] = is_lead(c) ? b : w; // see make_step_counts
        }
    }
    return t;
}

static constexpr step_counts_table make_step_counts()
{
    step_counts_table t{};
    for (uint32_t b = 0; b < 256; b++) {
        bool lead = is_lead(b);
        for (uint32_t c = 0; c < 256; c++) {
            uint32_t w = b | c << 8;
            if (lead && is_continuation(c)) {
                uint32_t bytes = 0;
                uint32_t n = letter_step(b, c, &bytes);
                t.written[w] = n;
                t.consumed[w] = n == 0 ? 0 : 2;
            } else {
                // b passes through, and so does c in the same step unless it
                // may begin a letter with the byte after it.
                uint32_t n = is_lead(c) ? 1 : 2;
                t.written[w] = n;
                t.consumed[w] = n;
            }
        }
    }
    return t;
}

static constexpr step_bytes_table step_bytes = make_step_bytes();
static constexpr step_counts_table step_counts = make_step_counts();

static inline uint32_t next_two(const unsigned char *p)
{
    uint16_t w;
    memcpy(&w, p, 2);
    return w;
}

// count steps through the table from *src to *dst. The caller guarantees
// that 2 * count + 3 bytes remain from *src (all readable, and enough to keep
// the 4-byte stores inside the capacity).
static inline __attribute__((always_inline)) void
take_steps(const unsigned char **src, unsigned char **dst, int count)
{
    const unsigned char *in = *src;
    unsigned char *out = *dst;
#pragma GCC unroll 32
    for (int k = 0; k < count; k++) {
        uint32_t w = next_two(in);
        uint32_t bytes = step_bytes.of[w];
        memcpy(out, &bytes, 4);
        out += step_counts.written[w];
        in += step_counts.consumed[w];
    }
    *src = in;
    *dst = out;
}

enum {
    GROUP_STEPS = 8,
    BLOCK_STEPS = 4 * GROUP_STEPS,
    // Enough for a block of steps, and for a copy of 64 bytes.
    FAST_MARGIN = 2 * BLOCK_STEPS + 8,
};

#if defined(__SSE2__)
// Bit k is set when byte k of v is 0xD0 to 0xD3.
static inline uint32_t lead_bits(__m128i v)
{
    return _mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8((char)0xFC)),
                       _mm_set1_epi8((char)0xD0)));
}

// Copies from *src to *dst up to the first lead byte, 64 bytes at a time,
// while at least FAST_MARGIN bytes remain before end.
static inline void copy_to_lead(const unsigned char **src, unsigned char **dst,
                                const unsigned char *end)
{
    const unsigned char *in = *src;
    unsigned char *out = *dst;
    while (end - in >= FAST_MARGIN) {
        __m128i v0 = _mm_loadu_si128((const __m128i *)in);
        __m128i v1 = _mm_loadu_si128((const __m128i *)(in + 16));
        __m128i v2 = _mm_loadu_si128((const __m128i *)(in + 32));
        __m128i v3 = _mm_loadu_si128((const __m128i *)(in + 48));
        _mm_storeu_si128((__m128i *)out, v0);
        _mm_storeu_si128((__m128i *)(out + 16), v1);
        _mm_storeu_si128((__m128i *)(out + 32), v2);
        _mm_storeu_si128((__m128i *)(out + 48), v3);
        __m128i high = _mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3));
        if (_mm_movemask_epi8(high) != 0) {
            uint64_t low_leads = lead_bits(v0) | lead_bits(v1) << 16;
            uint64_t high_leads = lead_bits(v2) | lead_bits(v3) << 16;
            uint64_t leads = low_leads | high_leads << 32;
            if (leads != 0) {
                size_t skip = __builtin_ctzll(leads);
                in += skip;
                out += skip;
                break;
            }
        }
        in += 64;
        out += 64;
    }
    *src = in;
    *dst = out;
}
#endif

// Writes the letter at in that stopped the steps, with at least four bytes
// after it in the input.
static inline size_t write_stopped_letter(const unsigned char *input,
                                          const unsigned char *in,
                                          unsigned char *out)
{
    unsigned int code_point = ((in[0] & 0x1F) << 6) | (in[1] & 0x3F);
    size_t position = in - input;
    bool capitals =
        has_all_capitals_form(code_point) &&
        (is_ascii_capital(in[2]) || is_cyrillic_capital(in[2], in[3]) ||
         (position >= 1 && is_ascii_capital(in[-1])) ||
         (position >= 2 && is_cyrillic_capital(in[-2], in[-1])));
    return write_replacement(code_point, capitals, out);
}

static unsigned char *scan_in_steps(const unsigned char *input, size_t length,
                                    unsigned char *output)
{
    const unsigned char *in = input;
    const unsigned char *end = input + length;
    unsigned char *out = output;

    while (end - in >= FAST_MARGIN) {
#if defined(__SSE2__)
        if (!is_lead(*in)) {
            copy_to_lead(&in, &out, end);
            if (end - in < FAST_MARGIN)
                break;
        }
#endif
        // A letter left to the rule stops the steps where it stands; looking
        // after every group of steps keeps the steps wasted on it few.
        for (int group = 0; group < BLOCK_STEPS / GROUP_STEPS; group++) {
            take_steps(&in, &out, GROUP_STEPS);
            if (step_counts.consumed[next_two(in)] == 0) {
                out += write_stopped_letter(input, in, out);
                in += 2;
                break;
            }
        }
    }

    // The last bytes go through a zero-padded copy, so that the steps read
    // and write only local memory past the end.
    size_t rest = end - in;
    if (rest == 0)
        return out;
    unsigned char padded[FAST_MARGIN + 2 * GROUP_STEPS + 4];
    unsigned char written[sizeof padded * 3 / 2 + 4];
    memcpy(padded, in, rest);
    memset(padded + rest, 0, sizeof padded - rest);
    const unsigned char *from = padded, *padded_end = padded + rest;
    unsigned char *to = written;
    while (from < padded_end) {
        take_steps(&from, &to, GROUP_STEPS);
        if (from < padded_end && step_counts.consumed[next_two(from)] == 0) {
            size_t position = (in - input) + (from - padded);
            to += write_letter(input, length, position, to);
            from += 2;
        }
    }
    // Past the end every step wrote as many bytes as it consumed.
    size_t n = (to - written) - (from - padded_end);
    memcpy(out, written, n);
    return out + n;
}
#endif

char *cyrillic_to_latin(const char *input, size_t input_length,
                        size_t *output_length)
{
    size_t capacity = input_length + input_length / 2;
    if (capacity < input_length)
        xalloc_die(); // the size does not even fit in a size_t
    unsigned char *output = (unsigned char *)xmalloc(capacity);
    const unsigned char *in = (const unsigned char *)input;
#if defined(HAVE_STEP_TABLE)
    unsigned char *end = scan_in_steps(in, input_length, output);
#else
    unsigned char *end = scan_plainly(in, input_length, output);
#endif
    size_t written = end - output;
    if (written > capacity)
        abort();
    if (written < capacity)
        output = (unsigned char *)xrealloc(output, written);
    *output_length = written;
    return (char *)output;
}

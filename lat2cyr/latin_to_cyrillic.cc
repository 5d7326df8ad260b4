// SPDX-License-Identifier: GPL-3.0-or-later
// Serbian Latin to Cyrillic script, on UTF-8 bytes.
//
// The text is read as chunks, the runs between white space. A chunk that
// is a URL, an e-mail address, a path, a file or host name, a function
// call or a listed name stays as it is; so does the name of an option.
// Inside the other chunks, placeholders, markup, entities and escapes are
// copied, and each word (a run of letters, digits and underscores) is
// converted unless a rule or the lexicon keeps it Latin. A word is
// converted letter by letter; lj, nj and dž are one letter unless they lie
// inside a fragment of the digraph list.
//
// Letters: the Serbian Latin alphabet maps to the Serbian Cyrillic one,
// case kept (Lj and LJ are Љ). è ì ī ū and their capitals become ѐ ѝ ӣ ӯ,
// the letters translitor writes them for, so that such text comes back.
// A word with any other letter outside the Serbian alphabet (q w x y, é,
// ü, a combining accent) is foreign and stays Latin whole; Cyrillic
// letters in a word pass through.
//
// Every decision depends on the chunk alone, or on a span of markup that
// starts in it, so white space outside such spans is where a long line can
// be cut (lat2cyr_cut); the same scan finds those points, converting as it
// goes or (without output) not.

#include "lat2cyr/latin_to_cyrillic.h"

#include "lat2cyr/lexicon.h"
#include "support/support.h"

#include <stdlib.h>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct output {
    char *data;
    size_t length, capacity;
};

void put(output *out, const void *bytes, size_t n)
{
    if (!out)
        return;
    if (out->capacity - out->length < n) {
        out->capacity = out->capacity * 2 + n;
        out->data = (char *)xrealloc(out->data, out->capacity);
    }
    memcpy(out->data + out->length, bytes, n);
    out->length += n;
}

void put_code_point(output *out, uint32_t cp)
{
    unsigned char bytes[2] = {(unsigned char)(0xC0 | cp >> 6),
                              (unsigned char)(0x80 | (cp & 0x3F))};
    put(out, bytes, 2);
}

struct scan {
    const lat2cyr_lexicon *lexicon;
    // How far a look ahead may read; final when nothing follows it in the
    // line, else (finding cut points) more of the line may follow.
    const unsigned char *end;
    bool final;
    bool po_string;    // inside a PO string: backslash escapes are units
    output *out;       // null when only finding cut points
    size_t cut_output; // the output's length at the last cut point
    bool incomplete;
    // The last lookup of the lexicon and its result.
    const unsigned char *looked_up, *looked_up_end;
    const lat2cyr_lexicon::word_slot *looked_up_slot;
};

// The well-formed character at p: its length, or 0 when malformed.
size_t decode(const unsigned char *p, const unsigned char *end, uint32_t *cp)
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

bool is_ascii_letter(unsigned char b)
{
    return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}

bool is_ascii_word(unsigned char b)
{
    return is_ascii_letter(b) || (b >= '0' && b <= '9') || b == '_';
}

// Serbian Latin letters beyond ASCII, and the four accented letters that
// translitor writes for ѐ ѝ ӣ ӯ, with their Cyrillic letters.
// Č Ć Đ Š Ž, È Ì Ī Ū and their small letters.
// clang-format off
uint32_t extra_letter(uint32_t cp)
{
    // The switch of the table above, which the compiler makes a jump.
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

// The UTF-8 bytes of the Cyrillic letter of each ASCII letter, else zero.
struct ascii_table {
    unsigned char bytes[128][2];
};
constexpr ascii_table make_ascii_table()
{
    ascii_table table = {};
    for (int b = 0; b < 128; b++) {
        int small = b | 0x20;
        if (small < 'a' || small > 'z' || !ascii_letters[small - 'a'])
            continue;
        uint32_t cp = ascii_letters[small - 'a'];
        if (b < 'a')
            cp = cyrillic_capital(cp);
        table.bytes[b][0] = (unsigned char)(0xC0 | cp >> 6);
        table.bytes[b][1] = (unsigned char)(0x80 | (cp & 0x3F));
    }
    return table;
}
constexpr ascii_table ascii_cyrillic = make_ascii_table();
constexpr const unsigned char (&ascii_bytes)[128][2] = ascii_cyrillic.bytes;

bool is_word_code_point(uint32_t cp)
{
    return (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||
           (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x400 && cp <= 0x52F) ||
           (cp >= 0x1E00 && cp <= 0x1EFF);
}

// Length of the word character at p, else 0.
size_t word_char(const unsigned char *p, const unsigned char *end)
{
    if (*p < 0x80)
        return is_ascii_word(*p) ? 1 : 0;
    uint32_t cp;
    size_t n = decode(p, end, &cp);
    return n && is_word_code_point(cp) ? n : 0;
}

// Length of the white space at p, else 0. In a PO string the escapes \n
// and \t separate words as the characters they stand for do.
size_t space_at(const scan *s, const unsigned char *p)
{
    unsigned char b = *p;
    if (b == ' ' || (b >= '\t' && b <= '\r'))
        return 1;
    if (s->po_string && b == '\\' && p + 1 < s->end &&
        (p[1] == 'n' || p[1] == 't'))
        return 2;
    return 0;
}

// Hit the end of what may be read before a decision.
size_t need_more(scan *s)
{
    if (!s->final)
        s->incomplete = true;
    return 0;
}

// The span from p up to and including the first close, not passing open,
// a line end or limit bytes.
size_t enclosed(scan *s, const unsigned char *p, unsigned char open,
                unsigned char close, size_t limit)
{
    for (const unsigned char *q = p + 1; q - p < (ptrdiff_t)limit; q++) {
        if (q == s->end)
            return need_more(s);
        if (*q == close)
            return q + 1 - p;
        if (*q == open || *q == '\n')
            return 0;
        if (s->po_string && *q == '\\' && q + 1 < s->end && q[1] == 'n')
            return 0;
    }
    return 0;
}

// A printf conversion, positional or not, with flags, width, precision and
// length, or a strftime one: "%s", "%1$d", "%-5.2f", "%'d", "%(name)s".
size_t directive(scan *s, const unsigned char *p)
{
    const unsigned char *q = p + 1;
    const unsigned char *end = s->end;
#define NEED                                                                   \
    if (q == end)                                                              \
    return need_more(s)
    NEED;
    if (*q == '%')
        return 2;
    if (*q == '(') {
        while (*q != ')') {
            q++;
            NEED;
            if (q - p > 64 || *q == '\n')
                return 0;
        }
        q++;
        NEED;
    }
    const unsigned char *digits = q;
    while (*q >= '0' && *q <= '9') {
        q++;
        NEED;
    }
    if (*q == '$' && q > digits) {
        q++;
        NEED;
    } else {
        q = digits;
    }
    while (*q == '-' || *q == '+' || *q == ' ' || *q == '#' || *q == '0' ||
           *q == '\'' || *q == 'I') {
        q++;
        NEED;
    }
    while ((*q >= '0' && *q <= '9') || *q == '*' || *q == '$' || *q == '.') {
        q++;
        NEED;
    }
    while (*q == 'h' || *q == 'l' || *q == 'L' || *q == 'q' || *q == 'j' ||
           *q == 'z' || *q == 'Z' || *q == 't') {
        const unsigned char *next = q + 1;
        if (next == end) {
            if (!s->final)
                return need_more(s);
            break;
        }
        if (!is_ascii_letter(*next))
            break;
        q = next;
    }
#undef NEED
    if (!is_ascii_letter(*q))
        return 0;
    // A conversion of strftime alone (%-k, %H) followed by letters is a
    // percent sign before a word: %-kodiranje.
    if (!strchr("diouxXeEfFgGaAcCsSpnm", *q) && q + 1 < end &&
        word_char(q + 1, end))
        return 0;
    return q + 1 - p;
}

// &amp; &#123; &#x1F;
size_t entity(scan *s, const unsigned char *p)
{
    const unsigned char *q = p + 1;
    for (; q - p < 40; q++) {
        if (q == s->end)
            return need_more(s);
        if (*q == ';')
            return q - p > 1 ? q + 1 - p : 0;
        if (!is_ascii_word(*q) && !(*q == '#' && q == p + 1))
            return 0;
    }
    return 0;
}

// Letter pairs that Serbian spelling, one letter per sound, never has
// inside a word, but English does: a word part with one is English.
// Pairs that meet across a prefix (pret-hodno, pod-drvo, koc-ka) are left
// out. Only parts with a small letter count: acronyms are converted
// (TIFF, HTTP) unless listed.
constexpr char english_pairs[][3] = {
    "ch", "gh", "ct", "ee", "ll", "ss", "ff", "pp",
    "mm", "nn", "rr", "cc", "gg", "bb", "",
};

// For each first letter, the second letters of its pairs, as bits.
struct pair_table {
    uint32_t seconds[26];
};
constexpr pair_table make_pair_table()
{
    pair_table table = {};
    for (size_t i = 0; english_pairs[i][0]; i++)
        table.seconds[english_pairs[i][0] - 'a'] |=
            1u << (english_pairs[i][1] - 'a');
    return table;
}
constexpr pair_table english_pair_table = make_pair_table();

bool english_part(const unsigned char *part, const unsigned char *end)
{
    bool small = false, pair = false;
    for (const unsigned char *p = part; p < end; p++) {
        small = small || (*p >= 'a' && *p <= 'z');
        if (p + 1 < end && is_ascii_letter(*p) && is_ascii_letter(p[1]))
            pair = pair || (english_pair_table.seconds[(*p | 0x20) - 'a'] >>
                                ((p[1] | 0x20) - 'a') &
                            1);
    }
    return small && pair;
}

// Whether a part of a word (the whole of a plain word; a piece between
// underscores or capitals of an identifier) is Latin: English by its
// letters, or a listed word.
bool latin_part(const lat2cyr_lexicon *lexicon, const unsigned char *part,
                const unsigned char *end)
{
    return part < end && (english_part(part, end) ||
                          lexicon_find_word(lexicon, part, end - part));
}

// Whether the tag of n bytes at p is markup rather than a placeholder
// written in angle brackets (<name>, <новo име>), which is text: it has
// attributes, or its name is a Latin word.
bool markup(const scan *s, const unsigned char *p, size_t n)
{
    const unsigned char *name = p + 1, *end = p + n - 1;
    if (*name == '/' || *name == '!' || *name == '?')
        name++;
    const unsigned char *name_end = name;
    while (name_end < end &&
           (is_ascii_word(*name_end) || *name_end == '-' || *name_end == ':'))
        name_end++;
    if (name_end == name)
        return false;
    if (memchr(name_end, '=', end - name_end))
        return true;
    if (name_end < end && *name_end != ' ' && *name_end != '/')
        return false;
    for (const unsigned char *q = name; q < name_end; q++) {
        unsigned char b = *q | 0x20;
        if (b == 'q' || b == 'w' || b == 'x' || b == 'y' || *q == ':')
            return true;
    }
    static const char *const markup_names[] = {
        "a",   "b",    "big", "br", "em",    "i", "p",     "s",
        "sub", "span", "sup", "tt", "small", "u", nullptr,
    };
    for (const char *const *known = markup_names; *known; known++)
        if (strlen(*known) == (size_t)(name_end - name) &&
            memcmp(*known, name, name_end - name) == 0)
            return true;
    return latin_part(s->lexicon, name, name_end);
}

// Bytes copied as they are from p: placeholders, markup, entities,
// escapes; 0 when none starts there.
size_t span_at(scan *s, const unsigned char *p)
{
    const unsigned char *end = s->end;
    switch (*p) {
    case '%':
        return directive(s, p);
    case '{':
        return enclosed(s, p, '{', '}', 256);
    case '$':
        if (p + 1 == end)
            return need_more(s);
        if (p[1] == '{') {
            size_t n = enclosed(s, p + 1, '{', '}', 256);
            return n ? n + 1 : 0;
        }
        if (is_ascii_letter(p[1]) || p[1] == '_') {
            const unsigned char *q = p + 1;
            while (is_ascii_word(*q))
                if (++q == end)
                    return s->final ? q - p : need_more(s);
            return q - p;
        }
        return 0;
    case '<':
        if (p + 1 == end)
            return need_more(s);
        if (is_ascii_letter(p[1]) || p[1] == '/' || p[1] == '!' ||
            p[1] == '?') {
            size_t n = enclosed(s, p, '<', '>', 512);
            return n && markup(s, p, n) ? n : 0;
        }
        return 0;
    case '&':
        return entity(s, p);
    case '\\':
        if (p + 1 == end)
            return need_more(s);
        // In a PO string \\ is the backslash itself, and what follows it
        // is an escape of the text: \\n stays as it is.
        if (s->po_string && p[1] == '\\') {
            if (p + 2 == end)
                return s->final ? 2 : need_more(s);
            return is_ascii_letter(p[2]) ? 3 : 2;
        }
        return p[1] > ' ' && p[1] < 0x7F ? 2 : 0;
    }
    return 0;
}

bool starts(const unsigned char *p, const unsigned char *end, const char *text)
{
    size_t n = strlen(text);
    return (size_t)(end - p) >= n && memcmp(p, text, n) == 0;
}

bool contains(const unsigned char *p, const unsigned char *end,
              const char *text)
{
    return memmem(p, end - p, text, strlen(text)) != nullptr;
}

// Punctuation around a chunk that is no part of what it names.
constexpr const char *leading_marks[] = {
    "(",
    "[",
    "\"",
    "'",
    "\xE2\x80\x9E",
    "\xE2\x80\x9C",
    "\xC2\xAB",
    "\xE2\x80\x9A",
    "\xE2\x80\x98",
    nullptr,
};
constexpr const char *trailing_marks[] = {
    ".",
    ",",
    ";",
    ":",
    "!",
    "?",
    ")",
    "]",
    "\"",
    "'",
    "\xE2\x80\x9C",
    "\xE2\x80\x9D",
    "\xC2\xBB",
    "\xE2\x80\x99",
    "\xE2\x80\xA6",
    nullptr,
};

bool may_lead(unsigned char b)
{
    return b == '(' || b == '[' || b == '"' || b == '\'' || b == 0xE2 ||
           b == 0xC2;
}

bool may_trail(unsigned char b)
{
    return b == '.' || b == ',' || b == ';' || b == ':' || b == '!' ||
           b == '?' || b == ')' || b == ']' || b == '"' || b == '\'' ||
           b == 0x9C || b == 0x9D || b == 0xBB || b == 0x99 || b == 0xA6;
}

void strip_marks(const unsigned char **start, const unsigned char **end)
{
    for (bool again = may_lead(**start); again && *start < *end;) {
        again = false;
        for (const char *const *mark = leading_marks; *mark; mark++)
            if (starts(*start, *end, *mark)) {
                *start += strlen(*mark);
                again = true;
                break;
            }
    }
    for (bool again = *start < *end && may_trail((*end)[-1]);
         again && *start < *end;) {
        again = false;
        for (const char *const *mark = trailing_marks; *mark; mark++) {
            size_t n = strlen(*mark);
            if ((size_t)(*end - *start) >= n &&
                memcmp(*end - n, *mark, n) == 0) {
                *end -= n;
                again = true;
                break;
            }
        }
    }
}

// Whether the bytes are a kept word; the lookup is remembered for the
// word of the same bytes.
bool listed_latin(scan *s, const unsigned char *start, const unsigned char *end)
{
    const lat2cyr_lexicon::word_slot *slot =
        lexicon_find_word(s->lexicon, start, end - start);
    s->looked_up = start;
    s->looked_up_end = end;
    s->looked_up_slot = slot;
    return slot && slot->value_length == 0;
}

// Letters with dots between them, one or two to a piece: t.j., d.o.o.,
// n.pr. are Serbian abbreviations, not file or host names.
bool abbreviated(const unsigned char *p, const unsigned char *end)
{
    size_t piece = 0, pieces = 0;
    for (; p < end; p++) {
        if (*p == '.') {
            if (piece == 0)
                return false;
            piece = 0;
            pieces++;
        } else if (is_ascii_letter(*p) || *p >= 0x80) {
            piece++;
            if (piece > 4) // two letters of two bytes each
                return false;
        } else {
            return false;
        }
    }
    return pieces > 0;
}

// How many bytes at the start of the chunk stay as they are: all of it
// for a URL, an e-mail address, a path, a file or host name, a function
// call, a scope (a::b) or a listed name; the name of an option.
size_t latin_prefix(scan *s, const unsigned char *chunk,
                    const unsigned char *chunk_end)
{
    const unsigned char *start = chunk, *end = chunk_end;
    strip_marks(&start, &end);
    if (start == end)
        return 0;
    size_t whole = chunk_end - chunk;
    bool plain = *start != '-' && *chunk != '(';
    for (const unsigned char *p = start; plain && p < end; p++)
        plain = !(*p == ':' || *p == '/' || *p == '@' || *p == '.' ||
                  *p == '(' || *p == '=' || *p == '~');
    if (plain)
        return listed_latin(s, start, end) ? whole : 0;
    // name=value outside a tag: an attribute or a setting.
    if (is_ascii_letter(*start))
        for (const unsigned char *p = start;
             p < end && (is_ascii_word(*p) || *p == '-'); p++)
            if (p + 1 < end && p[1] == '=')
                return whole;
    // Regular expression syntax: (*MARK), (?P<name>...)
    if (starts(chunk, chunk_end, "(*") || starts(chunk, chunk_end, "(?"))
        return whole;
    if (contains(start, end, "://") || starts(start, end, "www.") ||
        starts(start, end, "mailto:") || contains(start, end, "::"))
        return whole;
    if ((start[0] == '/' && end - start > 1 && is_ascii_word(start[1])) ||
        starts(start, end, "~/") || starts(start, end, "./") ||
        starts(start, end, "../"))
        return whole;
    bool abbreviation = abbreviated(start, end);
    for (const unsigned char *p = start; p < end; p++) {
        // user@host, name.ext, org.example, .hidden, call()
        if ((*p == '@' || (*p == '.' && !abbreviation)) && p + 1 < end &&
            (*p == '@' ? is_ascii_word(p[1]) : is_ascii_letter(p[1])) &&
            (p == start ? *p == '.'
                        : word_char(p - 1, end) != 0 || p[-1] == '>'))
            return whole;
        // call(), call(„%s“), not a plural mark as in resurs(i)
        if (*p == '(' && p > start && is_ascii_word(p[-1]) &&
            memchr(p, ')', chunk_end - p) &&
            (p + 1 == chunk_end || !is_ascii_letter(p[1])))
            return whole;
    }
    if (start[0] == '-' && end - start > 1 &&
        (is_ascii_letter(start[1]) ||
         (start[1] == '-' && end - start > 2 && is_ascii_letter(start[2])))) {
        const unsigned char *equals =
            (const unsigned char *)memchr(start, '=', end - start);
        return equals ? equals + 1 - chunk : whole;
    }
    return listed_latin(s, start, end) ? whole : 0;
}

bool is_upper(uint32_t cp)
{
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z';
    return cp == 0x10C || cp == 0x106 || cp == 0x110 || cp == 0x160 ||
           cp == 0x17D || cp == 0xC8 || cp == 0xCC || cp == 0x12A ||
           cp == 0x16A;
}

bool is_lower(uint32_t cp)
{
    if (cp < 0x80)
        return cp >= 'a' && cp <= 'z';
    return extra_letter(cp) && !is_upper(cp);
}

// Small-letter form of a word's Latin letters, byte for byte the same
// length; false when the word is too long to be looked at.
constexpr size_t longest_word = 256;

void lower_word(const unsigned char *word, size_t length, unsigned char *lower)
{
    for (size_t i = 0; i < length; i++) {
        unsigned char b = word[i];
        lower[i] = b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b;
    }
    for (size_t i = 0; i + 1 < length; i++) {
        unsigned char a = lower[i], b = lower[i + 1];
        if ((a == 0xC4 && (b == 0x8C || b == 0x86 || b == 0x90)) ||
            (a == 0xC5 && (b == 0xA0 || b == 0xBD)))
            lower[i + 1] = b + 1;
    }
}

// A Roman numeral of two or more letters up to 89 (II, IV, XIV, LXX), which
// Serbian writes in Latin letters in Cyrillic text too. LI stays a word
// (the particle ли); the numeral VI wins over the pronoun ВИ in capitals.
bool roman_numeral(const unsigned char *p, const unsigned char *end)
{
    size_t n = end - p;
    if (n < 2 || (n == 2 && p[0] == 'L' && p[1] == 'I'))
        return false;
    const unsigned char *q = p;
    if (q < end && *q == 'L')
        q++;
    else if (end - q >= 2 && q[0] == 'X' && (q[1] == 'L' || q[1] == 'C'))
        q += 2;
    for (int i = 0; i < 3 && q < end && *q == 'X'; i++)
        q++;
    if (end - q >= 2 && q[0] == 'I' && (q[1] == 'X' || q[1] == 'V'))
        return q + 2 == end;
    if (q < end && *q == 'V')
        q++;
    for (int i = 0; i < 3 && q < end && *q == 'I'; i++)
        q++;
    return q == end;
}

// Whether the first part of an identifier is listed as "Part*" (Gtk* for
// GtkWidget and Gtk_ but not Gtk alone).
bool identifier_prefix(const lat2cyr_lexicon *lexicon,
                       const unsigned char *part, const unsigned char *end)
{
    unsigned char key[32];
    size_t n = end - part;
    if (n == 0 || n + 1 > sizeof key)
        return false;
    memcpy(key, part, n);
    key[n] = '*';
    return lexicon_find_word(lexicon, key, n + 1) != nullptr;
}

// Capitals, perhaps a "v", then digits, or digits then capitals: an
// acronym with a version or a count (IPv6, SOCKSv5, CC0, 3D, 0BSD), which
// translations write in Cyrillic.
bool versioned_acronym(const unsigned char *p, const unsigned char *end)
{
    const unsigned char *q = p;
    while (q < end && *q >= '0' && *q <= '9')
        q++;
    if (q > p) {
        const unsigned char *capitals = q;
        while (q < end && *q >= 'A' && *q <= 'Z')
            q++;
        return q == end && q > capitals;
    }
    while (q < end && *q >= 'A' && *q <= 'Z')
        q++;
    if (q - p < 2)
        return false;
    if (q < end && *q == 'v')
        q++;
    const unsigned char *digits = q;
    while (q < end && *q >= '0' && *q <= '9')
        q++;
    return q == end && q > digits;
}

// Whether a rule keeps the word Latin: a letter outside the Serbian
// alphabet (q, w, x, y, or any other), a digit with letters, or a part that
// is Latin. An identifier's parts lie between underscores and where a
// capital follows a small letter (GtkWidget) or starts a word after
// capitals (GVariant); "_" before a word marks a keyboard mnemonic.
bool latin_by_rule(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                   const unsigned char *end, bool *has_digraph)
{
    bool letters = false, digits = false, split = false;
    uint32_t previous = 0, before_previous = 0;
    const unsigned char *part = word, *previous_start = word;
    *has_digraph = false;
    for (const unsigned char *p = word; p < end;) {
        uint32_t cp;
        size_t n = decode(p, end, &cp);
        if (cp < 0x80) {
            unsigned char b = (unsigned char)(cp | 0x20);
            if (b == 'q' || b == 'w' || b == 'x' || b == 'y')
                return true;
            if (cp >= '0' && cp <= '9')
                digits = true;
            else if (cp != '_')
                letters = true;
            if ((b == 'l' || b == 'n') && end - p >= 2 && (p[1] | 0x20) == 'j')
                *has_digraph = true;
            if (b == 'd' && end - p >= 3 && p[1] == 0xC5 &&
                (p[2] == 0xBE || p[2] == 0xBD))
                *has_digraph = true;
        } else if (cp >= 0x400 && cp <= 0x52F) {
            letters = true;
        } else if (extra_letter(cp)) {
            letters = true;
        } else {
            return true; // foreign letter or combining mark
        }
        const unsigned char *boundary = nullptr;
        if (cp == '_') {
            boundary = p;
        } else if (is_upper(cp) && is_lower(previous)) {
            boundary = p;
        } else if (is_lower(cp) && is_upper(previous) &&
                   is_upper(before_previous)) {
            // Capital pairs that are digraphs (LJ, NJ, DŽ) start no part.
            bool digraph = (before_previous == 'L' || before_previous == 'N') &&
                           previous == 'J';
            digraph = digraph || (before_previous == 'D' && previous == 0x17D);
            if (!digraph)
                boundary = previous_start;
        }
        if (boundary) {
            if (!split && identifier_prefix(lexicon, part, boundary))
                return true;
            split = true;
            if (latin_part(lexicon, part, boundary))
                return true;
            part = cp == '_' ? p + 1 : boundary;
        }
        before_previous = previous;
        previous = cp;
        previous_start = p;
        p += n;
    }
    if (letters && digits && !versioned_acronym(word, end))
        return true;
    if (roman_numeral(word, end))
        return true;
    return split ? latin_part(lexicon, part, end) : english_part(word, end);
}

void put_capitalised(output *out, const lat2cyr_lexicon *lexicon,
                     const lat2cyr_lexicon::word_slot *slot)
{
    const unsigned char *value =
        (const unsigned char *)lexicon->arena + slot->value;
    uint32_t cp;
    size_t n = decode(value, value + slot->value_length, &cp);
    if (n == 2 && cyrillic_capital(cp) != cp) {
        put_code_point(out, cyrillic_capital(cp));
        put(out, value + 2, slot->value_length - 2);
    } else {
        put(out, value, slot->value_length);
    }
}

// Writes the word letter by letter; with has_digraph, lj, nj and dž are
// one letter unless the digraph list says otherwise.
void write_letters(scan *s, const unsigned char *word, const unsigned char *end,
                   bool has_digraph)
{
    output *out = s->out;
    if (!out)
        return;
    size_t length = end - word;
    unsigned char lower[longest_word];
    bool lowered = has_digraph && length <= longest_word;
    if (lowered)
        lower_word(word, length, lower);
    const lat2cyr_lexicon *lexicon = s->lexicon;
    // Each letter gives at most two bytes per byte.
    if (out->capacity - out->length < 2 * length) {
        out->capacity = out->capacity * 2 + 2 * length;
        out->data = (char *)xrealloc(out->data, out->capacity);
    }
    for (size_t i = 0; i < length;) {
        const unsigned char *p = word + i;
        unsigned char b = *p;
        if (b < 0x80 && !has_digraph && ascii_bytes[b][0]) {
            memcpy(out->data + out->length, ascii_bytes[b], 2);
            out->length += 2;
            i++;
            continue;
        }
        uint32_t cp;
        size_t n = decode(p, end, &cp);
        if (has_digraph && lowered) {
            size_t d = digraph_length_at(lower + i, lower + length);
            if (d && !lexicon_two_letters(lexicon, lower, length, i, d)) {
                uint32_t small = lower[i] == 'l'   ? 0x459
                                 : lower[i] == 'n' ? 0x45A
                                                   : 0x45F;
                put_code_point(s->out,
                               is_upper(cp) ? cyrillic_capital(small) : small);
                i += d;
                continue;
            }
        }
        uint32_t cyrillic = 0;
        if (cp < 0x80 && is_ascii_letter((unsigned char)cp)) {
            cyrillic = ascii_letters[(cp | 0x20) - 'a'];
            if (cp < 'a')
                cyrillic = cyrillic_capital(cyrillic);
        } else if (cp >= 0x80) {
            cyrillic = extra_letter(cp);
        }
        if (cyrillic)
            put_code_point(s->out, cyrillic);
        else
            put(s->out, p, n);
        i += n;
    }
}

void convert_word(scan *s, const unsigned char *word, const unsigned char *end)
{
    size_t length = end - word;
    bool has_digraph;
    if (latin_by_rule(s->lexicon, word, end, &has_digraph)) {
        put(s->out, word, length);
        return;
    }
    const lat2cyr_lexicon *lexicon = s->lexicon;
    const lat2cyr_lexicon::word_slot *slot =
        word == s->looked_up && end == s->looked_up_end
            ? s->looked_up_slot
            : lexicon_find_word(lexicon, word, length);
    if (slot) {
        if (slot->value_length)
            put(s->out, lexicon->arena + slot->value, slot->value_length);
        else
            put(s->out, word, length);
        return;
    }
    if (lexicon->mapping_count && word[0] >= 'A' && word[0] <= 'Z' &&
        length <= longest_word) {
        // A mapping written in small letters also serves the word with a
        // capital first letter.
        unsigned char first[longest_word];
        memcpy(first, word, length);
        first[0] = word[0] + ('a' - 'A');
        slot = lexicon_find_word(lexicon, first, length);
        if (slot && slot->value_length) {
            put_capitalised(s->out, lexicon, slot);
            return;
        }
    }
    write_letters(s, word, end, has_digraph);
}

// What fast_word needs to know of an ASCII byte: a letter and which, a
// mark that may end a word, white space.
constexpr unsigned char kind_letter = 1, kind_capital = 2, kind_foreign = 4,
                        kind_numeral = 8, kind_mark = 16, kind_space = 32;
struct kind_table {
    unsigned char kinds[128];
};
constexpr kind_table make_kind_table()
{
    kind_table table = {};
    for (int b = 'A'; b <= 'z'; b++) {
        if (b > 'Z' && b < 'a')
            continue;
        unsigned char kind = kind_letter;
        if (b <= 'Z')
            kind |= kind_capital;
        int small = b | 0x20;
        if (small == 'q' || small == 'w' || small == 'x' || small == 'y')
            kind |= kind_foreign;
        if (b == 'I' || b == 'V' || b == 'X' || b == 'L' || b == 'C')
            kind |= kind_numeral;
        table.kinds[b] = kind;
    }
    for (const char *mark = ".,;:!?"; *mark; mark++)
        table.kinds[(unsigned char)*mark] = kind_mark;
    for (const char *space = " \t\n\v\f\r"; *space; space++)
        table.kinds[(unsigned char)*space] = kind_space;
    return table;
}
constexpr kind_table ascii_kind = make_kind_table();

// The Cyrillic letter of Č Ć Đ Š Ž and their small letters by the second
// byte of their UTF-8 form after 0xC4 or 0xC5, else 0.
uint32_t diacritic_letter(unsigned char lead, unsigned char second)
{
    if ((lead != 0xC4 && lead != 0xC5) || (second & 0xC0) != 0x80)
        return 0;
    return extra_letter((uint32_t)(lead & 0x1F) << 6 | (second & 0x3F));
}

// What a letter and the small letter before it say about the word: an
// English pair, or lj or nj, which may be one letter.
inline void note_pair(unsigned previous, unsigned small, bool *pair,
                      bool *digraph)
{
    if ((previous == 'l' || previous == 'n') && small == 'j')
        *digraph = true;
    *pair = *pair ||
            (english_pair_table.seconds[previous - 'a'] >> (small - 'a') & 1);
}

#ifdef __SSE2__
// The letters whose doubling is one of english_pairs, as bits.
constexpr uint32_t make_doubled_english_letters()
{
    uint32_t letters = 0;
    for (unsigned c = 0; c < 26; c++)
        letters |= (english_pair_table.seconds[c] >> c & 1) << c;
    return letters;
}
constexpr uint32_t doubled_english_letters = make_doubled_english_letters();

// How many of the 16 bytes at p (17 may be read) are small ASCII letters
// other than q, w, x and y, the bulk of Serbian text; notes the pairs among
// them as note_pair does.
size_t plain_small_letters(const unsigned char *p, bool *pair, bool *digraph)
{
    __m128i v = _mm_loadu_si128((const __m128i *)p);
    __m128i next = _mm_loadu_si128((const __m128i *)(p + 1));
    __m128i from_a = _mm_sub_epi8(v, _mm_set1_epi8('a'));
    __m128i letter = _mm_cmpeq_epi8(_mm_max_epu8(from_a, _mm_set1_epi8(25)),
                                    _mm_set1_epi8(25));
    __m128i foreign =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('q')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('w'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('x')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('y'))));
    unsigned plain =
        (unsigned)_mm_movemask_epi8(_mm_andnot_si128(foreign, letter));
    size_t run = (size_t)__builtin_ctz(~plain);
    if (run < 2)
        return run;
    // The pairs that lie inside the run.
    unsigned inside = (1u << (run - 1)) - 1;
    __m128i is_c = _mm_cmpeq_epi8(v, _mm_set1_epi8('c'));
    __m128i before_j =
        _mm_and_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('j')),
                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('l')),
                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('n'))));
    if ((unsigned)_mm_movemask_epi8(before_j) & inside)
        *digraph = true;
    // ch, gh and ct, and a doubled letter, which english_pairs decides.
    __m128i named = _mm_or_si128(
        _mm_and_si128(
            _mm_cmpeq_epi8(next, _mm_set1_epi8('h')),
            _mm_or_si128(is_c, _mm_cmpeq_epi8(v, _mm_set1_epi8('g')))),
        _mm_and_si128(is_c, _mm_cmpeq_epi8(next, _mm_set1_epi8('t'))));
    if ((unsigned)_mm_movemask_epi8(named) & inside)
        *pair = true;
    unsigned doubled =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, next)) & inside;
    for (; doubled != 0; doubled &= doubled - 1)
        if (doubled_english_letters >>
                ((p[__builtin_ctz(doubled)] - 'a') & 31) &
            1)
            *pair = true;
    return run;
}
#endif

// Writes a word of fast_word that has lj, nj or dž in it: ASCII letters
// without q, w, x, y, and Č Ć Đ Š Ž, at most longest_word bytes. small is
// the word in small letters, or the word itself when it has no capital.
// The same letters as write_letters, without decoding each one, at the
// end of the output, where fast_word has made room; returns their end.
unsigned char *write_digraph_word(scan *s, const unsigned char *word,
                                  size_t length, const unsigned char *small)
{
    output *out = s->out;
    unsigned char *w = (unsigned char *)out->data + out->length;
    for (size_t i = 0; i < length;) {
        unsigned char b = word[i];
        if (b >= 0x80) {
            uint32_t cyrillic = diacritic_letter(b, word[i + 1]);
            w[0] = (unsigned char)(0xC0 | cyrillic >> 6);
            w[1] = (unsigned char)(0x80 | (cyrillic & 0x3F));
            w += 2;
            i += 2;
            continue;
        }
        size_t d = digraph_length_at(small + i, small + length);
        if (d && !lexicon_two_letters(s->lexicon, small, length, i, d)) {
            uint32_t letter = small[i] == 'l'   ? 0x459
                              : small[i] == 'n' ? 0x45A
                                                : 0x45F;
            if (b < 'a')
                letter = cyrillic_capital(letter);
            w[0] = (unsigned char)(0xC0 | letter >> 6);
            w[1] = (unsigned char)(0x80 | (letter & 0x3F));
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

// The common chunk: a Serbian word in small letters, with a capital first
// letter or in capitals, perhaps followed by . , ; : ! or ?. It is
// converted here in one pass when no rule or entry could apply to it;
// returns its end then, else null and nothing is written. The checks are
// those of latin_prefix and convert_word for such a word. Always inlined:
// it runs once for nearly every word, and the call cost a fifteenth of
// the instructions.
[[gnu::always_inline]] inline const unsigned char *
fast_word(scan *s, const unsigned char *p, const unsigned char *end)
{
    const unsigned char *q = p;
    size_t letters = 0, capitals = 0;
    unsigned previous = 0; // the last ASCII letter in small form, or 0
    bool pair = false, numeral = true, digraph = false;
    // The letters are written as they are read, past the output's length,
    // which moves only when the word is taken.
    output *out = s->out;
    unsigned char *w = nullptr, *w_limit = nullptr;
    if (out) {
        size_t room = 2 * (size_t)(end - p < 4352 ? end - p : 4352);
        if (out->capacity - out->length < room) {
            out->capacity = out->capacity * 2 + room;
            out->data = (char *)xrealloc(out->data, out->capacity);
        }
        w = (unsigned char *)out->data + out->length;
        w_limit = w + room;
    }
    while (q < end) {
        unsigned char b = *q;
#ifdef __SSE2__
        if (b >= 'a' && b <= 'z' && end - q >= 17 &&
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
                numeral = false;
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
            numeral = numeral && (kind & kind_numeral);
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
        if (previous == 'd' && (q[1] == 0xBE || q[1] == 0xBD) && b == 0xC5)
            digraph = true;
        if (cyrillic < 0x430)
            capitals++;
        numeral = false;
        previous = 0;
        letters++;
        if (w && w < w_limit) {
            w[0] = (unsigned char)(0xC0 | cyrillic >> 6);
            w[1] = (unsigned char)(0x80 | (cyrillic & 0x3F));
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
    if ((size_t)(q - p) > lat2cyr_long_chunk ||
        (digraph && (size_t)(word_end - p) > longest_word))
        return nullptr;
    bool capitalised = capitals == 1 && p[0] < 'a';
    if (capitals == 1 &&
        !(p[0] < 0x80 ? p[0] < 'a' : diacritic_letter(p[0], p[1]) < 0x430))
        return nullptr; // a capital inside: an identifier
    if (capitals > 1 && capitals != letters)
        return nullptr;
    if (capitals < letters && pair)
        return nullptr; // English by its letters
    if (capitals == letters && letters >= 2 && numeral)
        return nullptr;
    const lat2cyr_lexicon *lexicon = s->lexicon;
    if (lexicon_find_word(lexicon, p, word_end - p) ||
        (capitalised && lexicon->mapping_count))
        return nullptr;
    if (!out)
        return q;
    if (!digraph) {
        for (const unsigned char *r = word_end; r < q; r++)
            *w++ = *r;
        out->length = (char *)w - out->data;
        return q;
    }
    size_t length = word_end - p;
    unsigned char lower[longest_word];
    if (capitals)
        lower_word(p, length, lower);
    w = write_digraph_word(s, p, length, capitals ? lower : p);
    for (const unsigned char *r = word_end; r < q; r++)
        *w++ = *r;
    out->length = (char *)w - out->data;
    return q;
}

// Converts, or only walks over, the chunk from p to chunk_end. Returns
// where the next chunk starts: chunk_end, or later when a span of markup
// reached past it.
const unsigned char *convert_chunk(scan *s, const unsigned char *p,
                                   const unsigned char *chunk_end)
{
    size_t prefix = latin_prefix(s, p, chunk_end);
    put(s->out, p, prefix);
    p += prefix;
    while (p < chunk_end) {
        size_t n = span_at(s, p);
        if (s->incomplete)
            return p;
        if (n) {
            put(s->out, p, n);
            p += n;
            if (p > chunk_end)
                return p;
            // ${HOME}/dir, %s/name: a path goes on after the placeholder.
            if (p < chunk_end && *p == '/') {
                put(s->out, p, chunk_end - p);
                p = chunk_end;
            }
            continue;
        }
        n = word_char(p, chunk_end);
        if (n) {
            const unsigned char *word_end = p + n;
            while (word_end < chunk_end && (n = word_char(word_end, chunk_end)))
                word_end += n;
            convert_word(s, p, word_end);
            p = word_end;
            continue;
        }
        uint32_t cp;
        n = decode(p, chunk_end, &cp);
        n = n ? n : 1;
        put(s->out, p, n);
        p += n;
    }
    return p;
}

// Notes a cut point at offset, and how much output lies before it.
void mark_cut(scan *s, size_t *cut, size_t offset)
{
    if (!cut)
        return;
    *cut = offset;
    s->cut_output = s->out ? s->out->length : 0;
}

// Converts the text from p to s->end, and (with cut) finds its last cut
// point: the offset from cut_base just after white space at the top level,
// before anything that needs more of the line to decide.
void convert_text(scan *s, lat2cyr_state *state, const unsigned char *p,
                  const unsigned char *cut_base, size_t *cut)
{
    const unsigned char *end = s->end;
    if (state->long_chunk) {
        const unsigned char *q = p;
        while (q < end && !space_at(s, q))
            q++;
        put(s->out, p, q - p);
        if (q == end) {
            mark_cut(s, cut, end - cut_base);
            return;
        }
        state->long_chunk = false;
        p = q;
    }
    while (p < end) {
        size_t n = space_at(s, p);
        if (n == 0 && *p == '\\' && s->po_string && p + 1 == end && !s->final)
            return;
        if (n) {
            output *out = s->out;
            if (out && n == 1 && out->length < out->capacity)
                out->data[out->length++] = (char)*p;
            else
                put(out, p, n);
            p += n;
            mark_cut(s, cut, p - cut_base);
            continue;
        }
        const unsigned char *fast = fast_word(s, p, end);
        if (fast) {
            p = fast;
            continue;
        }
        const unsigned char *chunk_end = p;
        while (chunk_end < end && !space_at(s, chunk_end))
            chunk_end++;
        if ((size_t)(chunk_end - p) > lat2cyr_long_chunk) {
            // Too long to be text: kept, and so a cut may fall inside it.
            put(s->out, p, chunk_end - p);
            if (chunk_end == end) {
                state->long_chunk = true;
                mark_cut(s, cut, end - cut_base);
            }
            p = chunk_end;
            continue;
        }
        if (chunk_end == end && !s->final)
            return;
        p = convert_chunk(s, p, chunk_end);
        if (s->incomplete)
            return;
    }
}

// A scan up to end, of a PO string or of other text.
scan new_scan(const lat2cyr_lexicon *lexicon, const unsigned char *end,
              bool final, bool po_string, output *out)
{
    return {
        .lexicon = lexicon,
        .end = end,
        .final = final,
        .po_string = po_string,
        .out = out,
        .cut_output = 0,
        .incomplete = false,
        .looked_up = nullptr,
        .looked_up_end = nullptr,
        .looked_up_slot = nullptr,
    };
}

// The closing quote of a PO string that starts at p, else end.
const unsigned char *string_end(const unsigned char *p,
                                const unsigned char *end)
{
    while (p < end && *p != '"')
        p += *p == '\\' && p + 1 < end ? 2 : 1;
    return p;
}

bool keyword(const unsigned char *p, const unsigned char *end, const char *word)
{
    size_t n = strlen(word);
    return starts(p, end, word) && (size_t)(end - p) > n &&
           (p[n] == ' ' || p[n] == '\t' || p[n] == '[' || p[n] == '"');
}

constexpr char latin_language[] = "Language: sr@latin";

// One line of a PO file, or the rest of one after a cut. With cut, only
// finds the last cut point (see lat2cyr_cut).
void convert_po_line(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                     const unsigned char *p, const unsigned char *line_end,
                     const unsigned char *end, bool final, output *out,
                     size_t *cut, const unsigned char *cut_base)
{
    bool string = false;
    if (state->mid_line) {
        string = state->in_string;
    } else {
        const unsigned char *t = p;
        while (t < line_end && (*t == ' ' || *t == '\t'))
            t++;
        const unsigned char *quote =
            (const unsigned char *)memchr(t, '"', line_end - t);
        if (!final && (!quote || quote + 1 >= end))
            return; // not yet known what the line is
        bool empty_string = quote && quote + 1 < line_end && quote[1] == '"';
        if (keyword(t, line_end, "msgstr")) {
            state->in_msgstr = true;
            state->in_msgid = false;
            state->header = state->msgid_empty && !state->context;
            string = quote != nullptr;
        } else if (keyword(t, line_end, "msgid_plural")) {
            state->in_msgstr = state->in_msgid = false;
        } else if (keyword(t, line_end, "msgid")) {
            state->in_msgstr = false;
            state->in_msgid = true;
            state->msgid_empty = empty_string;
        } else if (keyword(t, line_end, "msgctxt")) {
            state->in_msgstr = state->in_msgid = false;
            state->context = true;
        } else if (t < line_end && *t == '"') {
            if (state->in_msgid && !empty_string)
                state->msgid_empty = false;
            string = state->in_msgstr;
        } else {
            // Comments, blank lines: the entry is over.
            if (state->in_msgstr)
                state->context = false;
            state->in_msgstr = state->in_msgid = false;
        }
        if (string) {
            put(out, p, quote + 1 - p);
            p = quote + 1;
            if (state->header) {
                if (!final && (size_t)(end - p) <= sizeof latin_language)
                    return;
                const unsigned char *close = string_end(p, line_end);
                size_t n = sizeof latin_language - 1;
                if ((size_t)(close - p) >= n &&
                    memcmp(p, latin_language, n) == 0 &&
                    (close - p == (ptrdiff_t)n ||
                     starts(p + n, close, "\\n"))) {
                    put(out, "Language: sr", 12);
                    p += n;
                }
                string = false;
            }
        }
    }
    if (string) {
        const unsigned char *close = string_end(p, line_end);
        bool closed = close < line_end;
        scan s = new_scan(lexicon, close, final || closed, true, out);
        convert_text(&s, state, p, cut_base, cut);
        if (cut) {
            if (closed && !s.incomplete)
                *cut = line_end - cut_base;
            return;
        }
        state->in_string = !closed;
        p = close;
    } else {
        state->in_string = false;
    }
    put(out, p, line_end - p);
    if (cut)
        *cut = line_end - cut_base;
}

// The output in the caller's buffer, replaced when it has no room for
// twice the input, what most text needs.
output reused_output(char *buffer, size_t capacity, size_t input_length)
{
    output out = {
        .data = buffer,
        .length = 0,
        .capacity = capacity,
    };
    if (out.capacity < input_length * 2 + 16) {
        free(out.data);
        out.capacity = input_length * 2 + 16;
        out.data = (char *)xmalloc(out.capacity);
    }
    return out;
}

} // namespace

size_t latin_to_cyrillic_into(const lat2cyr_lexicon *lexicon,
                              lat2cyr_state *state, const char *input,
                              size_t input_length, char **buffer,
                              size_t *capacity)
{
    output out = reused_output(*buffer, *capacity, input_length);
    const unsigned char *p = (const unsigned char *)input;
    const unsigned char *end = p + input_length;
    if (!state->po) {
        scan s = new_scan(lexicon, end, true, false, &out);
        convert_text(&s, state, p, p, nullptr);
    } else {
        while (p < end) {
            const unsigned char *newline =
                (const unsigned char *)memchr(p, '\n', end - p);
            const unsigned char *line_end = newline ? newline + 1 : end;
            convert_po_line(lexicon, state, p, line_end, end, true, &out,
                            nullptr, nullptr);
            state->mid_line = newline == nullptr;
            p = line_end;
        }
    }
    if (input_length)
        state->mid_line = input[input_length - 1] != '\n';
    if (!state->mid_line)
        state->long_chunk = false;
    *buffer = out.data;
    *capacity = out.capacity;
    return out.length;
}

char *latin_to_cyrillic(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                        const char *input, size_t input_length,
                        size_t *output_length)
{
    char *buffer = nullptr;
    size_t capacity = 0;
    *output_length = latin_to_cyrillic_into(lexicon, state, input, input_length,
                                            &buffer, &capacity);
    return buffer;
}

size_t lat2cyr_cut(const lat2cyr_lexicon *lexicon, const lat2cyr_state *state,
                   const char *text, size_t length)
{
    lat2cyr_state copy = *state;
    const unsigned char *p = (const unsigned char *)text;
    const unsigned char *end = p + length;
    size_t cut = 0;
    if (!state->po) {
        scan s = new_scan(lexicon, end, false, false, nullptr);
        convert_text(&s, &copy, p, p, &cut);
    } else {
        convert_po_line(lexicon, &copy, p, end, end, false, nullptr, &cut, p);
    }
    return cut;
}

size_t lat2cyr_cut_converted(const lat2cyr_lexicon *lexicon,
                             const lat2cyr_state *state, lat2cyr_state *after,
                             const char *text, size_t length, char **buffer,
                             size_t *capacity, size_t *output_length)
{
    *after = *state;
    if (state->po) {
        // PO lines are cut by what their keywords say, then converted.
        size_t cut = lat2cyr_cut(lexicon, state, text, length);
        if (cut != 0)
            *output_length = latin_to_cyrillic_into(lexicon, after, text, cut,
                                                    buffer, capacity);
        return cut;
    }
    output out = reused_output(*buffer, *capacity, length);
    const unsigned char *p = (const unsigned char *)text;
    scan s = new_scan(lexicon, p + length, false, false, &out);
    size_t cut = 0;
    convert_text(&s, after, p, p, &cut);
    *buffer = out.data;
    *capacity = out.capacity;
    if (cut == 0) {
        *after = *state;
        return 0;
    }
    // What latin_to_cyrillic_into does at the end of a block; the scan
    // stopped at the last cut or touched nothing of the state after it.
    after->mid_line = text[cut - 1] != '\n';
    if (!after->mid_line)
        after->long_chunk = false;
    *output_length = s.cut_output;
    return cut;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The roff mode.
//
// A page is read line by line. A control line's request stays, and so do
// the arguments of every request but those that set text in a font
// (.B, .I, .BR, .IR and their kin), headings and the title; a text line
// is text. Inside text the escapes stay and the font escapes are
// followed: a word in bold is a command or an option unless it is a
// Serbian form, and the page's own name (from .TH) stays wherever it
// stands; the rest, italic metavariables too, is converted as plain text.
// A line is converted whole; one too long to be read whole
// (lat2cyr_long_line) is converted chunk by chunk, so that it may be cut
// at its white space.

#include "lat2cyr/roff.h"

#include "lat2cyr/cut.h"
#include "lat2cyr/lexicon.h"
#include "lat2cyr/word_rules.h"

#include <stdlib.h>
#include <string.h>

namespace lat2cyr_engine {

namespace {

// The fonts as the state holds them (roman is the zeroed state's), and
// the text that stays as it is whatever its font.
enum roff_font : unsigned char {
    font_roman,
    font_bold,
    font_italic,
    font_kept,
};
constexpr unsigned char font_previous = 0xFF;

enum escape_kind : unsigned char {
    escape_other,      // a character or a computation: it stays, as text
    escape_font,       // \f: changes the font
    escape_hyphen,     // \-: starts an option at the start of a chunk
    escape_space,      // \  \~: separates words
    escape_zero_width, // \& \, \/ \| \^ \c \%: no mark between words
    escape_comment,    // \" and \#: the rest of the line
};

struct escape {
    size_t length;
    escape_kind kind;
    unsigned char font;
};

// The font that a font name (the bytes of \fX, \f(XX, \f[...] or .ft)
// selects; an empty name is the previous one.
unsigned char named_font(const unsigned char *p, size_t n)
{
    if (n == 0 || (n == 1 && *p == 'P'))
        return font_previous;
    if (n == 1 && (*p == '3' || *p == '4'))
        return font_bold;
    if (n == 1 && *p == '2')
        return font_italic;
    // Bold, and the constant-width fonts of code (CW, CR, C).
    if (memchr(p, 'B', n) || *p == 'C')
        return font_bold;
    if (memchr(p, 'I', n))
        return font_italic;
    return font_roman;
}

size_t char_length(const unsigned char *p, const unsigned char *end)
{
    uint32_t cp;
    size_t n = decode(p, end, &cp);
    return n ? n : 1;
}

// The length of the name of an escape that takes one (\*x, \*(xx, \*[x]),
// from q after the escape's letter.
size_t name_length(const unsigned char *q, const unsigned char *end)
{
    if (q >= end)
        return 0;
    if (*q == '(')
        return end - q < 3 ? end - q : 3;
    if (*q == '[') {
        const unsigned char *close =
            (const unsigned char *)memchr(q, ']', end - q);
        return close ? close + 1 - q : end - q;
    }
    return char_length(q, end);
}

// The escape at p (a backslash) within a line that ends at end.
escape escape_at(const unsigned char *p, const unsigned char *end)
{
    escape e = {.length = 1, .kind = escape_other, .font = 0};
    if (end - p < 2)
        return e;
    const unsigned char *q = p + 2;
    switch (p[1]) {
    case '"':
    case '#':
        e.length = end - p;
        e.kind = escape_comment;
        return e;
    case 'f': {
        size_t n = name_length(q, end);
        e.length = 2 + n;
        e.kind = escape_font;
        const unsigned char *name = q;
        if (n && (*q == '(' || *q == '[')) {
            bool closed = *q == '[' && q[n - 1] == ']' && n > 1;
            name++;
            n -= 1 + closed;
        }
        e.font = named_font(name, n);
        return e;
    }
    case '(':
        e.length = end - p < 4 ? end - p : 4;
        return e;
    case '[':
        e.length = 1 + name_length(p + 1, end);
        return e;
    case 'n':
        if (q < end && (*q == '+' || *q == '-'))
            q++;
        [[fallthrough]];
    case '*':
    case '$':
    case 'g':
    case 'k':
    case 'm':
    case 'M':
    case 'V':
    case 'Y':
    case 'F':
        e.length = q - p + name_length(q, end);
        return e;
    case 's':
        if (q < end && (*q == '+' || *q == '-'))
            q++;
        if (q < end && (*q == '(' || *q == '[')) {
            q += name_length(q, end);
        } else if (q < end && *q == '\'') {
            const unsigned char *close =
                (const unsigned char *)memchr(q + 1, '\'', end - q - 1);
            q = close ? close + 1 : end;
        } else if (q < end && *q >= '0' && *q <= '9') {
            q += q + 1 < end && *q >= '1' && *q <= '3' && q[1] >= '0' &&
                         q[1] <= '9'
                     ? 2
                     : 1;
        }
        e.length = q - p;
        return e;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'L':
    case 'N':
    case 'R':
    case 'S':
    case 'X':
    case 'Z':
    case 'b':
    case 'h':
    case 'l':
    case 'o':
    case 'v':
    case 'w':
    case 'x': {
        // Delimited: \w'text', \h'1m'.
        if (q >= end) {
            e.length = 2;
            return e;
        }
        const unsigned char *close =
            (const unsigned char *)memchr(q + 1, *q, end - q - 1);
        e.length = (close ? close + 1 : end) - p;
        return e;
    }
    case '-':
        e.length = 2;
        e.kind = escape_hyphen;
        return e;
    case ' ':
    case '~':
        e.length = 2;
        e.kind = escape_space;
        return e;
    case '&':
    case ',':
    case '/':
    case '|':
    case '^':
    case 'c':
    case '%':
    case ':':
    case ')':
        e.length = 2;
        e.kind = escape_zero_width;
        return e;
    default:
        e.length = 1 + char_length(p + 1, end);
        return e;
    }
}

struct font_pair {
    unsigned char *font, *previous;
};

void set_font(font_pair fonts, unsigned char font)
{
    if (font == font_previous) {
        unsigned char f = *fonts.font;
        *fonts.font = *fonts.previous;
        *fonts.previous = f;
        return;
    }
    *fonts.previous = *fonts.font;
    *fonts.font = font;
}

bool blank(unsigned char b)
{
    return b == ' ' || b == '\t';
}

// A walk over roff text: converting into out, or (out null) only
// following the state.
struct roff_scan {
    const lat2cyr_lexicon *lexicon;
    lat2cyr_state *state;
    output *out;
    bool long_line; // text is converted chunk by chunk
    bool english;   // the line is English: its Latin stays
    bool code;      // roman words that are no Serbian form stay, as bold
    bool text_line; // a text line, read whole to tell whether it is English
};

// Plain text from p to end converted on its own.
void convert_fragment(roff_scan *r, const unsigned char *p,
                      const unsigned char *end, output *out)
{
    lat2cyr_state fragment = {};
    // Of a long line no fragment is English; a text line was read whole
    // for that, and was not (else its Latin stays): reading its fragments
    // again found a few more and cost a tenth of the time.
    fragment.long_line = r->long_line || r->text_line;
    scan s = new_scan(r->lexicon, end, true, out);
    convert_text(&s, &fragment, p, p, nullptr);
}

// Escapes that stand for a character of the text: inside text they are
// read as that character, so that the rules see the compound (64\-bit)
// or the quotes (\(aqleft\(aq) around a word.
struct character_escape {
    const char *escape, *character;
};

constexpr character_escape character_escapes[] = {
    {"\\-", "-"},
    {"\\(aq", "'"},
    {"\\[aq]", "'"},
    {"\\(dq", "\""},
    {"\\[dq]", "\""},
    {"\\(lq", "\xE2\x80\x9C"},
    {"\\(rq", "\xE2\x80\x9D"},
    {"\\(oq", "\xE2\x80\x98"},
    {"\\(cq", "\xE2\x80\x99"},
    {"\\(Bq", "\xE2\x80\x9E"},
    {nullptr, nullptr},
};

// The character escape at p, a backslash, else null.
const character_escape *character_escape_at(const unsigned char *p,
                                            const unsigned char *end)
{
    if (end - p < 2 || (p[1] != '-' && p[1] != '(' && p[1] != '['))
        return nullptr;
    for (const character_escape *e = character_escapes; e->escape; e++)
        if (e->escape[1] == (char)p[1] && starts(p, end, e->escape))
            return e;
    return nullptr;
}

// The character that a character escape may stand for at p, else null.
const character_escape *escaped_character_at(const unsigned char *p,
                                             const unsigned char *end)
{
    unsigned char b = *p;
    if (b != '-' && b != '\'' && b != '"' && b != 0xE2)
        return nullptr;
    for (const character_escape *e = character_escapes; e->escape; e++)
        if (starts(p, end, e->character))
            return e;
    return nullptr;
}

// Plain text from p to end with character escapes in it: converted with
// each escape read as its character, then written with the escapes in the
// places of the characters they stood for. The conversion keeps such
// characters as they are; were one lost, the parts between the escapes
// are converted apart.
void convert_with_escapes(roff_scan *r, const unsigned char *p,
                          const unsigned char *end)
{
    unsigned char view[lat2cyr_long_line];
    // For each such character of the view, by its place among them, the
    // escape it was written with (null: itself).
    const character_escape *written[lat2cyr_long_line / 2];
    const char *characters[lat2cyr_long_line / 2];
    size_t length = 0, marked = 0;
    bool fits = (size_t)(end - p) <= sizeof view;
    for (const unsigned char *q = p; fits && q < end;) {
        const character_escape *e = nullptr;
        const char *character = nullptr;
        size_t n = 1;
        if (*q == '\\' && (e = character_escape_at(q, end))) {
            character = e->character;
            n = strlen(e->escape);
        } else if (const character_escape *c = escaped_character_at(q, end)) {
            character = c->character;
            n = strlen(character);
        }
        if (character && marked == sizeof written / sizeof *written) {
            fits = false;
            break;
        }
        if (character) {
            characters[marked] = character;
            written[marked++] = e;
            size_t k = strlen(character);
            memcpy(view + length, character, k);
            length += k;
        } else {
            view[length++] = *q;
        }
        q += n;
    }
    output converted = {};
    if (fits) {
        convert_fragment(r, view, view + length, &converted);
        const unsigned char *o = (const unsigned char *)converted.data;
        const unsigned char *o_end = o + converted.length;
        // The same characters again, in the same order.
        size_t k = 0;
        bool same = true;
        for (const unsigned char *q = o; same && q < o_end; q++)
            if (const character_escape *c = escaped_character_at(q, o_end)) {
                same = k < marked && characters[k++] == c->character;
                q += strlen(c->character) - 1;
            }
        if (same && k == marked) {
            k = 0;
            const unsigned char *copied = o;
            for (const unsigned char *q = o; q < o_end;) {
                const character_escape *c = escaped_character_at(q, o_end);
                if (!c) {
                    q++;
                    continue;
                }
                const character_escape *e = written[k++];
                if (e) {
                    put(r->out, copied, q - copied);
                    put(r->out, e->escape, strlen(e->escape));
                    copied = q + strlen(c->character);
                }
                q += strlen(c->character);
            }
            put(r->out, copied, o_end - copied);
            free(converted.data);
            return;
        }
    }
    free(converted.data);
    for (const unsigned char *q = p; q < end;) {
        const unsigned char *escape = q;
        const character_escape *e = nullptr;
        while (escape < end &&
               !(*escape == '\\' && (e = character_escape_at(escape, end))))
            escape++;
        convert_fragment(r, q, escape, r->out);
        if (escape == end)
            break;
        put(r->out, escape, strlen(e->escape));
        q = escape + strlen(e->escape);
    }
}

// Text of roman or italic type from p to end.
void convert_text_run(roff_scan *r, const unsigned char *p,
                      const unsigned char *end)
{
    if (p == end)
        return;
    if (memchr(p, '\\', end - p))
        convert_with_escapes(r, p, end);
    else
        convert_fragment(r, p, end, r->out);
}

// The length of a size with its unit at p (1K, 234M, 1.1G, 4KiB, 2MB),
// which stays Latin as the program reads and writes it; else 0.
size_t size_length(const unsigned char *p, const unsigned char *end)
{
    const unsigned char *q = p;
    while (q < end && *q >= '0' && *q <= '9')
        q++;
    if (q > p && q + 1 < end && *q == '.' && q[1] >= '0' && q[1] <= '9')
        for (q++; q < end && *q >= '0' && *q <= '9';)
            q++;
    if (q == p || q == end || !memchr("KMGTPEZY", *q, 8))
        return 0;
    q++;
    if (end - q >= 2 && q[0] == 'i' && q[1] == 'B')
        q += 2;
    else if (q < end && *q == 'B')
        q++;
    if (q < end && (is_ascii_word(*q) || *q >= 0x80))
        return 0;
    return q - p;
}

// Text of roman or italic type from p to end, its sizes kept.
void convert_sizes(roff_scan *r, const unsigned char *p,
                   const unsigned char *end)
{
    const unsigned char *text = p;
    for (const unsigned char *q = p; q < end; q++) {
        if (*q < '0' || *q > '9' ||
            (q > p && (is_ascii_word(q[-1]) || q[-1] >= 0x80 || q[-1] == '.' ||
                       q[-1] == '\\')))
            continue;
        size_t n = size_length(q, end);
        if (!n)
            continue;
        convert_text_run(r, text, q);
        put(r->out, q, n);
        q += n - 1;
        text = q + 1;
    }
    convert_text_run(r, text, end);
}

// Whether a word in bold is text: a Serbian form that is no English word.
bool bold_text(const lat2cyr_lexicon *lexicon, const unsigned char *word,
               const unsigned char *end)
{
    size_t n = end - word;
    if (n > longest_word)
        return false;
    unsigned char lower[longest_word];
    lower_word(word, n, lower);
    return lexicon_serbian_form(lexicon, lower, n) &&
           lexicon_english(lexicon, lower, n) == not_english;
}

// Whether a word is two or more capital letters, digits after them.
bool capitals(const unsigned char *p, const unsigned char *end)
{
    size_t letters = 0;
    for (; p < end && *p >= 'A' && *p <= 'Z'; p++)
        letters++;
    while (p < end && *p >= '0' && *p <= '9')
        p++;
    return letters > 1 && p == end;
}

// Whether the text from p to end is one English word that is no Serbian
// form, with a small letter.
bool english_word(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                  const unsigned char *end)
{
    size_t n = end - p;
    if (n == 0 || n > longest_word)
        return false;
    bool small = false;
    for (const unsigned char *q = p; q < end; q++) {
        if (!is_ascii_letter(*q))
            return false;
        small = small || (*q >= 'a' && *q <= 'z');
    }
    // A metavariable in capitals is converted (DIR, SIG).
    if (!small)
        return false;
    unsigned char lower[longest_word];
    lower_word(p, n, lower);
    return lexicon_english(lexicon, lower, n) == english_alone;
}

// Text without escapes from p to end, in the font.
void put_text(roff_scan *r, const unsigned char *p, const unsigned char *end,
              unsigned char font)
{
    if (!r->out || p == end)
        return;
    if (r->english || font == font_kept) {
        put(r->out, p, end - p);
        return;
    }
    if (font == font_roman && !r->code) {
        convert_sizes(r, p, end);
        return;
    }
    if (font == font_italic) {
        // A metavariable of several words: each is text.
        while (p < end) {
            const unsigned char *underscore =
                (const unsigned char *)memchr(p, '_', end - p);
            const unsigned char *part_end = underscore ? underscore : end;
            if (english_word(r->lexicon, p, part_end))
                put(r->out, p, part_end - p);
            else
                convert_sizes(r, p, part_end);
            put(r->out, part_end, underscore ? 1 : 0);
            p = underscore ? underscore + 1 : end;
        }
        return;
    }
    while (p < end) {
        size_t n = word_char(p, end);
        if (*p == '\\') {
            n = escape_at(p, end).length;
            put(r->out, p, n);
            p += n;
            continue;
        }
        if (!n) {
            n = char_length(p, end);
            put(r->out, p, n);
            p += n;
            continue;
        }
        const unsigned char *word_end = p + n;
        while (word_end < end && (n = word_char(word_end, end)))
            word_end += n;
        // In a tag, a word in capitals is a metavariable (ARG1).
        if (bold_text(r->lexicon, p, word_end) ||
            (font == font_roman && capitals(p, word_end)))
            convert_fragment(r, p, word_end, r->out);
        else
            put(r->out, p, word_end - p);
        p = word_end;
    }
}

// The end of a name of code in Serbian quotes at p, the opening quote
// („base64“, „RFC4648“, „url\-safe“), which stays as it is: ASCII without
// white space, its hyphens escaped or not, with a digit beside a letter
// or a run of letters that is no Serbian form. Else null.
const unsigned char *quoted_code_end(const lat2cyr_lexicon *lexicon,
                                     const unsigned char *p,
                                     const unsigned char *end)
{
    if (end - p < 7 || memcmp(p, "\xE2\x80\x9E", 3) != 0)
        return nullptr;
    const unsigned char *word = p + 3, *q = word;
    bool code = false;
    while (q < end && *q < 0x80 && !blank(*q) && *q != '"') {
        if (*q == '\\') {
            if (escape_at(q, end).kind != escape_hyphen)
                return nullptr;
            q += 2;
            continue;
        }
        if (!is_ascii_letter(*q)) {
            q++;
            continue;
        }
        const unsigned char *run = q;
        while (q < end && is_ascii_letter(*q))
            q++;
        size_t n = q - run;
        bool digit = (run > word && run[-1] >= '0' && run[-1] <= '9') ||
                     (q < end && *q >= '0' && *q <= '9');
        unsigned char lower[longest_word];
        if (n <= longest_word)
            lower_word(run, n, lower);
        // One letter alone may be a letter of the text as well.
        code = code || digit || n > longest_word ||
               (n > 1 && !lexicon_serbian_form(lexicon, lower, n));
    }
    if (!code || end - q < 3 || memcmp(q, "\xE2\x80\x9C", 3) != 0)
        return nullptr;
    return q + 3;
}

// The name of an option after its hyphens, from p to end, which stays;
// one with a letter outside ASCII is a metavariable (-ŠIRINA), text in
// the font. Else text in the font.
void put_option_or_text(roff_scan *r, const unsigned char *p,
                        const unsigned char *end, bool option,
                        unsigned char font)
{
    if (option) {
        const unsigned char *q = p;
        while (q < end && *q < 0x80)
            q++;
        if (q == end)
            font = font_kept;
    }
    put_text(r, p, end, font);
}

// Whether p, after a hyphen, escaped or not, goes on a word that starts
// before it (bug\-diffutils@gnu.org), from boundary, where a word may start.
bool inside_compound(const unsigned char *boundary, const unsigned char *p)
{
    if (p[-1] != '-')
        return false;
    const unsigned char *q = p - 1;
    if (q > boundary && q[-1] == '\\')
        q--;
    return q > boundary && (is_ascii_word(q[-1]) || q[-1] >= 0x80);
}

// The length of the name at p, spelt in any case, its hyphens escaped or
// not, and ending there; else 0.
size_t name_at(const char *name, size_t length, const unsigned char *p,
               const unsigned char *end)
{
    const unsigned char *q = p;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c == '-' && q + 1 < end && q[0] == '\\' && q[1] == '-') {
            q += 2;
            continue;
        }
        if (q == end || (*q | 0x20) != (c | 0x20) ||
            (is_ascii_letter(c) != is_ascii_letter(*q)) ||
            (!is_ascii_letter(c) && *q != c))
            return 0;
        q++;
    }
    if (q < end && (is_ascii_word(*q) || *q >= 0x80))
        return 0;
    return q - p;
}

// Converts, or walks over, roff text from p to end (a line without its
// line end, a chunk of a long line or a request's argument), in the fonts,
// which its escapes change.
void roff_text(roff_scan *r, const unsigned char *p, const unsigned char *end,
               font_pair fonts)
{
    if (!r->out && !r->long_line) {
        // Only the fonts go on to what follows.
        const unsigned char *q = p;
        while ((q = (const unsigned char *)memchr(q, '\\', end - q))) {
            escape e = escape_at(q, end);
            if (e.kind == escape_font)
                set_font(fonts, e.font);
            q += e.length;
        }
        return;
    }
    const lat2cyr_state *state = r->state;
    unsigned name_start =
        state->name_length ? (unsigned char)state->name[0] | 0x20 : 0x100;
    unsigned package_start =
        state->package_length ? (unsigned char)state->package[0] | 0x20 : 0x100;
    const unsigned char *text = p;       // the text not yet written
    const unsigned char *boundary = p;   // a word may start here
    const unsigned char *chunk_from = p; // an escape here starts a chunk
    bool option = false;
    while (p < end) {
        unsigned char b = *p;
        if (b != '\\' && (b | 0x20) != name_start &&
            (b | 0x20) != package_start && b != 0xE2 &&
            !(option && (blank(b) || b == '='))) {
            p++;
            continue;
        }
        if (b == '\\') {
            escape e = escape_at(p, end);
            unsigned char before = p > chunk_from ? p[-1] : ' ';
            bool chunk_start = p == chunk_from || blank(before) ||
                               before == '[' || before == '(' ||
                               before == '|' || before == '"' || before == '/';
            if (!option && (e.kind == escape_hyphen
                                ? !chunk_start
                                : character_escape_at(p, end) != nullptr)) {
                p += e.length; // a character of the text
                continue;
            }
            put_option_or_text(r, text, p, option, *fonts.font);
            put(r->out, p, e.length);
            switch (e.kind) {
            case escape_font:
                set_font(fonts, e.font);
                option = false;
                if (chunk_start)
                    chunk_from = p + e.length;
                break;
            case escape_hyphen:
                // -o, --option: stays up to the end of the chunk.
                option = true;
                break;
            case escape_space:
                option = false;
                chunk_from = p + e.length;
                break;
            case escape_zero_width:
                if (chunk_start)
                    chunk_from = p + e.length;
                break;
            case escape_comment:
                if (r->long_line)
                    r->state->roff_raw_rest = true;
                break;
            case escape_other:
                break;
            }
            p += e.length;
            text = boundary = p;
            continue;
        }
        if (b == 0xE2) {
            const unsigned char *quoted =
                option ? nullptr : quoted_code_end(r->lexicon, p, end);
            if (quoted) {
                put_text(r, text, p, *fonts.font);
                put(r->out, p, quoted - p);
                p = text = boundary = quoted;
            } else {
                p++;
            }
            continue;
        }
        if (option && (blank(b) || b == '=')) {
            // The value after "=" is text.
            put_option_or_text(r, text, p, true, *fonts.font);
            text = p;
            option = false;
            p++;
            continue;
        }
        if (!option &&
            (p == boundary || (p[-1] < 0x80 && !is_ascii_word(p[-1]) &&
                               !inside_compound(boundary, p)))) {
            size_t n = name_at(state->name, state->name_length, p, end);
            if (!n)
                n = name_at(state->package, state->package_length, p, end);
            if (n) {
                put_text(r, text, p, *fonts.font);
                put(r->out, p, n);
                p += n;
                text = p;
                continue;
            }
        }
        p++;
    }
    put_option_or_text(r, text, end, option, *fonts.font);
}

// Whether a short text line is English, read with its escapes left out.
bool english_text_line(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                       const unsigned char *end)
{
    unsigned char view[512];
    size_t n = 0;
    while (p < end && n < sizeof view) {
        if (*p != '\\') {
            view[n++] = *p++;
            continue;
        }
        escape e = escape_at(p, end);
        if (e.kind == escape_hyphen)
            view[n++] = '-';
        else if (e.kind != escape_zero_width && e.kind != escape_font)
            view[n++] = ' ';
        p += e.length;
    }
    return english_line(lexicon, view, view + n, syntax_at);
}

// The end of the holder of a copyright from p, a text line that states
// one (Copyright \(co 2022 Free Software Foundation, Inc.): the holder's
// name is written as its holder writes it, up to the end of its sentence.
// Else p.
const unsigned char *copyright_end(const unsigned char *p,
                                   const unsigned char *end)
{
    static const char word[] = "Copyright";
    size_t n = sizeof word - 1;
    if ((size_t)(end - p) <= n || memcmp(p, word, n) != 0 || !blank(p[n]))
        return p;
    const unsigned char *q = p + n;
    while (q < end) {
        if (*q == '\\') {
            q += escape_at(q, end).length;
            continue;
        }
        if (*q == '.' && (q + 1 == end || blank(q[1])))
            return q + 1;
        q++;
    }
    return end;
}

// Whether the text line from p to end has an odd number of \(aq quotes.
bool odd_quotes(const unsigned char *p, const unsigned char *end)
{
    bool odd = false;
    while ((p = (const unsigned char *)memchr(p, '\\', end - p))) {
        size_t n = escape_at(p, end).length;
        odd ^= n == 4 && memcmp(p, "\\(aq", 4) == 0;
        p += n;
    }
    return odd;
}

// The end of the word that closes a quotation a line before, at the start
// of the text line p (invocation\(aq): an English word, which stays as a
// quoted one does. Else p.
const unsigned char *quoted_word_end(const lat2cyr_lexicon *lexicon,
                                     const unsigned char *p,
                                     const unsigned char *end)
{
    const unsigned char *q = p;
    while (q < end && is_ascii_letter(*q))
        q++;
    if (end - q < 4 || memcmp(q, "\\(aq", 4) != 0 ||
        !english_word(lexicon, p, q))
        return p;
    return q;
}

// Whether a text line is the line of the NAME section (ls \- list
// directory contents) that a translation left in English: names, then
// "\-" and a description that is English.
bool english_name_line(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                       const unsigned char *end)
{
    const unsigned char *q = p;
    while (q < end && *q < 0x80 && *q != '\\')
        q++;
    if (q == p || end - q < 4 || memcmp(q - 1, " \\- ", 4) != 0)
        return false;
    return english_text_line(lexicon, q + 3, end);
}

// How the words of a line are read as English.
enum english_reading : unsigned char {
    // A heading that a translation left in English: every word English.
    every_word_english,
    // A text line that goes on with English in a paragraph that English
    // began: no word that is Serbian and no English; the others may be
    // names and acronyms (USASI, 8859).
    no_serbian_word,
};

// Whether the words of ASCII letters of a line read as English by the
// rule, with one English word that is no Serbian form among them; a
// letter outside ASCII (a Serbian letter) says no.
bool english_words(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                   const unsigned char *end, english_reading reading)
{
    bool alone = false;
    while (p < end) {
        if (*p == '\\') {
            p += escape_at(p, end).length;
            continue;
        }
        if (*p >= 0x80)
            return false;
        if (!is_ascii_letter(*p)) {
            p++;
            continue;
        }
        const unsigned char *word = p;
        while (p < end && is_ascii_letter(*p))
            p++;
        size_t n = p - word;
        if (n > longest_word) {
            if (reading == every_word_english)
                return false;
            continue;
        }
        unsigned char lower[longest_word];
        lower_word(word, n, lower);
        lexicon_english_kind kind = lexicon_english(lexicon, lower, n);
        if (kind == not_english && (reading == every_word_english ||
                                    lexicon_serbian_form(lexicon, lower, n)))
            return false;
        alone = alone || kind == english_alone;
    }
    return alone;
}

// What a request does with its arguments.
enum request_kind : unsigned char {
    request_kept,       // they stay (the default)
    request_font,       // text in one font: .B, .I; none: the next line
    request_alternate,  // text in two fonts by turns: .BR, .IR
    request_text,       // text: .SH, .SS
    request_first_text, // the first is text: .IP
    request_tag,        // .TP: the next line is a tag, a term of code
    request_no_fill,    // .nf, .EX: lines of code follow
    request_fill,       // .fi, .EE: text follows
    request_title,      // .TH: the page's name, then text
    request_set_font,   // .ft
    request_definition, // a macro's body follows, up to ".."
    request_table,      // a table's options and format follow
    request_link,       // .MT, .UR: without an address, the text is one
    request_link_end,   // .ME, .UE
};

struct request_rule {
    const char *name;
    request_kind kind;
    unsigned char fonts[2];
};

constexpr request_rule request_rules[] = {
    {.name = "B", .kind = request_font, .fonts = {font_bold, font_bold}},
    {.name = "I", .kind = request_font, .fonts = {font_italic, font_italic}},
    {.name = "SB", .kind = request_font, .fonts = {font_bold, font_bold}},
    {.name = "SM", .kind = request_font, .fonts = {font_roman, font_roman}},
    {.name = "BR", .kind = request_alternate, .fonts = {font_bold, font_roman}},
    {.name = "RB", .kind = request_alternate, .fonts = {font_roman, font_bold}},
    {.name = "BI",
     .kind = request_alternate,
     .fonts = {font_bold, font_italic}},
    {.name = "IB",
     .kind = request_alternate,
     .fonts = {font_italic, font_bold}},
    {.name = "IR",
     .kind = request_alternate,
     .fonts = {font_italic, font_roman}},
    {.name = "RI",
     .kind = request_alternate,
     .fonts = {font_roman, font_italic}},
    {.name = "SH", .kind = request_text, .fonts = {}},
    {.name = "SS", .kind = request_text, .fonts = {}},
    {.name = "IP", .kind = request_first_text, .fonts = {}},
    {.name = "TP", .kind = request_tag, .fonts = {}},
    {.name = "nf", .kind = request_no_fill, .fonts = {}},
    {.name = "EX", .kind = request_no_fill, .fonts = {}},
    {.name = "fi", .kind = request_fill, .fonts = {}},
    {.name = "EE", .kind = request_fill, .fonts = {}},
    {.name = "TH", .kind = request_title, .fonts = {}},
    {.name = "ft", .kind = request_set_font, .fonts = {}},
    {.name = "de", .kind = request_definition, .fonts = {}},
    {.name = "de1", .kind = request_definition, .fonts = {}},
    {.name = "am", .kind = request_definition, .fonts = {}},
    {.name = "am1", .kind = request_definition, .fonts = {}},
    {.name = "ig", .kind = request_definition, .fonts = {}},
    {.name = "TS", .kind = request_table, .fonts = {}},
    {.name = "MT", .kind = request_link, .fonts = {}},
    {.name = "UR", .kind = request_link, .fonts = {}},
    {.name = "ME", .kind = request_link_end, .fonts = {}},
    {.name = "UE", .kind = request_link_end, .fonts = {}},
    {.name = nullptr, .kind = request_kept, .fonts = {}},
};

const request_rule *find_request(const unsigned char *name, size_t n)
{
    const request_rule *rule = request_rules;
    for (; rule->name; rule++)
        if (rule->name[0] == (char)name[0] && strlen(rule->name) == n &&
            memcmp(rule->name, name, n) == 0)
            break;
    return rule;
}

// The page's name from the first argument of .TH, its escaped hyphens
// plain, when it fits.
void keep_page_name(lat2cyr_state *state, const unsigned char *p,
                    const unsigned char *end)
{
    size_t n = 0;
    while (p < end) {
        if (*p == '\\') {
            escape e = escape_at(p, end);
            if (e.kind == escape_hyphen && n < sizeof state->name)
                state->name[n++] = '-';
            else if (e.kind != escape_zero_width && e.kind != escape_font)
                n = sizeof state->name; // not a plain name
            p += e.length;
            continue;
        }
        if (n < sizeof state->name)
            state->name[n] = (char)*p;
        n++, p++;
    }
    state->name_length = n < sizeof state->name ? (unsigned char)n : 0;
    state->package_length = 0;
}

// The package's name from the source that .TH names (GNU coreutils 9.1):
// its first word of small letters that is no Serbian form.
void keep_package_name(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                       const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const unsigned char *word = p;
        bool small = false;
        while (p < end && (is_ascii_word(*p) || *p == '-')) {
            small = small || (*p >= 'a' && *p <= 'z');
            p++;
        }
        size_t n = p - word;
        if (small && n >= 3 && n <= sizeof state->package &&
            !bold_text(lexicon, word, p)) {
            memcpy(state->package, word, n);
            state->package_length = (unsigned char)n;
            return;
        }
        if (p == word)
            p++;
    }
}

// One argument of a request by its rule.
void request_argument(roff_scan *r, const request_rule *rule, size_t index,
                      const unsigned char *p, const unsigned char *end)
{
    unsigned char font = font_roman, previous = font_roman;
    bool code = false;
    switch (rule->kind) {
    case request_font:
    case request_alternate:
        font = rule->fonts[index % 2];
        break;
    case request_title:
        if (index == 0) {
            keep_page_name(r->state, p, end);
            font = font_kept;
        }
        // The fourth names the source, a package: its names are code, and
        // the package's name stays Latin in the page.
        code = index == 3;
        if (code)
            keep_package_name(r->lexicon, r->state, p, end);
        break;
    case request_first_text:
        if (index > 0)
            font = font_kept;
        break;
    case request_set_font:
        if (index == 0)
            set_font({&r->state->font, &r->state->previous_font},
                     named_font(p, end - p));
        font = font_kept;
        break;
    case request_text:
        if (english_words(r->lexicon, p, end, every_word_english))
            font = font_kept;
        break;
    default:
        font = font_kept;
        break;
    }
    if (font == font_kept) {
        put(r->out, p, end - p);
        return;
    }
    r->code = code;
    roff_text(r, p, end, {&font, &previous});
    r->code = false;
}

// The end of a request's argument that starts at p, not quoted.
const unsigned char *argument_end(const unsigned char *p,
                                  const unsigned char *end, bool quoted)
{
    while (p < end) {
        if (*p == '\\') {
            p += escape_at(p, end).length;
            continue;
        }
        if (quoted && *p == '"') {
            if (p + 1 < end && p[1] == '"') {
                p += 2; // a quote inside
                continue;
            }
            return p;
        }
        if (!quoted && blank(*p))
            return p;
        p++;
    }
    return end;
}

// A control line from p (at its control character) to its end.
void roff_request(roff_scan *r, const unsigned char *p,
                  const unsigned char *end)
{
    const unsigned char *name = p + 1;
    while (name < end && blank(*name))
        name++;
    const unsigned char *name_end = name;
    while (name_end < end && !blank(*name_end) && *name_end != '\\')
        name_end++;
    const request_rule *rule =
        name_end > name ? find_request(name, name_end - name) : request_rules;
    if (rule->kind != request_font && rule->kind != request_alternate &&
        rule->kind != request_set_font)
        r->state->roff_english = false;
    if (rule->kind == request_tag)
        r->state->roff_tag = true;
    if (rule->kind == request_no_fill || rule->kind == request_fill)
        r->state->roff_no_fill = rule->kind == request_no_fill;
    if (rule->kind == request_link || rule->kind == request_link_end) {
        // A link whose address is missing shows its text as the address.
        const unsigned char *q = name_end;
        while (q < end && blank(*q))
            q++;
        r->state->roff_address = rule->kind == request_link && q == end;
        put(r->out, p, end - p);
        return;
    }
    if (name_end == name || rule->kind == request_kept ||
        rule->kind == request_tag || rule->kind == request_no_fill ||
        rule->kind == request_fill || rule->kind == request_definition ||
        rule->kind == request_table) {
        put(r->out, p, end - p);
        if (rule->name && rule->kind == request_definition)
            r->state->roff_definition = true;
        if (rule->name && rule->kind == request_table)
            r->state->roff_table = true;
        return;
    }
    put(r->out, p, name_end - p);
    p = name_end;
    size_t index = 0;
    for (;;) {
        const unsigned char *q = p;
        while (q < end && blank(*q))
            q++;
        put(r->out, p, q - p);
        p = q;
        if (p == end)
            break;
        bool quoted = *p == '"';
        const unsigned char *arg = p + quoted;
        const unsigned char *arg_end = argument_end(arg, end, quoted);
        put(r->out, p, arg - p);
        request_argument(r, rule, index++, arg, arg_end);
        p = arg_end;
        if (quoted && p < end) {
            put(r->out, p, 1);
            p++;
        }
    }
    if (index == 0 && rule->kind == request_font)
        r->state->next_line_font = rule->fonts[0] + 1;
    if (index == 0 && rule->kind == request_set_font)
        set_font({&r->state->font, &r->state->previous_font}, font_previous);
}

// Whether the line ends in an escaped line end.
bool continues(const unsigned char *start, const unsigned char *end)
{
    size_t backslashes = 0;
    while (end > start && end[-1] == '\\')
        end--, backslashes++;
    return backslashes % 2 == 1;
}

// A line read whole, from p to end, without its line end.
void roff_line(roff_scan *r, const unsigned char *p, const unsigned char *end)
{
    lat2cyr_state *state = r->state;
    // A text line goes on in the next line after an escaped line end; a
    // request's next line (the body of .if t \{\) is read as ever.
    bool continued = state->roff_continued;
    state->roff_continued = false;
    if (state->roff_definition || state->roff_table) {
        put(r->out, p, end - p);
        if (state->roff_definition && starts(p, end, ".."))
            state->roff_definition = false;
        const unsigned char *last = end;
        while (last > p && blank(last[-1]))
            last--;
        if (state->roff_table && last > p && last[-1] == '.')
            state->roff_table = false;
        return;
    }
    if (!continued && p < end && (*p == '.' || *p == '\'')) {
        roff_request(r, p, end);
        return;
    }
    if (state->roff_address) {
        put(r->out, p, end - p);
        return;
    }
    unsigned char font = state->font, previous = state->previous_font;
    font_pair fonts = {&state->font, &state->previous_font};
    if (state->next_line_font) {
        font = state->next_line_font - 1;
        fonts = {&font, &previous};
        state->next_line_font = 0;
    }
    state->roff_continued = continues(p, end);
    // Only the conversion reads the words: a walk for the cut (out null)
    // leaves the state it works on.
    bool english =
        r->out && (english_text_line(r->lexicon, p, end) ||
                   english_name_line(r->lexicon, p, end) ||
                   (state->roff_english &&
                    english_words(r->lexicon, p, end, no_serbian_word)));
    state->roff_english = english && p < end;
    r->english = english;
    r->code = state->roff_tag || state->roff_no_fill;
    r->text_line = true;
    state->roff_tag = false;
    bool quoted = state->roff_quoted;
    state->roff_quoted = quoted != odd_quotes(p, end);
    if (!r->english && !r->code) {
        const unsigned char *holder_end =
            quoted ? quoted_word_end(r->lexicon, p, end)
                   : copyright_end(p, end);
        r->english = true;
        roff_text(r, p, holder_end, fonts);
        r->english = false;
        p = holder_end;
    }
    roff_text(r, p, end, fonts);
    r->english = r->code = false;
    r->text_line = false;
}

// What a line end does to the state of a long line.
void end_long_line(lat2cyr_state *state)
{
    state->long_line = state->mid_line = false;
    state->long_chunk = state->roff_raw_rest = false;
    state->roff_table = state->roff_continued = false;
    state->roff_quoted = state->roff_english = false;
}

// A line too long to be read whole, from p, where it starts (line_start)
// or where a cut left it (line_start null). Returns after its line end,
// or null when the text ended first; *cut, when asked for, is then the
// last point from base where the line may be cut: after white space or
// inside a run kept as it is, past the length of a short line.
const unsigned char *roff_long_line(roff_scan *r, const unsigned char *p,
                                    const unsigned char *end, bool final,
                                    const unsigned char *line_start,
                                    const unsigned char *base, size_t *cut)
{
    lat2cyr_state *state = r->state;
    if (line_start) {
        state->long_line = state->mid_line = true;
        state->next_line_font = 0;
        state->roff_raw_rest =
            state->roff_definition || state->roff_table ||
            (!state->roff_continued && state->roff_address) ||
            (!state->roff_continued && (*p == '.' || *p == '\''));
    }
    r->long_line = true;
    auto mark = [&](const unsigned char *q) {
        if (cut &&
            (!line_start || (size_t)(q - line_start) >= lat2cyr_long_line))
            *cut = q - base;
    };
    const unsigned char *newline =
        (const unsigned char *)memchr(p, '\n', end - p);
    const unsigned char *line_end = newline ? newline : end;
    while (p < line_end) {
        if (state->roff_raw_rest || state->long_chunk) {
            const unsigned char *q = p;
            if (state->roff_raw_rest)
                q = line_end;
            while (q < line_end && !blank(*q))
                q++;
            put(r->out, p, q - p);
            p = q;
            if (p == end) {
                mark(p);
                break;
            }
            state->long_chunk = false;
            continue;
        }
        if (blank(*p)) {
            put(r->out, p, 1);
            p++;
            mark(p);
            continue;
        }
        const unsigned char *chunk_end = p;
        while (chunk_end < line_end && !blank(*chunk_end) &&
               (size_t)(chunk_end - p) <= lat2cyr_long_chunk)
            chunk_end++;
        if ((size_t)(chunk_end - p) > lat2cyr_long_chunk) {
            // Too long to be text: it stays, and may be cut anywhere.
            state->long_chunk = true;
            continue;
        }
        if (chunk_end == end && !final)
            break; // the chunk may go on
        roff_text(r, p, chunk_end, {&state->font, &state->previous_font});
        p = chunk_end;
    }
    r->long_line = false;
    if (!newline)
        return nullptr;
    put(r->out, newline, 1);
    end_long_line(state);
    if (cut)
        *cut = newline + 1 - base;
    return newline + 1;
}

} // namespace

void convert_roff(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                  const unsigned char *p, const unsigned char *end, bool final,
                  output *out, size_t *cut)
{
    roff_scan r = {.lexicon = lexicon,
                   .state = state,
                   .out = out,
                   .long_line = false,
                   .english = false,
                   .code = false,
                   .text_line = false};
    const unsigned char *base = p;
    if (state->mid_line && state->long_line && p < end) {
        p = roff_long_line(&r, p, end, final, nullptr, base, cut);
        if (!p)
            return;
    }
    while (p < end) {
        size_t room = end - p;
        size_t n = room < lat2cyr_long_line ? room : lat2cyr_long_line;
        const unsigned char *newline =
            (const unsigned char *)memchr(p, '\n', n);
        if (!newline && n == lat2cyr_long_line) {
            p = roff_long_line(&r, p, end, final, p, base, cut);
            if (!p)
                return;
            continue;
        }
        if (!newline && !final)
            return; // not yet known what the line is
        const unsigned char *line_end = newline ? newline : end;
        roff_line(&r, p, line_end);
        p = line_end;
        if (newline) {
            put(out, newline, 1);
            p++;
        }
        if (cut)
            *cut = p - base;
    }
}

} // namespace lat2cyr_engine

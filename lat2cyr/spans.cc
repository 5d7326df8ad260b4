// SPDX-License-Identifier: GPL-3.0-or-later
// The spans copied as they are inside a chunk.

#include "lat2cyr/spans.h"

#include "lat2cyr/word_rules.h"

#include <string.h>

namespace lat2cyr_engine {

namespace {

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
    }
    return 0;
}

// A printf conversion, positional or not, with flags, width, precision and
// length, or a strftime one: "%s", "%1$d", "%-5.2f", "%'d", "%(name)s".
//
// printf allows a blank among the flags ("% d"), but prose puts a blank
// after a percent sign all the time ("50% završeno", "99% i više"), and
// the letter after it reads as a conversion or a length: every Serbian
// word of one letter (a, e, i, o, u, s, c) is one. The catalogues have no
// directive with a blank flag, and a directive that has one also gives a
// width ("% 5d", "% .2f", "% *d"), which prose never does; so a blank
// counts only before digits or a star.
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
    bool blank = false;
    while (*q == '-' || *q == '+' || *q == ' ' || *q == '#' || *q == '0' ||
           *q == '\'' || *q == 'I') {
        blank = blank || *q == ' ';
        q++;
        NEED;
    }
    bool width = false;
    while ((*q >= '0' && *q <= '9') || *q == '*' || *q == '$' || *q == '.') {
        width = width || *q != '.';
        q++;
        NEED;
    }
    if (blank && !width)
        return 0;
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
    for (const unsigned char *q = name; q < name_end; q++)
        if (is_foreign_ascii(*q) || *q == ':')
            return true;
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
} // namespace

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
        return p[1] > ' ' && p[1] < 0x7F ? 2 : 0;
    }
    return 0;
}

} // namespace lat2cyr_engine

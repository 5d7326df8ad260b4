// SPDX-License-Identifier: GPL-3.0-or-later
// The spans copied as they are inside a chunk.

#include "lat2cyr/spans.h"

#include "lat2cyr/markup.h"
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

// The result of the markup grammar as a span's length.
size_t markup_length(scan *s, markup_result found)
{
    if (found.found == markup_need_more)
        return need_more(s);
    return found.found == markup_span ? found.length : 0;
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
    case '<': {
        tag_shape shape;
        size_t n =
            markup_length(s, tag_at(p, end, s->final, 512, false, &shape));
        if (!n)
            return 0;
        // Where the element may close: in the rest of the chunk, which a
        // cut never splits.
        const unsigned char *after = p + n, *chunk_end = after;
        while (chunk_end < end && !space_at(chunk_end))
            chunk_end++;
        if (chunk_end == end && !s->final)
            return need_more(s);
        return markup_in_text(s->lexicon, &shape, after, chunk_end) ? n : 0;
    }
    case '&':
        return markup_length(s, entity_at(p, end, s->final));
    case '\\':
        if (p + 1 == end)
            return need_more(s);
        return p[1] > ' ' && p[1] < 0x7F ? 2 : 0;
    }
    return 0;
}

} // namespace lat2cyr_engine

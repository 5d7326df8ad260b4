// SPDX-License-Identifier: GPL-3.0-or-later
// The spans copied as they are inside a chunk.

#include "lat2cyr/spans.h"

#include "lat2cyr/markup.h"
#include "lat2cyr/word_rules.h"

#include <string.h>

namespace lat2cyr_engine {

namespace {

constexpr span none = {.kind = span_kind::none, .length = 0};

constexpr span kept(size_t n)
{
    return {.kind = span_kind::span, .length = n};
}

// The end of what may be read, reached before a decision: more of the
// line is needed, unless none follows.
span more(const scan *s)
{
    return s->final ? none : span{.kind = span_kind::need_more, .length = 0};
}

constexpr bool digit(unsigned char b)
{
    return b >= '0' && b <= '9';
}

// The span from p up to and including the first close, not passing open,
// a line end or limit bytes.
span enclosed(const scan *s, const unsigned char *p, unsigned char open,
              unsigned char close, size_t limit)
{
    for (const unsigned char *q = p + 1; q - p < (ptrdiff_t)limit; q++) {
        if (q == s->end)
            return more(s);
        if (*q == close)
            return kept(q + 1 - p);
        if (*q == open || *q == '\n')
            return none;
    }
    return none;
}

// A printf conversion, positional or not, with flags, width, precision and
// length, or a strftime one: "%s", "%1$d", "%-5.2f", "%'d", "%(name)s";
// Qt's localised argument, "%L1"; a name in capitals.
//
// printf allows a blank among the flags ("% d"), but prose puts a blank
// after a percent sign all the time ("50% završeno", "99% i više"), and
// the letter after it reads as a conversion or a length: every Serbian
// word of one letter (a, e, i, o, u, s, c) is one. The catalogues have no
// directive with a blank flag, and a directive that has one also gives a
// width ("% 5d", "% .2f", "% *d"), which prose never does; so a blank
// counts only before digits or a star.
span directive(const scan *s, const unsigned char *p)
{
    const unsigned char *q = p + 1;
    const unsigned char *end = s->end;
#define NEED                                                                   \
    if (q == end)                                                              \
    return more(s)
    NEED;
    if (*q == '%')
        return kept(2);
    if (*q == 'L' && q + 1 < end && digit(q[1])) {
        q++;
        while (digit(*q)) {
            q++;
            if (q == end)
                return s->final ? kept(q - p) : more(s);
        }
        return kept(q - p);
    }
    // A name in capitals: office suites' %PRODUCTNAME, and Windows'
    // %USERNAME% with its closing percent sign.
    if (*q >= 'A' && *q <= 'Z') {
        const unsigned char *r = q;
        while (r < end && ((*r >= 'A' && *r <= 'Z') || digit(*r) || *r == '_'))
            r++;
        if (r == end && !s->final)
            return more(s);
        if (r - q >= 2 && (r == end || !word_char(r, end))) {
            if (r < end && *r == '%')
                r++;
            return kept(r - p);
        }
    }
    if (*q == '(') {
        while (*q != ')') {
            q++;
            NEED;
            if (q - p > 64 || *q == '\n')
                return none;
        }
        q++;
        NEED;
    }
    const unsigned char *digits = q;
    while (digit(*q)) {
        q++;
        NEED;
    }
    if (*q == '$' && q > digits) {
        q++;
        NEED;
    } else {
        q = digits;
    }
    // glibc's flag I (locale digits) is also strftime's hour: %I:%M, %I %p.
    if (*q == 'I' && q + 1 < end && !is_ascii_word(q[1]) &&
        !strchr("-+#0'*.", q[1]))
        return kept(q + 1 - p);
    bool blank = false;
    while (*q == '-' || *q == '+' || *q == ' ' || *q == '#' || *q == '0' ||
           *q == '\'' || *q == 'I') {
        blank = blank || *q == ' ';
        q++;
        NEED;
    }
    bool width = false;
    while (digit(*q) || *q == '*' || *q == '$' || *q == '.') {
        width = width || *q != '.';
        q++;
        NEED;
    }
    if (blank && !width)
        return none;
    while (*q == 'h' || *q == 'l' || *q == 'L' || *q == 'q' || *q == 'j' ||
           *q == 'z' || *q == 'Z' || *q == 't') {
        const unsigned char *next = q + 1;
        if (next == end) {
            if (!s->final)
                return more(s);
            break;
        }
        if (!is_ascii_letter(*next))
            break;
        q = next;
    }
#undef NEED
    if (!is_ascii_letter(*q))
        return none;
    // A conversion of strftime alone (%-k, %H) followed by letters is a
    // percent sign before a word: %-kodiranje.
    if (!strchr("diouxXeEfFgGaAcCsSpnm", *q) && q + 1 < end &&
        word_char(q + 1, end))
        return none;
    return kept(q + 1 - p);
}

// The result of the markup grammar as a span.
span markup_as_span(const scan *s, markup_result found)
{
    if (found.found == markup_need_more)
        return more(s);
    return found.found == markup_span ? kept(found.length) : none;
}

// The longest message of ICU MessageFormat read as one, and how deep
// arguments may nest in it.
constexpr size_t longest_message = 2048;
constexpr int deepest_message = 8;

// Where a reading of a message stands: the next byte, how far it may
// read, and whether that is the end of the line.
struct reader {
    const unsigned char *q, *end;
    bool final;
};

// What a reading found: the syntax it looked for, not it, or the end of
// what it may read before it knew.
enum class found { yes, no, more };

found out_of_bytes(const reader *r)
{
    return r->final ? found::no : found::more;
}

// Skips blanks (a message is read within one line).
void blanks(reader *r)
{
    while (r->q < r->end && (*r->q == ' ' || *r->q == '\t'))
        r->q++;
}

// An argument's name or number, or a variant's key.
found name(reader *r)
{
    const unsigned char *start = r->q;
    while (r->q < r->end &&
           (is_ascii_word(*r->q) || (r->q > start && *r->q == '-')))
        if (++r->q - start > 64)
            return found::no;
    if (r->q == r->end)
        return out_of_bytes(r);
    return r->q > start ? found::yes : found::no;
}

found expect(reader *r, unsigned char b)
{
    blanks(r);
    if (r->q == r->end)
        return out_of_bytes(r);
    if (*r->q != b)
        return found::no;
    r->q++;
    return found::yes;
}

// Whether the name just read, from start, is the text given.
bool named(const unsigned char *start, const reader *r, const char *text)
{
    size_t n = strlen(text);
    return (size_t)(r->q - start) == n && memcmp(start, text, n) == 0;
}

// The text of a variant, after its "{", up to its "}": braces inside it
// are arguments, matched; an apostrophe before a brace quotes it.
found variant_text(reader *r, const unsigned char *start)
{
    int depth = 0;
    for (; r->q < r->end; r->q++) {
        if ((size_t)(r->q - start) > longest_message || *r->q == '\n')
            return found::no;
        if (*r->q == '\'' && r->q + 1 < r->end &&
            (r->q[1] == '{' || r->q[1] == '}')) {
            // Quoted up to the next apostrophe, within the line.
            do
                if (++r->q == r->end)
                    return out_of_bytes(r);
            while (*r->q != '\'' && *r->q != '\n' &&
                   (size_t)(r->q - start) <= longest_message);
            if (*r->q != '\'')
                return found::no;
            continue;
        }
        if (*r->q == '{' && ++depth > deepest_message)
            return found::no;
        if (*r->q == '}' && depth-- == 0)
            return found::yes;
    }
    return out_of_bytes(r);
}

// A plural, selectordinal or select argument at r->q, a "{":
// {count, plural, offset:1 =0 {…} one {…} other {…}}. Its variants'
// texts are noted in texts (when not null), at most max_texts of them.
found select_argument(reader *r, const unsigned char *texts[][2], size_t *count)
{
    const unsigned char *start = r->q;
    r->q++;
    blanks(r);
    found f = name(r);
    if (f != found::yes)
        return f;
    if ((f = expect(r, ',')) != found::yes)
        return f;
    blanks(r);
    const unsigned char *keyword = r->q;
    if ((f = name(r)) != found::yes)
        return f;
    bool plural =
        named(keyword, r, "plural") || named(keyword, r, "selectordinal");
    if (!plural && !named(keyword, r, "select"))
        return found::no;
    if ((f = expect(r, ',')) != found::yes)
        return f;
    blanks(r);
    if (plural && starts(r->q, r->end, "offset:")) {
        r->q += strlen("offset:");
        blanks(r);
        while (r->q < r->end && digit(*r->q))
            r->q++;
    }
    for (*count = 0;;) {
        blanks(r);
        if (r->q == r->end)
            return out_of_bytes(r);
        if (*r->q == '}') {
            r->q++;
            return *count ? found::yes : found::no;
        }
        if (*count == max_texts || (size_t)(r->q - start) > longest_message)
            return found::no;
        if (plural && *r->q == '=')
            r->q++;
        if ((f = name(r)) != found::yes || (f = expect(r, '{')) != found::yes)
            return f;
        const unsigned char *text = r->q;
        if ((f = variant_text(r, start)) != found::yes)
            return f;
        if (texts) {
            texts[*count][0] = text;
            texts[*count][1] = r->q;
        }
        ++*count;
        r->q++;
    }
}

// The selector of a select expression of Fluent, from its "{" up to and
// including its "->": { $count ->, { NUMBER($n) ->, { -term.case ->. Its
// variants follow, one a line or on the same line, and are text.
span fluent_selector(const scan *s, const unsigned char *p)
{
    const unsigned char *q = p + 1;
    while (q < s->end && *q == ' ')
        q++;
    if (q == s->end)
        return more(s);
    if (*q != '$' && *q != '-' && !(*q >= 'A' && *q <= 'Z'))
        return none;
    for (; q - p < 256; q++) {
        if (q + 1 >= s->end)
            return more(s);
        if (*q == '{' || *q == '}' || *q == '\n')
            return none;
        if (q[0] == '-' && q[1] == '>') {
            if (q + 2 == s->end)
                return s->final ? kept(q + 2 - p) : more(s);
            return q[2] == ' ' || q[2] == '\n' || q[2] == '\t' ? kept(q + 2 - p)
                                                               : none;
        }
    }
    return none;
}

// What starts at a "{": a plural or select argument, a Fluent selector, or
// a placeholder in braces (Python's {name!r:>10}, .NET's {0:N2}, Fluent's
// { $name } and { NUMBER($n, style: "percent") }, ICU's {n, number}).
span brace(const scan *s, const unsigned char *p)
{
    reader r = {.q = p, .end = s->end, .final = s->final};
    size_t count;
    switch (select_argument(&r, nullptr, &count)) {
    case found::yes:
        return {.kind = span_kind::message, .length = (size_t)(r.q - p)};
    case found::more:
        return more(s);
    case found::no:
        break;
    }
    span selector = fluent_selector(s, p);
    if (selector.kind != span_kind::none)
        return selector;
    return enclosed(s, p, '{', '}', 256);
}

// The plural categories, Fluent's usual variant keys.
bool plural_category(const unsigned char *p, const unsigned char *end)
{
    static const char *const categories[] = {
        "zero", "one", "two", "few", "many", "other", nullptr,
    };
    for (const char *const *c = categories; *c; c++)
        if (strlen(*c) == (size_t)(end - p) && memcmp(*c, p, end - p) == 0)
            return true;
    return false;
}

// A variant key of Fluent: [one], [few], [other], and the default one,
// *[other] or *[masculine] (a key of any name after the star). Elsewhere
// words in brackets are text: [opcije].
span variant_key(const scan *s, const unsigned char *p)
{
    bool star = *p == '*';
    const unsigned char *q = p + star;
    if (q == s->end)
        return more(s);
    if (*q != '[')
        return none;
    const unsigned char *key = ++q;
    while (q < s->end && (is_ascii_word(*q) || (q > key && *q == '-')))
        q++;
    if (q == s->end)
        return more(s);
    if (*q != ']' || q == key)
        return none;
    return star || plural_category(key, q) ? kept(q + 1 - p) : none;
}

// Key names in a combination: Ctrl+S, Alt-F2, Shift+Tab, Ctrl+Alt+Del.
// Alone, a key's name is a word: those that the translations keep in
// Latin are listed in the word list, and Super and Meta are Serbian words
// too.
const char *const modifier_keys[] = {
    "Ctrl", "Control", "Alt",   "AltGr", "Shift", "Super",
    "Meta", "Hyper",   "Cmd",   "Fn",    "Win",   "CTRL",
    "ALT",  "SHIFT",   "SUPER", "META",  nullptr,
};
const char *const other_keys[] = {
    "Tab",   "Enter",     "Return", "Esc",    "Escape",    "Del",      "Delete",
    "Home",  "End",       "PgUp",   "PgDn",   "PageUp",    "PageDown", "Insert",
    "Ins",   "Backspace", "Space",  "Up",     "Down",      "Left",     "Right",
    "Print", "PrtSc",     "Pause",  "Menu",   "TAB",       "ENTER",    "ESC",
    "DEL",   "HOME",      "END",    "INSERT", "BACKSPACE", "SPACE",    nullptr,
};

// The length of the key name from the table at p, else 0; unknown when
// the bytes up to end begin one.
constexpr size_t unknown = (size_t)-1;
size_t key_name(const scan *s, const unsigned char *p, const char *const *names)
{
    size_t length = 0, room = s->end - p;
    bool begun = false;
    for (const char *const *n = names; *n; n++) {
        size_t k = strlen(*n);
        if (k > room)
            begun = begun || memcmp(p, *n, room) == 0;
        else if (k > length && memcmp(p, *n, k) == 0)
            length = k;
    }
    return !length && begun && !s->final ? unknown : length;
}

// F1 to F24.
size_t function_key(const unsigned char *p, const unsigned char *end)
{
    if (end - p < 2 || *p != 'F' || !digit(p[1]) || p[1] == '0')
        return 0;
    if (end - p >= 3 && digit(p[2]))
        return (p[1] - '0') * 10 + (p[2] - '0') <= 24 ? 3 : 0;
    return 2;
}

span key_combination(const scan *s, const unsigned char *p)
{
    const unsigned char *q = p, *end = s->end;
    size_t n = key_name(s, q, modifier_keys);
    if (n == unknown)
        return more(s);
    if (!n)
        return none;
    for (;;) {
        q += n;
        if (q == end)
            return more(s);
        if (*q != '+' && *q != '-')
            return none;
        unsigned char joint = *q++;
        if (q == end)
            return more(s);
        n = key_name(s, q, modifier_keys);
        if (n == unknown)
            return more(s);
        if (n && q + n < end && (q[n] == '+' || q[n] == '-'))
            continue;
        if (!n)
            n = key_name(s, q, other_keys);
        if (n == unknown)
            return more(s);
        if (!n)
            n = function_key(q, end);
        // One letter or digit; a small letter after a hyphen is a case
        // ending (Ctrl-a, of Ctrl).
        if (!n && (digit(*q) || (*q >= 'A' && *q <= 'Z') ||
                   (joint == '+' && *q >= 'a' && *q <= 'z')))
            n = 1;
        if (!n && (*q == '+' || *q == '-' || *q == '='))
            n = 1;
        if (!n)
            return none;
        q += n;
        if (q == end)
            return s->final ? kept(q - p) : more(s);
        return is_ascii_word(*q) ? none : kept(q - p);
    }
}

// Code in backquotes, `make install`, within a line. GNU's older quotes
// (`name') close with an apostrophe, and are text.
span backquoted(const scan *s, const unsigned char *p)
{
    for (const unsigned char *q = p + 1; q - p < 256; q++) {
        if (q == s->end)
            return more(s);
        if (*q == '\n' || (q[-1] == '\'' && (*q == ' ' || *q == '\t')))
            return none;
        if (*q == '`')
            return q > p + 1 ? kept(q + 1 - p) : none;
    }
    return none;
}

// A backslash escape. The escapes that messages hold are \n, \t, \",
// a doubled backslash and those of regular expressions (\p, \x{…},
// \NNN), before anything;
// but a backslash between two words separates them (DOMEN\korisnik):
// there only \n, \t and \r are escapes.
span escape(const scan *s, const unsigned char *chunk, const unsigned char *p)
{
    if (p + 1 == s->end)
        return more(s);
    unsigned char b = p[1];
    if (b <= ' ' || b >= 0x7F)
        return none;
    if (p > chunk && (is_ascii_word(p[-1]) || p[-1] >= 0x80) &&
        is_ascii_letter(b) && b != 'n' && b != 't' && b != 'r') {
        if (p + 2 == s->end && !s->final)
            return more(s);
        if (p + 2 < s->end && word_char(p + 2, s->end))
            return none;
    }
    return kept(2);
}

} // namespace

bool ends_word(const unsigned char *p, size_t n)
{
    return n == 2 && p[0] == '\\' &&
           (p[1] == 'n' || p[1] == 't' || p[1] == 'r');
}

span span_at(const scan *s, const unsigned char *chunk, const unsigned char *p)
{
    const unsigned char *end = s->end;
    switch (*p) {
    case '%':
        return directive(s, p);
    case '{':
        return brace(s, p);
    case '$':
        if (p + 1 == end)
            return more(s);
        if (p[1] == '{' || p[1] == '(') {
            span n = enclosed(s, p + 1, p[1], p[1] == '{' ? '}' : ')', 256);
            if (n.kind == span_kind::span)
                n.length++;
            return n;
        }
        if (is_ascii_letter(p[1]) || p[1] == '_') {
            const unsigned char *q = p + 1;
            while (is_ascii_word(*q))
                if (++q == end)
                    return s->final ? kept(q - p) : more(s);
            return kept(q - p);
        }
        return none;
    case '[':
    case '*':
        return variant_key(s, p);
    case '`':
        return backquoted(s, p);
    case '<': {
        tag_shape shape;
        span n =
            markup_as_span(s, tag_at(p, end, s->final, 512, false, &shape));
        if (n.kind != span_kind::span)
            return n;
        // Where the element may close: in the rest of the chunk, which a
        // cut never splits.
        const unsigned char *after = p + n.length, *chunk_end = after;
        while (chunk_end < end && !space_at(chunk_end))
            chunk_end++;
        if (chunk_end == end && !s->final)
            return more(s);
        if (!markup_in_text(s->lexicon, &shape, after, chunk_end))
            return none;
        const unsigned char *texts[1][2];
        if (shape.kind == tag_open && shape.values &&
            tag_texts(p, n.length, texts, 1))
            n.kind = span_kind::tag;
        return n;
    }
    case '&':
        return markup_as_span(s, entity_at(p, end, s->final));
    case '\\':
        return escape(s, chunk, p);
    }
    if (*p >= 'A' && *p <= 'Z' && strchr("ACFHMSW", *p))
        return key_combination(s, p);
    return none;
}

size_t message_texts(const unsigned char *p, size_t length,
                     const unsigned char *texts[][2])
{
    reader r = {.q = p, .end = p + length, .final = true};
    size_t count = 0;
    return select_argument(&r, texts, &count) == found::yes ? count : 0;
}

} // namespace lat2cyr_engine

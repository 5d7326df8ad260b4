// SPDX-License-Identifier: GPL-3.0-or-later
// The syntax of a PO catalogue.

#include "frame/po_catalogue.h"

#include "support/support.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

void po_put(po_output *out, const void *bytes, size_t n)
{
    if (!out || n == 0)
        return;
    if (out->capacity - out->length < n) {
        size_t capacity = out->capacity * 2;
        if (capacity < out->length + n)
            capacity = out->length + n;
        out->data = (char *)xrealloc(out->data, capacity);
        out->capacity = capacity;
    }
    memcpy(out->data + out->length, bytes, n);
    out->length += n;
}

const po_language po_languages[] = {
    {.latin = "sr@latin", .cyrillic = "sr"},
    {.latin = "sr_RS@latin", .cyrillic = "sr_RS"},
    {.latin = "sr_ME@latin", .cyrillic = "sr_ME"},
    {.latin = "sr@ijekavianlatin", .cyrillic = "sr@ijekavian"},
    {.latin = nullptr, .cyrillic = nullptr},
};

namespace {

bool starts(const unsigned char *p, const unsigned char *end, const char *s)
{
    size_t n = strlen(s);
    return (size_t)(end - p) >= n && memcmp(p, s, n) == 0;
}

bool blank(unsigned char b)
{
    return b == ' ' || b == '\t';
}

// The closing quote of a PO string that starts at p, else end.
const unsigned char *string_end(const unsigned char *p,
                                const unsigned char *end)
{
    while (p < end && *p != '"')
        p += *p == '\\' && p + 1 < end ? 2 : 1;
    return p;
}

enum keyword_kind : unsigned char {
    KEYWORD_MSGCTXT,
    KEYWORD_MSGID,
    KEYWORD_MSGID_PLURAL,
    KEYWORD_MSGSTR,
    KEYWORD_NONE,
};

constexpr const char *keywords[] = {
    "msgctxt", "msgid", "msgid_plural", "msgstr", nullptr,
};

bool keyword(const unsigned char *p, const unsigned char *end, const char *word)
{
    size_t n = strlen(word);
    return starts(p, end, word) && (size_t)(end - p) > n &&
           (p[n] == ' ' || p[n] == '\t' || p[n] == '[' || p[n] == '"');
}

constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// Where what a line says starts: after a byte-order mark, which some
// editors write at the start of the file, and blanks.
const unsigned char *line_content(const unsigned char *t,
                                  const unsigned char *end)
{
    if (starts(t, end, byte_order_mark))
        t += sizeof byte_order_mark - 1;
    while (t < end && blank(*t))
        t++;
    return t;
}

// Whether the text from t to end is the start of a byte-order mark.
bool partial_mark(const unsigned char *t, const unsigned char *end)
{
    size_t seen = end - t;
    return seen < sizeof byte_order_mark - 1 &&
           memcmp(t, byte_order_mark, seen) == 0;
}

// What a line is, from what it says (at t, after its blanks) as far as it
// has been read; complete when its end has been.
enum line_kind : unsigned char {
    LINE_UNKNOWN, // not yet known: perhaps a keyword or a mark
    LINE_KEYWORD,
    LINE_STRING,
    LINE_OTHER, // a comment, or anything else: the entry is over
};

line_kind kind_of_line(const unsigned char *t, const unsigned char *seen_end,
                       bool complete, keyword_kind *which)
{
    size_t seen = seen_end - t;
    if (!complete && partial_mark(t, seen_end))
        return LINE_UNKNOWN;
    if (*t == '#')
        return LINE_OTHER;
    if (*t == '"')
        return LINE_STRING;
    for (size_t k = 0; keywords[k]; k++) {
        size_t n = strlen(keywords[k]);
        if (keyword(t, seen_end, keywords[k])) {
            *which = (keyword_kind)k;
            return LINE_KEYWORD;
        }
        if (!complete && seen <= n && memcmp(t, keywords[k], seen) == 0)
            return LINE_UNKNOWN;
    }
    return LINE_OTHER;
}

int hex_digit(unsigned char b)
{
    if (b >= '0' && b <= '9')
        return b - '0';
    if ((b | 0x20) >= 'a' && (b | 0x20) <= 'f')
        return (b | 0x20) - 'a' + 10;
    return -1;
}

// The byte that the escape at p stands for and its length, as msgfmt reads
// it; 0 when the escape may go on past end. A backslash before any other
// character stands for itself.
size_t unescape(const unsigned char *p, const unsigned char *end, bool final,
                unsigned char *byte)
{
    if (end - p < 2) {
        *byte = '\\';
        return final ? 1 : 0;
    }
    static const char simple[] = "n\nt\tr\ra\ab\bf\fv\v\\\\\"\"''??";
    for (const char *e = simple; *e; e += 2)
        if (p[1] == (unsigned char)e[0]) {
            *byte = (unsigned char)e[1];
            return 2;
        }
    const unsigned char *q = p + 1;
    unsigned value = 0;
    if (*q >= '0' && *q <= '7') {
        for (; q < p + 4 && q < end && *q >= '0' && *q <= '7'; q++)
            value = value * 8 + (*q - '0');
    } else if (*q == 'x') {
        for (q++; q < end && hex_digit(*q) >= 0; q++)
            value = value * 16 + hex_digit(*q);
        if (q == end && !final)
            return 0;
        if (q == p + 2) { // \x without digits
            *byte = '\\';
            return 1;
        }
    } else {
        *byte = '\\';
        return 1;
    }
    if (q == end && !final)
        return 0;
    *byte = (unsigned char)value;
    return q - p;
}

// Whether an escape of a number ends the spelling from s to e, so that a
// digit written right after it would be read as part of it.
bool open_number_escape(const unsigned char *s, const unsigned char *e)
{
    if (e - s < 2 || *s != '\\')
        return false;
    return s[1] == 'x' || (s[1] >= '0' && s[1] <= '7' && e - s < 4);
}

// Writes bytes as the inside of a PO string. After an open escape of a
// number (open), a first digit is escaped too.
void put_escaped(po_output *out, const unsigned char *p,
                 const unsigned char *end, bool *open)
{
    static const char named[][2] = {
        {'"', '"'},  {'\\', '\\'}, {'\n', 'n'}, {'\t', 't'}, {'\r', 'r'},
        {'\a', 'a'}, {'\b', 'b'},  {'\f', 'f'}, {'\v', 'v'},
    };
    for (; p < end; p++) {
        const char *escape = nullptr;
        for (const char *e : named)
            if ((unsigned char)e[0] == *p)
                escape = e;
        if (escape) {
            char written[2] = {'\\', escape[1]};
            po_put(out, written, 2);
        } else if (*p < 0x20 || (*open && hex_digit(*p) >= 0)) {
            char octal[4] = {'\\', (char)('0' + (*p >> 6)),
                             (char)('0' + ((*p >> 3) & 7)),
                             (char)('0' + (*p & 7))};
            po_put(out, octal, 4);
        } else {
            po_put(out, p, 1);
        }
        *open = false;
    }
}

// One quoted piece of a message: where its text lies in the PO text, and
// where its unescaped text lies in the message's.
struct piece {
    const unsigned char *start, *end; // between the quotes
    size_t text_start, text_end;
};

// A message's text: its pieces unescaped and joined, and for each byte of
// it where its spelling starts in the PO text.
struct message {
    unsigned char *text;
    size_t length;
    const unsigned char **spelling;
    piece *pieces;
    size_t piece_count, piece_capacity;
};

void free_message(message *m)
{
    free(m->text);
    free(m->spelling);
    free(m->pieces);
}

void add_piece(message *m, const unsigned char *start, const unsigned char *end)
{
    if (m->piece_count == m->piece_capacity) {
        m->piece_capacity = m->piece_capacity * 2 + 4;
        m->pieces =
            (piece *)xrealloc(m->pieces, m->piece_capacity * sizeof *m->pieces);
    }
    m->pieces[m->piece_count++] = {
        .start = start, .end = end, .text_start = 0, .text_end = 0};
}

// How a message run ends within what may be read.
enum run_end {
    RUN_COMPLETE, // what follows is no piece of it, or nothing follows
    RUN_OPEN,     // more of the text may add to it
};

// Finds the pieces of a message from p, inside its first piece, up to its
// last piece or end: the strings that follow on its line after blanks,
// and those that begin the lines after it. *after is where the walk goes on:
// after the line of the last piece, or (open) end. *escapes tells whether a
// piece has one.
run_end find_pieces(message *m, const unsigned char *p,
                    const unsigned char *end, bool final,
                    const unsigned char **after, bool *escapes)
{
    *escapes = false;
    for (;;) {
        const unsigned char *newline =
            (const unsigned char *)memchr(p, '\n', end - p);
        const unsigned char *line_end = newline ? newline : end;
        const unsigned char *close = string_end(p, line_end);
        *escapes = *escapes || memchr(p, '\\', close - p);
        add_piece(m, p, close);
        if (close == end) {
            *after = end;
            return final ? RUN_COMPLETE : RUN_OPEN;
        }
        const unsigned char *q = close < line_end ? close + 1 : close;
        while (q < line_end && blank(*q))
            q++;
        if (q < line_end && *q == '"') {
            p = q + 1; // another string on the same line
            continue;
        }
        if (!newline) {
            *after = end;
            return final ? RUN_COMPLETE : RUN_OPEN;
        }
        // The next line goes on with the message when it is a string;
        // whatever else follows the strings on this line stays between
        // the pieces.
        const unsigned char *t = line_content(newline + 1, end);
        if (!final && (t == end || partial_mark(t, end))) {
            *after = end;
            return RUN_OPEN;
        }
        if (t == end || *t != '"') {
            *after = newline + 1;
            return RUN_COMPLETE;
        }
        p = t + 1;
    }
}

// The message's text from its pieces; a piece that ends inside an escape
// that may go on past end ends before it.
void unescape_pieces(message *m, const unsigned char *end, bool final)
{
    size_t length = 0;
    for (size_t k = 0; k < m->piece_count; k++)
        length += m->pieces[k].end - m->pieces[k].start;
    m->text = (unsigned char *)xmalloc(length + 1);
    m->spelling =
        (const unsigned char **)xmalloc((length + 1) * sizeof *m->spelling);
    size_t u = 0;
    for (size_t k = 0; k < m->piece_count; k++) {
        piece *part = &m->pieces[k];
        part->text_start = u;
        for (const unsigned char *q = part->start; q < part->end;) {
            unsigned char b = *q;
            size_t n = 1;
            if (b == '\\' &&
                (n = unescape(q, part->end, final || part->end < end, &b)) ==
                    0) {
                part->end = q;
                break;
            }
            m->text[u] = b;
            m->spelling[u++] = q;
            q += n;
        }
        part->text_end = u;
    }
    m->length = u;
}

constexpr size_t unaligned = SIZE_MAX;

// White space and control characters, which no conversion changes and no
// word holds.
bool white(unsigned char b)
{
    return b <= ' ' || b == 0x7F;
}

// For each place i of the text u (0 to un), where the conversion of u[0, i)
// ends in o, or unaligned where that is not known. Bytes that are the same
// in both are kept, and letters are as the program's letter rule says.
// Where neither holds (a mapping of the program's own, of any length), the
// two are taken up again at the next white space or control character,
// with the bytes that the two words end in alike.
size_t *align(const po_conversion *conversion, const unsigned char *u,
              size_t un, const unsigned char *o, size_t on)
{
    size_t *at = (size_t *)xmalloc((un + 1) * sizeof *at);
    for (size_t k = 0; k <= un; k++)
        at[k] = unaligned;
    at[0] = 0;
    size_t i = 0, j = 0;
    while (i < un && j < on) {
        size_t nu, no;
        if (u[i] == o[j]) {
            at[++i] = ++j;
            continue;
        }
        if (conversion->letter(u + i, u + un, o + j, o + on, &nu, &no)) {
            i += nu, j += no;
            at[i] = j;
            continue;
        }
        size_t ie = i, je = j;
        while (ie < un && !white(u[ie]))
            ie++;
        while (je < on && !white(o[je]))
            je++;
        if (ie == i && je == j) {
            ie++, je++; // two different white spaces
        } else {
            size_t same = 0;
            while (same < ie - i && same < je - j &&
                   u[ie - 1 - same] == o[je - 1 - same])
                same++;
            while (same > 0 && (u[ie - same] & 0xC0) == 0x80)
                same--;
            for (size_t k = 1; k <= same; k++)
                at[ie - same + k] = je - same + k;
            ie -= same, je -= same;
        }
        if (ie > 0)
            at[ie] = je;
        i = ie, j = je;
    }
    at[un] = on;
    return at;
}

// Writes the conversion o of a message's text over its pieces, as
// po_convert says.
void spread(po_output *out, const po_conversion *conversion, const message *m,
            const unsigned char *o, size_t on)
{
    const unsigned char *u = m->text;
    size_t *at = align(conversion, u, m->length, o, on);
    size_t from = 0;
    for (size_t k = 0; k < m->piece_count; k++) {
        const piece *part = &m->pieces[k];
        if (k > 0)
            po_put(out, m->pieces[k - 1].end,
                   part->start - m->pieces[k - 1].end);
        // A place inside what the conversion wrote for a word of several
        // bytes goes to its end: the word to the piece it starts in.
        size_t to = k + 1 == m->piece_count ? m->length : part->text_end;
        while (at[to] == unaligned)
            to++;
        if (to < from)
            to = from;
        bool open = false;
        for (size_t i = from; i < to;) {
            size_t next = i + 1;
            while (at[next] == unaligned)
                next++;
            if (next == i + 1 && at[next] == at[i] + 1 && u[i] == o[at[i]]) {
                // Kept: its spelling.
                const unsigned char *s = m->spelling[i];
                const unsigned char *e =
                    next < part->text_end ? m->spelling[next] : part->end;
                if (open && s + 1 == e && hex_digit(*s) >= 0)
                    put_escaped(out, s, e, &open);
                else
                    po_put(out, s, e - s);
                open = open_number_escape(s, e);
            } else {
                put_escaped(out, o + at[i], o + at[next], &open);
            }
            i = next;
        }
        from = to;
    }
    free(at);
}

// The header's text with its Language field's name in the script of the
// conversion: each field is a line of the text.
void convert_header(void *context, const unsigned char *text, size_t length,
                    bool, po_output *out)
{
    const po_conversion *conversion = (const po_conversion *)context;
    if (!out)
        return;
    const unsigned char *p = text, *end = text + length;
    while (p < end) {
        const unsigned char *newline =
            (const unsigned char *)memchr(p, '\n', end - p);
        const unsigned char *line_end = newline ? newline : end;
        constexpr char field[] = "Language:";
        if (starts(p, line_end, field)) {
            const unsigned char *name = p + sizeof field - 1;
            while (name < line_end && blank(*name))
                name++;
            const unsigned char *name_end = line_end;
            while (name_end > name && blank(name_end[-1]))
                name_end--;
            for (const po_language *l = po_languages; l->latin; l++) {
                bool to_latin = conversion->script == PO_TO_LATIN;
                const char *from = to_latin ? l->cyrillic : l->latin;
                const char *to = to_latin ? l->latin : l->cyrillic;
                if ((size_t)(name_end - name) == strlen(from) &&
                    memcmp(name, from, name_end - name) == 0) {
                    po_put(out, p, name - p);
                    po_put(out, to, strlen(to));
                    p = name_end;
                    break;
                }
            }
        }
        const unsigned char *next = newline ? newline + 1 : end;
        po_put(out, p, next - p);
        p = next;
    }
}

// The header may be cut after any of its fields.
size_t cut_header(void *, const unsigned char *text, size_t length)
{
    const unsigned char *last =
        (const unsigned char *)memrchr(text, '\n', length);
    return last ? last + 1 - text : 0;
}

// Whether the bytes that a conversion wrote must be escaped: a control
// character, a quote or a backslash. Asked of every converted message,
// so eight bytes are looked at together: a byte below 0x20 is one that
// subtracting 0x20 takes below zero while its top bit was clear, a
// quote or backslash one that the xor with it makes zero.
bool needs_escape(const char *p, size_t n)
{
    constexpr uint64_t ones = 0x0101010101010101, tops = ones << 7;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        memcpy(&x, p + i, 8);
        uint64_t quote = x ^ ones * '"', backslash = x ^ ones * '\\';
        if (((x - ones * 0x20) & ~x) & tops ||
            ((quote - ones) & ~quote) & tops ||
            ((backslash - ones) & ~backslash) & tops)
            return true;
    }
    for (; i < n; i++)
        if ((unsigned char)p[i] < 0x20 || p[i] == '"' || p[i] == '\\')
            return true;
    return false;
}

// A message's pieces from p, inside its first piece: its text converted
// and spread over them, or (cut) only the last point where the message may
// be cut. Returns where the walk goes on, or null when it stops.
const unsigned char *convert_message(const po_conversion *program,
                                     void *program_context, po_state *state,
                                     const unsigned char *p,
                                     const unsigned char *end, bool final,
                                     po_output *out, size_t *cut,
                                     const unsigned char *cut_base)
{
    // The header's own conversion renames its language.
    const po_conversion header = {
        .script = program->script,
        .convert = convert_header,
        .cut = cut_header,
        .letter = program->letter,
    };
    const po_conversion *conversion = state->header ? &header : program;
    void *context = state->header ? (void *)program : program_context;
    message m = {};
    const unsigned char *after;
    bool escapes;
    run_end how = find_pieces(&m, p, end, final, &after, &escapes);
    const unsigned char *last_end = m.pieces[m.piece_count - 1].end;
    if (cut && how == RUN_OPEN) {
        unescape_pieces(&m, end, final);
        size_t at = m.length ? conversion->cut(context, m.text, m.length) : 0;
        size_t k = 0;
        while (at > 0 && at > m.pieces[k].text_end)
            k++;
        // Not right after an escape of a number inside a piece: the
        // conversion of what follows might begin with a digit of it.
        if (at > 0 && at < m.pieces[k].text_end &&
            open_number_escape(m.spelling[at - 1], m.spelling[at]))
            at = 0;
        if (at > 0) {
            *cut = (at == m.pieces[k].text_end ? m.pieces[k].end
                                               : m.spelling[at]) -
                   cut_base;
        } else if (m.length == 0) {
            // Nothing to convert yet: empty strings pass as they come.
            *cut = m.pieces[m.piece_count - 1].end - cut_base;
        }
        free_message(&m);
        return nullptr;
    }
    bool closed = last_end < end; // at its quote, or a line end
    if (!out) {
        conversion->convert(context, nullptr, 0, !closed, nullptr);
    } else if (m.piece_count == 1 && !escapes && !state->header) {
        // Most messages are one piece without an escape: its text is the
        // message's, converted in place unless the result needs escapes.
        size_t start = out->length;
        conversion->convert(context, p, last_end - p, !closed, out);
        if (needs_escape(out->data + start, out->length - start)) {
            po_output converted = {};
            po_put(&converted, out->data + start, out->length - start);
            out->length = start;
            unescape_pieces(&m, end, final);
            spread(out, conversion, &m, (const unsigned char *)converted.data,
                   converted.length);
            free(converted.data);
        }
    } else {
        po_output converted = {};
        unescape_pieces(&m, end, final);
        conversion->convert(context, m.text, m.length, !closed, &converted);
        spread(out, conversion, &m, (const unsigned char *)converted.data,
               converted.length);
        free(converted.data);
    }
    free_message(&m);
    if (!closed) {
        // The text ends inside the last piece, at a cut.
        state->mid_line = state->in_string = true;
        return end;
    }
    po_put(out, last_end, after - last_end);
    state->in_string = false;
    state->mid_line = after[-1] != '\n';
    if (cut)
        *cut = after - cut_base;
    return after;
}

// The keyword's part of the entry's state.
void begin_keyword(po_state *state, keyword_kind which)
{
    switch (which) {
    case KEYWORD_MSGSTR:
        state->in_msgstr = true;
        state->in_msgid = false;
        state->header = state->msgid_empty && !state->context;
        break;
    case KEYWORD_MSGID_PLURAL:
        state->in_msgstr = state->in_msgid = false;
        break;
    case KEYWORD_MSGID:
        state->in_msgstr = false;
        state->in_msgid = true;
        state->msgid_empty = false;
        break;
    case KEYWORD_MSGCTXT:
        state->in_msgstr = state->in_msgid = false;
        state->context = true;
        break;
    case KEYWORD_NONE:
        break;
    }
}

} // namespace

void po_convert(const po_conversion *conversion, void *context, po_state *state,
                const unsigned char *p, const unsigned char *end, bool final,
                po_output *out, size_t *cut)
{
    const unsigned char *base = p;
    while (p < end) {
        if (state->mid_line && state->in_string) {
            p = convert_message(conversion, context, state, p, end, final, out,
                                cut, base);
            if (!p)
                return;
            continue;
        }
        const unsigned char *newline =
            (const unsigned char *)memchr(p, '\n', end - p);
        const unsigned char *line_end = newline ? newline + 1 : end;
        const unsigned char *quote = nullptr;
        if (state->mid_line && state->after_keyword) {
            // Between a keyword and its first string: what comes passes
            // through as it comes.
            const unsigned char *q = p;
            while (q < line_end && *q != '"' && *q != '\n')
                q++;
            po_put(out, p, q - p);
            if (cut && q > p)
                *cut = q - base;
            p = q;
            if (q == end)
                return;
            if (*q == '\n') {
                state->after_keyword = false;
                state->mid_line = true;
                continue; // the rest of the line
            }
            quote = q;
        } else if (state->mid_line) {
            // The rest of a line after its strings.
            po_put(out, p, line_end - p);
            p = line_end;
            state->mid_line = !newline;
            if (cut)
                *cut = p - base;
            continue;
        } else {
            const unsigned char *t = line_content(p, line_end);
            if (t == line_end && !newline) {
                // Blanks so far: they pass through, and the line starts
                // after them, so a long line of blanks is cut anywhere.
                po_put(out, p, line_end - p);
                if (cut)
                    *cut = line_end - base;
                return;
            }
            keyword_kind which = KEYWORD_NONE;
            line_kind kind =
                t == line_end
                    ? LINE_OTHER
                    : kind_of_line(t, line_end, final || newline, &which);
            if (kind == LINE_UNKNOWN)
                return;
            if (kind == LINE_KEYWORD) {
                begin_keyword(state, which);
                size_t n = strlen(keywords[which]);
                po_put(out, p, t + n - p);
                p = t + n;
                // No cut right after it: alone there it is no keyword.
                state->mid_line = state->after_keyword = true;
                continue;
            }
            if (kind == LINE_OTHER) {
                // Comments, blank lines: the entry is over.
                if (state->in_msgstr)
                    state->context = false;
                state->in_msgstr = state->in_msgid = false;
                po_put(out, p, line_end - p);
                p = line_end;
                state->mid_line = !newline;
                if (cut)
                    *cut = p - base;
                continue;
            }
            po_put(out, p, t - p);
            p = quote = t;
        }
        // A string at quote: the keyword's first, or one on a line of its
        // own.
        if (!final && quote + 1 >= end)
            return; // not yet known whether it is empty
        bool empty_string = quote + 1 < end && quote[1] == '"';
        bool first = state->after_keyword;
        state->after_keyword = false;
        if (state->in_msgid && !empty_string)
            state->msgid_empty = false;
        else if (state->in_msgid && first)
            state->msgid_empty = true;
        if (state->in_msgstr) {
            po_put(out, quote, 1);
            p = convert_message(conversion, context, state, quote + 1, end,
                                final, out, cut, base);
            if (!p)
                return;
            continue;
        }
        po_put(out, quote, line_end - quote);
        p = line_end;
        state->mid_line = !newline;
        state->in_string = false;
        if (cut)
            *cut = p - base;
    }
}

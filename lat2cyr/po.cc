// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode.

#include "lat2cyr/po.h"

#include "lat2cyr/cut.h"
#include "support/support.h"

#include <stdlib.h>

namespace lat2cyr_engine {

namespace {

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

constexpr const char *keywords[] = {
    "msgctxt", "msgid", "msgid_plural", "msgstr", nullptr,
};

constexpr char latin_language[] = "Language: sr@latin";
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// Where what a line says starts: after a byte-order mark, which some
// editors write at the start of the file, and blanks.
const unsigned char *line_content(const unsigned char *t,
                                  const unsigned char *end)
{
    if (starts(t, end, byte_order_mark))
        t += sizeof byte_order_mark - 1;
    while (t < end && (*t == ' ' || *t == '\t'))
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

// Whether what a line without a quote so far starts with (at t, after
// its blanks) tells what the line is without the quote: a comment, or
// anything but a keyword or a string. Such a line passes through as it is
// and may be cut anywhere, however long it is. A keyword waits for its
// string.
bool kind_known(const unsigned char *t, const unsigned char *seen_end)
{
    size_t seen = seen_end - t;
    if (partial_mark(t, seen_end))
        return false; // perhaps a mark before a keyword
    if (*t == '#')
        return true;
    if (*t == '"')
        return false;
    for (const char *const *k = keywords; *k; k++) {
        size_t n = strlen(*k);
        if (seen <= n ? memcmp(t, *k, seen) == 0 : keyword(t, seen_end, *k))
            return false;
    }
    return true;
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
    output text;
    const unsigned char **spelling;
    piece *pieces;
    size_t piece_count, piece_capacity;
};

void free_message(message *m)
{
    free(m->text.data);
    free(m->spelling);
    free(m->pieces);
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

// How a message run ends within what may be read.
enum run_end {
    run_complete, // the next line is no piece of it, or nothing follows
    run_open,     // more of the text may add to it
};

// Finds the pieces of a message from p, inside its first piece, up to its
// last piece or end. *after is where the walk goes on: after the line of
// the last piece, or (open) end. *escapes tells whether a piece has one.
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
        if (m->piece_count == m->piece_capacity) {
            m->piece_capacity = m->piece_capacity * 2 + 4;
            m->pieces = (piece *)xrealloc(m->pieces, m->piece_capacity *
                                                         sizeof *m->pieces);
        }
        m->pieces[m->piece_count++] = {
            .start = p, .end = close, .text_start = 0, .text_end = 0};
        if (close == end || !newline) {
            *after = end;
            return final ? run_complete : run_open;
        }
        // The next line goes on with the message when it is a string.
        const unsigned char *t = line_content(newline + 1, end);
        if (!final && (t == end || partial_mark(t, end))) {
            *after = end;
            return run_open;
        }
        if (t == end || *t != '"') {
            *after = newline + 1;
            return run_complete;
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
    reserve(&m->text, length);
    m->spelling =
        (const unsigned char **)xmalloc((length + 1) * sizeof *m->spelling);
    unsigned char *text = (unsigned char *)m->text.data;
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
            text[u] = b;
            m->spelling[u++] = q;
            q += n;
        }
        part->text_end = u;
    }
    m->text.length = u;
}

void put_escaped(output *out, const unsigned char *p, const unsigned char *end)
{
    for (; p < end; p++) {
        const char *escape = *p == '"'    ? "\\\""
                             : *p == '\\' ? "\\\\"
                             : *p == '\n' ? "\\n"
                             : *p == '\t' ? "\\t"
                                          : nullptr;
        if (escape)
            put(out, escape, 2);
        else
            put(out, p, 1);
    }
}

// Writes the conversion of a message's text over its pieces: each piece
// gets the conversion of its own text, the PO text between the pieces
// stays, and a character that the conversion kept keeps its spelling. The
// conversion maps letters to letters; where it did more (a mapping of the
// lexicon), a word goes to the piece it starts in.
void spread(output *out, const message *m, const unsigned char *converted,
            size_t converted_length)
{
    const unsigned char *u = (const unsigned char *)m->text.data;
    size_t u_length = m->text.length, i = 0, k = 0;
    const unsigned char *o = converted, *o_end = converted + converted_length;
    auto next_pieces = [&] {
        while (k + 1 < m->piece_count && i >= m->pieces[k].text_end) {
            put(out, m->pieces[k].end,
                m->pieces[k + 1].start - m->pieces[k].end);
            k++;
        }
    };
    while (i < u_length) {
        next_pieces();
        uint32_t cu = 0, co = 0;
        size_t nu = decode(u + i, u + u_length, &cu);
        size_t no = o < o_end ? decode(o, o_end, &co) : 0;
        nu = nu ? nu : 1;
        if (o < o_end && no == 0)
            no = 1, co = *o;
        if (o + nu <= o_end && memcmp(u + i, o, nu) == 0) {
            // Kept, with the bytes after it that are the same in both, up
            // to the end of the piece: the spelling of the piece's text
            // from the first of them to the last.
            size_t same = nu, piece_end = m->pieces[k].text_end;
            while (i + same < piece_end && o + same < o_end &&
                   u[i + same] == o[same])
                same++;
            if (i + same > piece_end)
                same = piece_end - i; // a character broken across pieces
            const unsigned char *spelling_end = i + same == piece_end
                                                    ? m->pieces[k].end
                                                    : m->spelling[i + same];
            put(out, m->spelling[i], spelling_end - m->spelling[i]);
            i += same;
            o += same;
            continue;
        }
        size_t d = 0;
        if (i + 1 < u_length &&
            ((u[i] | 0x20) == 'l' || (u[i] | 0x20) == 'n') &&
            (u[i + 1] | 0x20) == 'j')
            d = 2;
        else if (i + 2 < u_length && (u[i] | 0x20) == 'd' && u[i + 1] == 0xC5 &&
                 (u[i + 2] == 0xBE || u[i + 2] == 0xBD))
            d = 3;
        uint32_t one = d ? digraph_letter(u[i] | 0x20) : 0;
        const accented_letter *accented = find_accented(cu);
        if (no && d && (co == one || co == cyrillic_capital(one))) {
            put(out, o, no);
            i += d, o += no;
        } else if (no && cyrillic_letter(cu) && co == cyrillic_letter(cu)) {
            put(out, o, no);
            i += nu, o += no;
        } else if (no && accented &&
                   co == cyrillic_letter((unsigned char)accented->base) &&
                   o_end - o >= 4) {
            put(out, o, 4); // the letter and its mark
            i += nu, o += 4;
        } else if (word_char(u + i, u + u_length)) {
            // A word the lexicon maps: all of it here.
            size_t n;
            while (i < u_length && (n = word_char(u + i, u + u_length)))
                i += n;
            const unsigned char *word_end = o;
            while (word_end < o_end && (n = word_char(word_end, o_end)))
                word_end += n;
            put_escaped(out, o, word_end);
            o = word_end;
        } else {
            break;
        }
    }
    // Whatever is left has no counterpart: it goes to the last piece
    // reached.
    put_escaped(out, o, o_end);
    i = u_length;
    next_pieces();
}

// A message's pieces from p, inside its first piece: its text converted
// as plain text and spread over them, or (cut) only the last point where
// the message may be cut. Returns where the walk goes on, or
// null when it stops.
const unsigned char *
convert_message(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                const unsigned char *p, const unsigned char *end, bool final,
                output *out, size_t *cut, const unsigned char *cut_base)
{
    message m = {};
    const unsigned char *after;
    bool escapes;
    run_end how = find_pieces(&m, p, end, final, &after, &escapes);
    // Most messages are one piece without an escape: its text is the
    // message's, converted in place.
    bool in_place = m.piece_count == 1 && !escapes;
    const unsigned char *text = m.pieces[0].start;
    const unsigned char *text_end = m.pieces[0].end;
    if (!in_place) {
        unescape_pieces(&m, end, final);
        text = (const unsigned char *)m.text.data;
        text_end = text + m.text.length;
    }
    if (cut && how == run_open) {
        // Cut where plain text of the message so far may be cut.
        lat2cyr_state copy = *state;
        size_t at = 0;
        scan s = new_scan(lexicon, text_end, false, nullptr);
        convert_text(&s, &copy, text, text, &at);
        if (at > 0 && in_place) {
            *cut = text + at - cut_base;
        } else if (at > 0) {
            size_t k = 0;
            while (at > m.pieces[k].text_end)
                k++;
            *cut = (at == m.pieces[k].text_end ? m.pieces[k].end
                                               : m.spelling[at]) -
                   cut_base;
        }
        free_message(&m);
        return nullptr;
    }
    if (out && in_place) {
        scan s = new_scan(lexicon, text_end, true, out);
        convert_text(&s, state, text, text, nullptr);
    } else if (out) {
        output converted = {};
        scan s = new_scan(lexicon, text_end, true, &converted);
        convert_text(&s, state, text, text, nullptr);
        spread(out, &m, (const unsigned char *)converted.data,
               converted.length);
        free(converted.data);
    }
    const unsigned char *last_end = m.pieces[m.piece_count - 1].end;
    free_message(&m);
    bool closed = last_end < end; // at its quote, or a line end
    if (closed)
        put(out, last_end, after - last_end);
    if (!closed) {
        // The text ends inside the last piece, at a cut.
        state->mid_line = state->in_string = true;
        return end;
    }
    state->in_string = false;
    state->long_chunk = false;
    state->long_line = false;
    state->mid_line = after[-1] != '\n';
    if (cut)
        *cut = after - cut_base;
    return after;
}

} // namespace

void convert_po(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                const unsigned char *p, const unsigned char *end, bool final,
                output *out, size_t *cut)
{
    const unsigned char *base = p;
    while (p < end) {
        if (state->mid_line && state->in_string) {
            p = convert_message(lexicon, state, p, end, final, out, cut, base);
            if (!p)
                return;
            continue;
        }
        const unsigned char *newline =
            (const unsigned char *)memchr(p, '\n', end - p);
        const unsigned char *line_end = newline ? newline + 1 : end;
        if (state->mid_line) {
            // The rest of a line after its strings.
            put(out, p, line_end - p);
            p = line_end;
            state->mid_line = !newline;
            if (cut)
                *cut = p - base;
            continue;
        }
        const unsigned char *t = line_content(p, line_end);
        if (t == line_end && !newline) {
            // Blanks so far: they pass through, and the line starts after
            // them, so a long line of blanks is cut anywhere.
            put(out, p, line_end - p);
            if (cut)
                *cut = line_end - base;
            return;
        }
        const unsigned char *quote =
            (const unsigned char *)memchr(t, '"', line_end - t);
        if (!final && !newline &&
            (quote ? quote + 1 >= end : !kind_known(t, line_end)))
            return; // not yet known what the line is
        bool empty_string = quote && quote + 1 < line_end && quote[1] == '"';
        bool string = false;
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
        if (string && !state->header) {
            put(out, p, quote + 1 - p);
            p = convert_message(lexicon, state, quote + 1, end, final, out, cut,
                                base);
            if (!p)
                return;
            continue;
        }
        if (string) {
            // Of the header only the language changes.
            put(out, p, quote + 1 - p);
            p = quote + 1;
            if (!final && !newline &&
                (size_t)(end - p) <= sizeof latin_language)
                return;
            const unsigned char *close = string_end(p, line_end);
            size_t n = sizeof latin_language - 1;
            if ((size_t)(close - p) >= n && memcmp(p, latin_language, n) == 0 &&
                (close - p == (ptrdiff_t)n || starts(p + n, close, "\\n"))) {
                put(out, "Language: sr", 12);
                p += n;
            }
        }
        put(out, p, line_end - p);
        p = line_end;
        state->mid_line = !newline;
        state->in_string = false;
        if (cut)
            *cut = p - base;
    }
}

} // namespace lat2cyr_engine

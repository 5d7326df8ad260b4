// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode.

#include "lat2cyr/po.h"

#include "lat2cyr/cut.h"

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

// Whether what a line without a quote so far starts with (at t, after
// its blanks) tells what the line is without the quote: a comment, or
// anything but a keyword or a string. Such a line passes through as it is
// and may be cut anywhere, however long it is. A keyword waits for its
// string.
bool kind_known(const unsigned char *t, const unsigned char *seen_end)
{
    size_t seen = seen_end - t;
    if (seen < sizeof byte_order_mark - 1 &&
        memcmp(t, byte_order_mark, seen) == 0)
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

} // namespace

// One line of a PO file, or the rest of one after a cut. With cut, only
// finds the last cut point (see lat2cyr_cut). Returns whether the line has
// started: false when all of it so far is blanks.
bool convert_po_line(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                     const unsigned char *p, const unsigned char *line_end,
                     const unsigned char *end, bool final, output *out,
                     size_t *cut, const unsigned char *cut_base)
{
    bool string = false;
    if (state->mid_line) {
        string = state->in_string;
    } else {
        // A byte-order mark, which some editors write at the start of
        // the file, comes before the keyword.
        const unsigned char *t = p;
        if (starts(t, line_end, byte_order_mark))
            t += sizeof byte_order_mark - 1;
        while (t < line_end && (*t == ' ' || *t == '\t'))
            t++;
        const unsigned char *quote =
            (const unsigned char *)memchr(t, '"', line_end - t);
        bool partial = line_end == p || line_end[-1] != '\n';
        if (t == line_end && partial) {
            // Blanks so far: they pass through, and the line starts after
            // them, so a long line of blanks is cut anywhere.
            put(out, p, line_end - p);
            if (cut)
                *cut = line_end - cut_base;
            return false;
        }
        if (!final && (quote ? quote + 1 >= end : !kind_known(t, line_end)))
            return true; // not yet known what the line is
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
                    return true;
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
            return true;
        }
        state->in_string = !closed;
        p = close;
    } else {
        state->in_string = false;
    }
    put(out, p, line_end - p);
    if (cut)
        *cut = line_end - cut_base;
    return true;
}

} // namespace lat2cyr_engine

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

constexpr char latin_language[] = "Language: sr@latin";

} // namespace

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

} // namespace lat2cyr_engine

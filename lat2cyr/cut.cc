// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of a line by chunks, and the cut.

#include "lat2cyr/cut.h"

#include "lat2cyr/fast_path.h"
#include "lat2cyr/markup.h"
#include "lat2cyr/spans.h"
#include "lat2cyr/word_rules.h"

#include <string.h>

namespace lat2cyr_engine {

namespace {

const unsigned char *convert_chunk(scan *s, const unsigned char *p,
                                   const unsigned char *chunk_end);

// Converts the texts of a message (a plural or select argument) of n
// bytes at p, and copies its syntax.
void convert_message(scan *s, const unsigned char *p, size_t n)
{
    const unsigned char *texts[max_texts][2];
    size_t count = s->out ? message_texts(p, n, texts) : 0;
    const unsigned char *q = p;
    for (size_t i = 0; i < count; i++) {
        put(s->out, q, texts[i][0] - q);
        // A text is whole: nothing after it is needed to convert it.
        scan text = new_scan(s->lexicon, texts[i][1], true, s->out);
        for (q = texts[i][0]; q < texts[i][1];) {
            if (space_at(q)) {
                put(s->out, q, 1);
                q++;
                continue;
            }
            const unsigned char *chunk_end = q;
            while (chunk_end < texts[i][1] && !space_at(chunk_end))
                chunk_end++;
            q = convert_chunk(&text, q, chunk_end);
        }
    }
    put(s->out, q, p + n - q);
}

// Converts the values of the attributes that hold human text in the
// opening tag of n bytes at p, and copies the rest of the tag.
void convert_tag(scan *s, const unsigned char *p, size_t n)
{
    const unsigned char *texts[max_texts][2];
    size_t count = s->out ? tag_texts(p, n, texts, max_texts) : 0;
    const unsigned char *q = p;
    for (size_t i = 0; i < count; i++) {
        put(s->out, q, texts[i][0] - q);
        convert_value(s->lexicon, s->out, texts[i][0], texts[i][1]);
        q = texts[i][1];
    }
    put(s->out, q, p + n - q);
}

// Converts, or only walks over, the chunk from p to chunk_end. Returns
// where the next chunk starts: chunk_end, or later when a span of markup
// reached past it; null when more of the line is needed to decide.
const unsigned char *convert_chunk(scan *s, const unsigned char *p,
                                   const unsigned char *chunk_end)
{
    const unsigned char *chunk = p;
    chunk_prefix prefix = latin_prefix(s, p, chunk_end);
    put(s->out, p, prefix.kept);
    p += prefix.kept;
    while (p < chunk_end) {
        span found = span_at(s, chunk, p);
        if (found.kind == span_kind::need_more)
            return nullptr;
        if (found.kind == span_kind::message || found.kind == span_kind::tag) {
            if (found.kind == span_kind::message)
                convert_message(s, p, found.length);
            else
                convert_tag(s, p, found.length);
            p += found.length;
            if (p > chunk_end)
                return p;
            continue;
        }
        if (found.kind == span_kind::span) {
            size_t n = found.length;
            put(s->out, p, n);
            p += n;
            // A word glued to a span that ends in a letter (%dana, \NNN)
            // would be one word of two scripts: it stays as it is, unless
            // the span is an escape that ends a word (\n, \t).
            if (is_ascii_letter(p[-1]) && !ends_word(p - n, n)) {
                const unsigned char *word_end = p;
                size_t k;
                while (word_end < s->end && (k = word_char(word_end, s->end)))
                    word_end += k;
                if (word_end == s->end && word_end > p && !s->final)
                    return nullptr; // the word may go on
                put(s->out, p, word_end - p);
                p = word_end;
            }
            if (p > chunk_end)
                return p;
            // ${HOME}/dir, %s/name: a path goes on after the placeholder.
            if (p < chunk_end && *p == '/') {
                put(s->out, p, chunk_end - p);
                p = chunk_end;
            }
            continue;
        }
        size_t n = word_char(p, chunk_end);
        if (n) {
            const unsigned char *word_end = p + n;
            while (word_end < chunk_end && (n = word_char(word_end, chunk_end)))
                word_end += n;
            convert_word(s, p, word_end, &prefix.lookup);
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

// The line being converted: where it starts (null when it started in an
// earlier block), whether it is too long to be read whole, and, when it
// is not, where it ends, whether it is English (its chunks of ASCII stay
// as they are) and the run of English words found last in it (the chunks
// inside stay as they are), with whether another may follow.
struct line_view {
    const unsigned char *start;
    bool long_line;
    bool english;
    const unsigned char *end, *run_start, *run_end;
    bool more_runs;
};

// Reads the line that starts at p. False when more of it is needed to
// know what it is.
bool start_line(const scan *s, const unsigned char *p, line_view *line)
{
    size_t room = (size_t)(s->end - p);
    size_t n = room < lat2cyr_long_line ? room : lat2cyr_long_line;
    // (An empty text may have no bytes at all to point to.)
    const unsigned char *newline =
        n ? (const unsigned char *)memchr(p, '\n', n) : nullptr;
    *line = {.start = p,
             .long_line = !newline && n == lat2cyr_long_line,
             .english = false,
             .end = p,
             .run_start = p,
             .run_end = p,
             .more_runs = false};
    if (line->long_line)
        return true;
    if (!newline && !s->final)
        return false;
    line->end = newline ? newline : s->end;
    line->english = english_line(s->lexicon, p, line->end, syntax_at);
    line->more_runs = !line->english;
    return true;
}

// Whether the chunk at p lies in a run of English words of a short line;
// the next run is looked for once p is past the last one.
bool in_english_run(const scan *s, line_view *line, const unsigned char *p)
{
    if (p >= line->run_end) {
        if (!line->more_runs)
            return false;
        // A line of names has no runs; few lines have one to ask.
        line->more_runs = english_run(s->lexicon, p, line->end,
                                      &line->run_start, &line->run_end) &&
                          !title_line(line->start, line->end);
        if (!line->more_runs) {
            line->run_start = line->run_end = line->end;
            return false;
        }
    }
    return p >= line->run_start;
}

// Whether the bytes are spaces and tabs alone.
bool indent_only(const unsigned char *p, const unsigned char *end)
{
    for (; p < end; p++)
        if (*p != ' ' && *p != '\t')
            return false;
    return true;
}

// Whether a block may end at p: at the start of a line, or in a long line
// past the length of a short one, so that a block that ends inside a line
// is itself too long to be read as a short line.
bool may_cut(const line_view *line, const unsigned char *p)
{
    return p == line->start ||
           (line->long_line &&
            (!line->start || (size_t)(p - line->start) >= lat2cyr_long_line));
}

// Whether the bytes are ASCII alone.
bool ascii(const unsigned char *p, const unsigned char *end)
{
    for (; p < end; p++)
        if (*p >= 0x80)
            return false;
    return true;
}

} // namespace

size_t syntax_at(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                 const unsigned char *q, const unsigned char *end)
{
    scan line = new_scan(lexicon, end, true, nullptr);
    span found = span_at(&line, p, q);
    return found.kind == span_kind::span || found.kind == span_kind::message ||
                   found.kind == span_kind::tag
               ? found.length
               : 0;
}

void convert_text(scan *s, lat2cyr_state *state, const unsigned char *p,
                  const unsigned char *cut_base, size_t *cut)
{
    const unsigned char *end = s->end;
    // A block that ends inside a line ends inside a long one, and the next
    // block (long_line) goes on in it.
    line_view line = {.start = nullptr,
                      .long_line = true,
                      .english = false,
                      .end = nullptr,
                      .run_start = nullptr,
                      .run_end = nullptr,
                      .more_runs = false};
    if (!state->long_line && !start_line(s, p, &line))
        return;
    if (state->long_chunk) {
        const unsigned char *q = p;
        while (q < end && !space_at(q))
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
        size_t n = space_at(p);
        if (n) {
            output *out = s->out;
            if (out && n == 1 && out->length < out->capacity)
                out->data[out->length++] = (char)*p;
            else
                put(out, p, n);
            p += n;
            if (p[-1] == '\n' && !start_line(s, p, &line)) {
                mark_cut(s, cut, p - cut_base);
                return;
            }
            if (may_cut(&line, p))
                mark_cut(s, cut, p - cut_base);
            continue;
        }
        bool in_run = !line.english && in_english_run(s, &line, p);
        if (!in_run && !line.english && line.start && p > line.start &&
            p < line.end && indent_only(line.start, p)) {
            // The first chunk of an indented line: the name in a table?
            const unsigned char *q = p;
            while (q < line.end && !space_at(q))
                q++;
            in_run = line.end - q > 3 && q[0] == ' ' && q[1] == ' ' &&
                     q[2] == ' ' && table_command(s->lexicon, p, q);
        }
        const unsigned char *fast =
            line.english || in_run ? nullptr : fast_word(s, p, end);
        if (fast) {
            p = fast;
            continue;
        }
        const unsigned char *chunk_end = p;
        while (chunk_end < end && !space_at(chunk_end))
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
        if (in_run || (line.english && ascii(p, chunk_end))) {
            put(s->out, p, chunk_end - p);
            p = chunk_end;
            continue;
        }
        const unsigned char *next = convert_chunk(s, p, chunk_end);
        if (!next)
            return;
        // Markup that reached past a line end: the next line starts in it.
        const unsigned char *newline =
            next > chunk_end ? (const unsigned char *)memrchr(chunk_end, '\n',
                                                              next - chunk_end)
                             : nullptr;
        p = next;
        if (newline && !start_line(s, newline + 1, &line))
            return;
    }
    if (s->final)
        state->long_line = line.long_line;
}

void convert_value(const lat2cyr_lexicon *lexicon, output *out,
                   const unsigned char *value, const unsigned char *end)
{
    lat2cyr_state state = {};
    state.format = LAT2CYR_TEXT;
    scan s = new_scan(lexicon, end, true, out);
    convert_text(&s, &state, value, value, nullptr);
}

size_t convert_plain(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                     const unsigned char *p, const unsigned char *end,
                     bool final, output *out, size_t *cut)
{
    scan s = new_scan(lexicon, end, final, out);
    convert_text(&s, state, p, p, cut);
    return s.cut_output;
}

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// The XML mode.
//
// The document is read as markup (markup.h's grammar) and text nodes. A
// tag is copied as it is but for the language it names and the attributes
// that hold human text; comments, CDATA, instructions and declarations are
// copied, and so is the content of elements that hold computer text. Each
// text node is converted as text. A run of text, from one tag that starts
// or ends a block of text to the next, whose first words are English
// stays as it is, as translations leave a paragraph they did not
// translate; the words of a run may lie on several lines and in several
// nodes, so the decision is taken once, at the run's first word, and kept
// in the state.
//
// Where a block may end: after any tag or other markup, inside a comment,
// CDATA or instruction where no part of its closing bytes is left open,
// inside kept content and English runs at any byte, and inside a text
// node where the text tokenizer may cut. So the state across blocks is
// where the text stands (lat2cyr_state's xml_ fields), and only a tag,
// of bounded length, and the first words of a run are ever read ahead.

#include "lat2cyr/xml.h"

#include "lat2cyr/cut.h"
#include "lat2cyr/markup.h"
#include "lat2cyr/spans.h"
#include "lat2cyr/word_rules.h"

#include <limits.h>
#include <string.h>

namespace lat2cyr_engine {

namespace {

// A tag longer than this is no tag: its '<' is text. Long enough for the
// path data of a drawing's attributes.
constexpr size_t longest_tag = 256 * 1024;

// How much of a run's text is read to tell whether it is English: more
// than the words english_line looks at.
constexpr size_t run_sample = 1024;

// How far the first words of a run are looked for, markup included.
constexpr size_t run_reach = 64 * 1024;

// The elements whose content is computer text, kept Latin: of HTML, of
// DocBook and of Mallard. Mallard's app names an application, which
// translations translate.
constexpr const char *kept_elements[] = {
    "code",      "kbd",
    "samp",      "pre",
    "tt",        "script",
    "style",     "literal",
    "filename",  "command",
    "userinput", "computeroutput",
    "screen",    "programlisting",
    "option",    "envar",
    "varname",   "function",
    "constant",  "systemitem",
    "email",     "uri",
    "cmd",       "file",
    "input",     "output",
    "sys",       nullptr,
};

// The elements that sit inside a run of text rather than start or end
// one; a tag of any other name is the edge of a run.
constexpr const char *inline_elements[] = {
    // HTML
    "a",
    "abbr",
    "b",
    "big",
    "br",
    "cite",
    "code",
    "dfn",
    "em",
    "font",
    "i",
    "img",
    "kbd",
    "mark",
    "q",
    "s",
    "samp",
    "small",
    "span",
    "strong",
    "sub",
    "sup",
    "tt",
    "u",
    "var",
    // DocBook
    "acronym",
    "application",
    "citetitle",
    "command",
    "computeroutput",
    "constant",
    "email",
    "emphasis",
    "envar",
    "filename",
    "firstterm",
    "foreignphrase",
    "function",
    "glossterm",
    "guibutton",
    "guiicon",
    "guilabel",
    "guimenu",
    "guimenuitem",
    "guisubmenu",
    "keycap",
    "keycombo",
    "keysym",
    "link",
    "literal",
    "menuchoice",
    "option",
    "parameter",
    "phrase",
    "productname",
    "prompt",
    "quote",
    "replaceable",
    "systemitem",
    "ulink",
    "uri",
    "userinput",
    "varname",
    "wordasword",
    "xref",
    // Mallard
    "app",
    "cmd",
    "file",
    "gui",
    "guiseq",
    "input",
    "key",
    "keyseq",
    "media",
    "output",
    "sys",
    nullptr,
};

// Mallard's elements of file names and of what a user types, whose
// Serbian words translations translate (the folder Preuzimanja, the file
// primer.txt): of their content, a word that is a Serbian form, English
// as well or not, is converted, the rest stays.
constexpr const char *named_elements[] = {"file", "input", "sys", nullptr};

// A set of names, hashed when compiled: each tag's name is looked up in
// two sets, which a walk through the lists would make the most of the
// time spent on a document.
struct name_set {
    const char *slots[256];
};

constexpr uint32_t name_hash(const char *name, size_t n)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++)
        h = (h ^ (unsigned char)name[i]) * 16777619u;
    return h;
}

constexpr size_t name_length(const char *name)
{
    size_t n = 0;
    while (name[n])
        n++;
    return n;
}

constexpr name_set make_name_set(const char *const *names)
{
    name_set set = {};
    for (; *names; names++) {
        uint32_t i = name_hash(*names, name_length(*names)) & 255;
        while (set.slots[i])
            i = (i + 1) & 255;
        set.slots[i] = *names;
    }
    return set;
}

constexpr name_set kept_set = make_name_set(kept_elements);
constexpr name_set inline_set = make_name_set(inline_elements);
constexpr name_set named_set = make_name_set(named_elements);

bool in_set(const name_set *set, const unsigned char *name,
            const unsigned char *end)
{
    size_t n = (size_t)(end - name);
    for (uint32_t i = name_hash((const char *)name, n) & 255; set->slots[i];
         i = (i + 1) & 255)
        if (strncmp(set->slots[i], (const char *)name, n) == 0 &&
            set->slots[i][n] == 0)
            return true;
    return false;
}

// The name without a namespace prefix (ui:expanded is expanded).
const unsigned char *local_name(const unsigned char *name,
                                const unsigned char *end)
{
    const unsigned char *colon =
        (const unsigned char *)memchr(name, ':', (size_t)(end - name));
    return colon ? colon + 1 : name;
}

// Whether a tag opens or closes an element whose content is kept. HTML
// has an input and an option too, which hold no computer text and come
// with attributes; Mallard's input and DocBook's option have none.
bool kept_element(const tag_shape *shape)
{
    if (shape->kind != tag_open && shape->kind != tag_close)
        return false;
    const unsigned char *name = local_name(shape->name, shape->name_end);
    size_t n = (size_t)(shape->name_end - name);
    if ((shape->values || shape->bare) &&
        ((n == 5 && memcmp(name, "input", 5) == 0) ||
         (n == 6 && memcmp(name, "option", 6) == 0)))
        return false;
    return in_set(&kept_set, name, shape->name_end);
}

bool run_edge(const tag_shape *shape)
{
    return (shape->kind == tag_open || shape->kind == tag_close) &&
           !in_set(&inline_set, local_name(shape->name, shape->name_end),
                   shape->name_end);
}

// Writes an opening tag of n bytes at p: the language it names in
// Cyrillic, and the values of the attributes that hold human text
// converted.
void write_tag(const lat2cyr_lexicon *lexicon, output *out,
               const unsigned char *p, size_t n, const tag_shape *shape)
{
    if (shape->kind != tag_open || !shape->values) {
        put(out, p, n);
        return;
    }
    const unsigned char *end = p + n - 1, *copied = p, *q = shape->name_end;
    tag_attribute attribute;
    while (next_attribute(&q, end, &attribute)) {
        if (!attribute.value || attribute.value == attribute.value_end)
            continue;
        bool language = language_attribute(attribute.name, attribute.name_end);
        if (!language && !text_attribute(attribute.name, attribute.name_end))
            continue;
        put(out, copied, attribute.value - copied);
        if (!language)
            convert_value(lexicon, out, attribute.value, attribute.value_end);
        else if (!put_cyrillic_language(out, attribute.value,
                                        attribute.value_end))
            put(out, attribute.value, attribute.value_end - attribute.value);
        copied = attribute.value_end;
    }
    put(out, copied, p + n - copied);
}

// The content of an element that names files: its Serbian words
// converted, the rest as it is. Each word is decided alone, so the text
// may be cut between any two.
void convert_names(const lat2cyr_lexicon *lexicon, output *out,
                   const unsigned char *p, const unsigned char *end)
{
    scan s = new_scan(lexicon, end, true, out);
    while (p < end) {
        size_t n = word_char(p, end);
        if (!n) {
            put(out, p, 1);
            p++;
            continue;
        }
        const unsigned char *word_end = p + n;
        while (word_end < end && (n = word_char(word_end, end)))
            word_end += n;
        if (serbian_name(lexicon, p, word_end, true))
            convert_word(&s, p, word_end, nullptr);
        else
            put(out, p, word_end - p);
        p = word_end;
    }
}

// What a look at the start of a run found.
enum run_kind : unsigned char {
    run_unknown, // no word of the run read yet
    run_english,
    run_translated,
    run_need_more, // the text ends before enough of the run is read
};

// Whether the run that starts at p is English, by its first words: the
// text of its nodes up to the run's edge, run_sample bytes, a comment or
// the end of the input. *read is where the bytes it read end: a block may
// not end before, or its conversion would read fewer.
run_kind english_run(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                     const unsigned char *end, bool final,
                     const unsigned char **read)
{
    unsigned char sample[run_sample];
    size_t length = 0;
    // Markup between the words counts too, so that a run of tags alone is
    // not read on without bound.
    const unsigned char *bound =
        (size_t)(end - p) > run_reach ? p + run_reach : end;
    while (length < run_sample) {
        if (p == bound && bound < end)
            break;
        if (p == end) {
            if (!final)
                return run_need_more;
            break;
        }
        if (*p == '<') {
            tag_shape shape;
            markup_result tag =
                tag_at(p, end, final, longest_tag, true, &shape);
            if (tag.found == markup_need_more)
                return run_need_more;
            if (tag.found == markup_span) {
                if (run_edge(&shape) ||
                    (shape.kind != tag_open && shape.kind != tag_close))
                    break;
                p += tag.length;
                continue;
            }
        }
        unsigned char b = *p++;
        sample[length++] = b == '\n' || b == '\r' || b == '\t' ? ' ' : b;
    }
    *read = p;
    // Cut back to the last white space, so that a word cut by the sample's
    // bound is no word of it.
    if (length == run_sample)
        while (length && sample[length - 1] != ' ')
            length--;
    return english_line(lexicon, sample, sample + length, syntax_at)
               ? run_english
               : run_translated;
}

// How many bytes at the end of text [p, end) may begin close: they must
// wait for what follows.
size_t open_close(const unsigned char *p, const unsigned char *end,
                  const char *close)
{
    size_t n = strlen(close);
    for (size_t k = n - 1; k > 0; k--)
        if ((size_t)(end - p) >= k && memcmp(end - k, close, k) == 0)
            return k;
    return 0;
}

// Where a text node ends: at a '<' that may open markup or hold a name;
// another '<' (before a blank, a digit, '=') is a byte of the text, and
// so is one that the text ends with, which the node's text tokenizer
// waits on.
const unsigned char *text_end(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const unsigned char *q =
            (const unsigned char *)memchr(p, '<', (size_t)(end - p));
        if (!q || q + 1 == end)
            return end;
        unsigned char b = q[1];
        if (is_ascii_word(b) || b == ':' || b == '/' || b == '!' || b == '?')
            return q;
        p = q + 1;
    }
    return end;
}

// What the tokenizer is inside when a block ends: kept in xml_inside.
enum inside_kind : unsigned char {
    inside_text,
    inside_comment,
    inside_cdata,
    inside_instruction,
};

const char *inside_close(unsigned char inside)
{
    switch (inside) {
    case inside_comment:
        return markup_close(tag_comment);
    case inside_cdata:
        return markup_close(tag_cdata);
    default:
        return markup_close(tag_instruction);
    }
}

// The opening bytes of markup that may run longer than a tag, and what it
// is inside then.
struct long_markup {
    const char *open;
    unsigned char inside;
};
const long_markup long_markups[] = {
    {.open = "<!--", .inside = inside_comment},
    {.open = "<![CDATA[", .inside = inside_cdata},
    {.open = "<?", .inside = inside_instruction},
    {.open = nullptr, .inside = inside_text},
};

} // namespace

void convert_xml(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                 const unsigned char *p, const unsigned char *end, bool final,
                 output *out, size_t *cut)
{
    const unsigned char *base = p;
    // No cut before the end of what the decision on a run read.
    const unsigned char *hold = p;
#define MARK(at)                                                               \
    do {                                                                       \
        if (cut && (at) >= hold)                                               \
            *cut = (size_t)((at)-base);                                        \
    } while (0)
    // Whether the last block ended inside the text node this one starts
    // with; the note holds only until anything else is read.
    bool continuing = state->xml_mid_text;
    while (p < end) {
        state->xml_mid_text = false;
        if (state->xml_inside != inside_text) {
            const char *close = inside_close(state->xml_inside);
            size_t n = strlen(close);
            const unsigned char *found = nullptr;
            for (const unsigned char *q = p; q + n <= end; q++)
                if (*q == (unsigned char)close[0] && memcmp(q, close, n) == 0) {
                    found = q;
                    break;
                }
            if (!found) {
                const unsigned char *upto =
                    final ? end : end - open_close(p, end, close);
                put(out, p, upto - p);
                MARK(upto);
                return;
            }
            put(out, p, found + n - p);
            p = found + n;
            state->xml_inside = inside_text;
            MARK(p);
            continue;
        }
        // A text node that the last block ended inside goes on up to its
        // end, even where that is a '<' that opens nothing.
        bool in_node = continuing && p == base && text_end(p, end) != p;
        if (*p == '<' && !in_node) {
            // Comments, CDATA and instructions are read on through blocks.
            const long_markup *long_one = long_markups;
            bool opened = false, waiting = false;
            for (; long_one->open; long_one++) {
                size_t n = strlen(long_one->open), room = (size_t)(end - p);
                if (memcmp(p, long_one->open, room < n ? room : n) != 0)
                    continue;
                if (room < n) {
                    waiting = !final;
                    continue;
                }
                opened = long_one->inside != inside_instruction ||
                         (n < room && is_ascii_letter(p[n]));
                if (!opened && n == room && !final)
                    waiting = true;
                break;
            }
            if (opened) {
                size_t n = strlen(long_one->open);
                put(out, p, n);
                p += n;
                state->xml_inside = long_one->inside;
                continue;
            }
            if (waiting)
                return;
            tag_shape shape;
            markup_result tag =
                tag_at(p, end, final, longest_tag, true, &shape);
            if (tag.found == markup_need_more)
                return;
            if (tag.found == markup_span) {
                if (state->xml_kept) {
                    put(out, p, tag.length);
                    if (kept_element(&shape)) {
                        if (shape.kind == tag_close)
                            state->xml_kept--;
                        else if (shape.kind == tag_open && !shape.empty &&
                                 state->xml_kept < UCHAR_MAX)
                            state->xml_kept++;
                    }
                } else {
                    write_tag(lexicon, out, p, tag.length, &shape);
                    if (shape.kind == tag_open && !shape.empty &&
                        kept_element(&shape)) {
                        state->xml_kept = 1;
                        state->xml_kept_names =
                            in_set(&named_set, shape.name, shape.name_end);
                    }
                }
                if (run_edge(&shape))
                    state->xml_run = run_unknown;
                p += tag.length;
                MARK(p);
                continue;
            }
            // A '<' that opens no tag is text; a name glued to it, as of a
            // tag cut short, stays as it is.
            const unsigned char *q = p + 1;
            while (q < end && (is_ascii_word(*q) || *q == '/' || *q == ':'))
                q++;
            if (q == end && !final)
                return;
            // Unless the word goes on in letters beyond ASCII: it is text
            // then, or it would be in two scripts.
            if (q == end || *q < 0x80) {
                put(out, p, q - p);
                p = q;
                MARK(p);
                continue;
            }
        }
        // The node, whole when its end is in view; else it is taken up to
        // the end of what is, but for a '<' there that may open a tag.
        const unsigned char *node_end = text_end(in_node ? p : p + 1, end);
        bool whole = node_end < end || final;
        if (!whole && node_end[-1] == '<')
            node_end--;
        if (node_end == p)
            return;
        if (state->xml_run == run_unknown && !state->xml_kept && space_at(p)) {
            // Blanks before a run's first word are copied, and the node
            // starts after them, so that blanks are never held.
            const unsigned char *q = p;
            while (q < node_end && space_at(q))
                q++;
            put(out, p, q - p);
            p = q;
            MARK(p);
            if (q == node_end && !whole)
                return;
            continue;
        }
        if (state->xml_kept) {
            const unsigned char *copy_end = node_end;
            if (state->xml_kept_names && state->xml_kept == 1) {
                // Not inside a word that may go on.
                if (!whole)
                    while (copy_end > p && (is_ascii_word(copy_end[-1]) ||
                                            copy_end[-1] >= 0x80))
                        copy_end--;
                convert_names(lexicon, out, p, copy_end);
            } else {
                put(out, p, copy_end - p);
            }
            p = copy_end;
            MARK(p);
            if (!whole)
                return;
            continue;
        }
        if (state->xml_run == run_unknown) {
            run_kind run = english_run(lexicon, p, end, final, &hold);
            if (run == run_need_more)
                return;
            state->xml_run = run;
        }
        if (state->xml_run == run_english) {
            put(out, p, node_end - p);
            p = node_end;
            MARK(p);
            if (!whole)
                return;
            continue;
        }
        // A text node goes on from the last block only where that one
        // ended inside it; else it starts as a line of text does.
        if (!in_node) {
            state->long_line = false;
            state->long_chunk = false;
        }
        if (whole && !out && node_end < end) {
            // Nothing in a whole node decides anything after it.
            p = node_end;
            MARK(p);
            continue;
        }
        // A block that ends here may end inside the node.
        state->xml_mid_text = node_end == end;
        scan s = new_scan(lexicon, node_end, whole, out);
        size_t text_cut = 0;
        convert_text(&s, state, p, base, cut ? &text_cut : nullptr);
        if (!whole) {
            if (text_cut > (size_t)(p - base))
                MARK(base + text_cut);
            return;
        }
        p = node_end;
        MARK(p);
    }
#undef MARK
}

} // namespace lat2cyr_engine

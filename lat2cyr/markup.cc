// SPDX-License-Identifier: GPL-3.0-or-later
// The grammar of markup.

#include "lat2cyr/markup.h"

#include "lat2cyr/lexicon.h"

#include <string.h>

namespace lat2cyr_engine {

namespace {

// The answer for text that is no markup. Its length is 0, so code that adds the length to a
// position without looking at found stays where it is.
constexpr markup_result none = {.found = markup_none, .length = 0};

// The answer where the bytes ran out before the markup was decided. With final set nothing can
// still complete it, so it is plain text: "&nbsp" at the end of a text gives none, and in the
// middle of a stream it gives markup_need_more.
markup_result more(bool final)
{
    return final ? none : markup_result{.found = markup_need_more, .length = 0};
}

// end is one past the last byte of the markup, so callers pass q + 1 or q + n to take the closing
// bytes in.
markup_result span(const unsigned char *p, const unsigned char *end)
{
    return {.found = markup_span, .length = (size_t)(end - p)};
}

bool name_start(unsigned char b)
{
    // Digits, '-' and '.' may go on a name but not start one, which is what keeps "<5>" and "< 5"
    // in prose from being tags.
    return is_ascii_letter(b) || b == '_' || b == ':';
}

bool name_char(unsigned char b)
{
    return is_ascii_word(b) || b == '-' || b == '.' || b == ':';
}

bool blank(unsigned char b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}

// Whether the bytes at p, of which those before end are there, can start
// with text; *whole when all of text is there.
bool prefix(const unsigned char *p, const unsigned char *end, const char *text,
            bool *whole)
{
    size_t n = strlen(text), room = (size_t)(end - p);
    *whole = room >= n;
    // Only the bytes that are there are compared: "!-" can start with "!--" and returns true with
    // *whole false. A caller must look at *whole before it takes the opener as read.
    return memcmp(p, text, *whole ? n : room) == 0;
}

// Markup from p that ends with close, not before p + skip.
markup_result closed_by(const unsigned char *p, const unsigned char *end,
                        bool final, size_t limit, bool lines, size_t skip,
                        const char *close)
{
    size_t n = strlen(close);
    // last is where the search stops, the nearer of end and p + limit. Comparing lengths first
    // keeps p + limit from being formed beyond the text.
    const unsigned char *last = end;
    if ((size_t)(end - p) > limit)
        last = p + limit;
    // Starting at p + skip keeps the opener's own bytes out of the closing ones: in "<!-->" the
    // two dashes belong to "<!--" and do not close the comment. The callers have already seen skip
    // bytes, so p + skip is not beyond last.
    for (const unsigned char *q = p + skip; q < last; q++) {
        if (*q == '\n' && !lines)
            return none;
        // The room is checked before memcmp, so that it reads nothing past last. The closing bytes
        // must therefore fit inside the limit as a whole.
        if (*q == (unsigned char)close[0] && (size_t)(last - q) >= n &&
            memcmp(q, close, n) == 0)
            return span(p, q + n);
    }
    // Stopping at end means that later bytes could still close the markup; stopping at the limit
    // means that no later byte can help, so the answer is none even when more text is coming.
    return last == end ? more(final) : none;
}

// <!DOCTYPE ...>, <!ENTITY ...>: quotes and an internal subset in
// brackets may hold '>'.
markup_result declaration(const unsigned char *p, const unsigned char *last,
                          const unsigned char *end, bool final, bool lines)
{
    // The quote byte that is open, or 0 outside quotes. While it is set only the same byte has a
    // meaning, so an apostrophe inside double quotes, a bracket or a '>' is passed over.
    unsigned char quote = 0;
    int depth = 0;
    for (const unsigned char *q = p + 2; q < last; q++) {
        unsigned char b = *q;
        if (b == '\n' && !lines)
            return none;
        if (quote) {
            quote = b == quote ? 0 : quote;
        } else if (b == '"' || b == '\'') {
            quote = b;
        } else if (b == '[') {
            depth++;
        } else if (b == ']') {
            // A stray ']' takes the depth below 0, and the test for '>' therefore accepts any
            // depth that is not positive. In <!DOCTYPE p [ <!ENTITY e "x>y"> ]> the first '>' is
            // quoted, the second stands at depth 1, and the third ends the span at 34 bytes.
            depth--;
        } else if (b == '>' && depth <= 0) {
            return span(p, q + 1);
        }
    }
    return last == end ? more(final) : none;
}

} // namespace

// p must hold '&'; it is not checked here, and reading begins at the byte after it.
markup_result entity_at(const unsigned char *p, const unsigned char *end,
                        bool final)
{
    const unsigned char *q = p + 1;
    // The last position tried is p + 39, so an entity has at most 40 bytes with its '&' and ';'. A
    // longer run is none at once, and a stream does not wait for a ';' that is far away.
    for (; q - p < 40; q++) {
        if (q == end)
            return more(final);
        // The ';' must have something before it: "&;" is none. A '#' is taken only right after the
        // '&', as in "&#123;".
        if (*q == ';')
            return q - p > 1 ? span(p, q + 1) : none;
        if (!is_ascii_word(*q) && !(*q == '#' && q == p + 1))
            return none;
    }
    return none;
}

// These strings repeat the ones tag_at hands to closed_by and must stay equal to them, or markup
// read on through blocks would end at other bytes than markup read in one look.
const char *markup_close(tag_kind kind)
{
    switch (kind) {
    case tag_comment:
        return "-->";
    case tag_cdata:
        return "]]>";
    case tag_instruction:
        return "?>";
    default:
        return nullptr;
    }
}

markup_result tag_at(const unsigned char *p, const unsigned char *end,
                     bool final, size_t limit, bool lines, tag_shape *shape)
{
    *shape = {.kind = tag_open,
              .name = nullptr,
              .name_end = nullptr,
              .values = false,
              .bare = false,
              .empty = false};
    // From here on last bounds every read. Wherever a scan reaches it, "last == end" tells text
    // that ran out, which may go on, from a tag that is over the limit, which is none.
    const unsigned char *last = end;
    if ((size_t)(end - p) > limit)
        last = p + limit;
    const unsigned char *q = p + 1;
    if (q == last)
        return last == end ? more(final) : none;
    bool whole;
    if (*q == '!') {
        if (prefix(q, last, "!--", &whole)) {
            // "<!-" may still become a comment, so it must wait here; going on to the test for a
            // declaration would refuse it for its '-'.
            if (!whole)
                return last == end ? more(final) : none;
            // The kind is set before the end is looked for, so *shape names a comment, CDATA or
            // instruction even when the result is none or needs more text.
            shape->kind = tag_comment;
            return closed_by(p, end, final, limit, lines, 4, "-->");
        }
        if (prefix(q, last, "![CDATA[", &whole)) {
            if (!whole)
                return last == end ? more(final) : none;
            shape->kind = tag_cdata;
            return closed_by(p, end, final, limit, lines, 9, "]]>");
        }
        if (q + 1 == last)
            return last == end ? more(final) : none;
        if (!is_ascii_letter(q[1]))
            return none;
        shape->kind = tag_declaration;
        return declaration(p, last, end, final, lines);
    }
    if (*q == '?') {
        if (q + 1 == last)
            return last == end ? more(final) : none;
        if (!name_start(q[1]))
            return none;
        shape->kind = tag_instruction;
        return closed_by(p, end, final, limit, lines, 2, "?>");
    }
    // A closing tag shares the reading of the name and of the blanks with an opening one. The loop
    // below then lets it have nothing but blanks before its '>'.
    if (*q == '/') {
        shape->kind = tag_close;
        q++;
    }
    if (q == last)
        return last == end ? more(final) : none;
    if (!name_start(*q))
        return none;
    // The name is not copied: both pointers go into the caller's text and are good only as long as
    // that text is.
    shape->name = q;
    while (q < last && name_char(*q))
        q++;
    shape->name_end = q;
    // The attributes, each after white space.
    for (;;) {
        // Where the blanks start. If q has not moved from here, the next name is glued to what
        // came before, as in <a href="x"title="y">, and this is no tag.
        const unsigned char *spaced = q;
        while (q < last && blank(*q)) {
            if (*q == '\n' && !lines)
                return none;
            q++;
        }
        if (q == last)
            return last == end ? more(final) : none;
        if (*q == '>')
            return span(p, q + 1);
        if (*q == '/' && shape->kind == tag_open) {
            if (q + 1 == last)
                return last == end ? more(final) : none;
            if (q[1] != '>')
                return none;
            shape->empty = true;
            return span(p, q + 2);
        }
        if (q == spaced || shape->kind != tag_open || !name_start(*q))
            return none;
        while (q < last && name_char(*q))
            q++;
        const unsigned char *name_end = q;
        // Outside lines mode this stops at a line end without refusing it. The name then counts as
        // bare, and the next turn of the loop meets the line end and returns none.
        while (q < last && blank(*q) && (lines || *q != '\n'))
            q++;
        if (q == last)
            return last == end ? more(final) : none;
        if (*q != '=') {
            shape->bare = true;
            // Going back to the end of the name lets the next turn read the blanks again.
            // Otherwise the second word of <input disabled checked> would look glued to the first
            // and the tag would be refused.
            q = name_end;
            continue;
        }
        q++;
        while (q < last && blank(*q) && (lines || *q != '\n'))
            q++;
        if (q == last)
            return last == end ? more(final) : none;
        shape->values = true;
        if (*q == '"' || *q == '\'') {
            // A '>' inside the quotes does not end the tag; only the same quote byte ends the
            // value.
            unsigned char quote = *q++;
            while (q < last && *q != quote) {
                if (*q == '\n' && !lines)
                    return none;
                q++;
            }
            if (q == last)
                return last == end ? more(final) : none;
            q++;
        } else {
            // An unquoted value must have at least one byte. A '/' is part of it, so <a href=x/>
            // has the value "x/" and is not marked empty.
            const unsigned char *value = q;
            while (q < last && !blank(*q) && *q != '>' && *q != '"' &&
                   *q != '\'' && *q != '<' && *q != '=' && *q != '`')
                q++;
            if (q == value)
                return none;
        }
    }
}

bool next_attribute(const unsigned char **p, const unsigned char *end,
                    tag_attribute *attribute)
{
    const unsigned char *q = *p;
    while (q < end && blank(*q))
        q++;
    // The '/' of "/>" starts no name and so ends the attributes. *p is left unmoved when false is
    // returned.
    if (q == end || !name_start(*q))
        return false;
    attribute->name = q;
    while (q < end && name_char(*q))
        q++;
    attribute->name_end = q;
    // Callers use one tag_attribute for call after call, so the value of the attribute before must
    // be cleared.
    attribute->value = attribute->value_end = nullptr;
    // Without a '=' the blanks just read belong to no value, and *p goes back to right after the
    // name.
    const unsigned char *after = q;
    while (q < end && blank(*q))
        q++;
    if (q == end || *q != '=') {
        *p = after;
        return true;
    }
    q++;
    while (q < end && blank(*q))
        q++;
    if (q < end && (*q == '"' || *q == '\'')) {
        unsigned char quote = *q++;
        attribute->value = q;
        while (q < end && *q != quote)
            q++;
        // A quote that does not close gives a value up to end, and the step over the closing quote
        // is then left out so that *p does not pass end.
        attribute->value_end = q;
        if (q < end)
            q++;
    } else {
        attribute->value = q;
        while (q < end && !blank(*q) && *q != '/')
            q++;
        attribute->value_end = q;
    }
    *p = q;
    return true;
}

namespace {

// Whether the bytes are the ASCII name, in either case.
bool named(const unsigned char *p, const unsigned char *end, const char *name)
{
    size_t n = strlen(name);
    if ((size_t)(end - p) != n)
        return false;
    // Only the text's bytes are lowered, so name must be given in lower case: "TITLE" matches
    // "title".
    for (size_t i = 0; i < n; i++) {
        unsigned char b = p[i];
        if ((b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b) !=
            (unsigned char)name[i])
            return false;
    }
    return true;
}

} // namespace

bool serbian_name(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                  const unsigned char *end, bool english_too)
{
    size_t n = (size_t)(end - word);
    // Longer words are refused before lowering, since the buffer holds longest_word bytes. An
    // empty word comes from a name with two hyphens in a row.
    if (n == 0 || n > longest_word)
        return false;
    unsigned char lower[longest_word];
    lower_word(word, n, lower);
    if (!lexicon_serbian_form(lexicon, lower, n))
        return false;
    lexicon_english_kind english = lexicon_english(lexicon, lower, n);
    return english == not_english ||
           (english_too && english == english_and_serbian);
}

bool markup_in_text(const lat2cyr_lexicon *lexicon, const tag_shape *shape,
                    const unsigned char *after, const unsigned char *end)
{
    if (shape->kind != tag_open)
        return true;
    // A value or a "/>" is enough to prove real markup; what is left are tags that look like words
    // in brackets.
    if (shape->values || shape->empty)
        return true;
    const unsigned char *name = shape->name, *name_end = shape->name_end;
    size_t n = (size_t)(name_end - name);
    for (const unsigned char *q = name; q < name_end; q++)
        if (!is_ascii_letter(*q) && *q != '-' && *q != '_')
            return true; // h1, ui:item, sect1: no word of prose
    if (n <= 2 && !shape->bare)
        return true; // b, i, p, li, td: too short to be a placeholder
    // The element closes later in the line.
    for (const unsigned char *q = after; q + n + 2 < end; q++)
        if (q[0] == '<' && q[1] == '/' && memcmp(q + 2, name, n) == 0 &&
            (q[n + 2] == '>' || blank(q[n + 2])))
            return true;
    // The name's parts and the bare words after it: Serbian ones make the
    // brackets hold text.
    const unsigned char *word = name;
    // The loop takes in name_end itself so that the last part is checked too; q == name_end is
    // tested first, so the byte there is not read. One Serbian part is enough.
    for (const unsigned char *q = name; q <= name_end; q++)
        if (q == name_end || *q == '-' || *q == '_') {
            if (serbian_name(lexicon, word, q, false))
                return false;
            word = q + 1;
        }
    if (shape->bare) {
        const unsigned char *q = name_end;
        // after must point right behind the tag, because after - 1 is taken as its '>' and bounds
        // the attributes.
        tag_attribute attribute;
        while (next_attribute(&q, after - 1, &attribute))
            if (serbian_name(lexicon, attribute.name, attribute.name_end,
                             false))
                return false;
    }
    return true;
}

bool text_attribute(const unsigned char *name, const unsigned char *end)
{
    static const char *const names[] = {
        "alt", "title", "label", "placeholder", "aria-label", nullptr,
    };
    for (const char *const *known = names; *known; known++)
        if (named(name, end, *known))
            return true;
    return false;
}

size_t tag_texts(const unsigned char *p, size_t n,
                 const unsigned char *texts[][2], size_t most)
{
    if (n < 3 || p[0] != '<' || !name_start(p[1]))
        return 0;
    const unsigned char *q = p + 1, *end = p + n - 1;
    // The tag's own name is skipped, or it would be read as the first attribute.
    while (q < end && name_char(*q))
        q++;
    size_t count = 0;
    tag_attribute attribute;
    // The count is tested first, so texts is not written past most. Attributes without a value, or
    // with an empty one, are passed over and take no place.
    while (count < most && next_attribute(&q, end, &attribute))
        if (attribute.value && attribute.value < attribute.value_end &&
            text_attribute(attribute.name, attribute.name_end)) {
            texts[count][0] = attribute.value;
            texts[count][1] = attribute.value_end;
            count++;
        }
    return count;
}

bool language_attribute(const unsigned char *name, const unsigned char *end)
{
    return named(name, end, "xml:lang") || named(name, end, "lang");
}

bool put_cyrillic_language(output *out, const unsigned char *value,
                           const unsigned char *end)
{
    size_t n = (size_t)(end - value);
    if (n < 2 || !named(value, value + 2, "sr"))
        return false;
    const unsigned char *q = value + 2;
    // sr-Latn, sr-Latn-RS
    if (end - q >= 5 && named(q, q + 5, "-latn") &&
        (q + 5 == end || q[5] == '-')) {
        // The two letters are copied as they were written, and what follows "-Latn" is kept:
        // "sr-Latn-RS" gives "sr" and then "-RS". "sr-Latnx" does not get here, as a '-' or the
        // end must follow.
        put(out, value, 2);
        put(out, q + 5, end - (q + 5));
        return true;
    }
    // sr@latin, sr_RS@latin, sr@ijekavianlatin
    const unsigned char *at = (const unsigned char *)memchr(q, '@', end - q);
    if (!at)
        return false;
    // The modifier must run to the end of the value. Everything before the '@' is kept, so
    // "sr_ME@latin" keeps its region.
    if (named(at, end, "@latin")) {
        put(out, value, at - value);
        return true;
    }
    if (named(at, end, "@ijekavianlatin")) {
        put(out, value, at - value);
        // The 10 is the length of "@ijekavian" with its '@', and must change with the string.
        put(out, "@ijekavian", 10);
        return true;
    }
    return false;
}

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// The grammar of XML and HTML markup, the one both the text tokenizer and
// the XML tokenizer read: tags with their attributes, comments, CDATA,
// processing instructions, declarations and entities; and what in markup
// is text after all: a word in angle brackets that is a translated
// placeholder, and the attributes that hold human text.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// What a look at the markup that may start at a point found.
enum markup_found : unsigned char {
    markup_none,      // no markup starts there
    markup_span,      // markup of the given length
    markup_need_more, // the text ends before the markup is known
};

struct markup_result {
    markup_found found;
    size_t length;
};

// What kind of markup a span is.
enum tag_kind : unsigned char {
    tag_open,        // <name ...> or <name .../>
    tag_close,       // </name>
    tag_comment,     // <!-- ... -->
    tag_cdata,       // <![CDATA[ ... ]]>
    tag_instruction, // <? ... ?>
    tag_declaration, // <!DOCTYPE ...>, <!ENTITY ...>
};

// A tag as it was read: its kind, its name (of an opening or closing
// tag), whether it has attributes with values, or words without one
// (<input disabled>, <ime datoteke>), and whether it ends in "/>".
struct tag_shape {
    tag_kind kind;
    const unsigned char *name, *name_end;
    bool values;
    bool bare;
    bool empty;
};

// The entity at p ("&amp;", "&#123;", "&#x1F;"), the text ending at end,
// final when nothing follows end.
markup_result entity_at(const unsigned char *p, const unsigned char *end,
                        bool final);

// The tag at p (which holds '<') of at most limit bytes, across line ends
// when lines is set; *shape says what it is. A comment, CDATA or
// instruction that does not end within limit is none (the XML tokenizer
// reads those on through blocks, up to their markup_close).
markup_result tag_at(const unsigned char *p, const unsigned char *end,
                     bool final, size_t limit, bool lines, tag_shape *shape);

// The bytes that end markup of a kind that may be longer than a tag:
// "-->", "]]>" or "?>"; null for the other kinds.
const char *markup_close(tag_kind kind);

// Whether a tag found inside a line of text is markup, rather than
// placeholder text in angle brackets that a translation translated
// ("<ime datoteke>", "<nepoznato>"), which is converted. after is what
// follows the tag, up to end, where the element's closing tag may be.
bool markup_in_text(const lat2cyr_lexicon *lexicon, const tag_shape *shape,
                    const unsigned char *after, const unsigned char *end);

// Whether the word is a Serbian form and no English word (or, with
// english_too, an English word that is a Serbian form as well): such a
// word in angle brackets or in a file name is translated text.
bool serbian_name(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                  const unsigned char *end, bool english_too);

// Whether the attribute of that name holds human text: its value is
// converted as text.
bool text_attribute(const unsigned char *name, const unsigned char *end);

// The values of the attributes that hold human text in the opening tag of
// n bytes at p, in order and no more than most, each from texts[i][0] to
// texts[i][1]. Returns how many.
size_t tag_texts(const unsigned char *p, size_t n,
                 const unsigned char *texts[][2], size_t most);

// Whether the attribute names the language of the content (xml:lang,
// lang).
bool language_attribute(const unsigned char *name, const unsigned char *end);

// Writes the Cyrillic form of a language tag of Serbian in Latin
// ("sr-Latn" and "sr@latin" are "sr", "sr-Latn-RS" is "sr-RS",
// "sr_ME@latin" is "sr_ME", "sr@ijekavianlatin" is "sr@ijekavian"), and
// returns true; false, writing nothing, for any other value.
bool put_cyrillic_language(output *out, const unsigned char *value,
                           const unsigned char *end);

// One attribute of an opening tag: its name and its value without the
// quotes (value null when it has none).
struct tag_attribute {
    const unsigned char *name, *name_end;
    const unsigned char *value, *value_end;
};

// Reads the attribute at or after *p inside an opening tag that ends at
// end (its '>'); false when none follows. *p moves past it.
bool next_attribute(const unsigned char **p, const unsigned char *end,
                    tag_attribute *attribute);

} // namespace lat2cyr_engine

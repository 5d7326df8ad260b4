// SPDX-License-Identifier: GPL-3.0-or-later
// Serbian Latin to Cyrillic script, on UTF-8 bytes.
//
// The text is read as chunks, the runs between white space. A chunk that
// is a URL, an e-mail address, a path, a file or host name, a function
// call or a listed name stays as it is; so does the name of an option.
// Inside the other chunks, placeholders, markup, entities and escapes are
// copied, and each word (a run of letters, digits and underscores) is
// converted unless a rule or the lexicon keeps it Latin. A word is
// converted letter by letter; lj, nj and dž are one letter unless the
// Serbian dictionary's form of the word has them as two, or, in a word the
// dictionary does not know, they lie inside a fragment of the digraph
// list. A line that a translation left in English keeps its Latin.
//
// The units: letters.h (the letters and UTF-8), spans (what is copied as
// it is inside a chunk), word_rules (what stays Latin and how a word is
// written), fast_path.h (the common word in one pass), cut (the scan of a
// line of text by chunks, and where it may be cut), and the tokenizers of
// the other formats over it: po, xml and roff. This file holds the
// conversion of whole blocks, and chooses the format's tokenizer.

#include "lat2cyr/latin_to_cyrillic.h"

#include "lat2cyr/cut.h"
#include "lat2cyr/po.h"
#include "lat2cyr/roff.h"
#include "lat2cyr/xml.h"
#include "support/support.h"

#include <stdlib.h>

namespace lat2cyr_engine {

void grow(output *out, size_t n)
{
    size_t capacity = out->capacity * 2;
    if (capacity < out->length + n)
        capacity = out->length + n;
    if (out->length == 0) {
        // Nothing to keep: no copy.
        free(out->data);
        out->data = (char *)xmalloc(capacity);
    } else {
        out->data = (char *)xrealloc(out->data, capacity);
    }
    out->capacity = capacity;
}

// The output in the caller's buffer, made larger when it has no room for
// twice the input, what most text needs.
output reused_output(char *buffer, size_t capacity, size_t input_length)
{
    output out = {
        .data = buffer,
        .length = 0,
        .capacity = capacity,
    };
    reserve(&out, lat2cyr_output_room(input_length));
    return out;
}

namespace {

// The format's tokenizer on the text from p to end, as convert_po.
void convert_format(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                    const unsigned char *p, const unsigned char *end,
                    bool final, output *out, size_t *cut)
{
    switch (state->format) {
    case LAT2CYR_TEXT:
        convert_plain(lexicon, state, p, end, final, out, cut);
        return;
    case LAT2CYR_PO:
        convert_po(lexicon, state, p, end, final, out, cut);
        return;
    case LAT2CYR_XML:
        convert_xml(lexicon, state, p, end, final, out, cut);
        return;
    case LAT2CYR_ROFF:
        convert_roff(lexicon, state, p, end, final, out, cut);
        return;
    }
    abort();
}

// What the state says at the end of a block: the tokenizers of text keep
// no note of whether it ended inside a line, so it is taken from the
// block's last byte; a block that ends at a line end ends a long chunk.
void end_block(lat2cyr_state *state, const char *text, size_t length)
{
    if (state->format != LAT2CYR_PO && length)
        state->mid_line = text[length - 1] != '\n';
    if (!state->mid_line)
        state->long_chunk = false;
}

} // namespace

} // namespace lat2cyr_engine

using namespace lat2cyr_engine;

size_t latin_to_cyrillic_into(const lat2cyr_lexicon *lexicon,
                              lat2cyr_state *state, const char *input,
                              size_t input_length, char **buffer,
                              size_t *capacity)
{
    output out = reused_output(*buffer, *capacity, input_length);
    const unsigned char *p = (const unsigned char *)input;
    convert_format(lexicon, state, p, p + input_length, true, &out, nullptr);
    end_block(state, input, input_length);
    *buffer = out.data;
    *capacity = out.capacity;
    return out.length;
}

char *latin_to_cyrillic(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                        const char *input, size_t input_length,
                        size_t *output_length)
{
    char *buffer = nullptr;
    size_t capacity = 0;
    *output_length = latin_to_cyrillic_into(lexicon, state, input, input_length,
                                            &buffer, &capacity);
    return buffer;
}

size_t lat2cyr_cut(const lat2cyr_lexicon *lexicon, const lat2cyr_state *state,
                   const char *text, size_t length)
{
    lat2cyr_state copy = *state;
    const unsigned char *p = (const unsigned char *)text;
    size_t cut = 0;
    convert_format(lexicon, &copy, p, p + length, false, nullptr, &cut);
    return cut;
}

size_t lat2cyr_cut_converted(const lat2cyr_lexicon *lexicon,
                             const lat2cyr_state *state, lat2cyr_state *after,
                             const char *text, size_t length, char **buffer,
                             size_t *capacity, size_t *output_length)
{
    *after = *state;
    if (state->format != LAT2CYR_TEXT) {
        // Text of the other formats is cut where its lines and its syntax
        // allow, then converted.
        size_t cut = lat2cyr_cut(lexicon, state, text, length);
        if (cut != 0)
            *output_length = latin_to_cyrillic_into(lexicon, after, text, cut,
                                                    buffer, capacity);
        return cut;
    }
    output out = reused_output(*buffer, *capacity, length);
    const unsigned char *p = (const unsigned char *)text;
    size_t cut = 0;
    size_t cut_output =
        convert_plain(lexicon, after, p, p + length, false, &out, &cut);
    *buffer = out.data;
    *capacity = out.capacity;
    if (cut == 0) {
        *after = *state;
        return 0;
    }
    // The scan stopped at the last cut or touched nothing of the state
    // after it.
    end_block(after, text, cut);
    // A cut inside a line falls only inside a long one.
    after->long_line = after->mid_line;
    *output_length = cut_output;
    return cut;
}

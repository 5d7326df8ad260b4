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
// written), fast_path.h (the common word in one pass), po (the PO mode)
// and cut (the scan of a line by chunks, and where it may be cut). This
// file holds the conversion of whole blocks.

#include "lat2cyr/latin_to_cyrillic.h"

#include "lat2cyr/cut.h"
#include "lat2cyr/po.h"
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
    reserve(&out, input_length * 2 + 16);
    return out;
}

} // namespace lat2cyr_engine

using namespace lat2cyr_engine;

size_t latin_to_cyrillic_into(const lat2cyr_lexicon *lexicon,
                              lat2cyr_state *state, const char *input,
                              size_t input_length, char **buffer,
                              size_t *capacity)
{
    output out = reused_output(*buffer, *capacity, input_length);
    const unsigned char *p = (const unsigned char *)input;
    const unsigned char *end = p + input_length;
    if (!state->po) {
        scan s = new_scan(lexicon, end, true, &out);
        convert_text(&s, state, p, p, nullptr);
        if (input_length)
            state->mid_line = input[input_length - 1] != '\n';
    } else {
        convert_po(lexicon, state, p, end, true, &out, nullptr);
    }
    if (!state->mid_line)
        state->long_chunk = false;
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode.

#include "lat2cyr/po.h"

#include "lat2cyr/cut.h"

namespace lat2cyr_engine {

namespace {

// What a message's text is converted with.
struct message_context {
    const lat2cyr_lexicon *lexicon;
    lat2cyr_state *state;
};

// Appends to out by copying its data, length and capacity into an output and back again, since the
// conversion may change all three. With a null out nothing is converted, but the end of a message
// still resets the flags.
void convert_message_text(void *context, const unsigned char *text,
                          size_t length, bool continues, po_output *out)
{
    message_context *c = (message_context *)context;
    if (out) {
        output written = {
            .data = out->data,
            .length = out->length,
            .capacity = out->capacity,
        };
        scan s = new_scan(c->lexicon, text + length, true, &written);
        convert_text(&s, c->state, text, text, nullptr);
        *out = {.data = written.data,
                .length = written.length,
                .capacity = written.capacity};
    }
    // While the message continues, both flags carry over to the next call.
    if (!continues) {
        // A message is a text of its own.
        c->state->long_chunk = false;
        c->state->long_line = false;
    }
}

size_t cut_message_text(void *context, const unsigned char *text, size_t length)
{
    message_context *c = (message_context *)context;
    // Measuring works on a copy, so the same text can later be converted from the state it really
    // starts in.
    lat2cyr_state copy = *c->state;
    size_t at = 0;
    scan s = new_scan(c->lexicon, text + length, false, nullptr);
    convert_text(&s, &copy, text, text, &at);
    return at;
}

// The letters as the conversion writes them: lj, nj and dž as one letter
// or two, a letter with an accent as its Cyrillic letter and the mark.
bool converted_letter(const unsigned char *u, const unsigned char *u_end,
                      const unsigned char *o, const unsigned char *o_end,
                      size_t *nu, size_t *no)
{
    uint32_t cu = 0, co = 0;
    size_t n_u = decode(u, u_end, &cu);
    size_t n_o = decode(o, o_end, &co);
    if (n_u == 0 || n_o == 0)
        return false;
    // Tried before the single letters: "lj" against љ takes two bytes of input, but against л it
    // falls through and takes the l alone.
    size_t d = digraph_length_in_any_case(u, u_end);
    // Setting bit 0x20 lowers an ASCII capital, so "Lj" is looked up as l; the capital љ is then
    // matched through cyrillic_capital.
    uint32_t one = d ? digraph_letter(u[0] | 0x20) : 0;
    const accented_letter *accented = find_accented(cu);
    if (d && (co == one || co == cyrillic_capital(one))) {
        *nu = d, *no = n_o;
        return true;
    }
    // The first test keeps a character without a Cyrillic letter from matching a zero in the
    // output.
    if (cyrillic_letter(cu) && co == cyrillic_letter(cu)) {
        *nu = n_u, *no = n_o;
        return true;
    }
    // Four bytes are two for the Cyrillic base and two for the combining mark.
    if (accented && co == cyrillic_letter((unsigned char)accented->base) &&
        o_end - o >= 4) {
        *nu = n_u, *no = 4; // the letter and its mark
        return true;
    }
    return false;
}

const po_conversion to_cyrillic = {
    .script = PO_TO_CYRILLIC,
    .convert = convert_message_text,
    .cut = cut_message_text,
    .letter = converted_letter,
};

} // namespace

void convert_po(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                const unsigned char *p, const unsigned char *end, bool final,
                output *out, size_t *cut)
{
    message_context context = {.lexicon = lexicon, .state = state};
    po_output written = {};
    if (out)
        written = {.data = out->data,
                   .length = out->length,
                   .capacity = out->capacity};
    po_convert(&to_cyrillic, &context, &state->po, p, end, final,
               out ? &written : nullptr, cut);
    if (out)
        *out = {.data = written.data,
                .length = written.length,
                .capacity = written.capacity};
    // The line position comes from the PO syntax, replacing what converting message text may have
    // left there.
    state->mid_line = state->po.mid_line;
}

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// translitor --po.

#include "translitor/po_mode.h"

#include "support/support.h"
#include "translitor/transliterate.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The message's text after the context bytes that came before it in the
// message, in a new block.
char *with_context(const translitor_po_state *state, const unsigned char *text,
                   size_t length)
{
    // The letters' rule looks back from the text in memory, so context and text must lie in one
    // block. The extra byte keeps the size above zero when both are empty. The caller frees the
    // block.
    char *joined = (char *)xmalloc(state->context_length + length + 1);
    memcpy(joined, state->context, state->context_length);
    // The text may be null when it is empty, and memcpy requires valid pointers even for zero
    // bytes.
    if (length)
        memcpy(joined + state->context_length, text, length);
    return joined;
}

// Converts one piece of a message and appends it to out. With a null out it writes nothing, yet
// still moves the context on, so a pass that only measures goes through the same states as one
// that writes.
void transliterate_message(void *context, const unsigned char *text,
                           size_t length, bool continues, po_output *out)
{
    translitor_po_state *state = (translitor_po_state *)context;
    char *joined = with_context(state, text, length);
    const char *input = joined + state->context_length;
    if (out && length) {
        size_t room = cyrillic_to_latin_capacity(length);
        // Subtracting avoids an overflow in the sum, and relies on length never passing capacity.
        // For 8 bytes of text the room is 12, as two bytes become three at most.
        if (out->capacity - out->length < room) {
            out->capacity = out->length + room;
            out->data = (char *)xrealloc(out->data, out->capacity);
        }
        size_t written = 0;
        const char *result =
            cyrillic_to_latin_part(input, state->context_length, length,
                                   out->data + out->length, &written);
        // The call returns its input, with output untouched, when the text has no byte that could
        // start a letter of the table. The copy is then left to this function.
        if (result == input)
            memcpy(out->data + out->length, input, written);
        out->length += written;
    }
    // A message that ends here leaves no context, or its last capital would change the first
    // letter of the next message.
    state->context_length = 0;
    if (continues) {
        // The capital rule reads up to two bytes before a letter.
        size_t all = (input - joined) + length;
        // The old context counts too: with two bytes of it and one byte of text, all is 3 and the
        // copy takes one byte of each. The length comes from input - joined because the field has
        // just been cleared.
        size_t n = all < 2 ? all : 2;
        memcpy(state->context, input + length - n, n);
        state->context_length = n;
    }
    free(joined);
}

// Finds how much of the text can be converted before the rest is known, without changing the
// state. For "аЉ", four bytes, the answer is 2, as Љ waits for the letter after it. Zero means
// that nothing can go yet.
size_t cut_message(void *context, const unsigned char *text, size_t length)
{
    translitor_po_state *state = (translitor_po_state *)context;
    char *joined = with_context(state, text, length);
    size_t cut = cyrillic_to_latin_cut(joined + state->context_length,
                                       state->context_length, length);
    free(joined);
    return cut;
}

// A Cyrillic letter of the table and its Latin letters: the capital rule
// changes their case, never their number.
bool transliterated_letter(const unsigned char *u, const unsigned char *u_end,
                           const unsigned char *o, const unsigned char *o_end,
                           size_t *nu, size_t *no)
{
    if (u_end - u < 2 || (u[0] & 0xE0) != 0xC0 || (u[1] & 0xC0) != 0x80)
        return false;
    // Љ is D0 89, so 0x10 << 6 gives 0x400, and 9 more gives 0x409, entry 9 of the table.
    unsigned code_point = (u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    if (code_point < 0x400 || code_point >= 0x400 + 240)
        return false;
    const unsigned char *latin = cyrillic_to_latin_table[code_point - 0x400];
    // Џ has three bytes here, and an empty entry gives 0, a letter that stays as it is. The Latin
    // bytes themselves are not compared, only the room for them.
    size_t n = strnlen((const char *)latin, 4);
    if (n == 0 || (size_t)(o_end - o) < n)
        return false;
    *nu = 2, *no = n;
    return true;
}

const po_conversion to_latin = {
    .script = PO_TO_LATIN,
    .convert = transliterate_message,
    .cut = cut_message,
    .letter = transliterated_letter,
};

} // namespace

// This is a first size and no bound: transliterate_message enlarges the block when it falls short.
size_t translitor_po_capacity(size_t length)
{
    return cyrillic_to_latin_capacity(length) + 16;
}

filter_step translitor_po_step(void *state, const filter_text *text,
                               filter_output *output)
{
    translitor_po_state *conversion = (translitor_po_state *)state;
    const unsigned char *p = (const unsigned char *)text->bytes;
    size_t taken = text->length;
    if (!text->ends) {
        // The first pass works on a copy and only finds how far the step may go. The second starts
        // from the same state, over the same bytes.
        translitor_po_state copy = *conversion;
        taken = 0;
        po_convert(&to_latin, &copy, &copy.po, p, p + text->length, false,
                   nullptr, &taken);
        // The real state has not moved, so the caller can offer these bytes again with more after
        // them.
        if (taken == 0)
            return {.taken = 0, .unchanged = false, .output_length = 0};
    }
    po_output out = {
        .data = output->data, .length = 0, .capacity = output->capacity};
    po_convert(&to_latin, conversion, &conversion->po, p, p + taken, true, &out,
               nullptr);
    // The block may have moved when it grew, so the caller must go on with this pointer and not
    // the one it passed in.
    output->data = out.data;
    output->capacity = out.capacity;
    return {.taken = taken, .unchanged = false, .output_length = out.length};
}

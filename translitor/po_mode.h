// SPDX-License-Identifier: GPL-3.0-or-later
// translitor --po: a Cyrillic catalogue becomes its Latin twin. Only the
// translations are transliterated, and the header names the language's
// Latin form; the PO syntax is frame/po_catalogue.h's.
#pragma once

#include "frame/po_catalogue.h"
#include "frame/stream_filter.h"

// What the driver carries from one step to the next: where the reading is,
// and the last bytes of a message cut in two, which the capital rule of
// the letters right after the cut reads.
struct translitor_po_state {
    po_state po;
    unsigned char context[2];
    size_t context_length;
};

// The step of a serial filter over translitor_po_state.
filter_step translitor_po_step(void *state, const filter_text *text,
                               filter_output *output);

// The room for the output of a step on length bytes, as a rule.
size_t translitor_po_capacity(size_t length);

// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode: only the translations of a PO file are converted, and of
// the header entry only its Language field. The PO syntax is the one that
// frame/po_catalogue.h reads for both filters; this unit gives it the
// conversion of a message's text as plain text.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Converts PO text from p to end into out; or (with cut, out null) finds
// the end of the longest part of it that may be converted now: final
// when nothing follows end. A message (the strings of one msgstr, on one
// line or wrapped over several) is converted as plain text, so it may be
// cut only where its plain text may be.
void convert_po(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                const unsigned char *p, const unsigned char *end, bool final,
                output *out, size_t *cut);

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode: only the translations of a PO file are converted, and of
// the header entry only its Language field.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// One line of a PO file, or the rest of one after a cut. With cut, only
// finds the last cut point (see lat2cyr_cut). Returns whether the line has
// started: false when all of it so far is blanks.
bool convert_po_line(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                     const unsigned char *p, const unsigned char *line_end,
                     const unsigned char *end, bool final, output *out,
                     size_t *cut, const unsigned char *cut_base);

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// The roff source of a manual page: requests and escapes stay as they
// are, and so do the page's own name and the commands and options in bold;
// the rest is converted as prose.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Converts the text from p to end into out; or (with cut, out null) finds
// the end of the longest part of it that may be converted now: final when
// nothing follows end.
void convert_roff(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                  const unsigned char *p, const unsigned char *end, bool final,
                  output *out, size_t *cut);

} // namespace lat2cyr_engine

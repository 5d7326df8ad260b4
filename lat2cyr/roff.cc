// SPDX-License-Identifier: GPL-3.0-or-later
// The roff mode.

#include "lat2cyr/roff.h"

#include "lat2cyr/cut.h"

namespace lat2cyr_engine {

// Converted as plain text until the format's own tokenizer is written.
void convert_roff(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                  const unsigned char *p, const unsigned char *end, bool final,
                  output *out, size_t *cut)
{
    convert_plain(lexicon, state, p, end, final, out, cut);
}

} // namespace lat2cyr_engine

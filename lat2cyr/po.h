// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode: only the translations of a PO file are converted, and of
// the header entry only its Language field.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Converts PO text from p to end into out; or (with cut, out null) finds
// the end of the longest part of it that may be converted now: final
// when nothing follows end.
//
// A message (the strings of one msgstr, on one line or wrapped over
// several) is its pieces unescaped and joined, as msgfmt reads them. Its
// text is converted as plain text, and the result is escaped again and
// spread over the same pieces: each piece gets the conversion
// of its own part of the text, the bytes between the pieces stay, and a
// character that the conversion keeps keeps its spelling (\", \n, \303).
// So a message may be cut only where its plain text may be, or after its
// last piece once the next line shows that no piece follows. Of the header
// only the language changes.
void convert_po(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                const unsigned char *p, const unsigned char *end, bool final,
                output *out, size_t *cut);

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// An XML or HTML document: tags, entities, comments, CDATA, processing
// instructions and the doctype stay as they are, and so does the content
// of elements that hold computer text; the text nodes are converted.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Converts the text from p to end into out; or (with cut, out null) finds
// the end of the longest part of it that may be converted now: final when
// nothing follows end.
void convert_xml(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                 const unsigned char *p, const unsigned char *end, bool final,
                 output *out, size_t *cut);

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of a line by chunks, and the cut: where a driver that must not
// hold a whole long line may end a block inside it.
//
// Every decision depends on the chunk alone, on a span of markup that
// starts in it, or on its line when the line is short enough to be read
// whole (lat2cyr_long_line), so white space outside such spans, and in a
// long line, is where a line can be cut; the same scan finds those points,
// converting as it goes or (without output) not.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Converts the text from p to s->end, and (with cut) finds its last cut
// point: the offset from cut_base just after white space at the top level,
// before anything that needs more of the line to decide.
void convert_text(scan *s, lat2cyr_state *state, const unsigned char *p,
                  const unsigned char *cut_base, size_t *cut);

// Converts the text of an attribute's value, from value to end, into out,
// as a text of its own.
void convert_value(const lat2cyr_lexicon *lexicon, output *out,
                   const unsigned char *value, const unsigned char *end);

// The placeholder or message syntax at q in the line from p to end, which
// the English test does not count as words (english_line's syntax).
size_t syntax_at(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                 const unsigned char *q, const unsigned char *end);

// The text format's tokenizer over convert_text: converts the text from p
// to end into out; or (with cut) finds the end of the longest part of it
// that may be converted now, final when nothing follows end. With both,
// it converts as it goes and returns the output's length at the cut.
size_t convert_plain(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                     const unsigned char *p, const unsigned char *end,
                     bool final, output *out, size_t *cut);

} // namespace lat2cyr_engine

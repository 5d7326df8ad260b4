// SPDX-License-Identifier: GPL-3.0-or-later
// The spans: bytes inside a chunk that are copied as they are, because
// they are not text but a printf or strftime directive, a placeholder in
// braces or after $, markup, an entity or a backslash escape; and the white
// space between chunks.
#pragma once

#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Length of the white space at p, else 0.
inline size_t space_at(const unsigned char *p)
{
    unsigned char b = *p;
    return b == ' ' || (b >= '\t' && b <= '\r') ? 1 : 0;
}

// The span that starts at p, copied as it is; 0 when none starts there
// (then s->incomplete tells whether more of the line is needed to know).
size_t span_at(scan *s, const unsigned char *p);

} // namespace lat2cyr_engine

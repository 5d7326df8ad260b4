// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of the conversion: the output that every unit writes to.

#include "lat2cyr/scan.h"

#include "support/support.h"

#include <stdlib.h>

namespace lat2cyr_engine {

void grow(output *out, size_t n)
{
    size_t capacity = out->capacity * 2;
    if (capacity < out->length + n)
        capacity = out->length + n;
    if (out->length == 0) {
        // Nothing to keep: no copy.
        free(out->data);
        out->data = (char *)xmalloc(capacity);
    } else {
        out->data = (char *)xrealloc(out->data, capacity);
    }
    out->capacity = capacity;
}

// The output in the caller's buffer, made larger when it has no room for
// twice the input, what most text needs.
output reused_output(char *buffer, size_t capacity, size_t input_length)
{
    output out = {
        .data = buffer,
        .length = 0,
        .capacity = capacity,
    };
    reserve(&out, lat2cyr_output_room(input_length));
    return out;
}

} // namespace lat2cyr_engine

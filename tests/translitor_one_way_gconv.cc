// SPDX-License-Identifier: GPL-3.0-or-later
// A converter module for the C library's iconv that only knows the way from
// its encoding, LEXORA-ONE-WAY, to the library's internal form, so that
// iconv_open succeeds towards UTF-8 and fails back from it: no converter of
// the system is one-way. Conversion itself is never asked of it.

#include <gconv.h>
#include <string.h>

extern "C" {

int gconv_init(struct __gconv_step *step)
{
    if (strcmp(step->__from_name, "LEXORA-ONE-WAY//") != 0)
        return __GCONV_NOCONV;
    step->__min_needed_from = 1;
    step->__max_needed_from = 1;
    step->__min_needed_to = 4;
    step->__max_needed_to = 4;
    step->__stateful = 0;
    return __GCONV_OK;
}

int gconv(struct __gconv_step *, struct __gconv_step_data *,
          const unsigned char **, const unsigned char *, unsigned char **,
          size_t *, int, int)
{
    return __GCONV_ILLEGAL_INPUT;
}

} // extern "C"

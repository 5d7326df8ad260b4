// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

// Folds ASCII letters only, whatever the locale.
static unsigned char c_tolower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int c_strcasecmp(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (;; p++, q++) {
        unsigned char x = c_tolower(*p), y = c_tolower(*q);
        // Equal bytes that are zero end both strings and give 0; "a" against "AB" gives 0 - 98.
        if (x != y || x == '\0')
            return x - y;
    }
}

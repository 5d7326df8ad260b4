// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <errno.h>
#include <stdlib.h>

// One attempt into out[0..capacity). Returns the bytes written, or -1 with
// errno set (E2BIG when the output did not fit).
static ptrdiff_t convert_into(const char *source, size_t source_length,
                              iconv_t cd, char *out, size_t capacity)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = (char *)source;
    size_t in_left = source_length;
    // iconv asserts that the output pointer is not null, even when there is
    // no room behind it; a first attempt without a buffer uses a stand-in.
    char none;
    if (out == nullptr)
        out = &none;
    char *next = out;
    size_t out_left = capacity;
    if (iconv(cd, &in, &in_left, &next, &out_left) == (size_t)-1)
        return -1;
    // Stateful encodings may need to return to their initial shift state.
    if (iconv(cd, nullptr, nullptr, &next, &out_left) == (size_t)-1)
        return -1;
    return next - out;
}

int xmem_cd_iconv(const char *source, size_t source_length, iconv_t cd,
                  char **result, size_t *length)
{
    char *out = *result;
    size_t capacity = out != nullptr ? *length : 0;
    bool owned = false;
    for (;;) {
        ptrdiff_t written =
            convert_into(source, source_length, cd, out, capacity);
        if (written >= 0) {
            *result = out;
            *length = (size_t)written;
            return 0;
        }
        if (errno != E2BIG) {
            int saved_errno = errno;
            if (owned)
                free(out);
            errno = saved_errno;
            return -1;
        }
        if (owned)
            free(out);
        size_t wanted = source_length * 2 + 16;
        capacity = capacity * 2 > wanted ? capacity * 2 : wanted;
        out = (char *)xmalloc(capacity);
        owned = true;
    }
}

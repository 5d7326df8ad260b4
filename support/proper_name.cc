// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <errno.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>

// Chooses the text to print for a name: the one given, or its UTF-8 form converted to the locale's
// encoding, falling back to ASCII when conversion fails.
const char *proper_name(const char *name)
{
    return name;
}

// Kept reachable: the converted name lives until the process ends.
static char *converted_name;

const char *proper_name_utf8(const char *ascii, const char *utf8)
{
    const char *charset = locale_charset();
    if (c_strcasecmp(charset, "UTF-8") == 0)
        return utf8;

    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == (iconv_t)-1)
        return ascii;
    char *result = nullptr;
    size_t length = 0;
    // The + 1 converts the terminating null as well, so result comes back as a complete string.
    int failed = xmem_cd_iconv(utf8, strlen(utf8) + 1, cd, &result, &length);
    int saved_errno = errno;
    iconv_close(cd);
    errno = saved_errno;
    if (failed != 0) {
        free(result);
        return ascii;
    }
    converted_name = result;
    return converted_name;
}

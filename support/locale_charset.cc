// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <langinfo.h>

const char *locale_charset(void)
{
    const char *codeset = nl_langinfo(CODESET);
    // An empty name would make iconv_open pick an encoding of its own.
    return codeset[0] != '\0' ? codeset : "ASCII";
}

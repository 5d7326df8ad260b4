// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <error.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

// Kept reachable for leak checkers while exit runs the atexit handlers.
static char *long_message;

void die(int errnum, const char *format, ...)
{
    // error() takes no va_list, so the message is formatted here and handed
    // to it whole; its output is the same as if it had formatted the text.
    // The buffer on the stack serves when memory is exhausted, cut short if
    // the message is long.
    char message[256];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    const char *text = message;
    if (length < 0) {
        message[0] = '\0';
    } else if ((size_t)length >= sizeof message) {
        long_message = (char *)malloc((size_t)length + 1);
        if (long_message != nullptr) {
            vsnprintf(long_message, (size_t)length + 1, format, again);
            text = long_message;
        }
    }
    va_end(again);
    error(1, errnum, "%s", text);
    abort(); // error with a non-zero status does not return
}

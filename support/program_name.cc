// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <string.h>

// Stores the caller's argv[0] pointer without copying it, and finds where a path's last component
// begins.
const char *program_name = nullptr;

void set_program_name(const char *argv0)
{
    program_name = argv0;
}

const char *last_component(const char *file_name)
{
    const char *base = file_name;
    bool after_slash = false;
    for (const char *p = file_name; *p != '\0'; p++) {
        if (*p == '/') {
            after_slash = true;
        } else if (after_slash) {
            // Only a character after a slash moves base, so "a//b/" gives "b/" and "/" stays
            // whole.
            base = p;
            after_slash = false;
        }
    }
    return base;
}

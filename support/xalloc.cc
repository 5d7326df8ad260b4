// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <stdlib.h>
#include <string.h>

// Routes failed allocations to xalloc_die, which gives the hook, when set, its turn before ending
// the process.
void (*memory_exhausted_hook)(void);

void xalloc_die(void)
{
    if (memory_exhausted_hook != nullptr)
        memory_exhausted_hook();
    die(0, "%s", _("memory exhausted"));
}

void *xmalloc(size_t size)
{
    void *block = malloc(size);
    // malloc(0) may return null without having failed, so null counts as exhaustion only for a
    // nonzero size.
    if (block == nullptr && size != 0)
        xalloc_die();
    return block;
}

void *xrealloc(void *block, size_t size)
{
    // realloc with size 0 frees the block and may return null.
    void *moved = realloc(block, size != 0 ? size : 1);
    if (moved == nullptr)
        xalloc_die();
    return moved;
}

char *xstrdup(const char *text)
{
    size_t size = strlen(text) + 1;
    return (char *)memcpy(xmalloc(size), text, size);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded with LD_PRELOAD into a filter by the stream driver's tests: on
// every thread but the main one, malloc and realloc of more than
// STREAM_FILTER_FAIL_ABOVE bytes fail, as when memory runs out while a
// worker steps a block whose output grows.

#include <stddef.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);

static bool refused(size_t size)
{
    const char *limit = getenv("STREAM_FILTER_FAIL_ABOVE");
    return limit != nullptr && size > strtoul(limit, nullptr, 10) &&
           syscall(SYS_gettid) != getpid();
}

extern "C" void *malloc(size_t size)
{
    return refused(size) ? nullptr : __libc_malloc(size);
}

extern "C" void *realloc(void *block, size_t size)
{
    return refused(size) ? nullptr : __libc_realloc(block, size);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Checks every kernel that can run here against the reference model of the
// scan and the capital-neighbour rule; that a block of lines gives the bytes
// of its lines transliterated one by one; that the parts of a block cut
// where cyrillic_to_latin_cut says, the rest with its context, give the
// bytes of the whole; that the block form hands back the input when nothing
// changes; and that cyrillic_to_latin gives the same bytes.

#include "translitor/transliterate.h"
#include "translitor/transliterate_kernels.h"
#include "translitor/transliterate_model.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// The kernel's bytes for the input, written into a block of exactly the
// capacity, so that any write past it is caught.
std::string transliterate(transliterate_kernel kernel, const char *data,
                          size_t size)
{
    size_t capacity = cyrillic_to_latin_capacity(size);
    char *output = (char *)malloc(capacity ? capacity : 1);
    size_t length = 0;
    const char *result =
        cyrillic_to_latin_block_with(kernel, data, size, output, &length);
    if (length > capacity) {
        fprintf(stderr, "output of %zu bytes exceeds the capacity\n", length);
        abort();
    }
    std::string out(result, length);
    free(output);
    return out;
}

void fail(const char *what, const std::string &want, const std::string &have)
{
    fprintf(stderr, "%s: expected %zu bytes, got %zu\n", what, want.size(),
            have.size());
    size_t i = 0;
    while (i < want.size() && i < have.size() && want[i] == have[i])
        i++;
    fprintf(stderr, "first difference at byte %zu\n", i);
    abort();
}

// The checks of one kernel; the model's bytes for the input are want.
void check_kernel(transliterate_kernel kernel, const uint8_t *data,
                  const char *input, size_t size, const std::string &want)
{
    std::string whole(input, size);
    std::string have = transliterate(kernel, input, size);
    if (have != want)
        fail("whole input against the model", want, have);

    std::string by_lines;
    size_t start = 0;
    while (start < size) {
        const char *newline =
            (const char *)memchr(input + start, '\n', size - start);
        size_t end = newline ? (size_t)(newline - input) + 1 : size;
        char *line = (char *)malloc(end - start);
        memcpy(line, input + start, end - start);
        by_lines += transliterate(kernel, line, end - start);
        free(line);
        start = end;
    }
    if (by_lines != have)
        fail("lines one by one against the whole block", have, by_lines);

    // Cuts offered for prefixes of several lengths, the whole among them;
    // the rest goes after the cut with the two bytes before it as context.
    size_t prefixes[] = {size, size / 2, size / 3,
                         size > 0 ? (size_t)data[0] : 0};
    for (size_t prefix : prefixes) {
        if (prefix > size)
            continue;
        size_t cut = cyrillic_to_latin_cut(input, 0, prefix);
        size_t expected = prefix > 0 ? prefix - 1 : 0;
        while (expected > 0 &&
               !transliterate_model::may_cut_before(whole, expected))
            expected--;
        if (cut != expected) {
            fprintf(stderr, "cut of a %zu-byte prefix at %zu, not %zu\n",
                    prefix, cut, expected);
            abort();
        }
        if (cut == 0)
            continue;
        size_t context = cut < 2 ? cut : 2;
        char *rest = (char *)malloc(context + size - cut);
        memcpy(rest, input + cut - context, context + size - cut);
        char *rest_output =
            (char *)malloc(cyrillic_to_latin_capacity(size - cut) + 1);
        size_t rest_length = 0;
        const char *rest_result =
            cyrillic_to_latin_part_with(kernel, rest + context, context,
                                        size - cut, rest_output, &rest_length);
        std::string parts = transliterate(kernel, input, cut) +
                            std::string(rest_result, rest_length);
        free(rest_output);
        free(rest);
        if (parts != have)
            fail("the parts of a cut against the whole", have, parts);
    }

    size_t capacity = cyrillic_to_latin_capacity(size);
    char *output = (char *)malloc(capacity ? capacity : 1);
    size_t block_length = 0;
    const char *block = cyrillic_to_latin_block_with(kernel, input, size,
                                                     output, &block_length);
    bool has_lead = false;
    for (size_t i = 0; i < size; i++)
        has_lead |= (data[i] & 0xFC) == 0xD0;
    if ((block == input) == has_lead) {
        fprintf(stderr, "the block form %s the input\n",
                has_lead ? "handed back" : "did not hand back");
        abort();
    }
    free(output);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size heap copy, so that any read past the end is caught.
    char *input = (char *)malloc(size ? size : 1);
    if (size)
        memcpy(input, data, size);
    std::string want =
        transliterate_model::transliterate(std::string(input, size));
    for (int k = 0; k < TRANSLITERATE_KERNELS; k++) {
        auto kernel = (transliterate_kernel)k;
        if (transliterate_kernel_unavailable(kernel) == nullptr)
            check_kernel(kernel, data, input, size, want);
    }
    // And the copy that the programs make, with the kernel chosen for them.
    size_t length = 0;
    char *copy = cyrillic_to_latin(input, size, &length);
    if (std::string(copy, length) != want)
        fail("cyrillic_to_latin against the model", want,
             std::string(copy, length));
    free(copy);

    free(input);
    return 0;
}

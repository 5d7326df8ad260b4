// Checks cyrillic_to_latin against a plain model of the scan and the
// capital-neighbour rule, and checks that a block of lines gives the bytes of
// its lines transliterated one by one.

#include "translitor/transliterate.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

bool ascii_capital(unsigned char b)
{
    return b >= 'A' && b <= 'Z';
}

bool two_byte_capital(unsigned char b, unsigned char c)
{
    return (b == 0xD0 && c >= 0x80 && c <= 0xAF) ||
           (b == 0xD3 && (c == 0xA2 || c == 0xAE));
}

// One byte or letter at a time, as the rule is stated.
std::string model(const std::string &s)
{
    const unsigned char *u = (const unsigned char *)s.data();
    size_t n = s.size();
    std::string out;
    size_t p = 0;
    while (p < n) {
        unsigned char b = u[p];
        if (b < 0xD0 || b > 0xD3 || p + 1 == n || u[p + 1] < 0x80 ||
            u[p + 1] > 0xBF) {
            out += (char)b;
            p += 1;
            continue;
        }
        unsigned cp = (b & 0x1F) << 6 | (u[p + 1] & 0x3F);
        if (cp > 0x4EF || cyrillic_to_latin_table[cp - 0x400][0] == 0) {
            out += (char)b;
            p += 1;
            continue;
        }
        bool capitals = (p + 2 < n && ascii_capital(u[p + 2])) ||
                        (p + 3 < n && two_byte_capital(u[p + 2], u[p + 3])) ||
                        (p >= 1 && ascii_capital(u[p - 1])) ||
                        (p >= 2 && two_byte_capital(u[p - 2], u[p - 1]));
        const char *entry = (const char *)cyrillic_to_latin_table[cp - 0x400];
        if (cp == 0x409 && capitals)
            out += "LJ";
        else if (cp == 0x40A && capitals)
            out += "NJ";
        else if (cp == 0x40F && capitals)
            out += "D\xC5\xBD";
        else
            out.append(entry, strnlen(entry, 4));
        p += 2;
    }
    return out;
}

std::string transliterate(const char *data, size_t size)
{
    size_t length = 0;
    char *result = cyrillic_to_latin(data, size, &length);
    if (length > size + size / 2) {
        fprintf(stderr, "output of %zu bytes exceeds the capacity\n", length);
        abort();
    }
    std::string out(result, length);
    free(result);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size heap copy, so that any read past the end is caught.
    char *input = (char *)malloc(size ? size : 1);
    if (size)
        memcpy(input, data, size);
    std::string whole(input, size);

    std::string have = transliterate(input, size);
    std::string want = model(whole);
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
        by_lines += transliterate(line, end - start);
        free(line);
        start = end;
    }
    if (by_lines != have)
        fail("lines one by one against the whole block", have, by_lines);

    free(input);
    return 0;
}

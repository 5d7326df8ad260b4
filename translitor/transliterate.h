// Serbian Cyrillic to Latin script, on UTF-8 bytes.
#pragma once

#include <stddef.h>

// Indexed by code point minus U+0400, for U+0400 to U+04EF: the UTF-8 bytes
// of the Latin replacement, NUL-padded; an empty entry passes through.
extern const unsigned char cyrillic_to_latin_table[240][4];

// Returns a new block of *output_length bytes, not NUL-terminated, that the
// caller frees. Never fails; malformed UTF-8 passes through unchanged.
char *cyrillic_to_latin(const char *input, size_t input_length,
                        size_t *output_length);

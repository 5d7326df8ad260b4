#include "translitor/transliterate.h"

#include "support/support.h"

#include <string.h>

const unsigned char cyrillic_to_latin_table[240][4] = {};

// Placeholder: copies the input unchanged.
char *cyrillic_to_latin(const char *input, size_t input_length,
                        size_t *output_length)
{
    char *out = (char *)xmalloc(input_length + input_length / 2);
    if (input_length != 0)
        memcpy(out, input, input_length);
    *output_length = input_length;
    return out;
}

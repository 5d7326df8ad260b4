// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mo_writer.h"

#include <stdint.h>

#include <algorithm>

static void put_u32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)((value >> (8 * i)) & 0xFF));
}

std::string mo_image(mo_messages messages)
{
    // The lookup bisects the originals, so they must be sorted bytewise. A
    // catalogue without a hash table is searched that way alone.
    std::sort(messages.begin(), messages.end());

    const uint32_t count = messages.size();
    const uint32_t originals_at = 28;
    const uint32_t translations_at = originals_at + 8 * count;
    const uint32_t strings_at = translations_at + 8 * count;

    std::string header;
    put_u32(header, 0x950412de); // magic, little-endian
    put_u32(header, 0);          // revision
    put_u32(header, count);
    put_u32(header, originals_at);
    put_u32(header, translations_at);
    put_u32(header, 0); // size of the hash table: none
    put_u32(header, strings_at);

    // Each string's length excludes its terminating NUL, which the reader
    // relies on all the same.
    std::string originals, translations, strings;
    for (int pass = 0; pass < 2; pass++) {
        for (const auto &[original, translation] : messages) {
            const std::string &text = pass == 0 ? original : translation;
            std::string &table = pass == 0 ? originals : translations;
            put_u32(table, text.size());
            put_u32(table, strings_at + strings.size());
            strings += text;
            strings.push_back('\0');
        }
    }
    return header + originals + translations + strings;
}

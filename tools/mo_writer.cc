// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mo_writer.h"

#include <stdint.h>

#include <algorithm>

static void put_u32(std::string &out, uint32_t value, mo_byte_order order)
{
    for (int i = 0; i < 4; i++) {
        int shift = order == mo_byte_order::little_endian ? 8 * i : 24 - 8 * i;
        out.push_back((char)((value >> shift) & 0xFF));
    }
}

std::string mo_image(mo_messages messages, mo_byte_order order)
{
    // The lookup bisects the originals, so they must be sorted bytewise. A
    // catalogue without a hash table is searched that way alone.
    std::sort(messages.begin(), messages.end());

    const uint32_t count = messages.size();
    const uint32_t originals_at = 28;
    const uint32_t translations_at = originals_at + 8 * count;
    const uint32_t strings_at = translations_at + 8 * count;

    std::string header;
    put_u32(header, 0x950412de, order); // magic
    put_u32(header, 0, order);          // revision
    put_u32(header, count, order);
    put_u32(header, originals_at, order);
    put_u32(header, translations_at, order);
    put_u32(header, 0, order); // size of the hash table: none
    put_u32(header, strings_at, order);

    // Each string's length excludes its terminating NUL, which the reader
    // relies on all the same.
    std::string originals, translations, strings;
    for (int pass = 0; pass < 2; pass++) {
        for (const auto &[original, translation] : messages) {
            const std::string &text = pass == 0 ? original : translation;
            std::string &table = pass == 0 ? originals : translations;
            put_u32(table, text.size(), order);
            put_u32(table, strings_at + strings.size(), order);
            strings += text;
            strings.push_back('\0');
        }
    }
    return header + originals + translations + strings;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A reference model of the transliteration for the tests and the fuzz
// target: the replacements written out from the alphabet, and the scan and
// the capital-neighbour rule applied one byte or letter at a time, as a
// reader would do them by hand. It shares nothing with the implementation.
#pragma once

#include <stddef.h>

#include <string>

namespace transliterate_model {

struct replacement {
    unsigned int code_point;
    const char *latin; // UTF-8
};

// Every letter that has a replacement; all others pass through.
inline constexpr replacement replacements[] = {
    {0x400, "\xC3\x88"},  {0x402, "\xC4\x90"},  {0x408, "J"},
    {0x409, "Lj"},        {0x40A, "Nj"},        {0x40B, "\xC4\x86"},
    {0x40D, "\xC3\x8C"},  {0x40F, "D\xC5\xBE"}, {0x410, "A"},
    {0x411, "B"},         {0x412, "V"},         {0x413, "G"},
    {0x414, "D"},         {0x415, "E"},         {0x416, "\xC5\xBD"},
    {0x417, "Z"},         {0x418, "I"},         {0x41A, "K"},
    {0x41B, "L"},         {0x41C, "M"},         {0x41D, "N"},
    {0x41E, "O"},         {0x41F, "P"},         {0x420, "R"},
    {0x421, "S"},         {0x422, "T"},         {0x423, "U"},
    {0x424, "F"},         {0x425, "H"},         {0x426, "C"},
    {0x427, "\xC4\x8C"},  {0x428, "\xC5\xA0"},  {0x430, "a"},
    {0x431, "b"},         {0x432, "v"},         {0x433, "g"},
    {0x434, "d"},         {0x435, "e"},         {0x436, "\xC5\xBE"},
    {0x437, "z"},         {0x438, "i"},         {0x43A, "k"},
    {0x43B, "l"},         {0x43C, "m"},         {0x43D, "n"},
    {0x43E, "o"},         {0x43F, "p"},         {0x440, "r"},
    {0x441, "s"},         {0x442, "t"},         {0x443, "u"},
    {0x444, "f"},         {0x445, "h"},         {0x446, "c"},
    {0x447, "\xC4\x8D"},  {0x448, "\xC5\xA1"},  {0x450, "\xC3\xA8"},
    {0x452, "\xC4\x91"},  {0x458, "j"},         {0x459, "lj"},
    {0x45A, "nj"},        {0x45B, "\xC4\x87"},  {0x45D, "\xC3\xAC"},
    {0x45F, "d\xC5\xBE"}, {0x4E2, "\xC4\xAA"},  {0x4E3, "\xC4\xAB"},
    {0x4EE, "\xC5\xAA"},  {0x4EF, "\xC5\xAB"},  {0, nullptr},
};

// The replacement of a code point, or null when it has none.
inline const char *latin_of(unsigned int code_point)
{
    for (const replacement *r = replacements; r->latin != nullptr; r++)
        if (r->code_point == code_point)
            return r->latin;
    return nullptr;
}

// Whether the character that starts at position at of text is in the
// capital set: A to Z, U+0400 to U+042F, Ӣ, Ӯ.
inline bool capital_at(const std::string &text, size_t at)
{
    if (at >= text.size())
        return false;
    unsigned char b = (unsigned char)text[at];
    if (b >= 'A' && b <= 'Z')
        return true;
    if (at + 1 >= text.size())
        return false;
    unsigned char c = (unsigned char)text[at + 1];
    return (b == 0xD0 && c >= 0x80 && c <= 0xAF) ||
           (b == 0xD3 && (c == 0xA2 || c == 0xAE));
}

// The character that ends right before position at, tested the same way.
inline bool capital_before(const std::string &text, size_t at)
{
    if (at >= 1) {
        unsigned char b = (unsigned char)text[at - 1];
        if (b >= 'A' && b <= 'Z')
            return true;
    }
    return at >= 2 && capital_at(text, at - 2) &&
           (unsigned char)text[at - 2] >= 0x80;
}

inline std::string transliterate(const std::string &text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = (unsigned char)text[i];
        const char *latin = nullptr;
        unsigned int code_point = 0;
        if (b >= 0xD0 && b <= 0xD3 && i + 1 < text.size()) {
            unsigned char c = (unsigned char)text[i + 1];
            if (c >= 0x80 && c <= 0xBF) {
                code_point = (b & 0x1Fu) << 6 | (c & 0x3Fu);
                latin = latin_of(code_point);
            }
        }
        if (latin == nullptr) {
            out += (char)b;
            i++;
            continue;
        }
        bool capitals = capital_at(text, i + 2) || capital_before(text, i);
        if (code_point == 0x409 && capitals)
            out += "LJ";
        else if (code_point == 0x40A && capitals)
            out += "NJ";
        else if (code_point == 0x40F && capitals)
            out += "D\xC5\xBD";
        else
            out += latin;
        i += 2;
    }
    return out;
}

// Whether text may be cut before position at, so that the first part
// transliterated alone and the rest after it, with the two bytes before
// the cut in front of it as context, give the bytes of the whole: a byte
// follows the cut, no UTF-8 sequence that begins with a lead byte runs
// across it, and the letter before it is no Љ, Њ or Џ, unless a capital
// stands before that letter.
inline bool may_cut_before(const std::string &text, size_t at)
{
    if (at == 0 || at >= text.size())
        return false;
    auto byte = [&](size_t i) { return (unsigned char)text[i]; };
    auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (continuation(at)) {
        size_t i = at;
        while (i > 0 && at - i < 3 && continuation(i - 1))
            i--;
        if (i > 0 && at - i < 3 && byte(i - 1) >= 0xC0)
            return false;
    }
    if (at < 2 || byte(at - 2) != 0xD0)
        return true;
    unsigned char c = byte(at - 1);
    if (c != 0x89 && c != 0x8A && c != 0x8F)
        return true;
    return capital_before(text, at - 2);
}

} // namespace transliterate_model

// SPDX-License-Identifier: GPL-3.0-or-later
// The worked examples of the transliteration, each a whole text: the unit
// tests give them to the core, the command-line tests to the filter.
#pragma once

#include <ostream>

namespace transliterate_examples {

struct worked_example {
    const char *name;
    const char *cyrillic;
    const char *latin;
};

inline void PrintTo(const worked_example &e, std::ostream *os)
{
    *os << e.name << ": \"" << e.cyrillic << '"';
}

inline constexpr worked_example worked_examples[] = {
    {"LjubavSmall", "Љубав", "Ljubav"},
    {"LjubavCapitals", "ЉУБАВ", "LJUBAV"},
    {"NjivaSmall", "Њива", "Njiva"},
    {"NjivaCapitals", "ЊИВА", "NJIVA"},
    {"KnjigaCapitals", "КЊИГА", "KNJIGA"},
    {"KnjigaSmallNj", "Књига", "Knjiga"},
    {"DzakSmall", "Џак", "Džak"},
    {"DzakCapitals", "ЏАК", "DŽAK"},
    {"CapitalBefore", "АЉ", "ALJ"},
    {"OneNeighbourSuffices", "АЉа", "ALJa"},
    {"AsciiCapitalBefore", "XЉ", "XLJ"},
    {"LastAsciiCapital", "ЉZ", "LJZ"},
    {"BracketIsNoCapital", "Љ[", "Lj["},
    {"SmallAsciiBefore", "aЉ", "aLj"},
    {"SmallCyrillicAfter", "Ља", "Lja"},
    {"YaCounts", "ЉЯ", "LJЯ"},
    {"YoCounts", "ЏЁ", "DŽЁ"},
    {"MacronCapitalCounts", "ЉӢ", "LJĪ"},
    {"MacronSmallDoesNot", "Љӣ", "Ljī"},
    {"LatinZhIsNoCapital", "ŽЉ", "ŽLj"},
    {"SpaceIsTheNeighbour", "Љ А", "Lj A"},
    {"EachOthersNeighbour", "ЉЉ", "LJLJ"},
    {"SmallBetween", "ЉљЉ", "LjljLj"},
    {"AllThree", "ЉЊЏ", "LJNJDŽ"},
    {"NewlineIsNoCapital", "Љ\n", "Lj\n"},
    {"FullStop", "Џ.", "Dž."},
};

} // namespace transliterate_examples

#include "translitor/transliterate.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::string transliterate(const std::string &input)
{
    size_t length = 12345;
    char *output = cyrillic_to_latin(input.data(), input.size(), &length);
    std::string bytes(output, length);
    free(output);
    return bytes;
}

// The replacements, written out from the alphabet rather than copied from
// the implementation: code point, then the replacement's UTF-8 bytes.
const std::map<unsigned, std::string> &expected_replacements()
{
    static const std::map<unsigned, std::string> table = {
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
        {0x4EE, "\xC5\xAA"},  {0x4EF, "\xC5\xAB"},
    };
    return table;
}

std::string utf8(unsigned code_point)
{
    std::string s;
    if (code_point < 0x80) {
        s += (char)code_point;
    } else if (code_point < 0x800) {
        s += (char)(0xC0 | code_point >> 6);
        s += (char)(0x80 | (code_point & 0x3F));
    } else {
        s += (char)(0xE0 | code_point >> 12);
        s += (char)(0x80 | ((code_point >> 6) & 0x3F));
        s += (char)(0x80 | (code_point & 0x3F));
    }
    return s;
}

TEST(CyrillicToLatinTable, HoldsExactlyTheReplacements)
{
    const auto &expected = expected_replacements();
    ASSERT_EQ(expected.size(), 68u);
    for (unsigned i = 0; i < 240; i++) {
        const unsigned char *entry = cyrillic_to_latin_table[i];
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << 0x400 + i);
        EXPECT_EQ(entry[3], 0);
        auto it = expected.find(0x400 + i);
        std::string want = it == expected.end() ? "" : it->second;
        std::string have((const char *)entry, 4);
        EXPECT_EQ(have, want + std::string(4 - want.size(), '\0'));
    }
}

TEST(CyrillicToLatinTable, EachLetterAloneGivesItsEntry)
{
    // Every code point of the table's range, alone and between spaces, so
    // that each one also meets both kinds of neighbour.
    const auto &expected = expected_replacements();
    for (unsigned cp = 0x400; cp <= 0x4FF; cp++) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << cp);
        auto it = expected.find(cp);
        std::string want = it == expected.end() ? utf8(cp) : it->second;
        EXPECT_EQ(transliterate(utf8(cp)), want);
        std::string spaced = " ", want_spaced = " ";
        spaced.append(utf8(cp)).append(" ");
        want_spaced.append(want).append(" ");
        EXPECT_EQ(transliterate(spaced), want_spaced);
    }
}

struct example {
    const char *input;
    const char *output;
};

class WorkedExample : public testing::TestWithParam<example> {};

TEST_P(WorkedExample, IsTransliterated)
{
    EXPECT_EQ(transliterate(GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WorkedExample,
    testing::Values(example{"Љубав", "Ljubav"}, example{"ЉУБАВ", "LJUBAV"},
                    example{"Њива", "Njiva"}, example{"ЊИВА", "NJIVA"},
                    example{"КЊИГА", "KNJIGA"}, example{"Књига", "Knjiga"},
                    example{"Џак", "Džak"}, example{"ЏАК", "DŽAK"},
                    example{"АЉ", "ALJ"}, example{"АЉа", "ALJa"},
                    example{"XЉ", "XLJ"}, example{"ЉZ", "LJZ"},
                    example{"Љ[", "Lj["}, example{"aЉ", "aLj"},
                    example{"Ља", "Lja"}, example{"ЉЯ", "LJЯ"},
                    example{"ЏЁ", "DŽЁ"}, example{"ЉӢ", "LJĪ"},
                    example{"Љӣ", "Ljī"}, example{"ŽЉ", "ŽLj"},
                    example{"Љ А", "Lj A"}, example{"ЉЉ", "LJLJ"},
                    example{"ЉљЉ", "LjljLj"}, example{"ЉЊЏ", "LJNJDŽ"},
                    example{"Љ\n", "Lj\n"}, example{"Џ.", "Dž."}));

struct edge_case {
    const char *name;
    std::string input;
    std::string output;
};

class EdgeCase : public testing::TestWithParam<edge_case> {};

TEST_P(EdgeCase, IsTransliterated)
{
    EXPECT_EQ(transliterate(GetParam().input), GetParam().output);
}

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += (char)b;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, EdgeCase,
    testing::Values(
        edge_case{"lone_d0_at_end", "ab\xD0", "ab\xD0"},
        edge_case{"lone_d1_at_end", "\xD1", "\xD1"},
        edge_case{"lone_d2_at_end", "x\xD2", "x\xD2"},
        edge_case{"lone_d3_at_end", "\xD0\xB0\xD3", "a\xD3"},
        edge_case{"d0_then_ascii_capital",
                  "\xD0"
                  "A",
                  "\xD0"
                  "A"},
        edge_case{"d0_then_letter", "\xD0\xD0\x8F",
                  "\xD0"
                  "D\xC5\xBE"},
        edge_case{"lead_then_lead_at_end", "\xD1\xD0", "\xD1\xD0"},
        edge_case{"u04f0", "\xD3\xB0", "\xD3\xB0"},
        edge_case{"u04ff", "\xD3\xBF", "\xD3\xBF"}, edge_case{"yo", "Ёё", "Ёё"},
        edge_case{"short_i", "Йй", "Йй"},
        edge_case{"ghe_with_upturn", "Ґґ", "Ґґ"},
        edge_case{"omega_with_titlo", "ѿ", "ѿ"},
        edge_case{"empty_entry_keeps_neighbours", "аЁб", "aЁb"},
        edge_case{"at_sign_before", "@Љ", "@Lj"},
        edge_case{"capital_a_before", "AЉ", "ALJ"},
        edge_case{"capital_z_before", "ZЏ", "ZDŽ"},
        edge_case{"bracket_before", "[Њ", "[Nj"},
        edge_case{"at_sign_after", "Љ@", "Lj@"},
        edge_case{"capital_a_after", "ЊA", "NJA"},
        edge_case{"bracket_after", "Џ[", "Dž["},
        edge_case{"dzhe_then_lone_d0", "Џ\xD0", "Dž\xD0"},
        edge_case{"dzhe_then_d0_ascii", "Џ\xD0x", "Dž\xD0x"},
        edge_case{"dzhe_then_d3_capital", "ЏӮ", "DŽŪ"},
        edge_case{"dzhe_then_d3_small", "Џӯ", "Džū"},
        edge_case{"after_d3_capital", "ӢЉ", "ĪLJ"},
        edge_case{"after_capital_above_range", "ѠЉ", "ѠLj"},
        edge_case{"after_stray_continuation", "\xA0Љ", "\xA0Lj"},
        edge_case{"small_letters_stay_small", "ЉљЊњЏџ", "LjljNjnjDždž"},
        edge_case{"capital_with_small_both_sides", "аЉб", "aLjb"},
        edge_case{"cyrillic_capital_neighbour_not_output", "ЖЉ", "ŽLJ"},
        edge_case{"two_byte_other_leads", bytes({0xCF, 0x80, 0xD4, 0x80}),
                  bytes({0xCF, 0x80, 0xD4, 0x80})},
        edge_case{"three_byte_cyrillic_extended", "ᲀꙀ", "ᲀꙀ"},
        edge_case{"three_byte_with_d0_bytes", bytes({0xE0, 0xD0, 0xB0}),
                  bytes({0xE0}) + "a"},
        edge_case{"four_byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        edge_case{"continuation_run", bytes({0x80, 0x81, 0xBF}),
                  bytes({0x80, 0x81, 0xBF})},
        edge_case{"nul_bytes", std::string("\xD0\0\xD0\xB0\0", 5),
                  std::string("\xD0\0a\0", 4)},
        edge_case{"carriage_return", "Џ\r\n", "Dž\r\n"}),
    [](const testing::TestParamInfo<edge_case> &info) {
        return std::string(info.param.name);
    });

// Input length, output bytes and the capacity rule: the returned block is
// exactly as long as its contents.
TEST(CyrillicToLatin, EmptyInputGivesEmptyOutput)
{
    size_t length = 99;
    char *output = cyrillic_to_latin("", 0, &length);
    EXPECT_EQ(length, 0u);
    free(output);
}

TEST(CyrillicToLatin, InputIsNotReadPastItsLength)
{
    // The letter after the length must not count as a neighbour, nor be
    // transliterated.
    std::string text = "ЉУ";
    size_t length = 0;
    char *output = cyrillic_to_latin(text.data(), 2, &length);
    EXPECT_EQ(std::string(output, length), "Lj");
    free(output);
}

TEST(CyrillicToLatin, FillsTheCapacityExactly)
{
    // Џ and џ give three bytes from two: n + n / 2 is then used in full.
    for (const char *text : {"Џџ", "џЏџ", "ЏЏЏЏ", "Џ\n", "x"}) {
        SCOPED_TRACE(text);
        std::string in = text;
        std::string out = transliterate(in);
        size_t capacity = in.size() + in.size() / 2;
        EXPECT_EQ(out.size(), capacity);
    }
}

TEST(CyrillicToLatin, LongRunsOfDzheFillTheCapacity)
{
    // Long enough to go through every path of the scan.
    for (size_t letters : {31u, 32u, 33u, 100u, 1000u}) {
        std::string in;
        for (size_t i = 0; i < letters; i++)
            in += i % 2 ? "Џ" : "џ";
        std::string out = transliterate(in);
        EXPECT_EQ(out.size(), in.size() + in.size() / 2);
    }
}

TEST(CyrillicToLatin, AsciiComesBackUnchanged)
{
    for (size_t n : {1u, 4u, 15u, 16u, 63u, 64u, 65u, 200u, 5000u}) {
        std::string in;
        for (size_t i = 0; i < n; i++)
            in += (char)(' ' + i * 7 % 95);
        EXPECT_EQ(transliterate(in), in);
    }
}

// The rule, applied byte by byte the way a reader would: used to check long
// inputs whose expected output is not written out by hand.
std::string by_the_rule(const std::string &in)
{
    const auto &table = expected_replacements();
    auto ascii_capital = [&](size_t at) {
        return at < in.size() && in[at] >= 'A' && in[at] <= 'Z';
    };
    auto cyrillic_capital = [&](size_t at) {
        if (at + 1 >= in.size())
            return false;
        unsigned char b = in[at], c = in[at + 1];
        return (b == 0xD0 && c >= 0x80 && c <= 0xAF) ||
               (b == 0xD3 && (c == 0xA2 || c == 0xAE));
    };
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        unsigned char b = in[i];
        if (b >= 0xD0 && b <= 0xD3 && i + 1 < in.size() &&
            ((unsigned char)in[i + 1] & 0xC0) == 0x80) {
            unsigned cp = (b & 0x1F) << 6 | (in[i + 1] & 0x3F);
            auto it = table.find(cp);
            if (it != table.end()) {
                bool caps = ascii_capital(i + 2) || cyrillic_capital(i + 2) ||
                            (i >= 1 && ascii_capital(i - 1)) ||
                            (i >= 2 && cyrillic_capital(i - 2));
                if (cp == 0x409 && caps)
                    out += "LJ";
                else if (cp == 0x40A && caps)
                    out += "NJ";
                else if (cp == 0x40F && caps)
                    out += "D\xC5\xBD";
                else
                    out += it->second;
                i += 2;
                continue;
            }
        }
        out += (char)b;
        i++;
    }
    return out;
}

TEST(CyrillicToLatin, LongInputsAtEveryAlignment)
{
    // Pieces that exercise the steps, the special capitals, malformed bytes
    // and ASCII runs, at every offset across the scan's block boundaries.
    const std::vector<std::string> pieces = {
        "Љубав ",
        "ЊИВА ",
        "џак ",
        "ЏЁ",
        "\xD0",
        "A",
        "\xD0\xD0\x8F",
        std::string(70, 'x'),
        "ЧШЖ",
        "\xD3\xA2",
        "\xD3\xB0",
        "é",
        "\n",
        "Љ",
        "Џ",
        "Њ",
        "ђ",
        "\x80",
        "ЉЉ",
        " ",
        "Ӯ",
        "ӯ",
    };
    unsigned seed = 1;
    for (int round = 0; round < 300; round++) {
        std::string in(round % 97, 'a');
        while (in.size() < 300 + (size_t)round * 3) {
            seed = seed * 1103515245 + 12345;
            in += pieces[(seed >> 16) % pieces.size()];
        }
        ASSERT_EQ(transliterate(in), by_the_rule(in)) << "round " << round;
        // Every prefix length near the scan's margins, too.
        for (size_t cut = in.size() - 80; cut < in.size(); cut += 7) {
            std::string prefix = in.substr(0, cut);
            ASSERT_EQ(transliterate(prefix), by_the_rule(prefix));
        }
    }
}

TEST(CyrillicToLatin, LettersAtEveryPositionOfTheWideBlocks)
{
    // The wide scan works on blocks of 32 bytes and reads the byte before
    // each; a letter may straddle two blocks, its neighbours may lie in the
    // block before or after it, and the letters it writes one by one may
    // come anywhere in a block, also first or last. Each letter with each
    // pair of neighbours, at every offset across two blocks, in dense text;
    // a cut-off filler also puts lone lead bytes in front.
    const char *letters[] = {
        "Љ", "Њ", "Џ", "џ", "Ӣ", "ӯ", "\xD3\x80", "\xD3\xB0", "Ж", "љ", "Ё",
    };
    const char *neighbours[] = {"", "A", "Ж", "Ӣ", "ж"};
    const std::string filler = "абвгд ЂЖ x ђурђевдан Ћ ЉУ љњ ";
    std::string body;
    while (body.size() < 200)
        body += "ћерка шума ЖИВОТ njih ";
    for (const char *letter : letters) {
        for (const char *before : neighbours) {
            for (const char *after : neighbours) {
                for (size_t offset = 0; offset < 67; offset++) {
                    std::string prefix;
                    while (prefix.size() < offset)
                        prefix += filler;
                    std::string in = prefix.substr(0, offset) + before +
                                     letter + after + body;
                    ASSERT_EQ(transliterate(in), by_the_rule(in))
                        << "letter " << letter << " between \"" << before
                        << "\" and \"" << after << "\" at offset " << offset;
                }
            }
        }
    }
}

TEST(CyrillicToLatin, RuleMatchesTheWorkedExamples)
{
    // The checking rule above agrees with the hand-written examples.
    EXPECT_EQ(by_the_rule("КЊИГА"), "KNJIGA");
    EXPECT_EQ(by_the_rule("ЉљЉ"), "LjljLj");
    EXPECT_EQ(by_the_rule("ЏЁ"), "DŽЁ");
    EXPECT_EQ(by_the_rule("\xD0\xD0\x8F"), "\xD0"
                                           "D\xC5\xBE");
}

TEST(CyrillicToLatin, BlockOfLinesEqualsLinesOneByOne)
{
    const char *lines[] = {
        "ЉУБАВ и Њива\n",
        "Џ\n",
        "А\n",
        "ЉЉ\n",
        "\n",
        "Ља ЏЁ Љ[\n",
        "\xD0\n",
        "\xD0\xD0\x8F ЏАК\n",
        "KNJIGA Књига\r\n",
        "ЏZ\n",
        "без краја",
    };
    std::string block, one_by_one;
    for (const char *line : lines) {
        block += line;
        one_by_one += transliterate(line);
    }
    EXPECT_EQ(transliterate(block), one_by_one);
    // And a large block made of many such lines, past the scan's margins.
    std::string big, big_lines;
    for (int i = 0; i < 400; i++) {
        const char *line = lines[i % (sizeof lines / sizeof *lines - 1)];
        big += line;
        big_lines += transliterate(line);
    }
    EXPECT_EQ(transliterate(big), big_lines);
}

} // namespace

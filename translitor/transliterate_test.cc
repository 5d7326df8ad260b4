// SPDX-License-Identifier: GPL-3.0-or-later
#include "translitor/transliterate.h"
#include "translitor/transliterate_examples.h"
#include "translitor/transliterate_kernels.h"
#include "translitor/transliterate_model.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <ostream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The input transliterated by the kernel, in a block of exactly the
// capacity, which must not be overrun.
std::string transliterate(transliterate_kernel kernel, const std::string &input)
{
    size_t capacity = cyrillic_to_latin_capacity(input.size());
    std::vector<char> output(capacity + 1, '#');
    size_t length = 12345;
    const char *result = cyrillic_to_latin_block_with(
        kernel, input.data(), input.size(), output.data(), &length);
    EXPECT_LE(length, capacity);
    EXPECT_EQ(output.back(), '#') << "written past the capacity";
    return std::string(result, length);
}

// A case run by one kernel, named after both.
template <typename Case> struct on_kernel {
    std::string name;
    transliterate_kernel kernel;
    Case c;
};

template <typename Case>
void PrintTo(const on_kernel<Case> &k, std::ostream *os)
{
    *os << k.name;
}

// Every case with every kernel of the build, also those that cannot run
// here, which are skipped with the reason.
template <typename Cases> auto on_every_kernel(const Cases &cases)
{
    using Case = std::decay_t<decltype(*std::begin(cases))>;
    std::vector<on_kernel<Case>> all;
    for (int k = 0; k < TRANSLITERATE_KERNELS; k++) {
        auto kernel = (transliterate_kernel)k;
        for (const Case &c : cases)
            all.push_back(
                {transliterate_kernel_name(kernel) + std::string(c.name),
                 kernel, c});
    }
    return all;
}

// A suite of cases, each run by every kernel.
template <typename Case>
class kernel_suite : public testing::TestWithParam<on_kernel<Case>> {
  protected:
    void SetUp() override
    {
        if (const char *why =
                transliterate_kernel_unavailable(this->GetParam().kernel))
            GTEST_SKIP() << why;
    }

    const Case &param() const
    {
        return this->GetParam().c;
    }

    std::string transliterate(const std::string &input) const
    {
        return ::transliterate(this->GetParam().kernel, input);
    }
};

// The tests that take no case of their own, run by every kernel.
struct no_case {
    const char *name;
};

const no_case one_run[] = {{""}};

// The model's replacements by code point.
const std::map<unsigned, std::string> &expected_replacements()
{
    static const std::map<unsigned, std::string> table = [] {
        std::map<unsigned, std::string> t;
        for (const auto *r = transliterate_model::replacements;
             r->latin != nullptr; r++)
            t[r->code_point] = r->latin;
        return t;
    }();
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

class WorkedExample
    : public kernel_suite<transliterate_examples::worked_example> {};

TEST_P(WorkedExample, IsTransliterated)
{
    EXPECT_EQ(transliterate(param().cyrillic), param().latin);
    // The checking rule below agrees with them too.
    EXPECT_EQ(transliterate_model::transliterate(param().cyrillic),
              param().latin);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WorkedExample,
    testing::ValuesIn(on_every_kernel(transliterate_examples::worked_examples)),
    case_name<on_kernel<transliterate_examples::worked_example>>);

struct edge_case {
    const char *name;
    std::string input;
    std::string output;
};

class EdgeCase : public kernel_suite<edge_case> {};

TEST_P(EdgeCase, IsTransliterated)
{
    EXPECT_EQ(transliterate(param().input), param().output);
}

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += (char)b;
    return s;
}

const edge_case edge_cases[] = {
    edge_case{"LoneD0AtEnd", "ab\xD0", "ab\xD0"},
    edge_case{"LoneD1AtEnd", "\xD1", "\xD1"},
    edge_case{"LoneD2AtEnd", "x\xD2", "x\xD2"},
    edge_case{"LoneD3AtEnd", "\xD0\xB0\xD3", "a\xD3"},
    edge_case{"D0ThenAsciiCapital",
              "\xD0"
              "A",
              "\xD0"
              "A"},
    edge_case{"D0ThenLetter", "\xD0\xD0\x8F",
              "\xD0"
              "D\xC5\xBE"},
    edge_case{"LeadThenLeadAtEnd", "\xD1\xD0", "\xD1\xD0"},
    edge_case{"U04f0", "\xD3\xB0", "\xD3\xB0"},
    edge_case{"U04ff", "\xD3\xBF", "\xD3\xBF"},
    edge_case{"Yo", "Ёё", "Ёё"},
    edge_case{"ShortI", "Йй", "Йй"},
    edge_case{"GheWithUpturn", "Ґґ", "Ґґ"},
    edge_case{"OmegaWithTitlo", "ѿ", "ѿ"},
    edge_case{"EmptyEntryKeepsNeighbours", "аЁб", "aЁb"},
    edge_case{"AtSignBefore", "@Љ", "@Lj"},
    edge_case{"CapitalABefore", "AЉ", "ALJ"},
    edge_case{"CapitalZBefore", "ZЏ", "ZDŽ"},
    edge_case{"BracketBefore", "[Њ", "[Nj"},
    edge_case{"AtSignAfter", "Љ@", "Lj@"},
    edge_case{"CapitalAAfter", "ЊA", "NJA"},
    edge_case{"BracketAfter", "Џ[", "Dž["},
    edge_case{"DzheThenLoneD0", "Џ\xD0", "Dž\xD0"},
    edge_case{"DzheThenD0Ascii", "Џ\xD0x", "Dž\xD0x"},
    edge_case{"DzheThenD3Capital", "ЏӮ", "DŽŪ"},
    edge_case{"DzheThenD3Small", "Џӯ", "Džū"},
    edge_case{"AfterD3Capital", "ӢЉ", "ĪLJ"},
    edge_case{"AfterCapitalAboveRange", "ѠЉ", "ѠLj"},
    edge_case{"AfterStrayContinuation", "\xA0Љ", "\xA0Lj"},
    edge_case{"SmallLettersStaySmall", "ЉљЊњЏџ", "LjljNjnjDždž"},
    edge_case{"CapitalWithSmallBothSides", "аЉб", "aLjb"},
    edge_case{"CyrillicCapitalNeighbourNotOutput", "ЖЉ", "ŽLJ"},
    edge_case{"TwoByteOtherLeads", bytes({0xCF, 0x80, 0xD4, 0x80}),
              bytes({0xCF, 0x80, 0xD4, 0x80})},
    edge_case{"ThreeByteCyrillicExtended", "ᲀꙀ", "ᲀꙀ"},
    edge_case{"ThreeByteWithD0Bytes", bytes({0xE0, 0xD0, 0xB0}),
              bytes({0xE0}) + "a"},
    edge_case{"FourByte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    edge_case{"ContinuationRun", bytes({0x80, 0x81, 0xBF}),
              bytes({0x80, 0x81, 0xBF})},
    edge_case{"NulBytes", std::string("\xD0\0\xD0\xB0\0", 5),
              std::string("\xD0\0a\0", 4)},
    edge_case{"CarriageReturn", "Џ\r\n", "Dž\r\n"}};

INSTANTIATE_TEST_SUITE_P(Bytes, EdgeCase,
                         testing::ValuesIn(on_every_kernel(edge_cases)),
                         case_name<on_kernel<edge_case>>);

// The new block that cyrillic_to_latin returns is exactly as long as its
// contents.
TEST(NewBlock, EmptyInputGivesEmptyOutput)
{
    size_t length = 99;
    char *output = cyrillic_to_latin("", 0, &length);
    EXPECT_EQ(length, 0u);
    free(output);
}

TEST(NewBlock, HoldsTheTransliteration)
{
    std::string text = "Љубав ЏАК\n";
    size_t length = 0;
    char *output = cyrillic_to_latin(text.data(), text.size(), &length);
    EXPECT_EQ(std::string(output, length), "Ljubav DŽAK\n");
    free(output);
}

// Input length, output bytes and the capacity rule, with each kernel.
class CyrillicToLatin : public kernel_suite<no_case> {};

INSTANTIATE_TEST_SUITE_P(Kernels, CyrillicToLatin,
                         testing::ValuesIn(on_every_kernel(one_run)),
                         case_name<on_kernel<no_case>>);

TEST_P(CyrillicToLatin, EachLetterAloneGivesItsEntry)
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

TEST_P(CyrillicToLatin, InputIsNotReadPastItsLength)
{
    // The letter after the length must not count as a neighbour, nor be
    // transliterated.
    std::string text = "ЉУ";
    char output[3];
    size_t length = 0;
    const char *result = cyrillic_to_latin_block_with(
        GetParam().kernel, text.data(), 2, output, &length);
    EXPECT_EQ(std::string(result, length), "Lj");
}

TEST_P(CyrillicToLatin, FillsTheCapacityExactly)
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

TEST_P(CyrillicToLatin, LongRunsOfDzheFillTheCapacity)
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

TEST_P(CyrillicToLatin, AsciiComesBackUnchanged)
{
    for (size_t n : {1u, 4u, 15u, 16u, 63u, 64u, 65u, 200u, 5000u}) {
        std::string in;
        for (size_t i = 0; i < n; i++)
            in += (char)(' ' + i * 7 % 95);
        EXPECT_EQ(transliterate(in), in);
    }
}

std::string by_the_rule(const std::string &in)
{
    return transliterate_model::transliterate(in);
}

TEST_P(CyrillicToLatin, LongInputsAtEveryAlignment)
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

TEST_P(CyrillicToLatin, LettersAtEveryPositionOfTheWideBlocks)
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
    // Neighbours: capitals of each kind and the bytes just outside the
    // ASCII capitals, a small letter after 0xD3, and a Latin letter whose
    // second byte lies among those of the Cyrillic capitals.
    const char *neighbours[] = {"",  "A", "Z", "@", "[", "Ж",
                                "Ӣ", "Ӯ", "ӣ", "ж", "é", "Љ"};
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

TEST_P(CyrillicToLatin, EveryCodePointInTheWideBlocks)
{
    // The wide scan looks the small letters up as their capitals and
    // applies the case afterwards: each code point of the range, twice, in
    // a block long enough for the wide scan, at every offset of a block,
    // with a small and a capital neighbour.
    std::string tail;
    while (tail.size() < 100)
        tail += "љубав ЊИВА ";
    for (unsigned cp = 0x400; cp <= 0x4FF; cp++) {
        for (size_t offset = 0; offset < 34; offset++) {
            std::string in = std::string(offset, 'x') + utf8(cp) + "а" +
                             utf8(cp) + "Б" + utf8(cp) + tail;
            ASSERT_EQ(transliterate(in), by_the_rule(in))
                << "U+" << std::hex << cp << std::dec << " at offset "
                << offset;
        }
    }
}

TEST_P(CyrillicToLatin, FirstLetterAfterARunOfAnyLength)
{
    // The search for the first lead byte passes long runs many bytes at a
    // time, ASCII faster than other bytes; the letter that ends a run must
    // be found wherever it stands, and its neighbour before it seen.
    struct run_kind {
        const char *name;
        const char *unit; // repeated and cut to the run's length
    } kinds[] = {
        {.name = "ASCII", .unit = "plain text "},
        {.name = "ASCII capitals", .unit = "ABCXYZ"},
        {.name = "Latin letters", .unit = "caf\xC3\xA9 na\xC3\xAFve "},
        {.name = "Greek", .unit = "\xCE\xB1\xCE\xB2 "},
    };
    for (const run_kind &kind : kinds) {
        std::string unit = kind.unit;
        for (size_t length = 0; length < 420; length++) {
            std::string run;
            while (run.size() < length)
                run += unit;
            std::string in =
                run.substr(0, length) + "Љубав Џ" + std::string(100, 'x') + "љ";
            ASSERT_EQ(transliterate(in), by_the_rule(in))
                << kind.name << " run of " << length << " bytes";
        }
    }
}

TEST(TransliterateModel, MatchesTheWorkedExamples)
{
    // The checking rule above agrees with the hand-written examples.
    EXPECT_EQ(by_the_rule("КЊИГА"), "KNJIGA");
    EXPECT_EQ(by_the_rule("ЉљЉ"), "LjljLj");
    EXPECT_EQ(by_the_rule("ЏЁ"), "DŽЁ");
    EXPECT_EQ(by_the_rule("\xD0\xD0\x8F"), "\xD0"
                                           "D\xC5\xBE");
}

TEST_P(CyrillicToLatin, BlockOfLinesEqualsLinesOneByOne)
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

// The block form gives the same bytes and hands back the input itself when
// nothing in it can begin a letter.
struct block_case {
    const char *name;
    std::string input;
    bool unchanged; // no lead byte 0xD0 to 0xD3 in it
};

class Block : public kernel_suite<block_case> {};

TEST_P(Block, EqualsTheModel)
{
    const block_case &c = param();
    std::string output(cyrillic_to_latin_capacity(c.input.size()) + 1, '#');
    size_t length = 0;
    const char *result =
        cyrillic_to_latin_block_with(GetParam().kernel, c.input.data(),
                                     c.input.size(), output.data(), &length);
    EXPECT_EQ(result == c.input.data(), c.unchanged);
    EXPECT_EQ(std::string(result, length), by_the_rule(c.input));
    // Nothing is written past the capacity.
    EXPECT_EQ(output.back(), '#');
}

std::string repeated(const std::string &piece, size_t bytes)
{
    std::string s;
    while (s.size() < bytes)
        s += piece;
    return s;
}

const block_case block_cases[] = {
    block_case{"Empty", "", true},
    block_case{"AsciiShort", "Hello", true},
    block_case{"AsciiLong", repeated("The quick brown fox. ", 5000), true},
    block_case{"OtherScripts",
               repeated("é ü ÿ ᲀ Ꙁ \xF0\x9F\x98\x80 ", 300), true},
    block_case{"StrayBytes", repeated("\xC0\xAF\x80\xBF\xFF\xD4\x80", 99),
               true},
    block_case{"LeadAtTheVeryEnd", repeated("abc ", 200) + "\xD0", false},
    block_case{"LetterAfterLongAscii", repeated("abc ", 200) + "Џ", false},
    block_case{"UnreplacedLetterOnly", "Ё", false},
    block_case{"DenseCyrillic", repeated("ЉУБАВ љубав Џак џеп ", 700), false},
    block_case{"CapacityFilled", repeated("Џџ", 500), false}};

INSTANTIATE_TEST_SUITE_P(Inputs, Block,
                         testing::ValuesIn(on_every_kernel(block_cases)),
                         case_name<on_kernel<block_case>>);

// Every cut that cyrillic_to_latin_cut offers, at every prefix of a line
// and after every start, gives the bytes of the whole line, the rest with
// the context before it; and it offers the last place where the model
// says the line may be cut.
struct cut_case {
    const char *name;
    std::string line;
};

// The transliteration of line from from on, cut there, with the given
// kernel.
std::string part_from(transliterate_kernel kernel, const std::string &line,
                      size_t from)
{
    size_t context = from < 2 ? from : 2;
    std::string output(cyrillic_to_latin_capacity(line.size() - from), '#');
    size_t length = 0;
    const char *result =
        cyrillic_to_latin_part_with(kernel, line.data() + from, context,
                                    line.size() - from, output.data(), &length);
    return std::string(result, length);
}

class Cut : public kernel_suite<cut_case> {};

TEST_P(Cut, PartsGiveTheWhole)
{
    const std::string &line = param().line;
    std::string whole = by_the_rule(line);
    ASSERT_EQ(transliterate(line), whole);
    for (size_t from = 0; from < line.size(); from++) {
        if (from != 0 && !transliterate_model::may_cut_before(line, from))
            continue;
        size_t context = from < 2 ? from : 2;
        for (size_t k = from; k <= line.size(); k++) {
            size_t cut =
                cyrillic_to_latin_cut(line.data() + from, context, k - from);
            size_t expected = k > from ? k - 1 : from;
            while (expected > from &&
                   !transliterate_model::may_cut_before(line, expected))
                expected--;
            ASSERT_EQ(from + cut, expected)
                << "prefix of " << k << " bytes from " << from;
        }
    }
    for (size_t cut = 1; cut < line.size(); cut++) {
        if (!transliterate_model::may_cut_before(line, cut))
            continue;
        std::string parts = transliterate(line.substr(0, cut)) +
                            part_from(GetParam().kernel, line, cut);
        ASSERT_EQ(parts, whole) << "cut after " << cut << " bytes";
    }
}

const cut_case cut_cases[] = {
    cut_case{"BeforeCapitals", "a Љубав b ЉУБАВ c Њ d Џ"},
    cut_case{"AfterCapitals", "Љ a Њ, Џ. ЉА ЊИ ЏЕ "},
    cut_case{"AsciiCapitalNeighbours", "XЉ ЉZ aЉb AЉ ЏA xЏy Z Њ Q"},
    cut_case{"CyrillicCapitalNeighbours", "ЖЉ ЉЖ ЉӢ ӮЏ ЉЯ ЁЏ Ља ћЊ"},
    cut_case{"RunsWithoutCut", "ЉЊЏЖЉАЉЏЏЏЏЊЊ ABCЉDEF ЉЉЉЉ"},
    cut_case{"CapitalsOnly", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    cut_case{"LeadBytesAtCuts", "\xD0 \xD0\xD0 a\xD3 \xD1\xD0\x8F "},
    cut_case{"StrayContinuations", "\x80Љ \x89 Џ\xBF ЉA\x80 "},
    cut_case{"LineEndsAndControls", std::string("Љ\nА\r\nЏ\tЊ\0Ж", 15)},
    cut_case{"OtherSequences", "ЉЂ€ЏЉ\xF0\x9F\x98\x80Њ\xC3\x80\x80\x80Џ"},
    cut_case{"CapitalsWithoutAscii", "ЉЉЉЊЏЉаЉбЏЏӮЉӢЊЁЏжЉ"},
    cut_case{"LongMixed",
             repeated("Вук Караџић, ЉУБАВ и Њива; XЏ ЏZ ђак. ", 40)}};

INSTANTIATE_TEST_SUITE_P(Lines, Cut,
                         testing::ValuesIn(on_every_kernel(cut_cases)),
                         case_name<on_kernel<cut_case>>);

} // namespace

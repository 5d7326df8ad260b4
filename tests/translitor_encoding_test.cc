// translitor in locales whose encoding is not UTF-8, made with localedef:
// the conversions both ways, their failures on exactly the failing line,
// encodings that iconv cannot convert, and inputs whose lines straddle the
// blocks in which standard input is read.

#include "tests/translitor_support.h"

#include <algorithm>
#include <ostream>

namespace {

using namespace translitor_test;

const std::string not_valid_multibyte =
    "Invalid or incomplete multibyte or wide character";

struct encoded_case {
    const char *name;
    std::string locale;
    std::string encoding;
    // Input and output as UTF-8 text, converted to the encoding; raw is
    // appended to the input as it stands.
    std::string input;
    std::string raw;
    std::string output;
    std::string err; // after "PROGRAM: "; empty for none
    int status;
};

void PrintTo(const encoded_case &c, std::ostream *os)
{
    *os << c.name;
}

class Encoded : public testing::TestWithParam<encoded_case> {};

TEST_P(Encoded, ConvertsBothWays)
{
    const encoded_case &c = GetParam();
    NEED_LOCALE(c.locale);
    run_result r = filter(c.locale, encode(c.input, c.encoding) + c.raw);
    EXPECT_EQ(r.out, encode(c.output, c.encoding));
    EXPECT_EQ(r.err, c.err.empty() ? "" : program + ": " + c.err + "\n");
    EXPECT_EQ(r.status, c.status);
}

const std::string gb_invalid =
    "input is not valid in \"GB18030\" encoding: " + not_valid_multibyte;
const std::string big5_invalid =
    "input is not valid in \"BIG5-HKSCS\" encoding: " + not_valid_multibyte;
const std::string to_iso_failed = "error while converting from \"UTF-8\" "
                                  "encoding to \"ISO-8859-5\" encoding: " +
                                  not_valid_multibyte;
const std::string to_big5_failed = "error while converting from \"UTF-8\" "
                                   "encoding to \"BIG5-HKSCS\" encoding: " +
                                   not_valid_multibyte;

INSTANTIATE_TEST_SUITE_P(
    Locales, Encoded,
    testing::Values(
        // GB18030 holds both scripts: the whole round trip works.
        encoded_case{"Gb18030RoundTrip", "translitor.GB18030", "GB18030",
                     "Ђорђе 中文 Џак\nЉУБАВ КЊИГА\nЋирилица ѐ ӯ", "",
                     "Đorđe 中文 Džak\nLJUBAV KNJIGA\nĆirilica è ū", "", 0},
        encoded_case{"Gb18030Empty", "translitor.GB18030", "GB18030", "", "",
                     "", "", 0},
        encoded_case{"Gb18030NulAndCarriageReturn", "translitor.GB18030",
                     "GB18030", std::string("Љ\0\r\nЏ\r", 8), "",
                     std::string("Lj\0\r\nDž\r", 9), "", 0},
        encoded_case{"Gb18030NoContextAcrossLines", "translitor.GB18030",
                     "GB18030", "Љ\nА\nЏ", "", "Lj\nA\nDž", "", 0},
        // A byte that GB18030 does not have, on the third line.
        encoded_case{"Gb18030InvalidByte", "translitor.GB18030", "GB18030",
                     "Љубав\nА\n", "\x80x\nmore\n", "Ljubav\nA\n", gb_invalid,
                     1},
        // A lead byte followed by the line end.
        encoded_case{"Gb18030LeadByteBeforeNewline", "translitor.GB18030",
                     "GB18030", "Џ\n", "\x81\nБ\n", "Dž\n", gb_invalid, 1},
        // Cut short by the end of the input, which iconv tells apart.
        encoded_case{"Gb18030IncompleteAtTheEnd", "translitor.GB18030",
                     "GB18030", "Џ\n", "\x81", "Dž\n",
                     "input is not valid in \"GB18030\" encoding: Invalid "
                     "argument",
                     1},
        // ISO-8859-5 has the Cyrillic letters, and of the results only
        // those in ASCII.
        encoded_case{"Iso88595RoundTrip", "translitor.ISO-8859-5", "ISO-8859-5",
                     "Љубав ЊИВА\nЩука Ягода Ё\nЈАНУАР", "",
                     "Ljubav NJIVA\nЩuka Яgoda Ё\nJANUAR", "", 0},
        encoded_case{"Iso88595NoDj", "translitor.ISO-8859-5", "ISO-8859-5",
                     "Љубав\nЊива\nЂорђе\nБ\n", "", "Ljubav\nNjiva\n",
                     to_iso_failed, 1},
        encoded_case{"Iso88595NoZhOnTheLastLine", "translitor.ISO-8859-5",
                     "ISO-8859-5", "Љубав\nЏАК", "", "Ljubav\n", to_iso_failed,
                     1},
        encoded_case{"Iso88595FirstLine", "translitor.ISO-8859-5", "ISO-8859-5",
                     "чаша\nБ\n", "", "", to_iso_failed, 1},
        // An encoding that glibc converts with a shift state.
        encoded_case{"Big5HkscsRoundTrip", "translitor.BIG5-HKSCS",
                     "BIG5-HKSCS", "中文 Бук\nЩука Ягода\nok", "",
                     "中文 Buk\nЩuka Яgoda\nok", "", 0},
        encoded_case{"Big5HkscsInvalid", "translitor.BIG5-HKSCS", "BIG5-HKSCS",
                     "中文\nБук\n", "\xA4\nx\n", "中文\nBuk\n", big5_invalid,
                     1},
        encoded_case{"Big5HkscsNoZh", "translitor.BIG5-HKSCS", "BIG5-HKSCS",
                     "中文\nБук\nЖук\nx\n", "", "中文\nBuk\n", to_big5_failed,
                     1}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// The message for an encoding iconv cannot convert, for any input, also
// none, and before anything is read.
std::string cannot_convert(const std::string &from, const std::string &to)
{
    return "Cannot convert from \"" + from + "\" to \"" + to +
           "\". translitor relies on iconv(), and iconv() does not support "
           "this conversion.\n";
}

class Unconvertible : public testing::Test {
  protected:
    temp_dir dir;

    std::string make(const std::string &locale, const std::string &source,
                     const std::string &charmap, const std::string &code_set)
    {
        std::string path = dir.path + "/" + locale;
        std::string why = renamed_charmap(charmap, code_set, path);
        return why.empty() ? ensure_locale(locale, source, path) : why;
    }

    void expect_refused(const std::string &locale, const std::string &message,
                        std::vector<std::string> extra_env = {})
    {
        for (const std::string &input : {std::string(), std::string("Љ\n")}) {
            SCOPED_TRACE("input \"" + input + "\"");
            run_request request;
            request.program = program;
            request.argv0 = "/usr/local/bin/translitor";
            request.env = locale_env(locale, extra_env);
            // From a file: the program ends without reading it.
            request.stdin_path = dir.file("input", input);
            run_result r = run(request);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "/usr/local/bin/translitor: " + message);
            EXPECT_EQ(r.status, 1);
        }
    }
};

TEST_F(Unconvertible, UnknownCodeSet)
{
    std::string why = make("translitor-unknown-code-set", "ru_RU", "ISO-8859-5",
                           "LEXORA-NO-SUCH-CODE-SET");
    if (!why.empty())
        GTEST_SKIP() << why;
    expect_refused("translitor-unknown-code-set",
                   cannot_convert("LEXORA-NO-SUCH-CODE-SET", "UTF-8"));
}

TEST_F(Unconvertible, OnlyTowardsUtf8)
{
    // The C library finds the module through GCONV_PATH.
    write_file(dir.path + "/gconv-modules",
               "module LEXORA-ONE-WAY// INTERNAL " ONE_WAY_GCONV " 1\n");
    std::string why =
        make("translitor-one-way", "ru_RU", "ISO-8859-5", "LEXORA-ONE-WAY");
    if (!why.empty())
        GTEST_SKIP() << why;
    expect_refused("translitor-one-way",
                   cannot_convert("UTF-8", "LEXORA-ONE-WAY"),
                   {"GCONV_PATH=" + dir.path});
}

// Standard input is read in blocks. These inputs put line ends, letters
// and the capitals with two forms on every side of the boundaries of the
// likely block sizes, and hold lines longer than a block.
class Blocks : public testing::Test {
  protected:
    temp_dir dir;
};

TEST_F(Blocks, Utf8LinesAcrossBoundaries)
{
    for (unsigned shift = 0; shift < 48; shift++) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        paired_text text;
        text.add(std::string(shift, 'x') + "\n",
                 std::string(shift, 'x') + "\n");
        paired_text body = prose(700 * 1024, shift, 300 * 1024);
        text.add(body.cyrillic + "ЉА", body.latin + "LJA");
        std::string path = dir.file("input", text.cyrillic);
        run_result r = filter_file("C.UTF-8", path);
        ASSERT_TRUE(r.out == text.latin) << difference(r.out, text.latin);
        ASSERT_EQ(r.err, "");
        ASSERT_EQ(r.status, 0);
    }
}

TEST_F(Blocks, Utf8ThroughAPipe)
{
    paired_text text = prose(3 << 20, 99, 500 * 1024);
    run_result r = filter("C.UTF-8", text.cyrillic);
    EXPECT_TRUE(r.out == text.latin) << difference(r.out, text.latin);
    EXPECT_EQ(r.status, 0);
}

TEST_F(Blocks, Gb18030LinesAcrossBoundaries)
{
    NEED_LOCALE("translitor.GB18030");
    for (unsigned shift = 0; shift < 6; shift++) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        paired_text text;
        text.add(std::string(shift, 'x') + "\n",
                 std::string(shift, 'x') + "\n");
        paired_text body = prose(700 * 1024, shift + 100, 300 * 1024);
        text.add(body.cyrillic, body.latin);
        std::string path = dir.file("input", encode(text.cyrillic, "GB18030"));
        std::string want = encode(text.latin, "GB18030");
        run_result r = filter_file("translitor.GB18030", path);
        ASSERT_TRUE(r.out == want) << difference(r.out, want);
        ASSERT_EQ(r.err, "");
        ASSERT_EQ(r.status, 0);
    }
}

// A line much longer than a piece of the conversion: converted whole when
// it can be, and nothing of it written when a byte deep inside fails.
struct long_line_case {
    const char *name;
    std::string locale;
    std::string encoding;
    std::string bad; // inserted near the end of the long line, raw
    std::string err; // after "PROGRAM: "; empty for none
};

void PrintTo(const long_line_case &c, std::ostream *os)
{
    *os << c.name;
}

class LongLine : public testing::TestWithParam<long_line_case> {};

TEST_P(LongLine, IsConvertedWhole)
{
    const long_line_case &c = GetParam();
    NEED_LOCALE(c.locale);
    paired_text first;
    first.add("ЗИМА text\n", "ZIMA text\n");
    paired_text line;
    // Russian letters only where the encoding holds no others.
    bool russian = c.encoding == "BIG5-HKSCS";
    while (line.cyrillic.size() < 3 << 20)
        if (russian)
            line.add("Щука Ягода Бук ЗИМА text ", "Щuka Яgoda Buk ZIMA text ");
        else
            line.add("ЉУБАВ Књига ЈАНУАР Щука ЉЯ text Њива КЊИГА ",
                     "LJUBAV Knjiga JANUAR Щuka LJЯ text Njiva KNJIGA ");
    std::string input =
        encode(first.cyrillic, c.encoding) + encode(line.cyrillic, c.encoding);
    std::string want = encode(first.latin, c.encoding);
    if (c.bad.empty())
        want += encode(line.latin, c.encoding);
    else
        input.insert(input.size() - 100, c.bad);
    input += "\n";
    if (c.bad.empty())
        want += "\n";
    temp_dir dir;
    run_result r = filter_file(c.locale, dir.file("input", input));
    EXPECT_TRUE(r.out == want) << difference(r.out, want);
    EXPECT_EQ(r.err, c.err.empty() ? "" : program + ": " + c.err + "\n");
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LongLine,
    testing::Values(
        long_line_case{"Iso88595", "translitor.ISO-8859-5", "ISO-8859-5", "",
                       ""},
        long_line_case{"Iso88595Unconvertible", "translitor.ISO-8859-5",
                       "ISO-8859-5", "\xB6", to_iso_failed},
        long_line_case{"Gb18030", "translitor.GB18030", "GB18030", "", ""},
        long_line_case{"Gb18030Invalid", "translitor.GB18030", "GB18030",
                       "\x80", gb_invalid},
        long_line_case{"Big5Hkscs", "translitor.BIG5-HKSCS", "BIG5-HKSCS", "",
                       ""}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

struct late_error_case {
    const char *name;
    std::string locale;
    std::string encoding;
    std::string bad; // put at the start of the line that holds offset
    size_t offset;
    std::string err;
    const std::vector<piece> *pieces = &ascii_words;
};

void PrintTo(const late_error_case &c, std::ostream *os)
{
    *os << c.name;
}

class LateError : public testing::TestWithParam<late_error_case> {};

// A failing line deep in the input, maybe across a block boundary: every
// line before it is written exactly, nothing of it or after it.
TEST_P(LateError, EarlierBlocksAreWritten)
{
    const late_error_case &c = GetParam();
    NEED_LOCALE(c.locale);
    paired_text text = prose(600 * 1024, 5, 0, *c.pieces);
    std::string input = encode(text.cyrillic, c.encoding);
    std::string latin = encode(text.latin, c.encoding);
    size_t line_start = input.rfind('\n', c.offset);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    // The lines before the failing one are as many in the output.
    size_t lines = std::count(input.begin(), input.begin() + line_start, '\n');
    size_t kept = 0;
    for (size_t i = 0; i < lines; i++)
        kept = latin.find('\n', kept) + 1;
    input.insert(line_start, c.bad);
    temp_dir dir;
    run_result r = filter_file(c.locale, dir.file("input", input));
    std::string want = latin.substr(0, kept);
    EXPECT_TRUE(r.out == want) << difference(r.out, want);
    EXPECT_EQ(r.err, program + ": " + c.err + "\n");
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, LateError,
    testing::Values(
        late_error_case{"Iso88595At128KiB", "translitor.ISO-8859-5",
                        "ISO-8859-5", "\xB6", 128 * 1024, to_iso_failed},
        late_error_case{"Iso88595After256KiB", "translitor.ISO-8859-5",
                        "ISO-8859-5", "\xB6", 256 * 1024 + 3, to_iso_failed},
        late_error_case{"Iso88595Late", "translitor.ISO-8859-5", "ISO-8859-5",
                        "\xB6", 500000, to_iso_failed},
        late_error_case{"Gb18030At64KiB", "translitor.GB18030", "GB18030",
                        "\x80", 64 * 1024, gb_invalid},
        late_error_case{"Gb18030Late", "translitor.GB18030", "GB18030", "\x80",
                        400000, gb_invalid},
        late_error_case{"Big5HkscsLate", "translitor.BIG5-HKSCS", "BIG5-HKSCS",
                        "\xA4\n", 300000, big5_invalid, &russian_words}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace

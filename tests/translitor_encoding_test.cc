// SPDX-License-Identifier: GPL-3.0-or-later
// translitor in locales whose encoding is not UTF-8, made with localedef:
// the conversions both ways, their failures on exactly the failing line,
// encodings that iconv cannot convert, and inputs whose lines straddle the
// blocks in which standard input is read.

#include "tests/translitor_support.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace {

using namespace translitor_test;

const std::string not_valid_multibyte =
    "Invalid or incomplete multibyte or wide character";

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

// A row in the locale made with the encoding: input and output are given
// as UTF-8 text and converted to it, and raw is appended to the input as it
// stands; err follows "PROGRAM: ".
cli_row encoded(const char *name, const std::string &encoding,
                const std::string &input, const std::string &raw,
                const std::string &output, const std::string &err = "")
{
    return {.name = name,
            .env = in_locale("translitor." + encoding),
            .stdin_ = encode(input, encoding) + raw,
            .stdout_ = encode(output, encoding),
            .stderr_ = err.empty() ? "" : program + ": " + err + "\n",
            .status = err.empty() ? 0 : 1};
}

class TranslitorEncoded : public translitor_table {};

TEST_P(TranslitorEncoded, Runs)
{
    expect_row(program, GetParam());
}

const cli_row encoded_rows[] = {
    // GB18030 holds both scripts: the whole round trip works.
    encoded("Gb18030RoundTrip", "GB18030",
            "Ђорђе 中文 Џак\nЉУБАВ КЊИГА\nЋирилица ѐ ӯ", "",
            "Đorđe 中文 Džak\nLJUBAV KNJIGA\nĆirilica è ū"),
    encoded("Gb18030Empty", "GB18030", "", "", ""),
    encoded("Gb18030NulAndCarriageReturn", "GB18030",
            std::string("Љ\0\r\nЏ\r", 8), "", std::string("Lj\0\r\nDž\r", 9)),
    encoded("Gb18030NoContextAcrossLines", "GB18030", "Љ\nА\nЏ", "",
            "Lj\nA\nDž"),
    // A byte that GB18030 does not have, on the third line.
    encoded("Gb18030InvalidByte", "GB18030", "Љубав\nА\n", "\x80x\nmore\n",
            "Ljubav\nA\n", gb_invalid),
    // A lead byte followed by the line end.
    encoded("Gb18030LeadByteBeforeNewline", "GB18030", "Џ\n", "\x81\nБ\n",
            "Dž\n", gb_invalid),
    // Cut short by the end of the input, which iconv tells apart.
    encoded("Gb18030IncompleteAtTheEnd", "GB18030", "Џ\n", "\x81", "Dž\n",
            "input is not valid in \"GB18030\" encoding: Invalid argument"),
    // ISO-8859-5 has the Cyrillic letters, and of the results only those in
    // ASCII.
    encoded("Iso88595RoundTrip", "ISO-8859-5",
            "Љубав ЊИВА\nЩука Ягода Ё\nЈАНУАР", "",
            "Ljubav NJIVA\nЩuka Яgoda Ё\nJANUAR"),
    encoded("Iso88595NoDj", "ISO-8859-5", "Љубав\nЊива\nЂорђе\nБ\n", "",
            "Ljubav\nNjiva\n", to_iso_failed),
    encoded("Iso88595NoZhOnTheLastLine", "ISO-8859-5", "Љубав\nЏАК", "",
            "Ljubav\n", to_iso_failed),
    encoded("Iso88595FirstLine", "ISO-8859-5", "чаша\nБ\n", "", "",
            to_iso_failed),
    // An encoding that glibc converts with a shift state.
    encoded("Big5HkscsRoundTrip", "BIG5-HKSCS", "中文 Бук\nЩука Ягода\nok", "",
            "中文 Buk\nЩuka Яgoda\nok"),
    encoded("Big5HkscsInvalid", "BIG5-HKSCS", "中文\nБук\n", "\xA4\nx\n",
            "中文\nBuk\n", big5_invalid),
    encoded("Big5HkscsNoZh", "BIG5-HKSCS", "中文\nБук\nЖук\nx\n", "",
            "中文\nBuk\n", to_big5_failed),
};

INSTANTIATE_TEST_SUITE_P(Locales, TranslitorEncoded,
                         testing::ValuesIn(encoded_rows), case_name<cli_row>);

// Locales whose encoding iconv cannot convert, made from a system charmap
// under another code set name. The one-way converter is found through
// GCONV_PATH in a directory beside the locales.
struct unconvertible_locale {
    const char *name;
    const char *code_set;
};

const unconvertible_locale unconvertible_locales[] = {
    {"translitor-unknown-code-set", "LEXORA-NO-SUCH-CODE-SET"},
    {"translitor-one-way", "LEXORA-ONE-WAY"},
};

const std::string one_way_gconv_dir = test_locale_dir() + "/one-way-gconv";

// The message for an encoding iconv cannot convert, for any input, also
// none, and before anything is read.
std::string cannot_convert(const std::string &from, const std::string &to)
{
    return "/usr/local/bin/translitor: Cannot convert from \"" + from +
           "\" to \"" + to +
           "\". translitor relies on iconv(), and iconv() does not support "
           "this conversion.\n";
}

class TranslitorUnconvertible : public cli_table {
  protected:
    void SetUp() override
    {
        // Whole or not at all for the test processes that run beside.
        std::filesystem::create_directories(one_way_gconv_dir);
        std::string modules = one_way_gconv_dir + "/gconv-modules";
        std::string partial = modules + "." + std::to_string(getpid());
        write_file(partial,
                   "module LEXORA-ONE-WAY// INTERNAL " ONE_WAY_GCONV " 1\n");
        std::filesystem::rename(partial, modules);
        std::string locale = row_locale(GetParam());
        for (const unconvertible_locale &l : unconvertible_locales) {
            if (locale != l.name)
                continue;
            temp_dir dir;
            std::string charmap = dir.path + "/" + l.name;
            std::string why =
                renamed_charmap("ISO-8859-5", l.code_set, charmap);
            if (why.empty())
                why = ensure_locale(l.name, "ru_RU", charmap);
            if (!why.empty())
                GTEST_SKIP() << why;
        }
    }
};

TEST_P(TranslitorUnconvertible, Runs)
{
    run_request request;
    request.argv0 = "/usr/local/bin/translitor";
    expect_row(program, GetParam(), request);
}

const std::vector<std::string> unknown_code_set =
    in_locale("translitor-unknown-code-set");
const std::vector<std::string> one_way = with_env(
    in_locale("translitor-one-way"), {"GCONV_PATH=" + one_way_gconv_dir});
const std::string unknown_refused =
    cannot_convert("LEXORA-NO-SUCH-CODE-SET", "UTF-8");
const std::string one_way_refused = cannot_convert("UTF-8", "LEXORA-ONE-WAY");

const cli_row unconvertible_rows[] = {
    {.name = "UnknownCodeSetNoInput",
     .env = unknown_code_set,
     .stderr_ = unknown_refused,
     .status = 1},
    {.name = "UnknownCodeSet",
     .env = unknown_code_set,
     .stdin_ = "Љ\n",
     .stderr_ = unknown_refused,
     .status = 1},
    {.name = "OnlyTowardsUtf8NoInput",
     .env = one_way,
     .stderr_ = one_way_refused,
     .status = 1},
    {.name = "OnlyTowardsUtf8",
     .env = one_way,
     .stdin_ = "Љ\n",
     .stderr_ = one_way_refused,
     .status = 1},
};

INSTANTIATE_TEST_SUITE_P(Refused, TranslitorUnconvertible,
                         testing::ValuesIn(unconvertible_rows),
                         case_name<cli_row>);

// Standard input is read in blocks. These inputs put line ends, letters
// and the capitals with two forms on every side of the boundaries of the
// likely block sizes, and hold lines longer than a block.
TEST(Blocks, Utf8LinesAcrossBoundaries)
{
    for (unsigned shift = 0; shift < 48 && !HasFailure(); shift++) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        paired_text text;
        text.add(std::string(shift, 'x') + "\n",
                 std::string(shift, 'x') + "\n");
        paired_text body = prose(700 * 1024, shift, 300 * 1024);
        text.add(body.cyrillic + "ЉА", body.latin + "LJA");
        expect_row(program, {.name = "Utf8",
                             .env = in_locale("C.UTF-8"),
                             .stdin_ = text.cyrillic,
                             .stdout_ = text.latin,
                             .stdio = stdin_file});
    }
}

TEST(Blocks, Utf8ThroughAPipe)
{
    paired_text text = prose(3 << 20, 99, 500 * 1024);
    expect_row(program, {.name = "Utf8",
                         .env = in_locale("C.UTF-8"),
                         .stdin_ = text.cyrillic,
                         .stdout_ = text.latin});
}

TEST(Blocks, Gb18030LinesAcrossBoundaries)
{
    NEED_LOCALE("translitor.GB18030");
    for (unsigned shift = 0; shift < 6 && !HasFailure(); shift++) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        paired_text text;
        text.add(std::string(shift, 'x') + "\n",
                 std::string(shift, 'x') + "\n");
        paired_text body = prose(700 * 1024, shift + 100, 300 * 1024);
        text.add(body.cyrillic, body.latin);
        expect_row(program, {.name = "Gb18030",
                             .env = in_locale("translitor.GB18030"),
                             .stdin_ = encode(text.cyrillic, "GB18030"),
                             .stdout_ = encode(text.latin, "GB18030"),
                             .stdio = stdin_file});
    }
}

// A line much longer than a piece of the conversion: converted whole when
// it can be, and nothing of it written when a byte deep inside fails.
struct long_line_case {
    const char *name;
    std::string encoding; // of the locale translitor.ENCODING
    std::string bad;      // inserted near the end of the long line, raw
    std::string err;      // after "PROGRAM: "; empty for none
};

void PrintTo(const long_line_case &c, std::ostream *os)
{
    *os << c.name;
}

class LongLine : public testing::TestWithParam<long_line_case> {};

TEST_P(LongLine, IsConvertedWhole)
{
    const long_line_case &c = GetParam();
    NEED_LOCALE("translitor." + c.encoding);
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
    expect_row(program,
               {.name = c.name,
                .env = in_locale("translitor." + c.encoding),
                .stdin_ = input,
                .stdout_ = want,
                .stderr_ = c.err.empty() ? "" : program + ": " + c.err + "\n",
                .status = c.err.empty() ? 0 : 1,
                .stdio = stdin_file});
}

const long_line_case long_line_cases[] = {
    {"Iso88595", "ISO-8859-5", "", ""},
    {"Iso88595Unconvertible", "ISO-8859-5", "\xB6", to_iso_failed},
    {"Gb18030", "GB18030", "", ""},
    {"Gb18030Invalid", "GB18030", "\x80", gb_invalid},
    {"Big5Hkscs", "BIG5-HKSCS", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Locales, LongLine, testing::ValuesIn(long_line_cases),
                         case_name<long_line_case>);

struct late_error_case {
    const char *name;
    std::string encoding; // of the locale translitor.ENCODING
    std::string bad;      // put at the start of the line that holds offset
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
    NEED_LOCALE("translitor." + c.encoding);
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
    expect_row(program, {.name = c.name,
                         .env = in_locale("translitor." + c.encoding),
                         .stdin_ = input,
                         .stdout_ = latin.substr(0, kept),
                         .stderr_ = program + ": " + c.err + "\n",
                         .status = 1,
                         .stdio = stdin_file});
}

const late_error_case late_error_cases[] = {
    {"Iso88595At128KiB", "ISO-8859-5", "\xB6", 128 * 1024, to_iso_failed},
    {"Iso88595After256KiB", "ISO-8859-5", "\xB6", 256 * 1024 + 3,
     to_iso_failed},
    {"Iso88595Late", "ISO-8859-5", "\xB6", 500000, to_iso_failed},
    {"Gb18030At64KiB", "GB18030", "\x80", 64 * 1024, gb_invalid},
    {"Gb18030Late", "GB18030", "\x80", 400000, gb_invalid},
    {"Big5HkscsLate", "BIG5-HKSCS", "\xA4\n", 300000, big5_invalid,
     &russian_words},
};

INSTANTIATE_TEST_SUITE_P(Offsets, LateError,
                         testing::ValuesIn(late_error_cases),
                         case_name<late_error_case>);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Properties: Cyrillic text taken to Latin by translitor's core comes back
// unchanged, and converting a line in pieces cut where lat2cyr_cut allows
// gives the same bytes as converting it at once.

#include "lat2cyr/latin_to_cyrillic.h"

#include "lat2cyr/lexicon.h"
#include "lat2cyr/test_support.h"
#include "tests/harness.h"
#include "tests/po_lines.h"
#include "tools/mo_writer.h"
#include "translitor/transliterate.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Roman numerals up to 89 in capitals: LXXX, XLIV, XIX, VIII, II.
bool roman(const std::string &word)
{
    static const char *const tens[] = {"",  "X",  "XX",  "XXX",  "XL",
                                       "L", "LX", "LXX", "LXXX", nullptr};
    static const char *const ones[] = {"",   "I",   "II",   "III", "IV",   "V",
                                       "VI", "VII", "VIII", "IX",  nullptr};
    for (const char *const *t = tens; *t; t++)
        for (const char *const *o = ones; *o; o++)
            if (word == std::string(*t) + *o)
                return true;
    return false;
}

// The words that cannot come back, and why:
// - translitor writes н+ј, л+ј, д+ж as nj, lj, dž, the same as њ, љ, џ;
//   lat2cyr reads those as one letter except inside the digraph list, so a
//   word with one of the pairs, or with њ, љ, џ inside a listed fragment,
//   comes back differently;
// - a word that is Latin in the lists (ИД alone is "ID");
// - a word with a small letter and a pair of letters that Serbian spelling
//   never has but English does (цх "ch", ее "ee", лл "ll", нн "nn", ...);
// - capitals that read as a Roman numeral (ИИ "II", ВИ "VI", ЛВ "LV");
// - a word that is English and no Serbian form (ца "ca", Оут "Out"): two
//   of them side by side are a run of English that stays Latin.
bool cannot_come_back(const std::string &cyrillic_word)
{
    static const char *const pairs[] = {"нј", "лј", "дж", "Нј", "Лј",
                                        "Дж", "НЈ", "ЛЈ", "ДЖ", nullptr};
    for (const char *const *pair = pairs; *pair; pair++)
        if (cyrillic_word.find(*pair) != std::string::npos)
            return true;
    std::string latin = to_latin(cyrillic_word);
    const unsigned char *word = (const unsigned char *)latin.data();
    if (lexicon_find_word(&shipped(), word, latin.size()))
        return true;
    std::string lower = latin;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    for (size_t i = 0; i < lower.size(); i++) {
        size_t n = digraph_length_at((const unsigned char *)lower.data() + i,
                                     (const unsigned char *)lower.data() +
                                         lower.size());
        if (n &&
            lexicon_two_letters(&shipped(), (const unsigned char *)lower.data(),
                                lower.size(), i, n))
            return true;
    }
    static const char *const english[] = {"ch", "gh", "ct", "ee", "ll",
                                          "ss", "ff", "pp", "mm", "nn",
                                          "rr", "cc", "gg", "bb", nullptr};
    bool small =
        latin.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    for (const char *const *pair = english; small && *pair; pair++)
        if (lower.find(*pair) != std::string::npos)
            return true;
    if (lat2cyr_engine::english_alone_word(&shipped(), word,
                                           word + latin.size()))
        return true;
    return latin.size() >= 2 && latin != "LI" && roman(latin);
}

// The letters of Serbian Cyrillic, small and capital, each one UTF-8
// character of two bytes.
const char *const small_letters[] = {
    "а", "б", "в", "г", "д", "ђ", "е", "ж", "з", "и", "ј", "к", "л", "љ", "м",
    "н", "њ", "о", "п", "р", "с", "т", "ћ", "у", "ф", "х", "ц", "ч", "џ", "ш",
};
const char *const vowels[] = {"а", "е", "и", "о", "у"};

std::string capital(const std::string &letter)
{
    // The capital of a small letter of U+0430..U+045F.
    unsigned cp = ((unsigned char)letter[0] & 0x1F) << 6 |
                  ((unsigned char)letter[1] & 0x3F);
    cp = cp >= 0x450 ? cp - 0x50 : cp - 0x20;
    std::string out;
    out += (char)(0xC0 | cp >> 6);
    out += (char)(0x80 | (cp & 0x3F));
    return out;
}

std::string random_word(std::mt19937 &random)
{
    for (;;) {
        std::vector<std::string> letters;
        size_t syllables = 1 + random() % 4;
        for (size_t i = 0; i < syllables; i++) {
            if (random() % 4)
                letters.push_back(small_letters[random() % 30]);
            letters.push_back(vowels[random() % 5]);
            if (random() % 3 == 0)
                letters.push_back(small_letters[random() % 30]);
        }
        unsigned style = random() % 6;
        std::string word;
        for (size_t i = 0; i < letters.size(); i++)
            word += style == 0 || (style == 1 && i == 0) ? capital(letters[i])
                                                         : letters[i];
        if (!cannot_come_back(word))
            return word;
    }
}

std::string random_text(std::mt19937 &random)
{
    static const char *const separators[] = {
        " ",  " ",  " ",   ", ",  ". ",  "; ", ": ",
        "! ", "? ", " — ", " („", "“) ", "\n", "\t",
    };
    std::string text;
    size_t words = 1 + random() % 40;
    for (size_t i = 0; i < words; i++) {
        text += random_word(random);
        text += separators[random() % (sizeof separators / sizeof *separators)];
    }
    return text;
}

TEST(RoundTrip, GeneratedCyrillicComesBack)
{
    std::mt19937 random(20261218);
    for (int i = 0; i < 3000; i++) {
        std::string cyrillic = random_text(random);
        ASSERT_EQ(convert(to_latin(cyrillic)), cyrillic) << "case " << i;
    }
}

// Lines of real Cyrillic text without Latin letters in them, less those
// with a word that cannot come back (see cannot_come_back).
void expect_lines_come_back(const std::vector<std::string> &lines,
                            const std::string &where)
{
    for (const std::string &line : lines) {
        if (line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs"
                               "tuvwxyz") != std::string::npos)
            continue;
        // Words: runs of letters (the bytes of UTF-8 characters count as
        // letters here); and runs without white space less the punctuation
        // around them, for listed compounds such as UTF-8.
        bool limited = false;
        std::string run;
        for (size_t i = 0; i <= line.size() && !limited; i++) {
            unsigned char b = i < line.size() ? line[i] : ' ';
            if (b >= 0x80 || isalnum(b)) {
                run += (char)b;
                continue;
            }
            limited = !run.empty() && cannot_come_back(run);
            run.clear();
        }
        static const char *const marks[] = {"(", "„", "\"", ".", ",", ";",
                                            ":", "!", "?",  ")", "“", nullptr};
        std::istringstream chunks(line);
        for (std::string chunk; !limited && chunks >> chunk;) {
            for (bool again = true; again;) {
                again = false;
                for (const char *const *mark = marks; *mark; mark++) {
                    size_t n = strlen(*mark);
                    if (chunk.size() > n && chunk.compare(0, n, *mark) == 0) {
                        chunk.erase(0, n);
                        again = true;
                    }
                    if (chunk.size() > n &&
                        chunk.compare(chunk.size() - n, n, *mark) == 0) {
                        chunk.erase(chunk.size() - n);
                        again = true;
                    }
                }
            }
            limited = cannot_come_back(chunk);
        }
        if (limited)
            continue;
        EXPECT_EQ(convert(to_latin(line)), line) << where;
    }
}

TEST(RoundTrip, PackageCatalogueComesBack)
{
    std::vector<std::string> lines = po_translations(PACKAGE_PO_DIR "/sr.po");
    ASSERT_FALSE(lines.empty());
    expect_lines_come_back(lines, "po/sr.po");
}

// A catalogue reads the same whichever byte order it was written in, as
// the system's own, little-endian on x86-64, must read on s390x.
TEST(RoundTrip, CataloguesReadInEitherByteOrder)
{
    const mo_messages messages = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"File", "Датотека"},
        {"Open the file\nnow", "Отвори датотеку\nсада"},
    };
    const std::vector<std::string> lines = {
        "Content-Type: text/plain; charset=UTF-8",
        "Датотека",
        "Отвори датотеку",
        "сада",
    };
    temp_dir dir;
    for (mo_byte_order order :
         {mo_byte_order::little_endian, mo_byte_order::big_endian}) {
        std::string image = mo_image(messages, order);
        EXPECT_EQ(image[0], order == mo_byte_order::little_endian
                                ? '\xde'
                                : '\x95'); // the magic number's first byte
        mo_text mo = mo_lines(dir.file("catalogue.mo", image));
        EXPECT_TRUE(mo.present);
        EXPECT_EQ(mo.problem, "");
        EXPECT_EQ(mo.lines, lines);
    }
}

struct broken_mo_case {
    const char *name;
    std::string bytes;
    const char *problem;
};

void PrintTo(const broken_mo_case &c, std::ostream *os)
{
    *os << c.name;
}

class RoundTripBrokenCatalogue : public testing::TestWithParam<broken_mo_case> {
};

// A file that is no catalogue, or whose tables point outside it, is named
// as such and not read past its end.
TEST_P(RoundTripBrokenCatalogue, IsNamedAsSuch)
{
    temp_dir dir;
    mo_text mo = mo_lines(dir.file("broken.mo", GetParam().bytes));
    EXPECT_TRUE(mo.present);
    EXPECT_EQ(mo.problem, GetParam().problem);
    EXPECT_TRUE(mo.lines.empty());
}

// A little-endian catalogue of one message whose number at `at` is
// replaced by `value`.
std::string catalogue_with(size_t at, uint32_t value)
{
    std::string image = mo_image({{"File", "Датотека"}});
    memcpy(&image[at], &value, 4);
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        std::reverse(image.begin() + at, image.begin() + at + 4);
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTripBrokenCatalogue,
    testing::Values(
        broken_mo_case{"short", std::string("\xde\x12\x04\x95", 4),
                       "shorter than the header of a catalogue"},
        broken_mo_case{"text", std::string(40, 'x'),
                       "no catalogue's magic number in either byte order"},
        broken_mo_case{"CountPastEnd", catalogue_with(8, 1000000),
                       "the table of translations runs past the end"},
        broken_mo_case{"TablePastEnd", catalogue_with(16, 0xfffffff0),
                       "the table of translations runs past the end"},
        broken_mo_case{"StringPastEnd", catalogue_with(40, 1000000),
                       "translation 0 runs past the end"}),
    case_name<broken_mo_case>);

// Only these catalogues of the system may be read here.
const char *const development_domains[] = {
    "glib20",    "gtk20-properties", "gdk-pixbuf", "avahi",
    "appstream", "iso_3166-1",       "iso_4217",   nullptr,
};

TEST(RoundTrip, SystemCataloguesComeBack)
{
    std::vector<std::string> missing;
    for (const char *const *domain = development_domains; *domain; domain++) {
        std::string path =
            std::string("/usr/share/locale/sr/LC_MESSAGES/") + *domain + ".mo";
        mo_text mo = mo_lines(path);
        if (!mo.present) {
            missing.push_back(*domain);
            continue;
        }
        EXPECT_EQ(mo.problem, "") << path;
        expect_lines_come_back(mo.lines, path);
    }
    if (missing.size() == sizeof development_domains / sizeof(char *) - 1)
        GTEST_SKIP() << "no Serbian catalogue of glib20, gtk20-properties, "
                        "gdk-pixbuf, avahi, appstream, iso_3166-1 or "
                        "iso_4217 is installed in /usr/share/locale";
}

// ------------------------------------------------------------ the cut rule

// Converts text the way a driver with a bounded buffer does: it sees the
// text grow by random amounts, and whenever lat2cyr_cut allows, converts
// the part before the cut and forgets it: plain text at each line end, the
// other formats' text where their syntax allows. Each time
// lat2cyr_cut_converted must give the same cut, bytes and state in its one
// scan.
std::string convert_in_pieces(const std::string &text, lat2cyr_format format,
                              std::mt19937 &random)
{
    lat2cyr_state state = {};
    state.format = format;
    bool po = format != LAT2CYR_TEXT;
    std::string out;
    size_t start = 0;
    size_t seen = 0;
    while (start < text.size()) {
        seen = std::min(text.size(), seen + 1 + random() % 700);
        size_t newline = po ? std::string::npos : text.find('\n', start);
        if (newline != std::string::npos && newline < seen) {
            out += convert(text.substr(start, newline + 1 - start), &state);
            start = newline + 1;
            seen = std::max(seen, start);
            continue;
        }
        if (seen == text.size()) {
            out += convert(text.substr(start), &state);
            break;
        }
        size_t cut =
            lat2cyr_cut(&shipped(), &state, text.data() + start, seen - start);
        EXPECT_LE(cut, seen - start);
        lat2cyr_state after;
        char *converted = nullptr;
        size_t capacity = 0, converted_length = 0;
        EXPECT_EQ(lat2cyr_cut_converted(
                      &shipped(), &state, &after, text.data() + start,
                      seen - start, &converted, &capacity, &converted_length),
                  cut);
        if (cut) {
            std::string piece = convert(text.substr(start, cut), &state);
            EXPECT_EQ(std::string(converted, converted_length), piece);
            EXPECT_EQ(memcmp(&after, &state, sizeof state), 0);
            out += piece;
            start += cut;
        }
        free(converted);
    }
    return out;
}

std::string random_latin_line(std::mt19937 &random)
{
    static const char *const tokens[] = {
        "ljubav",
        "konjunkcija",
        "Nadživeti",
        "DŽEP",
        "reč",
        "%s",
        "%1$d",
        "%-5.2f",
        "%%",
        "{ime}",
        "{file name}",
        "${HOME}",
        "$PATH",
        "<b>",
        "</b>",
        "<a href=\"x y\">",
        "<naziv domaćina>",
        "&amp;",
        "&#123;",
        "https://primer.org/a?b=c",
        "ime@primer.org",
        "/usr/share",
        "x86_64",
        "GtkWidget",
        "Wi-Fi",
        "--help",
        "--domain=DOMEN",
        "seek()",
        "„navod“",
        "(C)",
        "\\n",
        "\\\"",
        "\\\\n",
        "<",
        "{",
        "%",
        "&",
        "$",
        "\\",
        "č",
        "\xFF",
        "\xC5",
        "Ž",
        "IV",
        "snap_edge",
        "_Datoteka",
        "%L1",
        "%I:%M",
        "$(NAME)",
        "`make install`",
        "`",
        "{n, plural, one {# reč} other {# reči}}",
        "{pol, select, male {on} other {{n, plural, other {ono}}}}",
        "{n, plural,",
        "other {",
        "{ $n ->",
        "[one]",
        "*[other]",
        "[opcije]",
        "}",
        "Ctrl+S",
        "Alt-F2",
        "Shift+Tab",
        "Ctrl+",
        "Ctrl",
        "F10",
        "DOMEN\\vaše",
        "<img alt=\"Slika reči\" src=\"slika.png\"/>",
        "<a href=\"x\" title=\"Otvori datoteku\">",
        "<input placeholder='Ime i prezime'",
        "title=\"",
        "<a",
    };
    std::string line;
    size_t count = random() % 60;
    for (size_t i = 0; i < count; i++) {
        unsigned r = random() % 100;
        if (r < 3)
            line += std::string(lat2cyr_long_chunk - 20 + random() % 60,
                                "ab<{%"[random() % 5]);
        else
            line += tokens[random() % (sizeof tokens / sizeof *tokens)];
        line += random() % 5 ? " " : random() % 2 ? "\t" : "";
    }
    return line;
}

TEST(CutRule, PiecesGiveTheSameBytes)
{
    std::mt19937 random(1812);
    for (int i = 0; i < 1500; i++) {
        std::string text =
            random_latin_line(random) + "\n" + random_latin_line(random);
        std::string pieces = convert_in_pieces(text, LAT2CYR_TEXT, random);
        std::string whole = convert(text);
        size_t at = std::mismatch(pieces.begin(), pieces.end(), whole.begin(),
                                  whole.end())
                        .first -
                    pieces.begin();
        ASSERT_EQ(pieces, whole)
            << "case " << i << ", output differs from byte " << at << ": "
            << whole.substr(at > 40 ? at - 40 : 0, 120)
            << " / pieces: " << pieces.substr(at > 40 ? at - 40 : 0, 120);
    }
}

TEST(CutRule, PiecesOfPoLinesGiveTheSameBytes)
{
    std::mt19937 random(1813);
    static const char *const keywords[] = {
        "msgid \"",   "msgstr \"", "msgstr[1] \"", "\"",
        "msgctxt \"", "# ",        "#~ msgstr \"", "msgid_plural \"",
    };
    for (int i = 0; i < 1500; i++) {
        std::string text =
            "msgid \"\"\nmsgstr \"\"\n\"Language: sr@latin\\n\"\n";
        size_t lines = 1 + random() % 6;
        for (size_t j = 0; j < lines; j++)
            text +=
                keywords[random() % 8] + random_latin_line(random) + "\" x\n";
        lat2cyr_state whole = {};
        whole.format = LAT2CYR_PO;
        ASSERT_EQ(convert_in_pieces(text, LAT2CYR_PO, random),
                  convert(text, &whole))
            << "case " << i;
    }
}

// The PO syntax's own edges, cut wherever a read ends: several strings on
// a line, empty strings, a keyword right before its quote or after blanks,
// escapes of numbers that a read may end inside, the header's names.
TEST(CutRule, PiecesOfPoSyntaxGiveTheSameBytes)
{
    std::mt19937 random(1814);
    static const char *const keywords[] = {
        "msgstr \"", "msgstr\"", "msgstr   \t \"", "msgstr[0]\"",
        "\"",        "msgid \"", "msgctxt \"",     "# ",
    };
    static const char *const texts[] = {
        "ljubav", "Nj",         "\\x41", "\\x4a", "\\101", "\\1",
        "\\3033", "\\303\\251", "\\\"",  "\\n",   "\" \"", "\"\n\"",
        "\"\"",   " ",          "reč",   "dž",    "\\",    "x86",
    };
    static const char *const languages[] = {
        "sr@latin", "sr_RS@latin", "sr_ME@latin", "sr@ijekavianlatin", "sr",
    };
    for (int i = 0; i < 1500; i++) {
        std::string text = "msgid \"\"\nmsgstr \"\" \"Project: x\\nLang\"\n"
                           "\"uage: ";
        text += languages[random() % 5];
        text += "\\n\"\n\n";
        for (size_t j = 1 + random() % 8; j > 0; j--) {
            text += keywords[random() % 8];
            for (size_t k = random() % 10; k > 0; k--)
                text += texts[random() % (sizeof texts / sizeof *texts)];
            text += random() % 4 ? "\"\n" : "\"   \n";
        }
        lat2cyr_state whole = {};
        whole.format = LAT2CYR_PO;
        ASSERT_EQ(convert_in_pieces(text, LAT2CYR_PO, random),
                  convert(text, &whole))
            << "case " << i << ": " << text;
    }
}

// A line of a manual page's source: a request or text, with escapes,
// words of both kinds, and now and then a chunk or a line too long to be
// held whole.
std::string random_roff_line(std::mt19937 &random)
{
    static const char *const starts[] = {
        ".TH LS 1 \"Septembra 2022\"",
        ".TH GRUB\\-MKFONT 1",
        ".SH \"OPIS reč\"",
        ".B",
        ".B ls reč",
        ".BR ls (1), reč",
        ".IR datoteka \"ime datoteke\"",
        ".TP",
        ".IP \"\\(bu\" 4",
        ".ft B",
        ".ft",
        ".de XX",
        "..",
        ".TS",
        "l l.",
        ".TE",
        ".\\\" komentar",
        "'\\\" t",
        ".if t \\{\\",
        "",
        "",
        "",
        "",
        "",
    };
    static const char *const tokens[] = {
        "ljubav",
        "reč",
        "ls",
        "LS",
        "Ls",
        "lsblk",
        "grub\\-mkfont",
        "\\fB",
        "\\fI",
        "\\fR",
        "\\fP",
        "\\f[B]",
        "\\f[]",
        "\\f(CW",
        "\\(co",
        "\\[em]",
        "\\*(lq",
        "\\*[x]",
        "\\-",
        "\\-\\-help",
        "\\e",
        "\\&",
        "\\c",
        "\\,",
        "\\/",
        "\\s-1",
        "\\s+2",
        "\\n(.g",
        "\\w'a b'",
        "\\h'1m'",
        "\\\"",
        "\\ ",
        "\\",
        "\"",
        "IME_DATOTEKE",
        "N\\-ti",
        "%s",
        "<b>",
        "č",
        "\xC5",
        "\xFF",
        "the file is open",
        "DATOTEKA",
    };
    std::string line = starts[random() % (sizeof starts / sizeof *starts)];
    size_t count = random() % 8 == 0 ? 600 + random() % 600 : random() % 30;
    for (size_t i = 0; i < count; i++) {
        line += random() % 4 ? " " : random() % 2 ? "\t" : "";
        if (random() % 100 < 2)
            line += std::string(lat2cyr_long_chunk - 20 + random() % 60,
                                "a\\-"[random() % 3]);
        else
            line += tokens[random() % (sizeof tokens / sizeof *tokens)];
    }
    return line;
}

TEST(CutRule, PiecesOfManualPagesGiveTheSameBytes)
{
    std::mt19937 random(1814);
    for (int i = 0; i < 600; i++) {
        std::string text;
        size_t lines = 1 + random() % 8;
        for (size_t j = 0; j < lines; j++)
            text += random_roff_line(random) +
                    (j + 1 < lines || random() % 2 ? "\n" : "");
        lat2cyr_state whole = {};
        whole.format = LAT2CYR_ROFF;
        std::string converted = convert(text, &whole);
        std::string pieces = convert_in_pieces(text, LAT2CYR_ROFF, random);
        size_t at = std::mismatch(pieces.begin(), pieces.end(),
                                  converted.begin(), converted.end())
                        .first -
                    pieces.begin();
        ASSERT_EQ(pieces, converted)
            << "case " << i << ", output differs from byte " << at << ": "
            << converted.substr(at > 40 ? at - 40 : 0, 120)
            << " / pieces: " << pieces.substr(at > 40 ? at - 40 : 0, 120);
    }
}

TEST(CutRule, LongLinesOfManualPagesAreCut)
{
    lat2cyr_state state = {};
    state.format = LAT2CYR_ROFF;
    // A short line is read whole; a line as long as a long one may be cut
    // after white space past the length of a short one.
    std::string start_of_line = "\\fBreč reč";
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, start_of_line.data(),
                          start_of_line.size()),
              0u);
    std::string words;
    while (words.size() < 100000)
        words += "\\fBreč\\fP ";
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, words.data(), words.size() - 2),
              words.size() - 11); // after the last space
    // Without white space for longer than a chunk may be: anywhere.
    std::string run(lat2cyr_long_chunk * 3, 'a');
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, run.data(), run.size()),
              run.size());
    // A comment, a macro's body: anywhere past the length of a short line.
    std::string comment = ".\\\" " + words;
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, comment.data(), comment.size()),
              comment.size());
    // After whole lines.
    std::string lines = ".TH LS 1\nreč\n\\fBls";
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, lines.data(), lines.size()), 14u);
}

// A document of random markup and text: tags that span lines, with text
// and language attributes, comments, CDATA, instructions, a doctype,
// elements whose content is kept, runs of English, entities, a '<' that
// opens nothing, and long nodes of each kind.
std::string random_document(std::mt19937 &random)
{
    static const char *const tokens[] = {
        "<p>",
        "</p>",
        "<title>",
        "</title>",
        "<gui>",
        "</gui>",
        "<code>",
        "</code>",
        "<file>",
        "</file>",
        "<screen>",
        "</screen>",
        "<br/>",
        "<item\n  xml:lang=\"sr-Latn\">",
        "<page lang='sr@latin' id=\"a>b\">",
        "<img alt=\"Slika reči\" src=\"slika.png\"/>",
        "<a\ntitle=\"Naslov\"\nhref=\"x\">",
        "</a>",
        "<!-- komentar -- reč -->",
        "<!--",
        "-->",
        "<![CDATA[ reč <b> ]]>",
        "<![CDATA[",
        "]]>",
        "<?xml version=\"1.0\"?>",
        "<?php",
        "?>",
        "<!DOCTYPE page [ <!ENTITY e \"x>y\"> ]>",
        "&amp;",
        "&e;",
        "<",
        "< ",
        ">",
        "<ime datoteke>",
        "Click the button and select the file",
        "ljubav",
        "konjunkcija",
        "Nadživeti",
        "primer.txt",
        "Preuzimanja",
        "reč",
        "%s",
        "\n",
        "\xC5",
        "-",
        "]",
        "?",
    };
    std::string text;
    size_t count = random() % 80;
    for (size_t i = 0; i < count; i++) {
        unsigned r = random() % 100;
        if (r < 3)
            text += std::string(lat2cyr_long_chunk - 20 + random() % 60,
                                "a <-]"[random() % 5]);
        else if (r < 5)
            for (int j = 0; j < 1200; j++)
                text += "reč ";
        else
            text += tokens[random() % (sizeof tokens / sizeof *tokens)];
        text += random() % 4 ? " " : random() % 2 ? "\n" : "";
    }
    return text;
}

TEST(CutRule, PiecesOfXmlGiveTheSameBytes)
{
    std::mt19937 random(1814);
    for (int i = 0; i < 1500; i++) {
        std::string text = random_document(random);
        lat2cyr_state whole = {};
        whole.format = LAT2CYR_XML;
        std::string at_once = convert(text, &whole);
        std::string pieces = convert_in_pieces(text, LAT2CYR_XML, random);
        size_t at = std::mismatch(pieces.begin(), pieces.end(), at_once.begin(),
                                  at_once.end())
                        .first -
                    pieces.begin();
        ASSERT_EQ(pieces, at_once)
            << "case " << i << ", output differs from byte " << at << ": "
            << at_once.substr(at > 40 ? at - 40 : 0, 120)
            << " / pieces: " << pieces.substr(at > 40 ? at - 40 : 0, 120);
    }
}

TEST(CutRule, LongLinesAreCut)
{
    // Without white space for longer than a chunk may be, and with it.
    std::string run(lat2cyr_long_chunk * 3, 'a');
    lat2cyr_state state = {};
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, run.data(), run.size()),
              run.size());
    std::string words;
    while (words.size() < 100000)
        words += "reč ";
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, words.data(), words.size() - 2),
              words.size() - 5); // after the last space before "reč"
    // An open tag may close later: no cut after it. (In a long line: a
    // short one is read whole before it is cut.)
    std::string tag = words + "da <a href=\"x y";
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, tag.data(), tag.size()),
              words.size() + 3);
    // A short line that has not ended is not cut.
    std::string start_of_line = "reč reč";
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, start_of_line.data(),
                          start_of_line.size()),
              0u);
}

} // namespace

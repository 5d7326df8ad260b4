// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode: the header's language, a byte-order mark before the first
// keyword, wrapped messages and their escapes with the dictionary's
// mappings, and text that passes through in bounded pieces and memory.

#include "lat2cyr/po.h"

#include "lat2cyr/po_reference.h"
#include "lat2cyr/script_check.h"
#include "lat2cyr/test_support.h"
#include "tests/user_mode_emulation.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

class PoCase : public testing::TestWithParam<engine_case> {};

TEST_P(PoCase, Converts)
{
    lat2cyr_lexicon none = small_lexicon({});
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    EXPECT_EQ(convert(GetParam().input, &state, none), GetParam().output);
    lat2cyr_lexicon_free(&none);
}

const char header[] = "msgid \"\"\n"
                      "msgstr \"\"\n"
                      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Language: sr@latin\\n\"\n";

const engine_case po_cases[] = {
    {"ByteOrderMarkBeforeHeader",
     std::string("\xEF\xBB\xBF") + header + "\nmsgid \"a\"\nmsgstr \"reč\"\n",
     std::string("\xEF\xBB\xBF") +
         "msgid \"\"\nmsgstr \"\"\n"
         "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Language: sr\\n\"\n\nmsgid \"a\"\nmsgstr \"реч\"\n"},
    {"HeaderWithoutMark", std::string(header),
     "msgid \"\"\nmsgstr \"\"\n"
     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
     "\"Language: sr\\n\"\n"},
    {"BlanksBeforeKeyword", "   msgid \"a\"\n  msgstr \"reč\"\n",
     "   msgid \"a\"\n  msgstr \"реч\"\n"},
    {"CommentWithQuote", "# msgstr \"reč\"\nmsgid \"a\"\nmsgstr \"da\"\n",
     "# msgstr \"reč\"\nmsgid \"a\"\nmsgstr \"да\"\n"},
    {"LanguageInsideAHeaderString",
     "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
     "charset=UTF-8\\nLanguage: sr@latin\\n\"\n",
     "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
     "charset=UTF-8\\nLanguage: sr\\n\"\n"},
    {"LanguageInTheSecondStringOfALine",
     "msgid \"\"\nmsgstr \"\" \"Language: sr@latin\\n\"\n",
     "msgid \"\"\nmsgstr \"\" \"Language: sr\\n\"\n"},
    {"LanguageWrappedInTheHeader",
     "msgid \"\"\nmsgstr \"\"\n\"Langu\"\n\"age: sr@la\"\n\"tin\\nX: y\\n\"\n",
     "msgid \"\"\nmsgstr \"\"\n\"Langu\"\n\"age: sr\"\n\"\\nX: y\\n\"\n"},
    {"SerbiaLatin", "msgid \"\"\nmsgstr \"Language: sr_RS@latin\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr_RS\\n\"\n"},
    {"MontenegroLatin", "msgid \"\"\nmsgstr \"Language: sr_ME@latin\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr_ME\\n\"\n"},
    {"IjekavianLatin",
     "msgid \"\"\nmsgstr \"Language: sr@ijekavianlatin\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr@ijekavian\\n\"\n"},
    {"OtherLanguagesStay",
     "msgid \"\"\nmsgstr \"Language: sr@latinx\\nLanguage: hr\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr@latinx\\nLanguage: hr\\n\"\n"},
    {"TwoStringsOfAMessageOnALine", "msgid \"a\"\nmsgstr \"reč \"  \"i reč\"\n",
     "msgid \"a\"\nmsgstr \"реч \"  \"и реч\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Po, PoCase, testing::ValuesIn(po_cases),
                         engine_case_name);

// Converts text as a driver that holds at most limit bytes of a line does:
// it reads 4 KiB at a time and asks for a cut whenever no line end is in
// what it holds. Fails when the cut lets the held text grow past limit.
std::string convert_bounded(const std::string &text, const lat2cyr_lexicon &l,
                            size_t limit)
{
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    std::string out;
    size_t start = 0, seen = 0;
    while (start < text.size()) {
        seen = std::min(text.size(), seen + 4096);
        size_t newline = text.find('\n', start);
        if (newline != std::string::npos && newline < seen) {
            out += convert(text.substr(start, newline + 1 - start), &state, l);
            start = newline + 1;
            seen = std::max(seen, start);
            continue;
        }
        if (seen == text.size()) {
            out += convert(text.substr(start), &state, l);
            break;
        }
        size_t cut = lat2cyr_cut(&l, &state, text.data() + start, seen - start);
        if (cut) {
            out += convert(text.substr(start, cut), &state, l);
            start += cut;
        }
        EXPECT_LE(seen - start, limit) << "held of a line without a quote";
        if (seen - start > limit)
            break;
    }
    return out;
}

// Long lines without a quote, and the entries after them.
TEST(PoMode, LongLinesWithoutQuotePassThroughInBoundedPieces)
{
    lat2cyr_lexicon none = small_lexicon({});
    std::string comment = "# " + std::string(1 << 20, 'k') + " kraj\n";
    std::string blanks = std::string(1 << 20, ' ') + "\n";
    std::string tabs_then_comment = std::string(1 << 20, '\t') + "# da\n";
    std::string marked_blanks = "\xEF\xBB\xBF" + std::string(1 << 20, ' ');
    std::string entry = "msgid \"a\"\nmsgstr \"reč\"\n";
    for (const std::string &line :
         {comment, blanks, tabs_then_comment, marked_blanks + "\n"}) {
        std::string text = line + entry;
        std::string expected = line + "msgid \"a\"\nmsgstr \"реч\"\n";
        EXPECT_EQ(convert_bounded(text, none, 8192), expected);
    }
    lat2cyr_lexicon_free(&none);
}

} // namespace

namespace {

// Wrapped messages come out as their whole text does, each piece keeping
// its place.
const engine_case wrapped_cases[] = {
    {"TagAcrossPieces",
     "msgstr \"Pogledajte <a \"\n\"href='https://primer.org/'>politika</a>\"\n",
     "msgstr \"Погледајте <a "
     "\"\n\"href='https://primer.org/'>политика</a>\"\n"},
    {"UrlEscapeAcrossPieces",
     "msgstr \"Vidi https://sr.wikipedia.org/wiki/%D0%\"\n"
     "\"BB%D0%B0 stranu\"\n",
     "msgstr \"Види https://sr.wikipedia.org/wiki/%D0%\"\n"
     "\"BB%D0%B0 страну\"\n"},
    {"PathAcrossPieces", "msgstr \"<b>/etc/\"\n\"fstab</b> datoteka\"\n",
     "msgstr \"<b>/etc/\"\n\"fstab</b> датотека\"\n"},
    {"WordAcrossPieces", "msgstr \"Pogle\"\n\"dajte\"\n",
     "msgstr \"Погле\"\n\"дајте\"\n"},
    {"DigraphAcrossPieces", "msgstr \"l\"\n\"jubav\"\n",
     "msgstr \"љ\"\n\"убав\"\n"},
    {"EscapesKeepTheirSpelling",
     "msgstr \"\\\"reč\\\"\\n\\tdalje\\\\n \\303\\251\"\n",
     "msgstr \"\\\"реч\\\"\\n\\tдаље\\\\n \\303\\251\"\n"},
    {"EmptyFirstPiece", "msgstr \"\"\n\"reč \"\n\"i reč\"\n",
     "msgstr \"\"\n\"реч \"\n\"и реч\"\n"},
    {"PluralFormsApart", "msgstr[0] \"da\"\nmsgstr[1] \"ne\"\n",
     "msgstr[0] \"да\"\nmsgstr[1] \"не\"\n"},
    {"QuoteAtTheEnd", "msgid \"a\"\nmsgstr \"da\"\nmsgid \"",
     "msgid \"a\"\nmsgstr \"да\"\nmsgid \""},
    {"TextAfterAStringStays", "msgstr \"da \" x\n\"reč\"\n",
     "msgstr \"да \" x\n\"реч\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Wrapped, PoCase, testing::ValuesIn(wrapped_cases),
                         engine_case_name);

} // namespace

namespace {

// Writes a message's text as a msgstr, escaped as msgfmt reads it and
// wrapped at random places, even inside an escape's character.
std::string wrapped_msgstr(const std::string &text, std::mt19937 &random)
{
    std::string po = "msgstr \"";
    for (size_t i = 0; i < text.size(); i++) {
        if (random() % 6 == 0)
            po += "\"\n" + std::string(random() % 2, ' ') + "\"";
        unsigned char c = text[i];
        if (c == '"' || c == '\\')
            po += std::string("\\") + (char)c;
        else if (c == '\n')
            po += "\\n";
        else if (c == '\t')
            po += "\\t";
        else if (c < 0x20 || (c >= 0x80 && random() % 8 == 0)) {
            char octal[8];
            snprintf(octal, sizeof octal, "\\%03o", c);
            po += octal;
        } else
            po += (char)c;
    }
    return po + "\"\n\n";
}

// --po gives for each message what plain conversion gives for its text,
// in as many pieces, and no word in two scripts.
void expect_messages_as_plain(const std::string &po)
{
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    std::string converted = convert(po, &state);
    std::vector<po_message> in = po_messages(po), out = po_messages(converted);
    ASSERT_EQ(in.size(), out.size()) << po;
    for (size_t i = 0; i < in.size(); i++) {
        EXPECT_EQ(out[i].text, convert(in[i].text)) << po;
        EXPECT_EQ(out[i].pieces.size(), in[i].pieces.size()) << po;
        EXPECT_EQ(lat2cyr_engine::first_mixed_word(
                      in[i].text.data(), in[i].text.size(), out[i].text.data(),
                      out[i].text.size()),
                  lat2cyr_engine::no_mixed_word)
            << in[i].text << " / " << out[i].text;
    }
}

TEST(PoMode, GeneratedMessagesComeOutAsPlainText)
{
    static const char *const pieces[] = {
        "reč",
        "ljubav",
        "Nj",
        "dž",
        "l",
        "j",
        "<a href='x'>",
        "</a>",
        "<b>",
        "/etc/",
        "fstab",
        "%D0%",
        "BB",
        "%s",
        "%d",
        "% ",
        "\\",
        "\\n",
        "\"",
        "\n",
        "\t",
        "{",
        "}",
        "$",
        "&amp;",
        "https://",
        "primer.org",
        ".",
        "ȁ",
        "o\xCC\x82",
        "č",
        "\xC3\xA9",
        "\xFF",
        " ",
        " ",
        " ",
        "Qt",
        "IV",
        "x86_64",
        nullptr,
    };
    size_t count = 0;
    while (pieces[count])
        count++;
    std::mt19937 random(3);
    for (int i = 0; i < 3000 && !HasFailure(); i++) {
        std::string text;
        for (size_t n = 1 + random() % 16; n > 0; n--)
            text += pieces[random() % count];
        expect_messages_as_plain(wrapped_msgstr(text, random));
    }
}

TEST(PoMode, DevelopmentMessagesComeOutAsPlainText)
{
    std::mt19937 random(4);
    size_t read = 0;
    for (const char *const *domain = development_domains; *domain; domain++) {
        std::string path =
            std::string("/usr/share/locale/sr@latin/LC_MESSAGES/") + *domain +
            ".mo";
        std::string po;
        for (const std::string &line : mo_lines(path).lines) {
            po += wrapped_msgstr(line, random);
            read++;
        }
        expect_messages_as_plain(po);
    }
    if (read == 0)
        GTEST_SKIP() << "no sr@latin catalogue of the development domains is "
                        "installed in /usr/share/locale";
}

} // namespace

namespace {

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)),
                       std::istreambuf_iterator<char>());
}

} // namespace

namespace {

// A mapping of the dictionary whose Cyrillic side has a character that is
// no letter: the escapes around it keep their spelling, and each piece
// keeps its part of the message.
TEST(PoDictionary, MappingWithAHyphenKeepsEscapesAndPieces)
{
    lat2cyr_lexicon lexicon =
        small_lexicon({{lat2cyr_dictionary, "imejl\tе-пошта"}});
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    EXPECT_EQ(convert("msgid \"x\"\nmsgstr \"Pošalji imejl \" \"sada \\000 "
                      "kraj \\r\\001 \\a\\n\" \"drugi red\"\n",
                      &state, lexicon),
              "msgid \"x\"\nmsgstr \"Пошаљи е-пошта \" \"сада \\000 "
              "крај \\r\\001 \\a\\n\" \"други ред\"\n");
    lat2cyr_lexicon_free(&lexicon);
}

// A character that must be escaped in a string, written by a mapping, is
// escaped; after an escape of a number, so is a digit.
TEST(PoDictionary, MappingWithCharactersToEscape)
{
    lat2cyr_lexicon lexicon =
        small_lexicon({{lat2cyr_dictionary, "navod\t\"н\\\""},
                       {lat2cyr_dictionary, "broj\t7"}});
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    EXPECT_EQ(convert("msgstr \"navod \\1broj\"\n", &state, lexicon),
              "msgstr \"\\\"н\\\\\\\" \\1\\067\"\n");
    lat2cyr_lexicon_free(&lexicon);
}

// Random words of the Latin side, and a Cyrillic side of another length
// with punctuation, digits and characters that must be escaped.
lat2cyr_lexicon random_mappings(std::mt19937 &random,
                                std::vector<std::string> *keys)
{
    static const char *const cyrillic[] = {
        "а",  "б",  "љ", "њ", "ш", "Ж", "-", ".", ",", "!", "?", "'",
        "\"", "\\", "/", "0", "1", "7", "9", "(", ")", ":", "%", "&",
    };
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    for (size_t n = 1 + random() % 4; n > 0; n--) {
        std::string key;
        for (size_t k = 2 + random() % 6; k > 0; k--)
            key += (char)('a' + random() % 26);
        std::string value;
        for (size_t k = 1 + random() % 10; k > 0; k--)
            value += cyrillic[random() % (sizeof cyrillic / sizeof *cyrillic)];
        std::string line = key + "\t" + value;
        EXPECT_EQ(lat2cyr_add_line(&lexicon, lat2cyr_dictionary, line.data(),
                                   line.size()),
                  0)
            << line;
        keys->push_back(key);
    }
    return lexicon;
}

// The escapes of control characters in a string, in their order, as
// written: each of them stands for a character that every conversion
// keeps.
std::vector<std::string> control_escapes(const std::string &piece)
{
    std::vector<std::string> escapes;
    for (size_t i = 0; i + 1 < piece.size(); i++) {
        if (piece[i] != '\\')
            continue;
        size_t n = 2;
        char c = piece[i + 1];
        if (c >= '0' && c <= '7')
            while (n < 4 && i + n < piece.size() && piece[i + n] >= '0' &&
                   piece[i + n] <= '7')
                n++;
        else if (c == 'x')
            while (i + n < piece.size() &&
                   isxdigit((unsigned char)piece[i + n]))
                n++;
        else if (!strchr("rabfv", c))
            n = 0;
        unsigned char value =
            n > 1 ? (unsigned char)po_unescape(piece.substr(i, n))[0] : 0;
        if (n && (c != 'x' || n > 2) && (value < 0x20 || value == 0x7F))
            escapes.push_back(piece.substr(i, n));
        i += n ? n - 1 : 1;
    }
    return escapes;
}

// A control character's escape in one of the spellings that msgfmt reads,
// so that the next byte cannot be read as part of it.
std::string random_escape(unsigned char c, unsigned char next,
                          std::mt19937 &random)
{
    static const char named[] = "\rr\aa\bb\ff\vv";
    const char *e = c ? strchr(named, c) : nullptr;
    char spelling[8];
    switch (random() % 3) {
    case 0:
        if (e)
            return std::string("\\") + e[1];
        [[fallthrough]];
    case 1:
        if (!isdigit(next)) {
            snprintf(spelling, sizeof spelling, "\\%o", c);
            return spelling;
        }
        [[fallthrough]];
    default:
        if (!isxdigit(next)) {
            snprintf(spelling, sizeof spelling, "\\x%x", c);
            return spelling;
        }
        snprintf(spelling, sizeof spelling, "\\%03o", c);
        return spelling;
    }
}

// With random mappings, random messages of their words, punctuation,
// digits and control characters, wrapped at random places: each message
// comes out as plain conversion gives its text, in as many pieces, with
// the escapes of its control characters as they were written, and no byte
// that must be escaped left raw.
TEST(PoDictionary, RandomMappingsOverWrappedMessages)
{
    static const char *const words[] = {
        "reč", "ljubav", "i",    "Nj",   "dž",   "5", "42", ".",   ",",    "-",
        "\"",  "\\",     "%s",   "(",    ")",    " ", " ",  " ",   "\n",   "\t",
        "\r",  "\a",     "\001", "\x7f", "\033", "č", "Qt", "<b>", "</b>",
    };
    std::mt19937 random(23);
    for (int round = 0; round < 2000 && !HasFailure(); round++) {
        std::vector<std::string> keys;
        lat2cyr_lexicon lexicon = random_mappings(random, &keys);
        std::string po;
        for (int m = 0; m < 5; m++) {
            std::string text;
            for (size_t n = 1 + random() % 14; n > 0; n--) {
                unsigned r = random() % 3;
                std::string word =
                    r == 0 ? keys[random() % keys.size()]
                           : words[random() % (sizeof words / sizeof *words)];
                if (r == 0 && random() % 3 == 0)
                    word[0] = (char)toupper((unsigned char)word[0]);
                text += word;
            }
            po += "msgid \"m\"\nmsgstr \"";
            for (size_t i = 0; i < text.size(); i++) {
                if (random() % 5 == 0)
                    po += random() % 2 ? "\"\n\"" : "\" \"";
                unsigned char c = text[i];
                unsigned char next = i + 1 < text.size() ? text[i + 1] : 0;
                if (c == '"' || c == '\\')
                    po += std::string("\\") + (char)c;
                else if (c == '\n')
                    po += "\\n";
                else if (c == '\t')
                    po += "\\t";
                else if (c < 0x20 || c == 0x7F)
                    po += random_escape(c, next, random);
                else
                    po += (char)c;
            }
            po += "\"\n\n";
        }
        lat2cyr_state state = {};
        state.format = LAT2CYR_PO;
        std::string converted = convert(po, &state, lexicon);
        std::vector<po_message> in = po_messages(po),
                                out = po_messages(converted);
        ASSERT_EQ(in.size(), out.size()) << po << "\n" << converted;
        for (size_t i = 0; i < in.size(); i++) {
            EXPECT_EQ(out[i].text, convert(in[i].text, lexicon)) << po << "\n"
                                                                 << converted;
            ASSERT_EQ(out[i].pieces.size(), in[i].pieces.size()) << po << "\n"
                                                                 << converted;
            std::vector<std::string> before, after;
            for (size_t k = 0; k < in[i].pieces.size(); k++) {
                for (const std::string &e : control_escapes(in[i].pieces[k]))
                    before.push_back(e);
                for (const std::string &e : control_escapes(out[i].pieces[k]))
                    after.push_back(e);
                for (unsigned char c : out[i].pieces[k])
                    EXPECT_GE(c, 0x20) << converted;
            }
            EXPECT_EQ(after, before) << po << "\n" << converted;
        }
        lat2cyr_lexicon_free(&lexicon);
    }
}

} // namespace

namespace {

// Both programs, reading through a pipe under a limit of their address
// space far below the input's size, on the inputs that the PO syntax must
// read on before it knows what they are: a msgstr continued by 4 Mi empty
// strings, a msgstr keyword followed by 64 MiB of blanks, and a comment and
// a line of blanks of 64 MiB without a quote. What passes through comes
// out unchanged, and the string after it converted.
TEST(PoMode, HeldTextInLittleMemory)
{
#ifdef LAT2CYR_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the "
                    "limit allows";
#endif
    std::string emulation = user_mode_emulation();
    if (!emulation.empty())
        GTEST_SKIP() << emulation
                     << "; the emulator's own code buffer needs more address "
                        "space than the limit allows";
    char dir[] = "/tmp/lat2cyr-po-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string input = std::string(dir) + "/in.po",
                output = std::string(dir) + "/out.po";
    std::string empty_strings;
    for (int i = 0; i < 4 << 20; i++)
        empty_strings += "\"\"\n";
    std::string blanks(64 << 20, ' ');
    const std::string entry = "msgid \"a\"\n";
    const struct {
        const char *program;
        std::string text, expected;
    } runs[] = {
        {LAT2CYR_BIN, entry + "msgstr \"\"\n" + empty_strings + "\"reč\"\n",
         entry + "msgstr \"\"\n" + empty_strings + "\"реч\"\n"},
        {LAT2CYR_BIN, entry + "msgstr" + blanks + "\"reč\"\n",
         entry + "msgstr" + blanks + "\"реч\"\n"},
        {LAT2CYR_BIN,
         "# " + blanks.substr(2) + "\n" + entry + "msgstr \"reč\"\n",
         "# " + blanks.substr(2) + "\n" + entry + "msgstr \"реч\"\n"},
        {LAT2CYR_BIN, blanks + "\n" + entry + "msgstr \"reč\"\n",
         blanks + "\n" + entry + "msgstr \"реч\"\n"},
        {TRANSLITOR_BIN, entry + "msgstr \"\"\n" + empty_strings + "\"реч\"\n",
         entry + "msgstr \"\"\n" + empty_strings + "\"reč\"\n"},
        {TRANSLITOR_BIN,
         entry + "msgstr" + std::string(64 << 20, '\t') + "\"реч\"\n",
         entry + "msgstr" + std::string(64 << 20, '\t') + "\"reč\"\n"},
    };
    for (const auto &run : runs) {
        {
            std::ofstream out(input, std::ios::binary);
            out << run.text;
        }
        std::string command = "ulimit -v 60000 && cat '" + input +
                              "' | LC_ALL=C.UTF-8 '" + run.program +
                              "' --po > '" + output + "'";
        EXPECT_EQ(system(command.c_str()), 0) << run.program;
        EXPECT_TRUE(file_bytes(output) == run.expected) << run.program;
    }
    unlink(input.c_str());
    unlink(output.c_str());
    rmdir(dir);
}

} // namespace

namespace {

// The program with a dictionary whose mapping has a hyphen, on a wrapped
// message with escapes of control characters: the package's own MO
// writer takes what it writes.
TEST(PoDictionary, OutputCompiles)
{
    char dir[] = "/tmp/lat2cyr-po-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d(dir);
    {
        std::ofstream(d + "/words") << "imejl\tе-пошта\n";
        std::ofstream(d + "/in.po")
            << "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
               "charset=UTF-8\\n\"\n\nmsgid \"x\"\nmsgstr \"Pošalji imejl "
               "\"\n\"sada \\000 kraj \\r\\001 \\a\\n\"\n\"drugi red\"\n";
    }
    std::string command = "LC_ALL=C.UTF-8 '" LAT2CYR_BIN
                          "' --po --dictionary='" +
                          d + "/words' < '" + d + "/in.po' > '" + d +
                          "/out.po' && '" MO_COMPILE_BIN "' '" + d +
                          "/out.po' '" + d + "/out.mo'";
    EXPECT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(file_bytes(d + "/out.po"),
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
              "charset=UTF-8\\n\"\n\nmsgid \"x\"\nmsgstr \"Пошаљи е-пошта "
              "\"\n\"сада \\000 крај \\r\\001 \\a\\n\"\n\"други ред\"\n");
    for (const char *name : {"words", "in.po", "out.po", "out.mo"})
        unlink((d + "/" + name).c_str());
    rmdir(dir);
}

} // namespace

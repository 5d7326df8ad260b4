// SPDX-License-Identifier: GPL-3.0-or-later
// The word rules, each with the few lexicon entries it needs and no more:
// the shipped lists change as the lexicons grow, the rules do not.

#include "lat2cyr/word_rules.h"

#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the rules know besides shape.
const lat2cyr_lexicon &rule_lexicon()
{
    static lat2cyr_lexicon lexicon = small_lexicon({
        {lat2cyr_latin_list, "Debian"},
        {lat2cyr_latin_list, "PDF"},
        {lat2cyr_latin_list, "UTF-8"},
        {lat2cyr_latin_list, "Gtk*"},
        {lat2cyr_latin_list, "span"},
        {lat2cyr_digraph_list, "injekc"},
        {lat2cyr_digraph_list, "nadživ"},
        {lat2cyr_dictionary, "fajl\tдатотека"},
    });
    return lexicon;
}

class word_rule : public testing::TestWithParam<engine_case> {};

TEST_P(word_rule, Converts)
{
    EXPECT_EQ(convert(GetParam().input, rule_lexicon()), GetParam().output);
}

// Words by their letters and shape alone.
const engine_case shape_cases[] = {
    {"serbian_word", "reč i ljubav", "реч и љубав"},
    {"foreign_letters", "Qt Windows Xfce Yelp", "Qt Windows Xfce Yelp"},
    {"english_pair", "connect feedback", "connect feedback"},
    {"english_pair_in_capitals", "CONNECT", "ЦОННЕЦТ"},
    {"pair_across_prefix", "prethodno podrvo", "претходно подрво"},
    {"letters_with_digits", "x86 a4b", "x86 a4b"},
    {"versioned_acronym", "IPv6 CC0 3D", "ИПв6 ЦЦ0 3Д"},
    {"roman_numerals", "Luj XIV, deo IV, DA LI", "Луј XIV, део IV, ДА ЛИ"},
    {"camel_case_english_part", "TreeModel", "TreeModel"},
    {"camel_case_serbian_parts", "GIkona", "ГИкона"},
    {"underscore_english_part", "show_all", "show_all"},
    {"underscore_serbian_parts", "NAZIV_GREŠKE", "НАЗИВ_ГРЕШКЕ"},
    {"mnemonic", "_Datoteka Sač_uvaj", "_Датотека Сач_увај"},
};

INSTANTIATE_TEST_SUITE_P(Shape, word_rule, testing::ValuesIn(shape_cases),
                         engine_case_name);

// Chunks that name something stay whole.
const engine_case chunk_cases[] = {
    {"url", "https://primer.org/strana?a=1.", "https://primer.org/strana?a=1."},
    {"email", "ime@primer.org", "ime@primer.org"},
    {"path", "/usr/share i ~/dokumenti", "/usr/share и ~/dokumenti"},
    {"file_name", "„slika.png“", "„slika.png“"},
    {"abbreviation", "t.j. d.o.o.", "т.ј. д.о.о."},
    {"function_call", "seek() i resurs(i)", "seek() и ресурс(и)"},
    {"option", "--help -h --domain=DOMEN", "--help -h --domain=ДОМЕН"},
    {"setting", "gtk-menu=16", "gtk-menu=16"},
    {"scope", "a::b", "a::b"},
};

INSTANTIATE_TEST_SUITE_P(Chunk, word_rule, testing::ValuesIn(chunk_cases),
                         engine_case_name);

// What the lexicon adds: kept words, identifier prefixes, the fragments in
// which lj, nj, dž are two letters, and mappings.
const engine_case lexicon_cases[] = {
    {"kept_word", "Debian i PDF-a", "Debian и PDF-а"},
    {"kept_chunk", "UTF-8 niska", "UTF-8 ниска"},
    {"identifier_prefix", "GtkWidget i Gtk_x", "GtkWidget и Gtk_x"},
    {"prefix_alone_converts", "Gtk-u", "Гтк-у"},
    {"markup_name_from_lexicon", "<span>da</span>", "<span>да</span>"},
    {"two_letters_in_fragment", "injekcija nadživeti", "инјекција надживети"},
    {"one_letter_elsewhere", "konj njiva", "коњ њива"},
    {"fragment_in_capitals", "INJEKCIJA", "ИНЈЕКЦИЈА"},
    {"mapping", "fajl", "датотека"},
    {"mapping_capital_first", "Fajl", "Датотека"},
    {"unlisted_converts", "Thunderbird", "Тхундербирд"},
};

INSTANTIATE_TEST_SUITE_P(Lexicon, word_rule, testing::ValuesIn(lexicon_cases),
                         engine_case_name);

// The plain word that the fast path converts is what word_is_plain says
// the general rules would write letter by letter.
struct plain_case {
    const char *name;
    const char *word;
    bool plain;
};

std::string plain_case_name(const testing::TestParamInfo<plain_case> &info)
{
    return info.param.name;
}

class plain_word_rule : public testing::TestWithParam<plain_case> {};

TEST_P(plain_word_rule, Decides)
{
    const plain_case &c = GetParam();
    const unsigned char *w = (const unsigned char *)c.word;
    lat2cyr_engine::plain_word word = {
        .start = w,
        .end = w + strlen(c.word),
        .letters = 0,
        .capitals = 0,
        .english_pair = false,
        .digraph = false,
    };
    for (const unsigned char *p = w; p < word.end;) {
        uint32_t cp = 0;
        p += lat2cyr_engine::decode(p, word.end, &cp);
        word.letters++;
        word.capitals += lat2cyr_engine::is_upper(cp);
        if (p < word.end && cp < 0x80 && *p < 0x80)
            word.english_pair =
                word.english_pair ||
                lat2cyr_engine::english_pair(cp | 0x20, *p | 0x20);
    }
    EXPECT_EQ(lat2cyr_engine::word_is_plain(&rule_lexicon(), &word), c.plain);
    // And the conversion agrees: a plain word is written letter by letter.
    if (c.plain) {
        EXPECT_NE(convert(c.word, rule_lexicon()), c.word);
    }
}

const plain_case plain_cases[] = {
    {"small", "reka", true},
    // With mappings in the lexicon, a word with a capital first letter may
    // have one in small letters.
    {"capital_first", "Reka", false},
    {"capitals", "REKA", false},
    {"with_diacritics", "Šuma", true},
    {"english_pair", "feed", false},
    {"english_pair_in_capitals", "ŠEEF", true},
    {"roman_numeral", "XIV", false},
    {"listed", "Debian", false},
    {"mapped_small", "fajl", false},
    {"mapped_capital_first", "Fajl", false},
};

INSTANTIATE_TEST_SUITE_P(Plain, plain_word_rule, testing::ValuesIn(plain_cases),
                         plain_case_name);

} // namespace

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
        {lat2cyr_digraph_list, "njunkc"},
        {lat2cyr_digraph_list, "podž"},
        {lat2cyr_dictionary, "fajl\tдатотека"},
    });
    return lexicon;
}

class WordRule : public testing::TestWithParam<engine_case> {};

TEST_P(WordRule, Converts)
{
    EXPECT_EQ(convert(GetParam().input, rule_lexicon()), GetParam().output);
}

// Words by their letters and shape alone.
const engine_case shape_cases[] = {
    {"SerbianWord", "reč i ljubav", "реч и љубав"},
    {"ForeignLetters", "Qt Windows Xfce Yelp", "Qt Windows Xfce Yelp"},
    {"EnglishPair", "connect feedback", "connect feedback"},
    {"EnglishPairInCapitals", "CONNECT", "ЦОННЕЦТ"},
    {"PairAcrossPrefix", "prethodno podrvo", "претходно подрво"},
    {"LettersWithDigits", "x86 a4b", "x86 a4b"},
    {"VersionedAcronym", "IPv6 CC0 3D", "ИПв6 ЦЦ0 3Д"},
    {"RomanNumerals", "Luj XIV, deo IV, DA LI", "Луј XIV, део IV, ДА ЛИ"},
    {"CamelCaseEnglishPart", "TreeModel", "TreeModel"},
    {"CamelCaseSerbianParts", "GIkona", "ГИкона"},
    {"UnderscoreEnglishPart", "show_all", "show_all"},
    {"UnderscoreSerbianParts", "NAZIV_GREŠKE", "НАЗИВ_ГРЕШКЕ"},
    {"Mnemonic", "_Datoteka Sač_uvaj", "_Датотека Сач_увај"},
};

INSTANTIATE_TEST_SUITE_P(Shape, WordRule, testing::ValuesIn(shape_cases),
                         engine_case_name);

// Chunks that name something stay whole.
const engine_case chunk_cases[] = {
    {"Url", "https://primer.org/strana?a=1.", "https://primer.org/strana?a=1."},
    {"Email", "ime@primer.org", "ime@primer.org"},
    {"Path", "/usr/share i ~/dokumenti", "/usr/share и ~/dokumenti"},
    {"FileName", "„slika.png“", "„slika.png“"},
    {"ExtensionAfterPattern", "(*.img, *.tar.gz) i (%s).iso",
     "(*.img, *.tar.gz) и (%s).iso"},
    {"SentenceAfterBracket", "(ovo).Sledi", "(ово).Следи"},
    {"Abbreviation", "t.j. d.o.o.", "т.ј. д.о.о."},
    {"FunctionCall", "seek() i resurs(i)", "seek() и ресурс(и)"},
    {"Option", "--help -h --domain=DOMEN", "--help -h --domain=ДОМЕН"},
    {"Setting", "gtk-menu=16", "gtk-menu=16"},
    {"Scope", "a::b", "a::b"},
};

INSTANTIATE_TEST_SUITE_P(Chunk, WordRule, testing::ValuesIn(chunk_cases),
                         engine_case_name);

// What the lexicon adds: kept words, identifier prefixes, the fragments in
// which lj, nj, dž are two letters, and mappings.
const engine_case lexicon_cases[] = {
    {"KeptWord", "Debian i PDF-a", "Debian и PDF-а"},
    {"KeptChunk", "UTF-8 niska", "UTF-8 ниска"},
    {"IdentifierPrefix", "GtkWidget i Gtk_x", "GtkWidget и Gtk_x"},
    {"PrefixAloneConverts", "Gtk-u", "Гтк-у"},
    {"MarkupNameFromLexicon", "<span>da</span>", "<span>да</span>"},
    {"TwoLettersInFragment", "injekcija nadživeti", "инјекција надживети"},
    {"OneLetterElsewhere", "konj njiva", "коњ њива"},
    // A fragment's edge may fall on its digraph: the letters beyond it
    // are the word's own.
    {"FragmentStartsWithDigraph", "konjunkcija Njunkcija",
     "конјункција Нјункција"},
    {"FragmentEndsWithDigraph", "podžanr PODŽANRA", "поджанр ПОДЖАНРА"},
    {"FragmentInCapitals", "INJEKCIJA", "ИНЈЕКЦИЈА"},
    {"Mapping", "fajl", "датотека"},
    {"MappingCapitalFirst", "Fajl", "Датотека"},
    {"UnlistedConverts", "Thunderbird", "Тхундербирд"},
};

INSTANTIATE_TEST_SUITE_P(Lexicon, WordRule, testing::ValuesIn(lexicon_cases),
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

class PlainWordRule : public testing::TestWithParam<plain_case> {};

TEST_P(PlainWordRule, Decides)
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
    {"Small", "reka", true},
    // With mappings in the lexicon, a word with a capital first letter may
    // have one in small letters.
    {"CapitalFirst", "Reka", false},
    {"Capitals", "REKA", false},
    {"WithDiacritics", "Šuma", true},
    {"EnglishPair", "feed", false},
    {"EnglishPairInCapitals", "ŠEEF", true},
    {"RomanNumeral", "XIV", false},
    {"Listed", "Debian", false},
    {"MappedSmall", "fajl", false},
    {"MappedCapitalFirst", "Fajl", false},
};

INSTANTIATE_TEST_SUITE_P(Plain, PlainWordRule, testing::ValuesIn(plain_cases),
                         plain_case_name);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The spans copied as they are: printf directives and the percent sign of
// prose, the placeholders of each kind, the syntax of plural and select
// messages around their texts, key combinations, escapes, and the words
// glued to a span.

#include "lat2cyr/spans.h"

#include "lat2cyr/script_check.h"
#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lat2cyr_engine::span_kind;

// Rows of this fixture run on a lexicon with no lines added, so a result comes from the span and
// word rules and not from a listed word. A row with a word of two or more capitals outside a span,
// such as DOMEN, belongs here and not in Placeholder: with keep_acronyms that word would stay
// Latin.
class Span : public testing::TestWithParam<engine_case> {};

// One body serves the Percent, Glued and Escapes tables. A row can fail even when its bytes match,
// because convert also reports a path that gives other bytes or leaves another state.
TEST_P(Span, Converts)
{
    // The test owns this lexicon and frees it at the end. The checks between are EXPECT and not
    // ASSERT, since a failing ASSERT returns at once and would skip the free.
    lat2cyr_lexicon none = small_lexicon({});
    std::string output = convert(GetParam().input, none);
    EXPECT_EQ(output, GetParam().output);
    // Looks at the output itself and not at the expected column, so a row whose expected text has
    // a word in two scripts does not pass on equality alone.
    EXPECT_EQ(lat2cyr_engine::first_mixed_word(GetParam().input.data(),
                                               GetParam().input.size(),
                                               output.data(), output.size()),
              lat2cyr_engine::no_mixed_word);
    lat2cyr_lexicon_free(&none);
}

// A blank after a percent sign is prose unless a width or precision
// follows it, as in a directive with the blank flag.
const engine_case percent_cases[] = {
    {"PercentBeforeWord", "Napredak: 50% završeno", "Напредак: 50% завршено"},
    {"PercentBeforeConjunction", "99% i više", "99% и више"},
    {"PercentBeforeOneLetterWords", "50% a 20% o 10% u 5% s",
     "50% а 20% о 10% у 5% с"},
    {"PercentBeforeLengthLetter", "5% za", "5% за"},
    {"PercentAtTheEnd", "50%", "50%"},
    {"BlankFlagWithoutWidth", "% d", "% д"},
    {"BlankFlagWithWidth", "% 5d dana", "% 5d дана"},
    {"BlankFlagWithPrecision", "% .2f dana", "% .2f дана"},
    {"FlagsAndWidth", "%-5d i %+d i %#x", "%-5d и %+d и %#x"},
    {"positional", "%1$s i %2$d", "%1$s и %2$d"},
    {"PercentSign", "100%% tačno", "100%% тачно"},
};

// The first argument is the prefix of the test's full name, as in
// Percent/Span.Converts/FlagsAndWidth. It must differ between the instantiations of one fixture,
// and the row names must be unique within a table.
INSTANTIATE_TEST_SUITE_P(Percent, Span, testing::ValuesIn(percent_cases),
                         engine_case_name);

// A word right after a span that ends in a letter stays as it is, so that
// no word is in two scripts; an escape of a control character ends a word.
const engine_case glued_cases[] = {
    {"EscapeThenCapitals", "\\NNN", "\\NNN"},
    {"DirectiveThenWord", "x%dana i %Ana", "x%dana и %Ana"},
    {"VariableThenLetter", "$HOMEče", "$HOMEče"},
    {"NewlineEscapeThenWord", "\\nabc i \\tred", "\\nабц и \\tред"},
    {"EscapedBackslashThenWord", "\\\\nabc", "\\\\набц"},
    {"EntityInsideWord", "abc&amp;def", "абц&amp;деф"},
    {"DirectiveThenSuffix", "%s-a", "%s-а"},
};

// The escapes are read from the left, which sets two rows apart: in \nabc the span is \n and the
// word is abc, but in \\nabc the first backslash takes the second, so n belongs to the word and
// nabc becomes набц. In %s-a the hyphen stands between the directive and the letter, so the letter
// is not glued and is converted.
INSTANTIATE_TEST_SUITE_P(Glued, Span, testing::ValuesIn(glued_cases),
                         engine_case_name);

// A backslash between two words separates them, as in a Windows account
// (DOMEN\korisnik), unless it is an escape that ends the word before it.
const engine_case escape_cases[] = {
    {"BackslashBetweenWords", "DOMEN\\vaše ime", "ДОМЕН\\ваше име"},
    {"BackslashBeforeNameOfAccount", "Prijavite se kao DOMEN\\korisnik",
     "Пријавите се као ДОМЕН\\корисник"},
    {"NewlineAfterWord", "kraj\\nreda i\\tvrednost",
     "крај\\nреда и\\tвредност"},
    {"ReturnAfterWord", "kraj\\r", "крај\\r"},
    {"QuoteAfterWord", "reč\\\" i dalje", "реч\\\" и даље"},
    {"EscapeOfExpressionAlone", "\\p i \\c na kraju", "\\p и \\c на крају"},
    {"EscapeOfExpressionAfterWord", "niz\\v", "низ\\v"},
    {"VerticalTabBeforeWord", "\\vaše", "\\vaše"},
};

// The same bytes \v give two results here. At the start of a chunk, \vaše is an escape with
// letters glued to it and stays whole; after DOMEN the backslash separates two words and vaše is
// converted. This is why what stands before the backslash matters, and why span_at is given the
// start of the chunk as well as the position.
INSTANTIATE_TEST_SUITE_P(Escapes, Span, testing::ValuesIn(escape_cases),
                         engine_case_name);

// A placeholder of any program's catalogue stays byte for byte, with or
// without keep_acronyms, and the words around it are converted; the
// syntax of plural and select messages stays, and their texts are text.
// The rows run on the shipped lists, which hold the key names.
class Placeholder : public testing::TestWithParam<engine_case> {};

// Each row has one expected text for both modes, so its converted words must not depend on
// keep_acronyms.
TEST_P(Placeholder, StaysInEveryMode)
{
    // A copy, because shipped() returns a const reference to the lists that all tests share, and
    // the loop sets a mode on it. The lists still belong to the shared lexicon, so the copy is not
    // freed, unlike the one in Span.
    lat2cyr_lexicon lexicon = shipped();
    for (bool keep_acronyms : {false, true}) {
        lexicon.keep_acronyms = keep_acronyms;
        std::string output = convert(GetParam().input, lexicon);
        // Both rounds run under one test name; only this message tells which mode failed.
        EXPECT_EQ(output, GetParam().output)
            << (keep_acronyms ? "with" : "without") << " keep_acronyms";
        EXPECT_EQ(lat2cyr_engine::first_mixed_word(
                      GetParam().input.data(), GetParam().input.size(),
                      output.data(), output.size()),
                  lat2cyr_engine::no_mixed_word);
    }
}

const engine_case printf_cases[] = {
    {"Positional", "%2$s u %1$s", "%2$s у %1$s"},
    {"Length", "%lu bajta od %zd", "%lu бајта од %zd"},
    {"Python", "%(name)s i %(count)d puta", "%(name)s и %(count)d пута"},
    {"StrftimeHour", "%I:%M %p i %I %p", "%I:%M %p и %I %p"},
    {"LocaleDigitsFlag", "%Id dana", "%Id дана"},
    {"Mozilla", "%S ili %1$S datoteka", "%S или %1$S датотека"},
};

INSTANTIATE_TEST_SUITE_P(Printf, Placeholder, testing::ValuesIn(printf_cases),
                         engine_case_name);

// In "%1 od %2 datoteka" the words after the blanks begin with o and d, which are also printf
// conversions. The blank must end the placeholder after its number, or those letters would be
// taken from the words.
const engine_case qt_cases[] = {
    {"Numbered", "%1 od %2 datoteka", "%1 од %2 датотека"},
    {"NinetyNine", "%99 puta", "%99 пута"},
    {"Localised", "%L1 bajtova", "%L1 бајтова"},
    {"LocalisedTwoDigits", "%L12 od %L2", "%L12 од %L2"},
    {"Count", "%n datoteka", "%n датотека"},
};

INSTANTIATE_TEST_SUITE_P(Qt, Placeholder, testing::ValuesIn(qt_cases),
                         engine_case_name);

// A comma after the argument's name does not make a message: number and date arguments hold no
// texts, so the whole brace is copied, unlike the plural and select arguments of icu_cases.
const engine_case brace_cases[] = {
    {"PythonName", "{name} je spreman", "{name} је спреман"},
    {"PythonIndex", "{0} od {1}", "{0} од {1}"},
    {"PythonConversionAndFormat", "Ime: {name!r:>10} kraj",
     "Име: {name!r:>10} крај"},
    {"DotNetFormat", "Ukupno {0:N2} dinara", "Укупно {0:N2} динара"},
    {"IcuSimpleArgument", "{count, number} stavki", "{count, number} ставки"},
    {"IcuDate", "Dana {d, date, short}", "Дана {d, date, short}"},
};

INSTANTIATE_TEST_SUITE_P(Braces, Placeholder, testing::ValuesIn(brace_cases),
                         engine_case_name);

// Selectors, offset and # stay while the text inside each inner pair of braces is converted, and
// such a text may hold a message or placeholder of its own, as in Nested. In QuotedBrace the brace
// between apostrophes must not count as nesting: counted, there would be three opening braces
// against two closing ones, and the message would never end.
const engine_case icu_cases[] = {
    {"Plural",
     "{count, plural, one {# datoteka} few {# datoteke} other {# datoteka}}",
     "{count, plural, one {# датотека} few {# датотеке} other {# датотека}}"},
    {"Select",
     "{pol, select, male {On je došao} female {Ona je došla} other {Došli su}}",
     "{pol, select, male {Он је дошао} female {Она је дошла} other {Дошли "
     "су}}"},
    {"SelectOrdinal", "{n, selectordinal, one {#. mesto} other {#. mesto}}",
     "{n, selectordinal, one {#. место} other {#. место}}"},
    {"OffsetAndExactValues",
     "{n, plural, offset:1 =0 {niko} =1 {samo vi} other {vi i još #}}",
     "{n, plural, offset:1 =0 {нико} =1 {само ви} other {ви и још #}}"},
    {"InsideText",
     "Imate {n, plural, one {# poruku} other {# poruka}} u sandučetu.",
     "Имате {n, plural, one {# поруку} other {# порука}} у сандучету."},
    {"Nested",
     "{a, select, x {{n, plural, one {jedan fajl} other {fajlovi}}} other "
     "{ništa {0}}}",
     "{a, select, x {{n, plural, one {један фајл} other {фајлови}}} other "
     "{ништа {0}}}"},
    {"QuotedBrace", "{n, plural, other {'{' znak}}",
     "{n, plural, other {'{' знак}}"},
};

INSTANTIATE_TEST_SUITE_P(IcuMessageFormat, Placeholder,
                         testing::ValuesIn(icu_cases), engine_case_name);

// A select expression is kept in pieces and not as one message: the opening up to the arrow is a
// span, and so is each variant key. With an asterisk a key may have any name, as in *[masculine];
// without one, [opcije] is ordinary text in brackets.
const engine_case fluent_cases[] = {
    {"Variable", "{ $user } je dodao { $photoCount } slika",
     "{ $user } је додао { $photoCount } слика"},
    {"Term", "Pokreni { -brand-name }", "Покрени { -brand-name }"},
    {"Function", "{ NUMBER($n, style: \"percent\") } je napredak zadatka",
     "{ NUMBER($n, style: \"percent\") } је напредак задатка"},
    {"SelectOnOneLine", "{ $n -> [one] datoteka *[other] datoteke }",
     "{ $n -> [one] датотека *[other] датотеке }"},
    {"SelectOnLines",
     "{ $count ->\n    [one] Jedna datoteka\n    [few] { $count } datoteke\n   "
     "*[other] { $count } datoteka\n}\n",
     "{ $count ->\n    [one] Једна датотека\n    [few] { $count } датотеке\n   "
     "*[other] { $count } датотека\n}\n"},
    {"SelectOnFunction", "{ NUMBER($n) ->\n *[other] stavki\n}",
     "{ NUMBER($n) ->\n *[other] ставки\n}"},
    {"DefaultOfAnyName", "*[masculine] Korisnik", "*[masculine] Корисник"},
    {"WordInBracketsIsText", "[opcije] [datoteka]", "[опције] [датотека]"},
};

INSTANTIATE_TEST_SUITE_P(Fluent, Placeholder, testing::ValuesIn(fluent_cases),
                         engine_case_name);

// The last row has two backquotes on its line, yet the bytes between them are not a quoted
// command: each word is closed by an apostrophe, the old style of quotation marks, so both words
// are converted. In ${HOME}/dokumenti the word after the slash stays Latin as part of a path,
// while the ending in $(NAME)-a is converted.
const engine_case other_placeholder_cases[] = {
    {"Office", "$(PRODUCTNAME) je spreman", "$(PRODUCTNAME) је спреман"},
    {"OfficeInWord", "Pokreni $(NAME)-a", "Покрени $(NAME)-а"},
    {"PercentName", "%APPNAME ne radi", "%APPNAME не ради"},
    {"PercentNames", "%USERNAME, %PRODUCTNAME i %HOME_DIR",
     "%USERNAME, %PRODUCTNAME и %HOME_DIR"},
    {"WindowsVariable", "%USERPROFILE% i %APPDATA%",
     "%USERPROFILE% и %APPDATA%"},
    {"ShellVariable", "$HOME i $XDG_DATA_HOME", "$HOME и $XDG_DATA_HOME"},
    {"ShellBraces", "${HOME}/dokumenti i ${VAR}", "${HOME}/dokumenti и ${VAR}"},
    {"Backquoted", "Pokrenite `make install` kao administrator",
     "Покрените `make install` као администратор"},
    {"BackquotedAtTheEnd", "Naredba `ls -l`", "Наредба `ls -l`"},
    {"OldQuotesAreText", "`datoteka' i `mapa'", "`датотека' и `мапа'"},
};

INSTANTIATE_TEST_SUITE_P(Others, Placeholder,
                         testing::ValuesIn(other_placeholder_cases),
                         engine_case_name);

// Keys stay Latin in combinations, and alone where translations keep them.
const engine_case key_cases[] = {
    {"ControlAndLetter", "Pritisnite Ctrl+S da sačuvate",
     "Притисните Ctrl+S да сачувате"},
    {"ShiftTab", "Shift+Tab ide nazad", "Shift+Tab иде назад"},
    {"FunctionKeyAfterHyphen", "Alt-F2 otvara prozor", "Alt-F2 отвара прозор"},
    {"ThreeKeys", "Ctrl+Alt+Del ili Ctrl+Shift+N",
     "Ctrl+Alt+Del или Ctrl+Shift+N"},
    {"SuperInCombination", "Super+L zaključava", "Super+L закључава"},
    {"MetaInCombination", "Meta+Space menja jezik", "Meta+Space мења језик"},
    {"SmallLetterAfterPlus", "Ctrl+c kopira", "Ctrl+c копира"},
    {"ZoomKeys", "Ctrl++ i Ctrl+-", "Ctrl++ и Ctrl+-"},
    {"InParentheses", "Tekuća stranica (Alt+P)", "Текућа страница (Alt+P)"},
    {"ModifiersAlone", "Držite Ctrl, Shift ili Alt dok pritiskate Tab",
     "Држите Ctrl, Shift или Alt док притискате Tab"},
    {"OtherKeysAlone", "Pritisnite Esc, Home, End ili Backspace, pa F10.",
     "Притисните Esc, Home, End или Backspace, па F10."},
    {"EnterAlone", "kada se pritisne Enter", "када се притисне Ентер"},
    {"SuperAndMetaAloneAreWords", "Super video i Meta veze",
     "Супер видео и Мета везе"},
    {"WordAfterPlus", "Ctrl+klik otvara vezu", "Ctrl+клик отвара везу"},
    {"KeyNameStartingAWord", "Alternativa+dva", "Алтернатива+два"},
    {"PastF24", "F25 i F0", "Ф25 и Ф0"},
};

// A combination is a span only when each part is a key: in Ctrl+klik just Ctrl stays, as it does
// alone. Super and Meta are keys only inside a combination. F25 is no key, and no word rule holds
// it back either: one letter with at most two digits passes lettered_number, and all_capitals
// needs two capitals, so it becomes Ф25 in both modes.
INSTANTIATE_TEST_SUITE_P(Keys, Placeholder, testing::ValuesIn(key_cases),
                         engine_case_name);

// What span_at says of the bytes before it has seen the whole line: the
// same text, given up to each byte, asks for more, or decides as the whole
// line does.
struct partial_case {
    const char *name;
    // The span under test must start at the first byte, since the test asks span_at only there.
    const char *text;
    size_t span; // the length span_at finds in the whole line, 0 for none
    span_kind kind;
};

class SpanAt : public testing::TestWithParam<partial_case> {};

// Compares the answer for the whole line with the answer for every shorter beginning of it. An
// early answer may be need_more; any other must already have the final kind and length.
TEST_P(SpanAt, DecidesOnlyWithEnoughOfTheLine)
{
    lat2cyr_lexicon none = small_lexicon({});
    const partial_case &row = GetParam();
    const unsigned char *p = (const unsigned char *)row.text;
    size_t length = strlen(row.text);
    // The flag true says that the line ends at p + length, so span_at has to decide. The shorter
    // scans below pass false, as more bytes may follow.
    lat2cyr_engine::scan whole =
        lat2cyr_engine::new_scan(&none, p + length, true, nullptr);
    // The chunk starts at the span itself, so nothing stands before it; rules that look at the
    // word before a span are tested through convert, in escape_cases.
    lat2cyr_engine::span found = lat2cyr_engine::span_at(&whole, p, p);
    EXPECT_EQ(found.kind, row.kind);
    EXPECT_EQ(found.length, row.span);
    // Starts at 1 because span_at reads the byte at p, and stops before the full length, which is
    // checked above.
    for (size_t n = 1; n < length; n++) {
        lat2cyr_engine::scan part =
            lat2cyr_engine::new_scan(&none, p + n, false, nullptr);
        lat2cyr_engine::span early = lat2cyr_engine::span_at(&part, p, p);
        // Asking for more is accepted at any length, so the loop shows that no early decision is
        // wrong, not how soon a decision comes.
        if (early.kind == span_kind::need_more) {
            EXPECT_EQ(early.length, 0u);
            continue;
        }
        EXPECT_EQ(early.kind, found.kind) << "after " << n << " bytes";
        EXPECT_EQ(early.length, found.length) << "after " << n << " bytes";
    }
    lat2cyr_lexicon_free(&none);
}

// Many rows have a beginning that is a complete span itself. Ctrl+Shift+F1 is a combination of 13
// bytes, but a 0 may follow and make it 14, so deciding after 13 bytes fails the row; likewise
// Ctrl+k looks complete until the l of klik makes it no combination. In QuoteAcrossLines the
// closing apostrophe comes only after the line break, so no message is found.
const partial_case partial_cases[] = {
    {"Directive", "%1$s i", 4, span_kind::span},
    {"PercentName", "%HOME% i", 6, span_kind::span},
    {"Localised", "%L12 i", 4, span_kind::span},
    {"Percent", "% i", 0, span_kind::none},
    {"Brace", "{name} i", 6, span_kind::span},
    {"Plural", "{n, plural, one {a} other {b}} i", 30, span_kind::message},
    {"NotPlural", "{n, plural, one {a} other b", 0, span_kind::none},
    {"QuoteInPlural", "{n, plural, other {'{' a}} i", 26, span_kind::message},
    {"QuoteAcrossLines", "{n, plural, other {'{ a}}\n'}", 0, span_kind::none},
    {"FluentSelector", "{ $n -> [one] a", 7, span_kind::span},
    {"VariantKey", "[other] a", 7, span_kind::span},
    {"DefaultVariantKey", "*[other] a", 8, span_kind::span},
    {"Brackets", "[opcije] a", 0, span_kind::none},
    {"Office", "$(NAME) a", 7, span_kind::span},
    {"ShellVariable", "$HOME a", 5, span_kind::span},
    {"Backquoted", "`ls -l` a", 7, span_kind::span},
    {"KeyCombination", "Ctrl+Shift+F10 a", 14, span_kind::span},
    {"KeyThenWord", "Ctrl+klik a", 0, span_kind::none},
    {"Escape", "\\n a", 2, span_kind::span},
    {"Entity", "&amp; a", 5, span_kind::span},
};

// GoogleTest accepts only ASCII letters, digits and underscores in these names, so a row's name
// can hold no blank or hyphen.
std::string partial_case_name(const testing::TestParamInfo<partial_case> &row)
{
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Partial, SpanAt, testing::ValuesIn(partial_cases),
                         partial_case_name);

} // namespace

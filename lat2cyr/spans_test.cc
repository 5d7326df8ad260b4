// SPDX-License-Identifier: GPL-3.0-or-later
// The spans copied as they are: printf directives and the percent sign of
// prose, and the words glued to a span.

#include "lat2cyr/spans.h"

#include "lat2cyr/script_check.h"
#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Span : public testing::TestWithParam<engine_case> {};

TEST_P(Span, Converts)
{
    lat2cyr_lexicon none = small_lexicon({});
    std::string output = convert(GetParam().input, none);
    EXPECT_EQ(output, GetParam().output);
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

INSTANTIATE_TEST_SUITE_P(Glued, Span, testing::ValuesIn(glued_cases),
                         engine_case_name);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The roff mode: what of a manual page's source stays as it is, and what
// is converted.

#include "lat2cyr/roff.h"

#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs short manual page sources through the converter in its roff mode and compares each result
// with the exact text expected. The table of cases gives an input and an output for each rule, the
// instantiation at the end turns its rows into separate tests, and the one test body reads its row
// through GetParam(). The fixture class adds nothing of its own but the type of that parameter. A
// row is converted with a state of its own, so rows may be added, removed or reordered without
// changing the result of another.
class RoffCase : public testing::TestWithParam<engine_case> {};

// The whole output is compared, so a row pins down what must stay as well as what must change: in
// "\\fBls\\fP ispisuje" the escapes and the bold ls have to come back untouched while the word
// after them turns Cyrillic. A new rule therefore needs only a new row, best with both kinds of
// text in it.
TEST_P(RoffCase, Converts)
{
    // The braces zero the state, so no page name, font or open macro definition is left from
    // another row; the format has to be set before the conversion, as the state is what tells
    // convert to read roff.
    lat2cyr_state state = {};
    state.format = LAT2CYR_ROFF;
    // The input goes in as one piece with one state, so what an early line sets still holds for
    // later ones. In PackageOfTitleStaysInThePage the title's \"GNU coreutils 9.1\" keeps
    // coreutils Latin in the text below, until the second .TH, which names no package, and then
    // the same word becomes цореутилс.
    EXPECT_EQ(convert(GetParam().input, &state), GetParam().output);
}

// A doubled backslash here is a single one in the page. Many rows repeat a word to show where a
// rule ends: after a bare .B the first recutils stays and the second, a line later, becomes
// рецутилс, while .ft B holds until the next .ft. In EscapedLineEndContinuesText the backslash
// joins the lines, so .ft B is text and its B is converted. The row with NUL bytes gives its
// length, 13 (3 for .BR, 4 NULs, 6 for the rest, č being two bytes), since a plain literal would
// end at the first NUL.
const engine_case roff_cases[] = {
    {"RequestsStay", ".TH LS 1 \"Septembra 2022\"\n.SH OPIS\n.PP\nreč\n",
     ".TH LS 1 \"Септембра 2022\"\n.SH ОПИС\n.PP\nреч\n"},
    {"EnglishHeadingStays",
     ".SH PATTERNS\n.SS \"USAGE EXAMPLES\"\n.SH PRIMERI\n",
     ".SH PATTERNS\n.SS \"USAGE EXAMPLES\"\n.SH ПРИМЕРИ\n"},
    {"FontEscapesStay", "\\fBls\\fP ispisuje \\fIDATOTEKU\\fR\n",
     "\\fBls\\fP исписује \\fIДАТОТЕКУ\\fR\n"},
    {"FontEscapesWithNames", "\\f[B]make\\f[] i \\f(CWmake\\fP reč\n",
     "\\f[B]make\\f[] и \\f(CWmake\\fP реч\n"},
    {"PageNameInEitherCase",
     ".TH LS 1\nls i LS ostaju, lsblk i Ls ne\n\\fBls\\fP\n",
     ".TH LS 1\nls и LS остају, лсблк и Ls не\n\\fBls\\fP\n"},
    {"PageNameWithEscapedHyphen", ".TH GRUB\\-MKFONT 1\ngrub\\-mkfont pravi\n",
     ".TH GRUB\\-MKFONT 1\ngrub\\-mkfont прави\n"},
    {"BoldSerbianFormIsText", "\\fBNapomena:\\fP tekst \\fBdatoteka\\fP\n",
     "\\fBНапомена:\\fP текст \\fBдатотека\\fP\n"},
    {"OptionsStay",
     "\\fB\\-\\-help\\fP prikazuje pomoć\nkoristite \\-\\-help ili \\-h\n",
     "\\fB\\-\\-help\\fP приказује помоћ\nкористите \\-\\-help или \\-h\n"},
    {"OptionValuesAndMetavariables",
     "\\fB\\-ŠIRINA\\fP, \\fB\\-\\-width\\fP=\\fI\\,CIFRE\\/\\fP, "
     "\\-\\-sort=VREME\n\\fI\\,\\-\\-reference=RDATOTEKA\\/\\fP, "
     "\\fIDIR\\fP, \\fIfile\\fP\n",
     "\\fB\\-ШИРИНА\\fP, \\fB\\-\\-width\\fP=\\fI\\,ЦИФРЕ\\/\\fP, "
     "\\-\\-sort=ВРЕМЕ\n\\fI\\,\\-\\-reference=РДАТОТЕКА\\/\\fP, "
     "\\fIДИР\\fP, \\fIfile\\fP\n"},
    {"EscapedHyphenInsideWords", "N\\-ti bajt, 64\\-bitni\n",
     "Н\\-ти бајт, 64\\-битни\n"},
    {"SpecialCharactersStringsAndNumbers",
     "\\(co 2022 \\*(lqreč\\*(rq \\*[x] \\[em] \\e \\n(.g \\n+x reč\\c\n",
     "\\(co 2022 \\*(lqреч\\*(rq \\*[x] \\[em] \\e \\n(.g \\n+x реч\\c\n"},
    {"SizesAndZeroWidth", "\\s-1mala\\s0 \\s+2x\\s0 \\s(12reč \\&reč \\,\\/\n",
     "\\s-1мала\\s0 \\s+2x\\s0 \\s(12реч \\&реч \\,\\/\n"},
    {"DelimitedEscapesStay", "\\w'reč'reč \\h'1m'reč\n",
     "\\w'reč'реч \\h'1m'реч\n"},
    {"Comments", ".\\\" komentar ostaje\nreč \\\" i ovaj\n'\\\" t\n",
     ".\\\" komentar ostaje\nреч \\\" i ovaj\n'\\\" t\n"},
    {"AlternatingFonts",
     ".BR ls (1),\n.IR datoteka .\n.BI \\-\\-file= datoteka\n"
     ".RB [ recutils ]\n",
     ".BR ls (1),\n.IR датотека .\n.BI \\-\\-file= датотека\n"
     ".RB [ recutils ]\n"},
    {"QuotedArguments", ".SH \"OPIS reči\"\n.B \"recutils reč\"\n",
     ".SH \"ОПИС речи\"\n.B \"recutils реч\"\n"},
    {"FontRequestWithoutArgumentsSetsTheNextLine", ".B\nrecutils\nrecutils\n",
     ".B\nrecutils\nрецутилс\n"},
    {"FontRequest", ".ft B\nrecutils\n.ft\nrecutils\n",
     ".ft B\nrecutils\n.ft\nрецутилс\n"},
    {"MacroDefinitionStays", ".de XX\nreč\n..\nreč\n",
     ".de XX\nreč\n..\nреч\n"},
    {"TableFormatStays", ".TS\nallbox;\nl l.\nreč\treč\n.TE\n",
     ".TS\nallbox;\nl l.\nреч\tреч\n.TE\n"},
    {"TagOfTpIsCode", ".TP\nnever, ARG1\nnikad\n", ".TP\nnever, АРГ1\nникад\n"},
    {"NoFillLinesAreCode", ".nf\n$ printf reč | ls\n.fi\nrecutils\n",
     ".nf\n$ printf реч | ls\n.fi\nрецутилс\n"},
    {"SourceOfTitleIsCode",
     ".TH LS 1 \"2022\" \"GNU coreutils 9.1\" \"Korisničke naredbe\"\n",
     ".TH LS 1 \"2022\" \"ГНУ coreutils 9.1\" \"Корисничке наредбе\"\n"},
    {"PackageOfTitleStaysInThePage",
     ".TH LS 1 \"2022\" \"GNU coreutils 9.1\"\nPomoć za GNU coreutils\n"
     ".TH DF 1\ncoreutils\n",
     ".TH LS 1 \"2022\" \"ГНУ coreutils 9.1\"\nПомоћ за ГНУ coreutils\n"
     ".TH DF 1\nцореутилс\n"},
    {"QuoteEscapesAreQuotes", "koristi \\(aqleft\\(aq i \\(lqreč\\(rq\n",
     "користи \\(aqleft\\(aq и \\(lqреч\\(rq\n"},
    {"ItalicMetavariablesAreText", "\\fIIME_DATOTEKE\\fP \\fI\\,BROJ\\/\\fP\n",
     "\\fIИМЕ_ДАТОТЕКЕ\\fP \\fI\\,БРОЈ\\/\\fP\n"},
    {"EscapedLineEndContinuesText", "reč \\\n.ft B\nreč\n",
     "реч \\\n.ft Б\nреч\n"},
    {"UnknownRequestsStay", ".UR https://primer.org\nreč\n.UE .\n.na\n",
     ".UR https://primer.org\nреч\n.UE .\n.na\n"},
    {"LinkWithoutAddressShowsItsText",
     ".MT\nTODO\n.ME .\n.MT pera@primer.org\nPera\n.ME\nTODO\n"
     ".UR\nhttps://primer.org/Knjiga\n.UE\nreč\n",
     ".MT\nTODO\n.ME .\n.MT pera@primer.org\nПера\n.ME\nТОДО\n"
     ".UR\nhttps://primer.org/Knjiga\n.UE\nреч\n"},
    {"CopyrightHolderStays",
     "Copyright \\(co 2022 Free Software Foundation, Inc. Licenca GNU\n"
     "Copyright 2001 \\fBSome One\\fP\nreč Copyright Foundation.\n",
     "Copyright \\(co 2022 Free Software Foundation, Inc. Лиценца ГНУ\n"
     "Copyright 2001 \\fBSome One\\fP\nреч Copyright Фоундатион.\n"},
    {"QuotedCodeStays",
     "„Base64“ „RFC4648“ „url\\-safe“ „iflag“ i „DATOTEKU“ „reč“ "
     "„kodira“ „S“ „dve reči“ „iflag\n",
     "„Base64“ „RFC4648“ „url\\-safe“ „iflag“ и „ДАТОТЕКУ“ „реч“ "
     "„кодира“ „С“ „две речи“ „ифлаг\n"},
    {"QuotationGoesOnInTheNextLine",
     ".TH LS 1\nnaredbom „info \\(aq(ls) ls\ninvocation\\(aq“ i\n"
     "invocation\\(aq\n\\(aqreč\\(aq\nreč\\(aq\n",
     ".TH LS 1\nнаредбом „info \\(aq(ls) ls\ninvocation\\(aq“ и\n"
     "инвоцатион\\(aq\n\\(aqреч\\(aq\nреч\\(aq\n"},
    {"EnglishNameLineStays",
     ".TH LS 1\ndu \\- estimate file space usage\nb2sum, b3sum \\- compute "
     "and check BLAKE2 message digest\nls \\- ispisuje sadržaj direktorijuma\n",
     ".TH LS 1\ndu \\- estimate file space usage\nb2sum, b3sum \\- compute "
     "and check BLAKE2 message digest\nls \\- исписује садржај "
     "директоријума\n"},
    {"SizesStay",
     "veličine kao 1K 234M 2G, (1.1G) i 4KiB 2MB; \\fI\\,1K\\/\\fP\n"
     "ali 10 K i M\n",
     "величине као 1K 234M 2G, (1.1G) и 4KiB 2MB; \\fI\\,1K\\/\\fP\n"
     "али 10 К и М\n"},
    {"PackageNameInsideAnAddressOrCompound",
     ".TH CMP 1 \"2022\" \"diffutils 3.8\"\nna: bug\\-diffutils@gnu.org "
     "i diffutils\n",
     ".TH CMP 1 \"2022\" \"diffutils 3.8\"\nна: bug\\-diffutils@gnu.org "
     "и diffutils\n"},
    {"OptionsSeparatedBySlash", "generalizujući \\fB\\-D\\fP/\\-\\-ifdef\n",
     "генерализујући \\fB\\-D\\fP/\\-\\-ifdef\n"},
    {"EnglishParagraphGoesOn",
     "This is the list of the files that it reads and writes.\n"
     "Institute (USASI) in 1968.\n.PP\nInstitute (USASI) in 1968.\n"
     "This is the list of the files that it reads and writes.\n"
     "koristi USASI in 1968.\n",
     "This is the list of the files that it reads and writes.\n"
     "Institute (USASI) in 1968.\n.PP\nИнституте (УСАСИ) ин 1968.\n"
     "This is the list of the files that it reads and writes.\n"
     "користи УСАСИ ин 1968.\n"},
    {"MalformedEscapesStay", "reč \\\n", "реч \\\n"},
    // A request unknown for a NUL byte in its name: it stays, and its
    // name is read no further than its bytes.
    {"RequestNameWithNulBytes", std::string(".BR\0\0\0\0 reč\n", 13),
     std::string(".BR\0\0\0\0 reč\n", 13)},
    {"OpenBracketEscape", "reč \\[em reč\n", "реч \\[em reč\n"},
};

// Makes one test of each row, with engine_case_name supplying the last part of its name.
// GoogleTest wants these names unique and made of letters, digits and underscores, which is why
// the rows are called RequestsStay and the like, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Roff, RoffCase, testing::ValuesIn(roff_cases),
                         engine_case_name);

} // namespace

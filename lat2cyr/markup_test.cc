// SPDX-License-Identifier: GPL-3.0-or-later
// Markup: the grammar of tags and entities, markup inside lines of text in
// every mode, and whole documents in the XML mode.

#include "lat2cyr/markup.h"

#include "lat2cyr/script_check.h"
#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lat2cyr_engine;

// What the grammar reads at the start of a text.
struct tag_case {
    const char *name;
    std::string text;
    // Whether the text is all there is. The same unclosed tag is none with it and needs more
    // without it.
    bool final;
    // Whether a tag may run over a line end: set for documents, not set for lines of text.
    bool lines;
    markup_found found;
    // Compared, like kind, only for rows that expect a span; elsewhere it is written as 0. It
    // counts the tag alone, so the "y" after <a title="a>b" x='1'> is not in its 21 bytes.
    size_t length;
    tag_kind kind;
};

// GoogleTest finds this by the type of its argument and uses it where it prints the parameter.
// Without it a failure would show the bytes of the struct, so it must stay in the namespace of
// tag_case.
void PrintTo(const tag_case &c, std::ostream *os)
{
    *os << c.name;
}

// The name becomes part of the test's name, so GoogleTest wants it unique within the table and
// made of letters, digits and underscores.
std::string tag_case_name(const testing::TestParamInfo<tag_case> &row)
{
    return row.param.name;
}

// The fixture holds nothing; it only carries the row to the test body through GetParam.
class TagGrammar : public testing::TestWithParam<tag_case> {};

// Each row is read once from its first byte, which holds '<'. The rows cover each kind of tag, the
// refusals, and the same kind of unclosed text with and without final.
TEST_P(TagGrammar, Reads)
{
    const tag_case &c = GetParam();
    const unsigned char *p = (const unsigned char *)c.text.data();
    // Left unset on purpose of the call: tag_at fills every field before it reads the text, so
    // kind is defined whatever the result.
    tag_shape shape;
    // The end comes from the size of the string, so tag_at never relies on a null byte. The rows
    // are far shorter than the limit of 4096, which has a test of its own.
    markup_result result =
        tag_at(p, p + c.text.size(), c.final, 4096, c.lines, &shape);
    EXPECT_EQ(result.found, c.found);
    // For other results kind is not compared, since tag_at may have set it already: for "<!-- x"
    // with more to come it says tag_comment, while the row holds tag_open as a filler.
    if (c.found == markup_span) {
        EXPECT_EQ(result.length, c.length);
        EXPECT_EQ(shape.kind, c.kind);
    }
}

// Short names that keep each row of the table narrow. They stand for the enum's values and have
// nothing to do with the helpers of the same names in markup.cc, which are local to that file.
constexpr markup_found none = markup_none, span = markup_span,
                       more = markup_need_more;

// clang-format off
const tag_case tag_cases[] = {
    {"Element", "<html> x", true, false, span, 6, tag_open},
    {"Closing", "</font> x", true, false, span, 7, tag_close},
    {"Empty", "<br/>", true, false, span, 5, tag_open},
    {"QuotedGreaterThan", "<a title=\"a>b\" x='1'>y", true, false, span, 21,
     tag_open},
    {"UnquotedValue", "<td width=50>", true, false, span, 13, tag_open},
    {"BareAttribute", "<input disabled>", true, false, span, 16, tag_open},
    {"NamespacedName", "<ui:item ui:x=\"1\">", true, false, span, 18,
     tag_open},
    {"AcrossLinesInDocuments", "<a\n href=\"x\">", true, true, span, 13,
     tag_open},
    {"NotAcrossLinesInText", "<a\n href=\"x\">", true, false, none, 0,
     tag_open},
    {"Comment", "<!-- a > b -->c", true, false, span, 14, tag_comment},
    {"Cdata", "<![CDATA[ <b> ]]>", true, false, span, 17, tag_cdata},
    {"Instruction", "<?xml version=\"1.0\"?>", true, false, span, 21,
     tag_instruction},
    {"DoctypeWithSubset", "<!DOCTYPE p [ <!ENTITY e \"x>y\"> ]>", true,
     false, span, 34, tag_declaration},
    {"LessThanBeforeBlank", "< 5", true, false, none, 0, tag_open},
    {"LessThanBeforeDigit", "<5>", true, false, none, 0, tag_open},
    {"QuoteGluedToName", "<a\"b\">", true, false, none, 0, tag_open},
    {"AttributeWithoutBlank", "<a href=\"x\"title=\"y\">", true, false, none,
     0, tag_open},
    {"UnclosedAtTheEnd", "<a href=\"x", true, false, none, 0, tag_open},
    {"UnclosedMayGoOn", "<a href=\"x", false, false, more, 0, tag_open},
    {"CommentMayGoOn", "<!-- x", false, true, more, 0, tag_open},
    {"OpenerMayGoOn", "<!-", false, true, more, 0, tag_open},
    {"CommentUnclosedAtTheEnd", "<!-- x", true, true, none, 0, tag_open},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tags, TagGrammar, testing::ValuesIn(tag_cases),
                         tag_case_name);

// A plain test, as it needs a text built at run time. GoogleTest lists it under TagGrammar, apart
// from the rows, which run under Tags/TagGrammar.
TEST(TagGrammar, TagLongerThanTheLimitIsNone)
{
    // The opener has 10 bytes and the end 2, so the tag has 5012 bytes. It is well formed and
    // closed, and the limit is the one reason to refuse it.
    std::string tag = "<a title=\"" + std::string(5000, 'x') + "\">";
    const unsigned char *p = (const unsigned char *)tag.data();
    tag_shape shape;
    // final is false here, so the answer could have been markup_need_more. It must be none: the
    // scan stops at byte 4096 inside the quoted value, short of the end, and waiting for more text
    // would not help.
    EXPECT_EQ(tag_at(p, p + tag.size(), false, 4096, true, &shape).found,
              markup_none);
}

TEST(EntityGrammar, Reads)
{
    // Rows without names, as all of them run in a single test. "&nbsp" stands there twice to show
    // that final alone turns markup_need_more into none.
    struct {
        const char *text;
        bool final;
        markup_found found;
        // Unlike in the tag table this is compared in every row, so it also checks that none and
        // markup_need_more come with a length of 0.
        size_t length;
    } const rows[] = {
        {"&amp; x", true, markup_span, 5},     {"&#123;", true, markup_span, 6},
        {"&#x1F;", true, markup_span, 6},      {"&nbsp", true, markup_none, 0},
        {"&nbsp", false, markup_need_more, 0}, {"& x;", true, markup_none, 0},
        {"&;", true, markup_none, 0},
    };
    for (const auto &row : rows) {
        const unsigned char *p = (const unsigned char *)row.text;
        markup_result result = entity_at(p, p + strlen(row.text), row.final);
        // The text is added to the message because a failure would otherwise not tell which row it
        // came from.
        EXPECT_EQ(result.found, row.found) << row.text;
        EXPECT_EQ(result.length, row.length) << row.text;
    }
}

// The rows pair names that count with ones that only contain them: "data-title" and "titles" hold
// no text, while "TITLE" and "Label" do, as case does not matter.
TEST(TagTexts, FindsTheValuesOfTextAttributes)
{
    struct {
        const char *tag;
        // The values expected, in the order of the tag and without quotes. An empty list stands
        // for a tag without text, such as one whose alt is empty or whose title has no value, and
        // for a closing tag or a comment.
        std::vector<std::string> texts;
    } const rows[] = {
        {"<img alt=\"Slika reči\" src=\"slika.png\"/>", {"Slika reči"}},
        {"<a href='x' TITLE='Otvori' Label=Ime>", {"Otvori", "Ime"}},
        {"<input aria-label = \"Traži\" placeholder=\"Upit\">",
         {"Traži", "Upit"}},
        {"<span foreground=\"red\" weight='bold'>", {}},
        {"<img alt=\"\" src=\"a.png\">", {}},
        {"<a title>", {}},
        {"<data-title x=\"y\">", {}},
        {"<a data-title=\"Naslov\" titles=\"x\">", {}},
        {"</a>", {}},
        {"<!-- title=\"x\" -->", {}},
    };
    for (const auto &row : rows) {
        const unsigned char *p = (const unsigned char *)row.tag;
        // Room for 8 pairs, the number given to tag_texts as its limit; the two must change
        // together.
        const unsigned char *texts[8][2];
        // The length takes in the closing '>', since tag_texts treats the last of the n bytes as
        // the end of the tag. In "Label=Ime>" that is what ends the unquoted value.
        size_t count = tag_texts(p, strlen(row.tag), texts, 8);
        std::vector<std::string> found;
        // The pairs point into the row's text and are not ended by a null byte, so each string is
        // built from its start and length.
        for (size_t i = 0; i < count; i++)
            found.emplace_back((const char *)texts[i][0],
                               texts[i][1] - texts[i][0]);
        // Comparing whole vectors checks the number and the order of the values along with their
        // bytes.
        EXPECT_EQ(found, row.texts) << row.tag;
    }
}

TEST(LanguageTag, SerbianInLatinBecomesCyrillic)
{
    struct {
        // A null cyrillic marks a value that must be refused: one with no sign of the Latin
        // script, another language, or a near miss such as "srLatn" and "sr-Latnx".
        const char *latin, *cyrillic;
    } const rows[] = {
        {"sr-Latn", "sr"},        {"sr-latn", "sr"},
        {"sr-Latn-RS", "sr-RS"},  {"sr@latin", "sr"},
        {"sr_ME@latin", "sr_ME"}, {"sr@ijekavianlatin", "sr@ijekavian"},
        {"sr", nullptr},          {"sr-Cyrl", nullptr},
        {"hr", nullptr},          {"srLatn", nullptr},
        {"sr-Latnx", nullptr},
    };
    for (const auto &row : rows) {
        // Each row begins with an empty output, so what is found in it afterwards was written for
        // this row alone.
        output out = {.data = nullptr, .length = 0, .capacity = 0};
        const unsigned char *p = (const unsigned char *)row.latin;
        bool changed = put_cyrillic_language(&out, p, p + strlen(row.latin));
        // The return value is checked apart from the bytes, as a caller has to know from it
        // whether to copy the old value itself.
        EXPECT_EQ(changed, row.cyrillic != nullptr) << row.latin;
        // A converted value is compared by its length, without counting on a null byte after it. A
        // refused one must leave the output at length 0, or a caller would write part of the tag
        // twice.
        if (row.cyrillic)
            EXPECT_EQ(std::string(out.data, out.length), row.cyrillic);
        else
            EXPECT_EQ(out.length, 0u) << row.latin;
        // The buffer belongs to the test. In the rows that are refused data may still be null,
        // which free accepts.
        free(out.data);
    }
}

// Conversions with the shipped lists and word sets, in a format.
struct format_case {
    const char *name;
    // The mode matters for the same input: <nepoznato> is a translated placeholder in LAT2CYR_TEXT
    // and is converted, but in LAT2CYR_XML it is an element and stays.
    lat2cyr_format format;
    std::string input;
    // The whole output, byte for byte, so a row also checks that tags, blanks and kept content
    // come through unchanged.
    std::string output;
};

// A second overload for the other row type, so that a failed conversion is printed by its name and
// not as raw bytes.
void PrintTo(const format_case &c, std::ostream *os)
{
    *os << c.name;
}

// Names need to be unique only within one table: "TextAttributes" is in both, and the prefixes
// InText and Documents keep the two tests apart.
std::string format_case_name(const testing::TestParamInfo<format_case> &row)
{
    return row.param.name;
}

// One fixture and one test body serve both tables, those of text lines and of whole documents.
// What differs between them is the format in each row.
class Markup : public testing::TestWithParam<format_case> {};

TEST_P(Markup, Converts)
{
    const format_case &c = GetParam();
    // A new state for each row, zero but for the format, so that an unclosed comment or element in
    // one row cannot change how the next is read.
    lat2cyr_state state = {};
    state.format = c.format;
    std::string output = convert(c.input, &state);
    EXPECT_EQ(output, c.output);
    // A second check beside the exact output, made on input and output together. It would also
    // catch a mixed word that was written into the expected text by mistake.
    EXPECT_EQ(first_mixed_word(c.input.data(), c.input.size(), output.data(),
                               output.size()),
              no_mixed_word);
}

// Inside lines of text: a tag stays as it is whatever its name, unless it
// is a placeholder that the translation translated.
// clang-format off
const format_case text_cases[] = {
    {"HtmlNames", LAT2CYR_TEXT,
     "<html><strong>Pažnja</strong> <li>stavka</li> <td>ćelija</td>",
     "<html><strong>Пажња</strong> <li>ставка</li> <td>ћелија</td>"},
    {"DocbookNames", LAT2CYR_TEXT,
     "<para>Kliknite <guibutton>Sačuvaj</guibutton> u <filename>/etc</filename></para>",
     "<para>Кликните <guibutton>Сачувај</guibutton> у <filename>/etc</filename></para>"},
    {"ClosingFont", LAT2CYR_TEXT, "reč</font> reč", "реч</font> реч"},
    {"Attributes", LAT2CYR_TEXT,
     "<span foreground=\"red\" weight='bold'>greška</span>",
     "<span foreground=\"red\" weight='bold'>грешка</span>"},
    {"EmptyElement", LAT2CYR_TEXT, "red<br/>red", "ред<br/>ред"},
    {"DeclarationAndInstruction", LAT2CYR_TEXT,
     "<!DOCTYPE html> <?xml version=\"1.0\"?> tekst",
     "<!DOCTYPE html> <?xml version=\"1.0\"?> текст"},
    {"Comment", LAT2CYR_TEXT, "<!--komentar--> tekst", "<!--komentar--> текст"},
    {"Entities", LAT2CYR_TEXT, "a&amp;b &#123; &#x1F; &nbsp;reč",
     "а&amp;б &#123; &#x1F; &nbsp;реч"},
    {"TranslatedPlaceholder", LAT2CYR_TEXT,
     "Upotreba: program <ime datoteke>", "Употреба: програм <име датотеке>"},
    {"TranslatedWordInBrackets", LAT2CYR_TEXT, "Vrednost: <nepoznato>",
     "Вредност: <непознато>"},
    {"SerbianNameThatCloses", LAT2CYR_TEXT, "<pre>kod</pre>", "<pre>код</pre>"},
    {"EnglishPlaceholderStays", LAT2CYR_TEXT, "Upotreba: <file name>",
     "Употреба: <file name>"},
    {"LessThanInProse", LAT2CYR_TEXT, "a < b i c<d", "а < б и ц<д"},
    {"TextAttributes", LAT2CYR_TEXT,
     "<img alt=\"Slika reči\" src=\"slika.png\"/> <a href=\"x\" title=\"Otvori datoteku\">veza</a>",
     "<img alt=\"Слика речи\" src=\"slika.png\"/> <a href=\"x\" title=\"Отвори датотеку\">веза</a>"},
    {"TextAttributesAmongOthers", LAT2CYR_TEXT,
     "Unesite<input  name='upit'\tplaceholder='Ime i prezime' aria-label=Pretraga class=\"polje\">ovde",
     "Унесите<input  name='upit'\tplaceholder='Име и презиме' aria-label=Претрага class=\"polje\">овде"},
    {"SpansInsideTextAttributes", LAT2CYR_TEXT,
     "<img alt=\"Slika &amp; %s {ime} reč\" data-alt=\"slika\">",
     "<img alt=\"Слика &amp; %s {ime} реч\" data-alt=\"slika\">"},
    {"TextAttributeInPlaceholderStays", LAT2CYR_TEXT,
     "<a title=\"${NASLOV}\" href=\"%s\">veza</a>",
     "<a title=\"${NASLOV}\" href=\"%s\">веза</a>"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(InText, Markup, testing::ValuesIn(text_cases),
                         format_case_name);

// Whole documents.
// clang-format off
const format_case xml_cases[] = {
    {"TagAcrossLines", LAT2CYR_XML,
     "<p\n  class=\"note\"\n  id=\"p1\">Dobar dan</p>\n",
     "<p\n  class=\"note\"\n  id=\"p1\">Добар дан</p>\n"},
    {"LanguageAttributes", LAT2CYR_XML,
     "<page xml:lang=\"sr-Latn\"><p lang='sr@latin'>reč</p>"
     "<p lang=\"sr-Latn-RS\">reč</p><p lang=\"hr\">reč</p></page>",
     "<page xml:lang=\"sr\"><p lang='sr'>реч</p>"
     "<p lang=\"sr-RS\">реч</p><p lang=\"hr\">реч</p></page>"},
    {"TextAttributes", LAT2CYR_XML,
     "<img src=\"slika.png\" alt=\"Slika &amp; reč\" title='Naslov'/>"
     "<input placeholder=\"Traži\" aria-label=\"Pretraga\" name=\"pretraga\">"
     "<item label=\"Stavka\"/>",
     "<img src=\"slika.png\" alt=\"Слика &amp; реч\" title='Наслов'/>"
     "<input placeholder=\"Тражи\" aria-label=\"Претрага\" name=\"pretraga\">"
     "<item label=\"Ставка\"/>"},
    {"CommentCdataInstructionDoctype", LAT2CYR_XML,
     "<?xml version=\"1.0\"?>\n<!DOCTYPE page [\n<!ENTITY reč \"reč\">\n]>\n"
     "<!-- komentar\n na dva reda -->\n<x><![CDATA[ reč <b> ]]> reč</x>\n",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE page [\n<!ENTITY reč \"reč\">\n]>\n"
     "<!-- komentar\n na dva reda -->\n<x><![CDATA[ reč <b> ]]> реч</x>\n"},
    {"HtmlCode", LAT2CYR_XML,
     "<p>Pokrenite <code>make install</code> ili <kbd>Ctrl</kbd>, "
     "<samp>greška</samp>, <tt>ls</tt></p>\n<pre>\nnije\n prevedeno\n</pre>\n"
     "<script>var reč = 1;</script><style>p { color: red }</style>reč",
     "<p>Покрените <code>make install</code> или <kbd>Ctrl</kbd>, "
     "<samp>greška</samp>, <tt>ls</tt></p>\n<pre>\nnije\n prevedeno\n</pre>\n"
     "<script>var reč = 1;</script><style>p { color: red }</style>реч"},
    {"DocbookComputerText", LAT2CYR_XML,
     "<para><literal>reč</literal> <filename>/etc/fstab</filename> "
     "<command>ls</command> <userinput>da</userinput> "
     "<computeroutput>gotovo</computeroutput> <option>-v</option> "
     "<envar>HOME</envar> <varname>ime</varname> <function>main</function> "
     "<constant>NULL</constant> <systemitem>koren</systemitem> "
     "<email>a@b.c</email> <uri>http://a.b</uri> reč</para>\n"
     "<screen>\n$ izlaz\n</screen>\n<programlisting>ako (a)\n</programlisting>",
     "<para><literal>reč</literal> <filename>/etc/fstab</filename> "
     "<command>ls</command> <userinput>da</userinput> "
     "<computeroutput>gotovo</computeroutput> <option>-v</option> "
     "<envar>HOME</envar> <varname>ime</varname> <function>main</function> "
     "<constant>NULL</constant> <systemitem>koren</systemitem> "
     "<email>a@b.c</email> <uri>http://a.b</uri> реч</para>\n"
     "<screen>\n$ izlaz\n</screen>\n<programlisting>ako (a)\n</programlisting>"},
    {"MallardComputerText", LAT2CYR_XML,
     "<p><cmd>ls -l</cmd> <code>x = 1</code> <output>gotovo</output> "
     "<app>Datoteke</app></p>",
     "<p><cmd>ls -l</cmd> <code>x = 1</code> <output>gotovo</output> "
     "<app>Датотеке</app></p>"},
    {"MallardFileNamesKeepAllButSerbianWords", LAT2CYR_XML,
     "<p><file>Preuzimanja</file> <file>primer.txt</file> "
     "<file>/usr/share/help</file> <sys>localhost</sys></p>",
     "<p><file>Преузимања</file> <file>пример.txt</file> "
     "<file>/usr/share/help</file> <sys>localhost</sys></p>"},
    {"NestedKeptElements", LAT2CYR_XML,
     "<pre><code>reč</code> reč</pre> reč",
     "<pre><code>reč</code> reč</pre> реч"},
    {"MarkupOfOtherKindsInKeptContent", LAT2CYR_XML,
     "<pre><!-- x --><?p x?><![CDATA[x]]><!DOCTYPE x></pre>reč",
     "<pre><!-- x --><?p x?><![CDATA[x]]><!DOCTYPE x></pre>реч"},
    {"HtmlInputAndOptionHoldText", LAT2CYR_XML,
     "<input disabled>reč <select><option value=\"1\">Srbija</option>"
     "</select> <option>-v</option>",
     "<input disabled>реч <select><option value=\"1\">Србија</option>"
     "</select> <option>-v</option>"},
    {"KeptElementEmpty", LAT2CYR_XML, "<code/>reč", "<code/>реч"},
    {"EnglishParagraphOverLines", LAT2CYR_XML,
     "<p>Right-click and select <gui>Copy</gui>, or press\n"
     " <keyseq><key>Ctrl</key><key>C</key></keyseq>. The file\n"
     " will be copied.</p>\n<p>Izaberite datoteku.</p>\n",
     "<p>Right-click and select <gui>Copy</gui>, or press\n"
     " <keyseq><key>Ctrl</key><key>C</key></keyseq>. The file\n"
     " will be copied.</p>\n<p>Изаберите датотеку.</p>\n"},
    {"LessThanThatOpensNoTag", LAT2CYR_XML,
     "<p>a < b, c <= d, <5 i <\"x\"</p>",
     "<p>а < б, ц <= д, <5 и <\"x\"</p>"},
    {"UnclosedTagKeepsEveryByte", LAT2CYR_XML, "<p>reč <a href=\"x reč",
     "<p>реч <a href=\"x реч"},
    {"LessThanGluedToAWord", LAT2CYR_XML, "<p>x </reč <reč</p>",
     "<p>x </реч <реч</p>"},
    {"UnclosedCommentKeepsEveryByte", LAT2CYR_XML, "reč <!-- reč",
     "реч <!-- reč"},
    {"EntitiesInText", LAT2CYR_XML, "<p>a&amp;b&nbsp;reč&#8230;</p>",
     "<p>а&amp;б&nbsp;реч&#8230;</p>"},
    {"TranslatedPlaceholderIsMarkupInDocuments", LAT2CYR_XML,
     "<nepoznato>reč</nepoznato>", "<nepoznato>реч</nepoznato>"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Documents, Markup, testing::ValuesIn(xml_cases),
                         format_case_name);

// A document whose parts are long: the tokenizer gives cut points inside
// each, so that a driver holds none of them whole.
TEST(XmlCut, LongPartsAreCut)
{
    // In UTF-8 "reč " has 5 bytes, as the č takes two, so the loop stops at exactly 100000 bytes
    // and not inside a word.
    std::string words;
    while (words.size() < 100000)
        words += "reč ";
    struct {
        // Used only in the messages, to tell the rows apart; the texts are too long to print.
        const char *name;
        std::string text;
    } const rows[] = {
        {"TextNode", "<p>" + words},
        {"OneLongLine", "<p>" + words + "</p>"},
        {"Comment", "<!--" + words},
        {"Cdata", "<![CDATA[" + words},
        {"Instruction", "<?php " + words},
        {"KeptElement", "<pre>" + words},
        {"BlanksBeforeTheFirstWord",
         "<p>" + std::string(100000, ' ') + "\n" + std::string(100000, ' ')},
        {"RunOfTagsAlone", "<p>" +
                               [] {
                                   // The loop sits in a lambda that is called on the spot, so the
                                   // text can be built inside the table. With 7 bytes a turn it
                                   // ends at 200004 bytes, none of them a word.
                                   std::string tags;
                                   while (tags.size() < 200000)
                                       tags += "<b></b>";
                                   return tags;
                               }()},
        {"EnglishRun", "<p>" + std::string(20000, ' ') +
                           [] {
                               // Each turn adds 21 bytes, which ends at 100002. With the "<p>" and
                               // the 20000 blanks before it the row has 120005 bytes of blanks and
                               // English words.
                               std::string english;
                               while (english.size() < 100000)
                                   english += "the file is open and ";
                               return english;
                           }()},
    };
    for (const auto &row : rows) {
        // The state is made anew for each row because lat2cyr_cut gets a pointer to it, and each
        // text is meant to be read from its beginning.
        lat2cyr_state state = {};
        state.format = LAT2CYR_XML;
        size_t cut =
            lat2cyr_cut(&shipped(), &state, row.text.data(), row.text.size());
        // The cut may leave fewer than 10000 bytes waiting. For the text node of 100003 bytes it
        // must lie beyond 90003. Each text is longer than 100000 bytes, so the subtraction cannot
        // wrap below zero.
        EXPECT_GT(cut, row.text.size() - 10000) << row.name;
        // A cut is an offset into the text and may be its very end, but not beyond it.
        EXPECT_LE(cut, row.text.size()) << row.name;
    }
}

TEST(XmlCut, OpenTagAndUndecidedRunWait)
{
    // The three calls below share this state, and each expected number counts from the start of
    // its own text.
    lat2cyr_state state = {};
    state.format = LAT2CYR_XML;
    // A tag that has not closed, and a run whose first words have not all
    // come: no cut after the last tag before them.
    std::string tag = "<p>reč</p><a href=\"x";
    // The 11 bytes are "<p>", the 4 bytes of "reč" and "</p>". The cut falls right before the "<a"
    // whose tag is still open.
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, tag.data(), tag.size()), 11u);
    std::string run = "<p>Click the";
    // The 3 bytes are the "<p>" alone: the words after it wait together, since more of them may
    // decide whether the run is English.
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, run.data(), run.size()), 3u);
    // The end of a comment that may be coming is not cut through.
    std::string comment = "<!-- reč --";
    // The two dashes at the end are held back, as a '>' in the next block would make them "-->".
    // Of the 12 bytes 10 may go; if the dashes went too, the end of the comment would be split
    // between blocks.
    EXPECT_EQ(lat2cyr_cut(&shipped(), &state, comment.data(), comment.size()),
              comment.size() - 2);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// lat2cyr as a user runs it: the command line, the dictionary option, PO
// files, bytes that are not UTF-8, unreadable input and unwritable output,
// locales whose encoding is not UTF-8, and the way back from translitor.

#include "tests/po_lines.h"
#include "tests/translitor_support.h"

#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// These tests start the built lat2cyr as a separate process and compare what it writes to standard
// output and standard error, and its exit status, with expected text. Most cases are rows of
// tables that one parameterized test runs: it expands the placeholders in a copy of the row and
// hands the copy to expect_row. The rows share one directory of dictionary files, written when the
// first row asks for it. Two further tests stand apart from the tables: one pipes the package's
// Serbian messages through translitor and back, the other runs a copy of the program in an
// installed tree of its own with one data file missing or damaged.
const std::string program = LAT2CYR_BIN;

// "%P" stands for the program's path and "%D" for the directory of the
// dictionaries below, in the arguments and in the expected output.
std::string expand(const std::string &text, const std::string &dictionaries)
{
    // Each expected message starts with the path by which the program was run, so rows write "%P:
    // too many arguments" and stay independent of the build directory. A row therefore cannot
    // expect a literal "%P" or "%D" in its output.
    return replaced(text, {{"%P", program}, {"%D", dictionaries}});
}

// Dictionaries for the rows, made once.
const std::string &dictionary_dir()
{
    // Static, so the directory object is built on the first call and lives until the process ends.
    // The rows run one after another and share the files, and the reference returned below stays
    // valid between them.
    static temp_dir dir;
    // Becomes true only after the last file is written. If writing one of them throws, the next
    // call starts again from the first file instead of using a partial set.
    static bool made = false;
    if (!made) {
        // Holds a comment line and an empty line before the words, so the rows also show that both
        // are accepted. The entry is "Ljubav" with a capital, and the KeptWords row expects
        // "Ljubav" to stay Latin while "ljubav" becomes "љубав".
        dir.file("kept.txt", "# words that stay Latin\n"
                             "\n"
                             "Ljubav\n"
                             "Njegoš\n");
        // Only the first entry can show that the file was used: without it "Dzordz" becomes
        // "Дзордз", as the WithoutTheOption row expects. For "nadzor" the entry gives the same
        // letters as plain conversion.
        dir.file("mapped.txt", "Dzordz\tЏорџ\n"
                               "nadzor\tнадзор\n");
        dir.file("second-tab.txt", "word\n"
                                   "# a comment\n"
                                   "a\tб\tв\n");
        dir.file("empty-side.txt", "\tЏорџ\n");
        // The byte FF occurs nowhere in UTF-8. A valid first line comes before it, so the expected
        // number is 2 and the whole dictionary is refused although its first entry is good.
        dir.file("not-utf8.txt", "good\nbad\xFF\n");
        // An entry is a single word. Without a tab this line would be a word to keep, and the
        // space inside it makes it invalid.
        dir.file("space.txt", "two words\n");
        made = true;
    }
    // A reference into the static object above. With a local temp_dir it would refer to a string
    // that is already destroyed.
    return dir.path;
}

// Runs one row after replacing the placeholders in its arguments and in both expected outputs. The
// input, the environment and the status go through as written, so "%P" or "%D" in a row's stdin_
// reaches the program unchanged.
void expect_lat2cyr_row(const cli_row &row, run_request request = {})
{
    const std::string &dir = dictionary_dir();
    // The row belongs to a constant table, so the expansion works on a copy.
    cli_row expanded = row;
    for (std::string &arg : expanded.args)
        arg = expand(arg, dir);
    expanded.stdout_ = expand(row.stdout_, dir);
    expanded.stderr_ = expand(row.stderr_, dir);
    expect_row(program, expanded, request);
}

// Joins the given number of copies of the text. Zero copies or an empty text give an empty string.
std::string repeated(const std::string &text, size_t times)
{
    std::string all;
    // Allocates once for the whole result. The long PO row repeats 68 bytes of po_start 100000
    // times, which makes 6800000 bytes of input.
    all.reserve(text.size() * times);
    for (size_t i = 0; i < times; i++)
        all += text;
    return all;
}

// The complete help output, compared byte for byte. The literals are joined by the compiler, so a
// line of output ends only at "\n" and not where the source line breaks. A changed option or a
// changed wrap in the program needs the same change here. The "%P" in the usage line is still
// unexpanded and is replaced when a row runs.
const std::string help_text = expected_help(
    "Usage: %P [OPTION]... [-i FILE...]\n",
    "Recode Serbian text from Latin to Cyrillic script.\n"
    "The input text is read from standard input.  The converted text is "
    "output to\n"
    "standard output.\n"
    "\n"
    "Conversion:\n"
    "  -i, --in-place              convert each file named after the options "
    "in\n"
    "                                place, instead of standard input\n"
    "      --po                    the input is a PO file: convert only the\n"
    "                                translations\n"
    "      --xml                   the input is an XML or HTML document: "
    "convert\n"
    "                                only its text\n"
    "      --man                   the input is the roff source of a manual "
    "page:\n"
    "                                keep its requests, escapes and commands\n"
    "      --dictionary=FILE       add the entries of FILE to the word lists: "
    "a word\n"
    "                                kept Latin, or latin TAB cyrillic; may "
    "be\n"
    "                                given more than once\n"
    "      --keep-acronyms         keep every word in capital letters (an "
    "acronym)\n"
    "                                in Latin script\n"
    "      --keep-english          keep every English word that is no Serbian "
    "word\n"
    "                                in Latin script\n"
    "\n"
    "Informative output:\n"
    "  -h, --help                  display this help and exit\n"
    "  -V, --version               output version information and exit\n"
    "\n");

// The author's name is a parameter because its spelling depends on the locale: the rows expect "ć"
// under C.UTF-8 and a plain "c" under LC_ALL=C, whose ASCII has no such letter.
std::string version_text(const std::string &author)
{
    return expected_version("lat2cyr", "2026", "Written by " + author + ".\n");
}

// Fixes the locale for a row, so its result does not depend on the environment of whoever runs the
// tests. Like the other strings here it must be defined above the tables: objects in one source
// file are initialized in order of definition, and the rows copy these strings when they are
// built.
const std::string utf8 = "LC_ALL=C.UTF-8";
// Follows the errors about options: unknown ones, a missing or unwanted argument, and two modes at
// once. The "too many arguments" rows and the errors about dictionaries expect no such line.
const std::string try_help = "Try '%P --help' for more information.\n";

// The rows of every table below, with "%P" and "%D" expanded, each
// skipped when the locale that it names cannot be made here.
class Lat2cyrCommandLine : public translitor_test::translitor_table {};

// One test body serves each table that is instantiated below. The first argument of
// INSTANTIATE_TEST_SUITE_P keeps the tables apart, so MarkupInText can stand both in Formats and
// in XmlDocument, but within one table a name must be unique. The rows use designated
// initializers, which C++ wants in the order of the members: name, args, env, stdin_, stdout_,
// stderr_, status.
TEST_P(Lat2cyrCommandLine, Runs)
{
    expect_lat2cyr_row(GetParam());
}

// clang-format off
const cli_row command_rows[] = {
    {.name = "Help", .args = {"--help"}, .env = {utf8}, .stdout_ = help_text},
    {.name = "HelpShort", .args = {"-h"}, .env = {utf8}, .stdout_ = help_text},
    {.name = "HelpBeatsOperands", .args = {"x", "--help"}, .env = {utf8},
     .stdout_ = help_text},
    {.name = "HelpBeatsMissingDictionary",
     .args = {"--dictionary=/nonexistent", "-h"}, .env = {utf8},
     .stdout_ = help_text},
    {.name = "Version", .args = {"--version"}, .env = {utf8},
     .stdout_ = version_text("Dragana Petrović")},
    {.name = "VersionInAscii", .args = {"-V"}, .env = {"LC_ALL=C"},
     .stdout_ = version_text("Dragana Petrovic")},
    {.name = "VersionBeatsHelp", .args = {"-h", "--vers", "x"}, .env = {utf8},
     .stdout_ = version_text("Dragana Petrović")},
    {.name = "Operand", .args = {"input.txt"}, .env = {utf8},
     .stdin_ = "Ljubav\n", .stderr_ = "%P: too many arguments\n", .status = 1},
    {.name = "Dash", .args = {"-"}, .env = {utf8}, .stdin_ = "Ljubav\n",
     .stderr_ = "%P: too many arguments\n", .status = 1},
    {.name = "OperandAfterPo", .args = {"--po", "x"}, .env = {utf8},
     .stderr_ = "%P: too many arguments\n", .status = 1},
    {.name = "DoubleDashAlone", .args = {"--"}, .env = {utf8},
     .stdin_ = "Ljubav\n", .stdout_ = "Љубав\n"},
    {.name = "UnknownOption", .args = {"-q"}, .env = {utf8},
     .stderr_ = "%P: invalid option -- 'q'\n" + try_help, .status = 1},
    {.name = "UnknownLongOption", .args = {"--quiet"}, .env = {utf8},
     .stderr_ = "%P: unrecognized option '--quiet'\n" + try_help, .status = 1},
    {.name = "DictionaryWithoutFile", .args = {"--dictionary"}, .env = {utf8},
     .stderr_ = "%P: option '--dictionary' requires an argument\n" + try_help,
     .status = 1},
    {.name = "PoTakesNoArgument", .args = {"--po=yes"}, .env = {utf8},
     .stderr_ = "%P: option '--po' doesn't allow an argument\n" + try_help,
     .status = 1},
    {.name = "AbbreviatedOptions", .args = {"--p", "--dict=%D/kept.txt"},
     .env = {utf8}, .stdin_ = "msgstr \"Ljubav, konj\"\n",
     .stdout_ = "msgstr \"Ljubav, коњ\"\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, Lat2cyrCommandLine,
                         testing::ValuesIn(command_rows), case_name<cli_row>);

// The input's format: one mode at a time, and a note when plain input
// starts like a format that has a mode of its own. The note changes no
// byte of the output.
const std::string po_start =
    "# Serbian translation\n#\nmsgid \"\"\nmsgstr \"\"\n\nmsgid \"a\"\n"
    "msgstr \"reč\"\n";
// What plain mode makes of po_start: the keywords and the comment are treated as words like any
// other, so "msgid" becomes "мсгид". The --po row expects the same input to change only in "reč".
// Both strings must be edited together, since the long row repeats each of them the same number of
// times.
const std::string po_as_text =
    "# Сербиан транслатион\n#\nмсгид \"\"\nмсгстр \"\"\n\nмсгид \"a\"\n"
    "мсгстр \"реч\"\n";
// Each of its three lines has something that plain mode converts and --man must keep: the text of
// the comment, the "LS" after .TH, and the "\\fP" that otherwise turns into "\\фП". The word
// "ispisuje" is ordinary text and is converted in both modes.
const std::string page = ".\\\" komentar\n.TH LS 1\n\\fBls\\fP ispisuje\n";
// Expected when the first entry has only comment lines before it, as in po_start. With the line
// "Tekst" in front of the msgid the TextBeforeMsgid row expects no note, although the keyword is
// there.
const std::string po_note = "%P: the input looks like a PO file; --po "
                            "converts only its translations\n";
// Expected for an XML declaration and also for an HTML document type, the latter even after a byte
// order mark and an empty line. An ordinary tag such as "<b>" at the start does not bring it.
const std::string xml_note = "%P: the input looks like an XML document; "
                             "--xml converts only its text\n";
// Expected when .TH comes after a roff comment, as in page. After a line of text, as in the
// TextBeforeTitle row, .TH brings no note.
const std::string man_note = "%P: the input looks like a manual page; --man "
                             "keeps its requests and escapes\n";

// clang-format off
const cli_row format_rows[] = {
    {.name = "PoInPlainMode", .env = {utf8}, .stdin_ = po_start,
     .stdout_ = po_as_text, .stderr_ = po_note},
    {.name = "PoInPoMode", .args = {"--po"}, .env = {utf8}, .stdin_ = po_start,
     .stdout_ = "# Serbian translation\n#\nmsgid \"\"\nmsgstr \"\"\n\n"
                "msgid \"a\"\nmsgstr \"реч\"\n"},
    // Once, from the start of the input, also when the threads convert it.
    {.name = "PoInPlainModeLong", .env = {utf8},
     .stdin_ = repeated(po_start, 100000),
     .stdout_ = repeated(po_as_text, 100000), .stderr_ = po_note},
    {.name = "XmlDeclaration", .env = {utf8},
     .stdin_ = "<?xml version=\"1.0\"?>\n<p>reč</p>\n",
     .stdout_ = "<?xml version=\"1.0\"?>\n<p>реч</p>\n", .stderr_ = xml_note},
    {.name = "HtmlDocumentType", .env = {utf8},
     .stdin_ = "\xEF\xBB\xBF\n<!DOCTYPE html>\n<p>reč</p>\n",
     .stdout_ = "\xEF\xBB\xBF\n<!DOCTYPE html>\n<p>реч</p>\n",
     .stderr_ = xml_note},
    {.name = "ManualPage", .env = {utf8}, .stdin_ = page,
     .stdout_ = ".\\\" коментар\n.TH ЛС 1\n\\fBls\\фП исписује\n",
     .stderr_ = man_note},
    {.name = "ManualPageInManMode", .args = {"--man"}, .env = {utf8},
     .stdin_ = page,
     .stdout_ = ".\\\" komentar\n.TH LS 1\n\\fBls\\fP исписује\n"},
    // Text that only mentions the formats.
    {.name = "TextBeforeMsgid", .env = {utf8}, .stdin_ = "Tekst\nmsgid \"\"\n",
     .stdout_ = "Текст\nмсгид \"\"\n"},
    {.name = "MarkupInText", .env = {utf8}, .stdin_ = "<b>reč</b>\n",
     .stdout_ = "<b>реч</b>\n"},
    {.name = "TextBeforeTitle", .env = {utf8}, .stdin_ = "reč\n.TH LS 1\n",
     .stdout_ = "реч\n.TH ЛС 1\n"},
    {.name = "PoAndMan", .args = {"--po", "--man"}, .env = {utf8},
     .stdin_ = page,
     .stderr_ = "%P: the options '--po' and '--man' cannot be used "
                "together\n" + try_help,
     .status = 1},
    {.name = "ManAndXml", .args = {"--man", "--xml"}, .env = {utf8},
     .stderr_ = "%P: the options '--xml' and '--man' cannot be used "
                "together\n" + try_help,
     .status = 1},
    {.name = "AllThree", .args = {"--man", "--xml", "--po"}, .env = {utf8},
     .stderr_ = "%P: the options '--po' and '--xml' cannot be used "
                "together\n" + try_help,
     .status = 1},
    {.name = "OneModeTwice", .args = {"--man", "--man"}, .env = {utf8},
     .stdin_ = page,
     .stdout_ = ".\\\" komentar\n.TH LS 1\n\\fBls\\fP исписује\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Formats, Lat2cyrCommandLine,
                         testing::ValuesIn(format_rows), case_name<cli_row>);

// The shipped lists at work, and text that is no Serbian word.
// clang-format off
const cli_row text_rows[] = {
    {.name = "Letters", .env = {utf8}, .stdin_ = "čćđšž ČĆĐŠŽ\n",
     .stdout_ = "чћђшж ЧЋЂШЖ\n"},
    {.name = "Digraphs", .env = {utf8},
     .stdin_ = "ljubav konj džep LJUBAV Njiva DŽEP\n",
     .stdout_ = "љубав коњ џеп ЉУБАВ Њива ЏЕП\n"},
    {.name = "DigraphsOfTwoLetters", .env = {utf8},
     .stdin_ = "nadživeti injekcija konjunkcija\n",
     .stdout_ = "надживети инјекција конјункција\n"},
    {.name = "LatinStaysLatin", .env = {utf8},
     .stdin_ = "Otvori %s i %1$d, {name}, ${var}, <b>&amp;</b>, "
               "https://example.org/a i pera@example.org, /etc/passwd, "
               "x86_64, GNOME, Wi-Fi\n",
     .stdout_ = "Отвори %s и %1$d, {name}, ${var}, <b>&amp;</b>, "
                "https://example.org/a и pera@example.org, /etc/passwd, "
                "x86_64, GNOME, Wi-Fi\n"},
    // The attributes that hold human text are text; the rest of a tag is
    // kept.
    {.name = "TextAttributes", .env = {utf8},
     .stdin_ = "<img alt=\"Slika reči\" src=\"slika.png\"/> "
               "<a href=\"x\" title=\"Otvori datoteku\">veza</a>\n",
     .stdout_ = "<img alt=\"Слика речи\" src=\"slika.png\"/> "
                "<a href=\"x\" title=\"Отвори датотеку\">веза</a>\n"},
    {.name = "NoLineEndAtTheEnd", .env = {utf8}, .stdin_ = "prvi\ndrugi",
     .stdout_ = "први\nдруги"},
    {.name = "Empty", .env = {utf8}},
    // Bytes that are not UTF-8 pass through; the letters around them are
    // still converted, as translitor passes them.
    {.name = "MalformedUtf8", .env = {utf8},
     .stdin_ = "Lj\xFFub\xC3"
               "av \xE2\x82 nj\xC0\xAF\n",
     .stdout_ = "Љ\xFFуб\xC3"
                "ав \xE2\x82 њ\xC0\xAF\n"},
    {.name = "NulBytes", .env = {utf8}, .stdin_ = std::string("nj\0lj\n", 6),
     .stdout_ = std::string("њ\0љ\n", 6)},
    {.name = "CyrillicPassesThrough", .env = {utf8},
     .stdin_ = "Љубав i ljubav\n", .stdout_ = "Љубав и љубав\n"},
    {.name = "PercentBeforeAWord", .env = {utf8},
     .stdin_ = "Napredak: 50% završeno\n",
     .stdout_ = "Напредак: 50% завршено\n"},
    {.name = "NoWordInTwoScripts", .env = {utf8},
     .stdin_ = "\\NNN i x%dana\n", .stdout_ = "\\NNN и x%dana\n"},
    {.name = "AccentMarksStay", .env = {utf8},
     .stdin_ = "ko\xCC\x82"
               "d i grȁd\n",
     .stdout_ = "ко\xCC\x82"
                "д и гра\xCC\x8F"
                "д\n"},
    {.name = "AcronymsConverted", .env = {utf8},
     .stdin_ = "HTML i GMT, XVI vek\n", .stdout_ = "ХТМЛ и ГМТ, XVI век\n"},
    {.name = "KeepAcronyms", .args = {"--keep-acronyms"}, .env = {utf8},
     .stdin_ = "HTML i GMT, XVI vek\n", .stdout_ = "HTML и GMT, XVI век\n"},
    {.name = "DictionaryDigraphs", .env = {utf8},
     .stdin_ = "anjon, vanjedarni, konjugovan, Andžej; konj\n",
     .stdout_ = "анјон, ванједарни, конјугован, Анджеј; коњ\n"},
    {.name = "DictionaryFormsWithEnglishPairs", .env = {utf8},
     .stdin_ = "višeetažni reemitovanje interregionalni transsibirski "
               "vannastavni\n",
     .stdout_ = "вишеетажни реемитовање интеррегионални транссибирски "
                "ваннаставни\n"},
    {.name = "EnglishWordsInQuotes", .env = {utf8},
     .stdin_ = "„left“, \"root\" i left\n",
     .stdout_ = "„left“, \"root\" и лефт\n"},
    {.name = "EnglishRun", .env = {utf8},
     .stdin_ = "Izaberite saved presets ovde\n",
     .stdout_ = "Изаберите saved presets овде\n"},
    {.name = "ShortEnglishLine", .env = {utf8},
     .stdin_ = "Open the file\nreka\n", .stdout_ = "Open the file\nрека\n"},
    {.name = "EnglishNameAndCaseEndings", .env = {utf8},
     .stdin_ = "Zaglavlje X-Frame-Options, Linux-u i %s-om\n",
     .stdout_ = "Заглавље X-Frame-Options, Linux-у и %s-ом\n"},
    {.name = "EnglishWordsConverted", .env = {utf8},
     .stdin_ = "left i save, top i HTML\n",
     .stdout_ = "лефт и саве, топ и ХТМЛ\n"},
    {.name = "KeepEnglish", .args = {"--keep-english"}, .env = {utf8},
     .stdin_ = "left i save, top i HTML\n",
     .stdout_ = "left и саве, топ и ХТМЛ\n"},
    {.name = "KeepEnglishAndAcronyms",
     .args = {"--keep-english", "--keep-acronyms"}, .env = {utf8},
     .stdin_ = "left i save, top i HTML\n",
     .stdout_ = "left и саве, топ и HTML\n"},
         {.name = "MessagesKeepTheirSyntax", .env = {utf8},
     .stdin_ = "{n, plural, one {# datoteka} other {# datoteka}}\n"
               "{ $n ->\n    [one] jedna\n   *[other] { $n } stavki\n}\n",
     .stdout_ = "{n, plural, one {# датотека} other {# датотека}}\n"
                "{ $n ->\n    [one] једна\n   *[other] { $n } ставки\n}\n"},
    {.name = "PlaceholdersAndKeysWithKeepAcronyms",
     .args = {"--keep-acronyms"}, .env = {utf8},
     .stdin_ = "%L1 i $(NAME), `make` i Ctrl+S, HTML i DOMEN\\vaše\n",
     .stdout_ = "%L1 и $(NAME), `make` и Ctrl+S, HTML и DOMEN\\ваше\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Text, Lat2cyrCommandLine, testing::ValuesIn(text_rows),
                         case_name<cli_row>);

// clang-format off
const cli_row dictionary_rows[] = {
    {.name = "KeptWords", .args = {"--dictionary=%D/kept.txt"}, .env = {utf8},
     .stdin_ = "Ljubav i Njegoš, ljubav\n",
     .stdout_ = "Ljubav и Njegoš, љубав\n"},
    {.name = "Mappings", .args = {"--dictionary", "%D/mapped.txt"},
     .env = {utf8}, .stdin_ = "Dzordz i nadzor\n",
     .stdout_ = "Џорџ и надзор\n"},
    {.name = "WithoutTheOption", .env = {utf8}, .stdin_ = "Dzordz i Ljubav\n",
     .stdout_ = "Дзордз и Љубав\n"},
    {.name = "Repeated",
     .args = {"--dictionary=%D/kept.txt", "--dictionary=%D/mapped.txt"},
     .env = {utf8}, .stdin_ = "Ljubav i Dzordz\n",
     .stdout_ = "Ljubav и Џорџ\n"},
    {.name = "Missing", .args = {"--dictionary=%D/missing.txt"}, .env = {utf8},
     .stdin_ = "Ljubav\n",
     .stderr_ = "%P: cannot read the dictionary \"%D/missing.txt\": No "
                "such file or directory\n",
     .status = 1},
    {.name = "Directory", .args = {"--dictionary=%D"}, .env = {utf8},
     .stdin_ = "Ljubav\n",
     .stderr_ = "%P: cannot read the dictionary \"%D\": Is a directory\n",
     .status = 1},
    // The first bad dictionary ends the program, after the good ones.
    {.name = "SecondOfTwoMissing",
     .args = {"--dictionary=%D/kept.txt", "--dictionary=%D/missing.txt"},
     .env = {utf8}, .stdin_ = "Ljubav\n",
     .stderr_ = "%P: cannot read the dictionary \"%D/missing.txt\": No "
                "such file or directory\n",
     .status = 1},
    {.name = "SecondTab", .args = {"--dictionary=%D/second-tab.txt"},
     .env = {utf8}, .stdin_ = "Ljubav\n",
     .stderr_ = "%P: %D/second-tab.txt:3: not a valid entry\n", .status = 1},
    {.name = "EmptySide", .args = {"--dictionary=%D/empty-side.txt"},
     .env = {utf8}, .stdin_ = "Ljubav\n",
     .stderr_ = "%P: %D/empty-side.txt:1: not a valid entry\n", .status = 1},
    {.name = "NotUtf8", .args = {"--dictionary=%D/not-utf8.txt"}, .env = {utf8},
     .stdin_ = "Ljubav\n",
     .stderr_ = "%P: %D/not-utf8.txt:2: not a valid entry\n", .status = 1},
    {.name = "SpaceInsideAWord", .args = {"--dictionary=%D/space.txt"},
     .env = {utf8}, .stdin_ = "Ljubav\n",
     .stderr_ = "%P: %D/space.txt:1: not a valid entry\n", .status = 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Dictionary, Lat2cyrCommandLine,
                         testing::ValuesIn(dictionary_rows),
                         case_name<cli_row>);

// A small PO file: only the translations change, the header's language
// becomes sr.
const std::string po_header = "# Serbian translation.\n"
                              "#\n"
                              "msgid \"\"\n"
                              "msgstr \"\"\n"
                              "\"Project-Id-Version: demo 1.0\\n\"\n";
// Comes after the Language line, which the Catalogue row puts between po_header and this string
// because it is the one header line that differs between input and output. The formula is wrapped
// in the middle over two quoted lines and must come back unchanged. The empty line at the end
// closes the header entry, so the entries can follow directly.
const std::string po_plural_forms =
    "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : "
    "n%10>=2 && \"\n"
    "\"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n"
    "\n";
// Puts the places that must stay Latin next to those that change: extracted comments, references,
// flags, msgctxt, msgid_plural and a previous msgid. The word "ljubav" occurs twice on purpose,
// once in the "#|" comment and once between escaped quotes on a continuation line of the last
// msgstr.
const std::string po_entries_latin =
    "#. Translators: a file name follows.\n"
    "#: src/main.c:12\n"
    "#, c-format\n"
    "msgid \"Cannot open %s\"\n"
    "msgstr \"Ne mogu da otvorim %s\"\n"
    "\n"
    "msgctxt \"menu\"\n"
    "msgid \"Open\"\n"
    "msgstr \"Otvori\"\n"
    "\n"
    "#, c-format\n"
    "msgid \"%d file\"\n"
    "msgid_plural \"%d files\"\n"
    "msgstr[0] \"%d datoteka\"\n"
    "msgstr[1] \"%d datoteke\"\n"
    "msgstr[2] \"%d datoteka\"\n"
    "\n"
    "#| msgid \"ljubav\"\n"
    "msgid \"Save {name} to <b>%1$s</b>?\\n\"\n"
    "msgstr \"Sačuvati {name} u <b>%1$s</b>?\\n\"\n"
    "\"Džep: \\\"ljubav\\\"\\t\"\n";
// Differs from the Latin entries only inside msgstr strings. Of the two "ljubav" only the one in
// the continuation line becomes "љубав", with its escaped quotes and "\\t" intact. Placeholders
// and tags inside a translation stay as well: "{name} u <b>%1$s</b>" gives "{name} у <b>%1$s</b>".
// An edit to one of the two strings needs the matching edit in the other.
const std::string po_entries_cyrillic =
    "#. Translators: a file name follows.\n"
    "#: src/main.c:12\n"
    "#, c-format\n"
    "msgid \"Cannot open %s\"\n"
    "msgstr \"Не могу да отворим %s\"\n"
    "\n"
    "msgctxt \"menu\"\n"
    "msgid \"Open\"\n"
    "msgstr \"Отвори\"\n"
    "\n"
    "#, c-format\n"
    "msgid \"%d file\"\n"
    "msgid_plural \"%d files\"\n"
    "msgstr[0] \"%d датотека\"\n"
    "msgstr[1] \"%d датотеке\"\n"
    "msgstr[2] \"%d датотека\"\n"
    "\n"
    "#| msgid \"ljubav\"\n"
    "msgid \"Save {name} to <b>%1$s</b>?\\n\"\n"
    "msgstr \"Сачувати {name} у <b>%1$s</b>?\\n\"\n"
    "\"Џеп: \\\"љубав\\\"\\t\"\n";

// clang-format off
const cli_row po_rows[] = {
    {.name = "Catalogue", .args = {"--po"}, .env = {utf8},
     .stdin_ = po_header + "\"Language: sr@latin\\n\"\n" + po_plural_forms +
         po_entries_latin,
     .stdout_ = po_header + "\"Language: sr\\n\"\n" + po_plural_forms +
         po_entries_cyrillic},
    // Without --po the whole file is text: msgid and comments change too.
    {.name = "WithoutTheOption", .env = {utf8},
     .stdin_ = "msgid \"konj\"\nmsgstr \"konj\"\n",
     .stdout_ = "мсгид \"коњ\"\nмсгстр \"коњ\"\n"},
    {.name = "OtherLanguageStays", .args = {"--po"}, .env = {utf8},
     .stdin_ = "msgid \"\"\nmsgstr \"\"\n\"Language: hr\\n\"\n",
     .stdout_ = "msgid \"\"\nmsgstr \"\"\n\"Language: hr\\n\"\n"},
    {.name = "ByteOrderMarkBeforeHeader", .args = {"--po"}, .env = {utf8},
     .stdin_ = "\xEF\xBB\xBFmsgid \"\"\nmsgstr \"\"\n"
               "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
               "\"Language: sr@latin\\n\"\n",
     .stdout_ = "\xEF\xBB\xBFmsgid \"\"\nmsgstr \"\"\n"
                "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                "\"Language: sr\\n\"\n"},
    {.name = "WrappedMessageAsWhole", .args = {"--po"}, .env = {utf8},
     .stdin_ = "msgid \"x\"\nmsgstr \"Pogledajte <a \"\n"
               "\"href='x'>politika</a> i \"\n\"<b>/etc/\"\n\"fstab</b>\"\n",
     .stdout_ = "msgid \"x\"\nmsgstr \"Погледајте <a \"\n"
                "\"href='x'>политика</a> и \"\n\"<b>/etc/\"\n\"fstab</b>\"\n"},
    {.name = "TextAttributeInMessage", .args = {"--po"}, .env = {utf8},
     .stdin_ = "msgid \"x\"\nmsgstr \"<img alt='Slika reči' src='slika.png'/>"
               " <a title=\\\"Otvori\\\" href=\\\"x\\\">veza</a>\"\n",
     .stdout_ = "msgid \"x\"\nmsgstr \"<img alt='Слика речи' src='slika.png'/>"
                " <a title=\\\"Отвори\\\" href=\\\"x\\\">веза</a>\"\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(PoFile, Lat2cyrCommandLine, testing::ValuesIn(po_rows),
                         case_name<cli_row>);

// A Mallard page: its markup, the language it names and the content of its
// elements of computer text stay; its text is converted; the same input
// without the option is text, whose tag names stay too.
const std::string mallard_latin =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<page xmlns=\"http://projectmallard.org/1.0/\" type=\"topic\"\n"
    "      id=\"files-copy\" xml:lang=\"sr-Latn\">\n"
    "<!-- Napomena: ne prevoditi -->\n"
    "<title>Umnožite datoteke</title>\n"
    "<p>Pritisnite <key>Ctrl</key> ili\n"
    "pokrenite <cmd>cp izvor odredište</cmd> u <app>Terminalu</app>.</p>\n"
    "<p>Right-click and select <gui>Copy</gui>, or press\n"
    " the keys.</p>\n"
    "</page>\n";
// The language goes from "sr-Latn" to "sr". The words inside cmd stay, even "izvor odredište",
// while those inside app are converted to "Терминалу". The last paragraph is English and must stay
// whole, although a gui element and a line break divide it.
const std::string mallard_cyrillic =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<page xmlns=\"http://projectmallard.org/1.0/\" type=\"topic\"\n"
    "      id=\"files-copy\" xml:lang=\"sr\">\n"
    "<!-- Napomena: ne prevoditi -->\n"
    "<title>Умножите датотеке</title>\n"
    "<p>Притисните <key>Ctrl</key> или\n"
    "покрените <cmd>cp izvor odredište</cmd> у <app>Терминалу</app>.</p>\n"
    "<p>Right-click and select <gui>Copy</gui>, or press\n"
    " the keys.</p>\n"
    "</page>\n";

// clang-format off
const cli_row xml_rows[] = {
    {.name = "MallardPage", .args = {"--xml"}, .env = {utf8},
     .stdin_ = mallard_latin, .stdout_ = mallard_cyrillic},
    {.name = "MarkupInText", .env = {utf8},
     .stdin_ = "<para>Kliknite <guibutton>Sačuvaj</guibutton></para> "
               "<ime datoteke>\n",
     .stdout_ = "<para>Кликните <guibutton>Сачувај</guibutton></para> "
                "<име датотеке>\n"},
    {.name = "MalformedKeepsEveryByte", .args = {"--xml"}, .env = {utf8},
     .stdin_ = "<p>a < b</p><!-- reč", .stdout_ = "<p>а < б</p><!-- reč"},
    {.name = "XmlTakesNoArgument", .args = {"--xml=yes"}, .env = {utf8},
     .stderr_ = "%P: option '--xml' doesn't allow an argument\n" + try_help,
     .status = 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(XmlDocument, Lat2cyrCommandLine,
                         testing::ValuesIn(xml_rows), case_name<cli_row>);

// Locales whose encoding is not UTF-8: the text goes to UTF-8 and back.
using translitor_test::encode;

// ISO-8859-5 has the Serbian Cyrillic letters but not Latin letters such as "č" or "đ". The inputs
// of these rows are therefore plain ASCII, and only the expected output goes through encode.
const std::string iso = "LC_ALL=translitor.ISO-8859-5";
// GB18030 can encode all of Unicode, so its row can use "Džep, čaša i đak" as input. In the row
// with invalid input the byte 81 starts a multibyte character that a line feed cannot continue.
// The line before it must still come out converted, followed by the error and status 1.
const std::string gb = "LC_ALL=translitor.GB18030";
// The C library looks for the two locales above in this directory, so each row that names one of
// them must pass this entry too. TEST_LOCALE_DIR has to be a string literal, because it is joined
// to "LOCPATH=" at compile time. The row with LC_ALL=C does without it, as that locale is built
// in.
const std::string locpath = "LOCPATH=" TEST_LOCALE_DIR;

// clang-format off
const cli_row locale_rows[] = {
    {.name = "Iso88595", .env = {iso, locpath},
     .stdin_ = "Ljubav i konj\nnjiva\n",
     .stdout_ = encode("Љубав и коњ\nњива\n", "ISO-8859-5")},
    {.name = "Iso88595Po", .args = {"--po"}, .env = {iso, locpath},
     .stdin_ = "msgid \"\"\nmsgstr \"\"\n\"Language: sr@latin\\n\"\n\n"
               "msgid \"x\"\nmsgstr \"konj\"\n",
     .stdout_ = "msgid \"\"\nmsgstr \"\"\n\"Language: sr\\n\"\n\nmsgid \"x\"\n"
                "msgstr \"" + encode("коњ", "ISO-8859-5") + "\"\n"},
    {.name = "Gb18030", .env = {gb, locpath},
     .stdin_ = encode("Džep, čaša i đak\n", "GB18030"),
     .stdout_ = encode("Џеп, чаша и ђак\n", "GB18030")},
    // The run of lines is redone line by line from the state at its start,
    // not from where its first piece, cut inside the long word, left it.
    {.name = "Gb18030LongLineBeforeInvalidInput", .env = {gb, locpath},
     .stdin_ = "konj " + std::string(70000, 'b') + " konj\n\x81\n",
     .stdout_ = encode("коњ " + std::string(70000, 'b') + " коњ\n", "GB18030"),
     .stderr_ = "%P: input is not valid in \"GB18030\" encoding: Invalid or "
                "incomplete multibyte or wide character\n",
     .status = 1},
    // Cyrillic has no room in ASCII.
    {.name = "AsciiOutput", .env = {"LC_ALL=C"}, .stdin_ = "x86_64\nkonj\n",
     .stdout_ = "x86_64\n",
     .stderr_ = "%P: error while converting from \"UTF-8\" encoding to "
                "\"ANSI_X3.4-1968\" encoding: Invalid or incomplete "
                "multibyte or wide character\n"
                "%P: the locale's encoding is ASCII; for UTF-8 text, run it "
                "with LC_ALL=C.UTF-8\n",
     .status = 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Locales, Lat2cyrCommandLine,
                         testing::ValuesIn(locale_rows), case_name<cli_row>);

// The package's own Serbian messages, through translitor and back through
// lat2cyr: the lines without Latin letters in them come back whole.
std::string cyrillic_lines_of_catalogue(const std::string &path)
{
    // Collects the original pieces, one per line, and uses the stripped copy only to decide.
    // "Употреба: %s [ОПЦИЈА]" has no Latin letter once "%s" is removed, so it is taken with its
    // placeholder, which both programs must then carry through.
    std::string lines;
    for (const std::string &piece : po_translations(path)) {
        // printf placeholders are Latin that the text carries anyway.
        std::string letters = piece;
        // Each search begins again at the front of the string, so a placeholder formed by joining
        // the text around a removed one is removed too. The inner loop ends because each round
        // shortens the string.
        for (const char *placeholder : {"%s", "%d", "%lu"})
            for (size_t at;
                 (at = letters.find(placeholder)) != std::string::npos;)
                letters.erase(at, strlen(placeholder));
        // The search works on bytes, and the bytes of Cyrillic letters in UTF-8 are all above
        // ASCII, so they cannot match. The backslash is in the set so that a piece with an escape
        // is left out even when no letter follows it, as in an escaped quote.
        if (!piece.empty() &&
            letters.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "abcdefghijklmnopqrstuvwxyz\\") ==
                std::string::npos)
            lines += piece + "\n";
    }
    // Empty when no piece qualifies, a case that the caller must rule out.
    return lines;
}

// Input and expected output are the same string: translitor turns the lines into Latin script and
// lat2cyr has to restore each byte. A digraph resolved wrongly on the way back, such as "нј" for
// "њ", shows as a difference.
TEST(Lat2cyrRoundTrip, PackageCatalogueThroughBothPrograms)
{
    std::string lines = cyrillic_lines_of_catalogue(PACKAGE_PO_DIR "/sr.po");
    // Guards against a test that proves nothing: with no lines collected, empty input would give
    // empty output and the comparison would pass. A known line must be there, and ASSERT ends the
    // test before the programs run if it is not.
    ASSERT_NE(lines.find("Употреба: %s [ОПЦИЈА]\n"), std::string::npos)
        << "the usage line is missing from " << lines;
    // With "bash -c" the arguments after the command become $0 and $1, here the paths of
    // translitor and lat2cyr. They are quoted in the command, so a path with spaces stays one
    // word. The pipeline's status is that of lat2cyr, its last program; a failure of translitor
    // would have to show in the output.
    cli_row row = {.name = "RoundTrip",
                   .args = {"-c", "\"$0\" | \"$1\"", TRANSLITOR_BIN, program},
                   .env = {utf8},
                   .stdin_ = lines,
                   .stdout_ = lines};
    // Goes straight to expect_row, without the expansion that the tables get. The messages are
    // full of printf placeholders, and the catalogue's text must be compared exactly as it was
    // read.
    expect_row("/bin/bash", row);
}

// The word sets beside a copy of the program, missing or damaged: the
// program names the file and ends before reading its input.
struct word_set_case {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char *name;
    const char *content; // null: no file
    const char *message; // after "PROGRAM: "; %F is the file
};

// Holds no state: each case builds its own tree in the test body, so the cases cannot affect one
// another.
class Lat2cyrWordSetFile : public testing::TestWithParam<word_set_case> {};

// Rebuilds the layout of an installation, bin beside share/lexora-tools, in a fresh directory and
// runs the copied program there. This way the word-set file can be absent or broken without
// touching the files of the build.
TEST_P(Lat2cyrWordSetFile, EndsTheProgram)
{
    const word_set_case &c = GetParam();
    temp_dir tree;
    std::string data = tree.path + "/share/lexora-tools";
    std::filesystem::create_directories(tree.path + "/bin");
    std::filesystem::create_directories(data);
    std::string copy = tree.path + "/bin/lat2cyr";
    std::filesystem::copy_file(program, copy);
    // Going up twice from the program gives the root of the build's tree: /x/bin/lat2cyr leads to
    // /x, and the data is then in /x/share/lexora-tools. The test depends on the build keeping
    // this layout.
    std::string built =
        std::filesystem::path(program).parent_path().parent_path().string() +
        "/share/lexora-tools/";
    // The other two lists are copied intact, which leaves lat2cyr-words.bin as the only file that
    // can cause the error.
    for (const char *list : {"lat2cyr-digraphs", "lat2cyr-latin"})
        std::filesystem::copy_file(built + list, data + "/" + list);
    // The program finds its data by the path from its own directory, and
    // names the file by where it is installed.
    std::string file = std::filesystem::canonical(tree.path).string() +
                       "/share/lexora-tools/lat2cyr-words.bin";
    // A null pointer means that no file is made, which is different from an empty string, which
    // would make an empty file.
    if (c.content)
        tree.file("share/lexora-tools/lat2cyr-words.bin", c.content);
    run_request request;
    request.program = copy;
    // Ordinary text that would be converted in a working installation. The empty output expected
    // below shows that the program stopped before writing anything.
    request.input = "tekst\n";
    run_result r = run(request);
    std::string message = c.message;
    // Each message in the table must contain "%F". Without it find returns npos and replace throws
    // std::out_of_range. Only the first occurrence is replaced.
    message.replace(message.find("%F"), 2, file);
    EXPECT_EQ(r.out, "");
    // Two forms of the path meet in this line: the program names itself as it was started, while
    // the data file appears under its canonical path. They differ when the temporary directory is
    // reached through a symbolic link.
    EXPECT_EQ(r.err, copy + ": " + message + "\n");
    EXPECT_EQ(r.status, 1);
}

// The two cases fail at different points. The missing file cannot be opened, so the system's
// reason ends the message; the damaged one can be read but its content is refused.
const word_set_case word_set_cases[] = {
    {"Missing", nullptr,
     "cannot read the word-set file \"%F\": No such file or directory"},
    {"Damaged", "LXLEX but not a lexicon",
     "%F: not a word-set file of this version"},
};
// Gives the cases readable names in place of numbers, for example
// Lat2cyr/Lat2cyrWordSetFile.EndsTheProgram/Missing, which also serve to select a single case with
// a filter.
std::string word_set_name(const testing::TestParamInfo<word_set_case> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, Lat2cyrWordSetFile,
                         testing::ValuesIn(word_set_cases), word_set_name);

} // namespace

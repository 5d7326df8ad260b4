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

const std::string program = LAT2CYR_BIN;

// "%P" stands for the program's path and "%D" for the directory of the
// dictionaries below, in the arguments and in the expected output.
std::string expand(std::string text, const std::string &dictionaries)
{
    for (auto [mark, value] :
         {std::pair<const char *, std::string>{"%P", program},
          {"%D", dictionaries}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 2, value);
    return text;
}

// Dictionaries for the rows, made once.
const std::string &dictionary_dir()
{
    static temp_dir dir;
    static bool made = false;
    if (!made) {
        dir.file("kept.txt", "# words that stay Latin\n"
                             "\n"
                             "Ljubav\n"
                             "Njegoš\n");
        dir.file("mapped.txt", "Dzordz\tЏорџ\n"
                               "nadzor\tнадзор\n");
        dir.file("second-tab.txt", "word\n"
                                   "# a comment\n"
                                   "a\tб\tв\n");
        dir.file("empty-side.txt", "\tЏорџ\n");
        dir.file("not-utf8.txt", "good\nbad\xFF\n");
        dir.file("space.txt", "two words\n");
        made = true;
    }
    return dir.path;
}

void expect_lat2cyr_row(const cli_row &row, run_request request = {})
{
    const std::string &dir = dictionary_dir();
    cli_row expanded = row;
    for (std::string &arg : expanded.args)
        arg = expand(arg, dir);
    expanded.out = expand(row.out, dir);
    expanded.err = expand(row.err, dir);
    expect_row(program, expanded, request);
}

const std::string help_text =
    "Usage: %P [OPTION]\n"
    "\n"
    "Recode Serbian text from Latin to Cyrillic script.\n"
    "The input text is read from standard input.  The converted text is "
    "output to\n"
    "standard output.\n"
    "\n"
    "Conversion:\n"
    "      --po                    the input is a PO file: convert only the\n"
    "                                translations\n"
    "      --dictionary=FILE       add the entries of FILE to the word lists: "
    "a word\n"
    "                                kept Latin, or latin TAB cyrillic; may "
    "be\n"
    "                                given more than once\n"
    "      --keep-acronyms         keep every word in capital letters (an "
    "acronym)\n"
    "                                in Latin script\n"
    "\n"
    "Informative output:\n"
    "  -h, --help                  display this help and exit\n"
    "  -V, --version               output version information and exit\n"
    "\n"
    "Report bugs in the bug tracker at "
    "<https://lexora-tools.example.org/issues>\n"
    "or by email to <bugs@lexora-tools.example.org>.\n";

std::string version_text(const std::string &author)
{
    return "lat2cyr (ORVEN lexora-tools) 0.21\n"
           "Copyright (C) 2026 Lexora Tools contributors.\n"
           "License GPLv3+: GNU GPL version 3 or later "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute "
           "it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n"
           "Written by " +
           author + ".\n";
}

const std::string utf8 = "LC_ALL=C.UTF-8";
const std::string try_help = "Try '%P --help' for more information.\n";

const cli_row command_rows[] = {
    {"Help", {"--help"}, {utf8}, "", help_text, "", 0},
    {"HelpShort", {"-h"}, {utf8}, "", help_text, "", 0},
    {"HelpBeatsOperands", {"x", "--help"}, {utf8}, "", help_text, "", 0},
    {"HelpBeatsMissingDictionary",
     {"--dictionary=/nonexistent", "-h"},
     {utf8},
     "",
     help_text,
     "",
     0},
    {"Version",
     {"--version"},
     {utf8},
     "",
     version_text("Dragana Petrović"),
     "",
     0},
    {"VersionInAscii",
     {"-V"},
     {"LC_ALL=C"},
     "",
     version_text("Dragana Petrovic"),
     "",
     0},
    {"VersionBeatsHelp",
     {"-h", "--vers", "x"},
     {utf8},
     "",
     version_text("Dragana Petrović"),
     "",
     0},
    {"Operand",
     {"input.txt"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: too many arguments\n",
     1},
    {"Dash", {"-"}, {utf8}, "Ljubav\n", "", "%P: too many arguments\n", 1},
    {"OperandAfterPo",
     {"--po", "x"},
     {utf8},
     "",
     "",
     "%P: too many arguments\n",
     1},
    {"DoubleDashAlone", {"--"}, {utf8}, "Ljubav\n", "Љубав\n", "", 0},
    {"UnknownOption",
     {"-q"},
     {utf8},
     "",
     "",
     "%P: invalid option -- 'q'\n" + try_help,
     1},
    {"UnknownLongOption",
     {"--quiet"},
     {utf8},
     "",
     "",
     "%P: unrecognized option '--quiet'\n" + try_help,
     1},
    {"DictionaryWithoutFile",
     {"--dictionary"},
     {utf8},
     "",
     "",
     "%P: option '--dictionary' requires an argument\n" + try_help,
     1},
    {"PoTakesNoArgument",
     {"--po=yes"},
     {utf8},
     "",
     "",
     "%P: option '--po' doesn't allow an argument\n" + try_help,
     1},
    {"AbbreviatedOptions",
     {"--p", "--dict=%D/kept.txt"},
     {utf8},
     "msgstr \"Ljubav, konj\"\n",
     "msgstr \"Ljubav, коњ\"\n",
     "",
     0},
};

class CommandLine : public cli_table {};

TEST_P(CommandLine, OutputAndStatus)
{
    expect_lat2cyr_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, CommandLine, testing::ValuesIn(command_rows),
                         row_name);

// The shipped lists at work, and text that is no Serbian word.
const cli_row text_rows[] = {
    {"Letters", {}, {utf8}, "čćđšž ČĆĐŠŽ\n", "чћђшж ЧЋЂШЖ\n", "", 0},
    {"Digraphs",
     {},
     {utf8},
     "ljubav konj džep LJUBAV Njiva DŽEP\n",
     "љубав коњ џеп ЉУБАВ Њива ЏЕП\n",
     "",
     0},
    {"DigraphsOfTwoLetters",
     {},
     {utf8},
     "nadživeti injekcija konjunkcija\n",
     "надживети инјекција конјункција\n",
     "",
     0},
    {"LatinStaysLatin",
     {},
     {utf8},
     "Otvori %s i %1$d, {name}, ${var}, <b>&amp;</b>, https://example.org/a "
     "i pera@example.org, /etc/passwd, x86_64, GNOME, Wi-Fi\n",
     "Отвори %s и %1$d, {name}, ${var}, <b>&amp;</b>, https://example.org/a "
     "и pera@example.org, /etc/passwd, x86_64, GNOME, Wi-Fi\n",
     "",
     0},
    {"NoLineEndAtTheEnd", {}, {utf8}, "prvi\ndrugi", "први\nдруги", "", 0},
    {"Empty", {}, {utf8}, "", "", "", 0},
    // Bytes that are not UTF-8 pass through; the letters around them are
    // still converted, as translitor passes them.
    {"MalformedUtf8",
     {},
     {utf8},
     "Lj\xFFub\xC3"
     "av \xE2\x82 nj\xC0\xAF\n",
     "Љ\xFFуб\xC3"
     "ав \xE2\x82 њ\xC0\xAF\n",
     "",
     0},
    {"NulBytes",
     {},
     {utf8},
     std::string("nj\0lj\n", 6),
     std::string("њ\0љ\n", 6),
     "",
     0},
    {"CyrillicPassesThrough",
     {},
     {utf8},
     "Љубав i ljubav\n",
     "Љубав и љубав\n",
     "",
     0},
    {"PercentBeforeAWord",
     {},
     {utf8},
     "Napredak: 50% završeno\n",
     "Напредак: 50% завршено\n",
     "",
     0},
    {"NoWordInTwoScripts",
     {},
     {utf8},
     "\\NNN i x%dana\n",
     "\\NNN и x%dana\n",
     "",
     0},
    {"AccentMarksStay",
     {},
     {utf8},
     "ko\xCC\x82"
     "d i grȁd\n",
     "ко\xCC\x82"
     "д и гра\xCC\x8F"
     "д\n",
     "",
     0},
    {"AcronymsConverted",
     {},
     {utf8},
     "HTML i GMT, XVI vek\n",
     "ХТМЛ и ГМТ, XVI век\n",
     "",
     0},
    {"KeepAcronyms",
     {"--keep-acronyms"},
     {utf8},
     "HTML i GMT, XVI vek\n",
     "HTML и GMT, XVI век\n",
     "",
     0},
    {"DictionaryDigraphs",
     {},
     {utf8},
     "anjon, vanjedarni, konjugovan, Andžej; konj\n",
     "анјон, ванједарни, конјугован, Анджеј; коњ\n",
     "",
     0},
    {"DictionaryFormsWithEnglishPairs",
     {},
     {utf8},
     "višeetažni reemitovanje interregionalni transsibirski vannastavni\n",
     "вишеетажни реемитовање интеррегионални транссибирски ваннаставни\n",
     "",
     0},
    {"EnglishWordsInQuotes",
     {},
     {utf8},
     "„left“, \"root\" i left\n",
     "„left“, \"root\" и лефт\n",
     "",
     0},
};

class Text : public cli_table {};

TEST_P(Text, IsConverted)
{
    expect_lat2cyr_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, Text, testing::ValuesIn(text_rows), row_name);

const cli_row dictionary_rows[] = {
    {"KeptWords",
     {"--dictionary=%D/kept.txt"},
     {utf8},
     "Ljubav i Njegoš, ljubav\n",
     "Ljubav и Njegoš, љубав\n",
     "",
     0},
    {"Mappings",
     {"--dictionary", "%D/mapped.txt"},
     {utf8},
     "Dzordz i nadzor\n",
     "Џорџ и надзор\n",
     "",
     0},
    {"WithoutTheOption",
     {},
     {utf8},
     "Dzordz i Ljubav\n",
     "Дзордз и Љубав\n",
     "",
     0},
    {"Repeated",
     {"--dictionary=%D/kept.txt", "--dictionary=%D/mapped.txt"},
     {utf8},
     "Ljubav i Dzordz\n",
     "Ljubav и Џорџ\n",
     "",
     0},
    {"Missing",
     {"--dictionary=%D/missing.txt"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: cannot read the dictionary \"%D/missing.txt\": No such file or "
     "directory\n",
     1},
    {"Directory",
     {"--dictionary=%D"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: cannot read the dictionary \"%D\": Is a directory\n",
     1},
    // The first bad dictionary ends the program, after the good ones.
    {"SecondOfTwoMissing",
     {"--dictionary=%D/kept.txt", "--dictionary=%D/missing.txt"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: cannot read the dictionary \"%D/missing.txt\": No such file or "
     "directory\n",
     1},
    {"SecondTab",
     {"--dictionary=%D/second-tab.txt"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: %D/second-tab.txt:3: not a valid entry\n",
     1},
    {"EmptySide",
     {"--dictionary=%D/empty-side.txt"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: %D/empty-side.txt:1: not a valid entry\n",
     1},
    {"NotUtf8",
     {"--dictionary=%D/not-utf8.txt"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: %D/not-utf8.txt:2: not a valid entry\n",
     1},
    {"SpaceInsideAWord",
     {"--dictionary=%D/space.txt"},
     {utf8},
     "Ljubav\n",
     "",
     "%P: %D/space.txt:1: not a valid entry\n",
     1},
};

class Dictionary : public cli_table {};

TEST_P(Dictionary, AddsToTheLists)
{
    expect_lat2cyr_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, Dictionary,
                         testing::ValuesIn(dictionary_rows), row_name);

// A small PO file: only the translations change, the header's language
// becomes sr.
const std::string po_header = "# Serbian translation.\n"
                              "#\n"
                              "msgid \"\"\n"
                              "msgstr \"\"\n"
                              "\"Project-Id-Version: demo 1.0\\n\"\n";
const std::string po_plural_forms =
    "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : "
    "n%10>=2 && \"\n"
    "\"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n"
    "\n";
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

const cli_row po_rows[] = {
    {"Catalogue",
     {"--po"},
     {utf8},
     po_header + "\"Language: sr@latin\\n\"\n" + po_plural_forms +
         po_entries_latin,
     po_header + "\"Language: sr\\n\"\n" + po_plural_forms +
         po_entries_cyrillic,
     "",
     0},
    // Without --po the whole file is text: msgid and comments change too.
    {"WithoutTheOption",
     {},
     {utf8},
     "msgid \"konj\"\nmsgstr \"konj\"\n",
     "мсгид \"коњ\"\nмсгстр \"коњ\"\n",
     "",
     0},
    {"OtherLanguageStays",
     {"--po"},
     {utf8},
     "msgid \"\"\nmsgstr \"\"\n\"Language: hr\\n\"\n",
     "msgid \"\"\nmsgstr \"\"\n\"Language: hr\\n\"\n",
     "",
     0},
    {"ByteOrderMarkBeforeHeader",
     {"--po"},
     {utf8},
     "\xEF\xBB\xBFmsgid \"\"\nmsgstr \"\"\n"
     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
     "\"Language: sr@latin\\n\"\n",
     "\xEF\xBB\xBFmsgid \"\"\nmsgstr \"\"\n"
     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
     "\"Language: sr\\n\"\n",
     "",
     0},
    {"WrappedMessageAsWhole",
     {"--po"},
     {utf8},
     "msgid \"x\"\nmsgstr \"Pogledajte <a \"\n\"href='x'>politika</a> i \"\n"
     "\"<b>/etc/\"\n\"fstab</b>\"\n",
     "msgid \"x\"\nmsgstr \"Погледајте <a \"\n\"href='x'>политика</a> и \"\n"
     "\"<b>/etc/\"\n\"fstab</b>\"\n",
     "",
     0},
};

class PoFile : public cli_table {};

TEST_P(PoFile, OnlyTranslationsChange)
{
    expect_lat2cyr_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, PoFile, testing::ValuesIn(po_rows), row_name);

// Unreadable input and unwritable output, arranged by the shell: a
// directory or a closed descriptor as standard input, a full device or a
// closed descriptor as standard output.
const cli_row stream_error_rows[] = {
    {"DirectoryAsInput",
     {"-c", "\"$0\" < /", program},
     {utf8},
     "",
     "",
     program + ": error while reading \"standard input\": Is a directory\n",
     1},
    {"DirectoryAsInputInPoMode",
     {"-c", "\"$0\" --po < /", program},
     {utf8},
     "",
     "",
     program + ": error while reading \"standard input\": Is a directory\n",
     1},
    {"ClosedInput",
     {"-c", "\"$0\" <&-", program},
     {utf8},
     "",
     "",
     program +
         ": error while reading \"standard input\": Bad file descriptor\n",
     1},
    {"EmptyInput",
     {"-c", "\"$0\" < /dev/null", program},
     {utf8},
     "",
     "",
     "",
     0},
    {"FullDevice",
     {"-c", "echo ljubav | \"$0\" > /dev/full", program},
     {utf8},
     "",
     "",
     program + ": write error: No space left on device\n",
     1},
    {"ClosedOutput",
     {"-c", "echo ljubav | \"$0\" >&-", program},
     {utf8},
     "",
     "",
     program + ": write error: Bad file descriptor\n",
     1},
    {"HelpIntoFullDevice",
     {"-c", "\"$0\" --help > /dev/full", program},
     {utf8},
     "",
     "",
     program + ": write error: No space left on device\n",
     1},
};

class StreamError : public cli_table {};

TEST_P(StreamError, EndsWithOneMessage)
{
    expect_row("/bin/bash", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, StreamError,
                         testing::ValuesIn(stream_error_rows), row_name);

// Endless input ends at the first failed write, with one message.
const cli_row endless_rows[] = {
    {"WordsIntoFullDevice",
     {"-c", "yes ljubav 2>/dev/null | \"$0\" > /dev/full", program},
     {utf8},
     "",
     "",
     program + ": write error: No space left on device\n",
     1},
    {"WordsIntoClosedPipe",
     {"-c",
      "trap '' PIPE; yes ljubav 2>/dev/null | \"$0\" | true; "
      "exit ${PIPESTATUS[1]}",
      program},
     {utf8},
     "",
     "",
     program + ": write error: Broken pipe\n",
     1},
};

class EndlessWriteError : public cli_table {};

TEST_P(EndlessWriteError, EndsAtOnce)
{
    run_request request;
    // Generous: a filter that goes on after a failed write never ends.
    request.timeout_seconds = 60;
    expect_row("/bin/bash", GetParam(), request);
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, EndlessWriteError,
                         testing::ValuesIn(endless_rows), row_name);

// Locales whose encoding is not UTF-8: the text goes to UTF-8 and back.
using translitor_test::encode;

const std::string iso = "LC_ALL=translitor.ISO-8859-5";
const std::string gb = "LC_ALL=translitor.GB18030";
const std::string locpath = "LOCPATH=" TEST_LOCALE_DIR;

const cli_row locale_rows[] = {
    {"Iso88595",
     {},
     {iso, locpath},
     "Ljubav i konj\nnjiva\n",
     encode("Љубав и коњ\nњива\n", "ISO-8859-5"),
     "",
     0},
    {"Iso88595Po",
     {"--po"},
     {iso, locpath},
     "msgid \"\"\nmsgstr \"\"\n\"Language: sr@latin\\n\"\n\nmsgid \"x\"\n"
     "msgstr \"konj\"\n",
     "msgid \"\"\nmsgstr \"\"\n\"Language: sr\\n\"\n\nmsgid \"x\"\n"
     "msgstr \"" +
         encode("коњ", "ISO-8859-5") + "\"\n",
     "",
     0},
    {"Gb18030",
     {},
     {gb, locpath},
     encode("Džep, čaša i đak\n", "GB18030"),
     encode("Џеп, чаша и ђак\n", "GB18030"),
     "",
     0},
    // The lines before the bad one are written.
    {"Gb18030InvalidInput",
     {},
     {gb, locpath},
     "konj\nkonj \x81\n",
     encode("коњ\n", "GB18030"),
     "%P: input is not valid in \"GB18030\" encoding: Invalid or "
     "incomplete multibyte or wide character\n",
     1},
    // The run of lines is redone line by line from the state at its start,
    // not from where its first piece, cut inside the long word, left it.
    {"Gb18030LongLineBeforeInvalidInput",
     {},
     {gb, locpath},
     "konj " + std::string(70000, 'b') + " konj\n\x81\n",
     encode("коњ " + std::string(70000, 'b') + " коњ\n", "GB18030"),
     "%P: input is not valid in \"GB18030\" encoding: Invalid or "
     "incomplete multibyte or wide character\n",
     1},
    // Cyrillic has no room in ASCII.
    {"AsciiOutput",
     {},
     {"LC_ALL=C"},
     "x86_64\nkonj\n",
     "x86_64\n",
     "%P: error while converting from \"UTF-8\" encoding to "
     "\"ANSI_X3.4-1968\" encoding: Invalid or incomplete multibyte or "
     "wide character\n",
     1},
    {"AsciiInputHint",
     {},
     {"LC_ALL=C"},
     "džep\n",
     "",
     "%P: input is not valid in \"ANSI_X3.4-1968\" encoding: Invalid or "
     "incomplete multibyte or wide character\n"
     "%P: the locale's encoding is ASCII; for UTF-8 text, run it with "
     "LC_ALL=C.UTF-8\n",
     1},
};

class Encoded : public cli_table {};

TEST_P(Encoded, ConvertsBothWays)
{
    // The locales of the translitor tests, made with localedef once.
    for (const std::string &setting : GetParam().env)
        if (setting.starts_with("LC_ALL=translitor.")) {
            std::string why = translitor_test::make_locale(
                setting.substr(setting.find('=') + 1));
            if (!why.empty())
                GTEST_SKIP() << why;
        }
    expect_lat2cyr_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, Encoded, testing::ValuesIn(locale_rows),
                         row_name);

// The package's own Serbian messages, through translitor and back through
// lat2cyr: the lines without Latin letters in them come back whole.
std::string cyrillic_lines_of_catalogue(const std::string &path)
{
    std::string lines;
    for (const std::string &piece : po_translations(path)) {
        // printf placeholders are Latin that the text carries anyway.
        std::string letters = piece;
        for (const char *placeholder : {"%s", "%d", "%lu"})
            for (size_t at;
                 (at = letters.find(placeholder)) != std::string::npos;)
                letters.erase(at, strlen(placeholder));
        if (!piece.empty() &&
            letters.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "abcdefghijklmnopqrstuvwxyz\\") ==
                std::string::npos)
            lines += piece + "\n";
    }
    return lines;
}

TEST(RoundTrip, PackageCatalogueThroughBothPrograms)
{
    std::string lines = cyrillic_lines_of_catalogue(PACKAGE_PO_DIR "/sr.po");
    ASSERT_NE(lines.find("Употреба: %s [ОПЦИЈА]\n"), std::string::npos)
        << "the usage line is missing from " << lines;
    cli_row row = {"RoundTrip",
                   {"-c", "\"$0\" | \"$1\"", TRANSLITOR_BIN, program},
                   {utf8},
                   lines,
                   lines,
                   "",
                   0};
    expect_row("/bin/bash", row);
}

// The word sets beside a copy of the program, missing or damaged: the
// program names the file and ends before reading its input.
struct word_set_case {
    const char *name;
    const char *content; // null: no file
    const char *message; // after "PROGRAM: "; %F is the file
};

class WordSetFile : public testing::TestWithParam<word_set_case> {};

TEST_P(WordSetFile, EndsTheProgram)
{
    const word_set_case &c = GetParam();
    temp_dir tree;
    std::string data = tree.path + "/share/lexora-tools";
    std::filesystem::create_directories(tree.path + "/bin");
    std::filesystem::create_directories(data);
    std::string copy = tree.path + "/bin/lat2cyr";
    std::filesystem::copy_file(program, copy);
    std::string built =
        std::filesystem::path(program).parent_path().parent_path().string() +
        "/share/lexora-tools/";
    for (const char *list : {"lat2cyr-digraphs.txt", "lat2cyr-latin.txt"})
        std::filesystem::copy_file(built + list, data + "/" + list);
    // The program finds its data by the path from its own directory.
    std::string file =
        tree.path + "/bin/../share/lexora-tools/lat2cyr-words.bin";
    if (c.content)
        tree.file("share/lexora-tools/lat2cyr-words.bin", c.content);
    run_request request;
    request.program = copy;
    request.input = "tekst\n";
    run_result r = run(request);
    std::string message = c.message;
    message.replace(message.find("%F"), 2, file);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, copy + ": " + message + "\n");
    EXPECT_EQ(r.status, 1);
}

const word_set_case word_set_cases[] = {
    {"Missing", nullptr,
     "cannot read the word list \"%F\": No such file or directory"},
    {"Damaged", "LXLEX but not a lexicon",
     "%F: not a word set file of this version"},
};
std::string word_set_name(const testing::TestParamInfo<word_set_case> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lat2cyr, WordSetFile,
                         testing::ValuesIn(word_set_cases), word_set_name);

} // namespace

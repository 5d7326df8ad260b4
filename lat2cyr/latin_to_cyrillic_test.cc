// SPDX-License-Identifier: GPL-3.0-or-later
#include "lat2cyr/latin_to_cyrillic.h"

#include "lat2cyr/lexicon.h"
#include "tests/harness.h"
#include "lat2cyr/test_support.h"
#include "translitor/transliterate.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The parameter carries the whole test: one input and the exact bytes expected for it. The fixture
// keeps nothing between cases, so a case can be added to a table below or moved without affecting
// its neighbours.
class Conversion : public testing::TestWithParam<engine_case> {};

// One body serves five tables: letters, digraphs, word digraphs, kept Latin and malformed input.
// They call convert without a state or a lexicon of their own, so a case that needs either belongs
// to PoConversion or LexiconLine instead.
TEST_P(Conversion, Converts)
{
    EXPECT_EQ(convert(GetParam().input), GetParam().output);
}

// ---------------------------------------------------------------- letters

const engine_case letter_cases[] = {
    {"SmallAlphabet",
     "a b c č ć d dž đ e f g h i j k l lj m n nj o p r s š t u v z ž",
     "а б ц ч ћ д џ ђ е ф г х и ј к л љ м н њ о п р с ш т у в з ж"},
    {"CapitalAlphabet",
     "A B C Č Ć D DŽ Đ E F G H I J K L LJ M N NJ O P R S Š T U V Z Ž",
     "А Б Ц Ч Ћ Д Џ Ђ Е Ф Г Х И Ј К Л Љ М Н Њ О П Р С Ш Т У В З Ж"},
    {"LettersInWords", "bacač ćuti đak zec ljiljan njiva džak šuma žuto",
     "бацач ћути ђак зец љиљан њива џак шума жуто"},
    {"LjSmall", "ljubav", "љубав"},
    {"LjTitle", "Ljubav", "Љубав"},
    {"LjCapitals", "LJUBAV", "ЉУБАВ"},
    {"NjTitle", "Njegoš", "Његош"},
    {"NjCapitals", "NJEGOŠ", "ЊЕГОШ"},
    {"NjInside", "knjiga", "књига"},
    {"DzSmall", "džep", "џеп"},
    {"DzTitle", "Džep", "Џеп"},
    {"DzCapitals", "DŽEP", "ЏЕП"},
    {"DjStaysTwo", "Đorđe", "Ђорђе"},
    {"GraveAccents", "sè ì Sè Ì", "сѐ ѝ Сѐ Ѝ"},
    {"Macrons", "ī ū Ī Ū", "ӣ ӯ Ӣ Ӯ"},
    {"ForeignLetterKeepsWord", "Müller i café", "Müller и café"},
    {"CombiningMarkKeepsWord",
     "c\xCC\x8C"
     "as",
     "c\xCC\x8C"
     "as"},
    {"CyrillicPasses", "već ћирилица", "већ ћирилица"},
    {"DigitsAlone", "2024. godine", "2024. године"},
    {"Punctuation", "„Da“, rekao je — ne!", "„Да“, рекао је — не!"},
    {"Empty", "", ""},
};

// A letter outside the Serbian alphabet keeps its whole word Latin but not the words beside it: in
// "Müller i café" only the "i" changes. A decomposed č, c followed by the combining caron CC 8C,
// is not taken for the letter č, so that word also stays as it is. Accented è and ì, and ī and ū,
// do have Cyrillic counterparts and convert.
INSTANTIATE_TEST_SUITE_P(Letters, Conversion, testing::ValuesIn(letter_cases),
                         engine_case_name);

// ------------------------------------------------------ two-letter digraphs

const engine_case digraph_cases[] = {
    {"PrefixNad", "nadživeti", "надживети"},
    {"PrefixNadTitle", "Nadživeo", "Надживео"},
    {"PrefixPod", "podžanr", "поджанр"},
    {"BorrowedInjekcija", "injekcija", "инјекција"},
    {"BorrowedCapitals", "INJEKCIJA", "ИНЈЕКЦИЈА"},
    {"BorrowedKonjunkcija", "konjunkcija", "конјункција"},
    {"StemElsewhereOneLetter", "konj i konjić", "коњ и коњић"},
    {"NotAtWordStart", "njegov džak", "његов џак"},
    {"OnlyInsideTheFragment", "konjunkcija konja", "конјункција коња"},
};

// A fragment splits only the digraph it covers, not others in the same text: "konjunkcija konja"
// gives нј in the first word and њ in the second. The cases with њ, љ or џ matter as much as the
// split ones, since a fragment that is too short would break common words such as "konj".
INSTANTIATE_TEST_SUITE_P(Digraphs, Conversion, testing::ValuesIn(digraph_cases),
                         engine_case_name);

// Common words with lj, nj or dž are written at once: capitals and
// Č Ć Đ Š Ž beside the digraph, marks after the word, and digraphs whose
// neighbours some fragment shares without the fragment matching.
const engine_case word_digraph_cases[] = {
    {"CapitalDiacriticBefore", "Šljiva", "Шљива"},
    {"CapitalsWithDiacritic", "ŠLJIVA", "ШЉИВА"},
    {"DiacriticsAround", "šljunčić Đurđevdanjski", "шљунчић Ђурђевдањски"},
    {"DzBeforeDiacritics", "džačić", "џачић"},
    {"DigraphAtTheEnd", "konj", "коњ"},
    {"MarksAfter", "ljubav, konj. Džep! NJEGOŠ?", "љубав, коњ. Џеп! ЊЕГОШ?"},
    {"TwoInAWord", "ljiljan, Njonja", "љиљан, Њоња"},
    {"FragmentInCapitals", "NADŽIVETI", "НАДЖИВЕТИ"},
    {"FragmentCapitalFirst", "Injekcija Odživeti", "Инјекција Одживети"},
    {"FragmentBeforeAMark", "konjunkcija;", "конјункција;"},
    {"FragmentNeighboursOnly", "konjušnica Poštovanje.",
     "коњушница Поштовање."},
};

// Fragments have to match whatever the case of the word: "nadživeti" and "NADŽIVETI" both split
// dž, and "Injekcija" splits nj after a capital. A mark directly after the word must not hide the
// match, as in "konjunkcija;", nor may it stop the joining of a digraph at the end of a word, as
// in "konj.".
INSTANTIATE_TEST_SUITE_P(WordDigraphs, Conversion,
                         testing::ValuesIn(word_digraph_cases),
                         engine_case_name);

// ------------------------------------------------------ tokens kept Latin

const engine_case latin_cases[] = {
    {"QWord", "Qt je", "Qt је"},
    {"WWord", "Windows i", "Windows и"},
    {"XWord", "Xfce radi", "Xfce ради"},
    {"YWord", "Yelp pomaže", "Yelp помаже"},
    {"PrintfS", "%s nije", "%s није"},
    {"PrintfPositional", "%1$d od %2$s", "%1$d од %2$s"},
    {"PrintfFlagsWidth", "%-5.2f i %'d i %lu i %hhx",
     "%-5.2f и %'d и %lu и %hhx"},
    {"PrintfPercent", "100%% tačno", "100%% тачно"},
    {"PrintfStar", "%*s %.*s", "%*s %.*s"},
    {"PrintfNamed", "%(name)s ime", "%(name)s име"},
    {"PlaceholderThenSuffix", "%s-a", "%s-а"},
    {"Strftime", "%H:%M:%S dana", "%H:%M:%S дана"},
    {"Braces", "{name} je {count}", "{name} је {count}"},
    {"BracesWithSpace", "{file name} ime", "{file name} име"},
    {"DollarBraces", "${HOME}/dir i $PATH", "${HOME}/dir и $PATH"},
    {"OpenBraceAlone", "{ nije", "{ није"},
    {"MarkupTags", "<b>reč</b> i <i>sve</i>", "<b>реч</b> и <i>све</i>"},
    {"TagWithAttributes", "<span weight=\"bold\">da</span>",
     "<span weight=\"bold\">да</span>"},
    {"PlaceholderInAngleBrackets", "<naziv domaćina>", "<назив домаћина>"},
    {"LessThanAlone", "a < b", "а < б"},
    {"Entities", "&amp; &#123; &#x1F; &lt;da&gt;",
     "&amp; &#123; &#x1F; &lt;да&gt;"},
    {"Url", "Vidi https://primer.org/strana?a=1&b=2.",
     "Види https://primer.org/strana?a=1&b=2."},
    {"UrlWww", "www.primer.rs je", "www.primer.rs је"},
    {"Email", "piši na <ime@primer.org> ili ime@primer.org",
     "пиши на <ime@primer.org> или ime@primer.org"},
    {"AbsolutePath", "u /usr/share/locale", "у /usr/share/locale"},
    {"RelativePath", "./konfiguracija i ~/dokumenti",
     "./konfiguracija и ~/dokumenti"},
    {"FileName", "datoteka „slika.png“", "датотека „slika.png“"},
    {"Abbreviations", "t.j. d.o.o. n.pr.", "т.ј. д.о.о. н.пр."},
    {"HiddenFile", ".gresource datoteka", ".gresource датотека"},
    {"HostName", "Prevod.org tim", "Prevod.org тим"},
    {"DigitsIdentifier", "x86_64 i amd64 i l10n", "x86_64 и amd64 и l10n"},
    {"ListedUtf8", "UTF-8 niska", "UTF-8 ниска"},
    {"VersionedAcronymConverted", "IPv6 i SOCKSv5", "ИПв6 и СОЦКСв5"},
    {"UnderscoreEnglish", "gtk_widget_show", "gtk_widget_show"},
    {"UnderscoreSerbian", "NAZIV_GREŠKE", "НАЗИВ_ГРЕШКЕ"},
    {"Mnemonic", "_Datoteka i Sač_uvaj", "_Датотека и Сач_увај"},
    {"CamelCaseListedPrefix", "GtkWidget i GdkPixbuf", "GtkWidget и GdkPixbuf"},
    {"CamelCaseEnglishPart", "TreeModel je", "TreeModel је"},
    {"CamelCaseSerbian", "GIkona", "ГИкона"},
    {"ListedPrefixAlone", "Gtk-u", "Гтк-у"},
    {"Scope", "GtkMisc::xalign i a::b", "GtkMisc::xalign и a::b"},
    {"FunctionCall", "„seek()“.", "„seek()“."},
    {"FunctionCallWithArgument", "Name(„%s“)", "Name(„%s“)"},
    {"PluralMark", "resurs(i)", "ресурс(и)"},
    {"OptionLong", "--help ili -h", "--help или -h"},
    {"OptionValueConverted", "--domain=DOMEN", "--domain=ДОМЕН"},
    {"Setting", "id='%s' i gtk-menu=16", "id='%s' и gtk-menu=16"},
    {"NumberSettingConverted", "0=ne", "0=не"},
    {"RegexVerbs", "(*MARK) i (?P<ime>)", "(*MARK) и (?P<ime>)"},
    {"Escape", "\\n red \\t", "\\n ред \\t"},
    {"EnglishPairs", "connect i gsettings", "connect и gsettings"},
    {"EnglishPairAfterPrefix", "prethodno kockanje", "претходно коцкање"},
    {"AcronymConverted", "TIFF i HTTP", "ТИФФ и ХТТП"},
    {"AcronymListed", "PDF i XML", "PDF и XML"},
    {"HyphenSuffix", "XML-a", "XML-а"},
    {"ListedCompound", "Wi-Fi mreža", "Wi-Fi мрежа"},
    {"ListedNames", "GNOME i Firefox", "GNOME и Firefox"},
    {"CopyrightSign", "(C) 2024", "(C) 2024"},
    {"Licence", "GPLv3+ i GPLv2", "GPLv3+ и GPLv2"},
    {"RomanNumerals", "Luj XIV i Petar II, deo IV",
     "Луј XIV и Петар II, део IV"},
    {"CapitalWords", "UPOZORENJE: NE DIRAJ", "УПОЗОРЕЊЕ: НЕ ДИРАЈ"},
    {"ParticleLi", "DA LI", "ДА ЛИ"},
    {"SingleCapital", "I tako", "И тако"},
};

// Many cases pair a kept token with an ordinary word, so that copying the entire text would fail
// as surely as converting it all. Others fix where a rule ends: "GtkWidget" stays but "Gtk-u"
// becomes "Гтк-у", "seek()" stays but "resurs(i)" converts, "id='%s'" stays but "0=ne" converts,
// and in "XML-a" only the suffix after the hyphen changes.
INSTANTIATE_TEST_SUITE_P(KeptLatin, Conversion, testing::ValuesIn(latin_cases),
                         engine_case_name);

// ------------------------------------------------------- malformed input

const engine_case malformed_cases[] = {
    {"StrayByte",
     "a\xFF"
     "b",
     "а\xFF"
     "б"},
    {"LoneContinuation", "\x80ljubav", "\x80љубав"},
    {"TruncatedZCaron", "d\xC5", "д\xC5"},
    {"TruncatedAtEnd", "reč\xC4", "реч\xC4"},
    {"Overlong",
     "\xC0\xAF"
     "da",
     "\xC0\xAF"
     "да"},
    {"Surrogate",
     "\xED\xA0\x80"
     "ne",
     "\xED\xA0\x80"
     "не"},
    {"NulByte", std::string("da\0ne", 5), std::string("да\0не", 9)},
};

// Bytes that are not UTF-8 are copied, and the text around them still converts: "a", FF, "b" gives
// "а", FF, "б". In "d" C5 the second byte could begin ž, yet d must come out as д and not wait for
// a dž. The NUL case gives its lengths, since a C string would end at the NUL: 5 bytes become 9,
// as four letters double. Literals are split after a hex escape where the next letter would be
// read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Malformed, Conversion,
                         testing::ValuesIn(malformed_cases), engine_case_name);

// ---------------------------------------------------------- the lexicon

struct line_case {
    const char *name;
    // Decides how the line is parsed: "Kodi", a tab and "Коди" is a mapping for the dictionary but
    // an invalid entry for the Latin list.
    lat2cyr_list list;
    // The line without its line end, but with any carriage return, tab or stray byte that the case
    // is about.
    std::string line;
    // The expected result of adding the line. The input is converted whatever this is, so for a
    // refused line the output shows that the lexicon gained nothing from it.
    lat2cyr_load_result status;
    std::string input;  // converted after the line is added
    std::string output; // its conversion
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// line_case. Without it a failure would show the bytes of the struct instead of the case's name
// and line.
void PrintTo(const line_case &c, std::ostream *os)
{
    *os << c.name << ": " << c.line;
}

class LexiconLine : public testing::TestWithParam<line_case> {};

// Each case builds its own lexicon, so an entry added by one case cannot make another pass.
TEST_P(LexiconLine, AddsToTheLists)
{
    const line_case &c = GetParam();
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    // The length goes with the data because the line is not treated as a C string. A wrong status
    // does not end the test: the conversion below still runs, and the lexicon is still freed.
    EXPECT_EQ(lat2cyr_add_line(&lexicon, c.list, c.line.data(), c.line.size()),
              c.status);
    // For a refused line this catches a partial addition: "Kodi Tools" is invalid because of its
    // inner space, and "Kodi" must then still convert to "Коди".
    EXPECT_EQ(convert(c.input, lexicon), c.output);
    // The lexicon is a local variable, so it is paired with lat2cyr_lexicon_init;
    // lat2cyr_lexicon_delete is for one that came from lat2cyr_lexicon_new.
    lat2cyr_lexicon_free(&lexicon);
}

// The three kinds of entry treat capitals differently. A kept word matches only in its own case,
// so "Kodi" leaves "kodi" to be converted; a mapping also serves the capitalised word, with a
// capital in the result; a fragment matches in either case. A fragment splits every digraph in it,
// so "konjunj" gives "конјунј". "disjunkc" is refused because its n and j are not adjacent, and
// the word converts correctly without it. Blanks around an entry and a final carriage return are
// dropped.
const line_case line_cases[] = {
    {"KeptWord", lat2cyr_dictionary, "Kodi", LAT2CYR_LOADED, "Kodi alati",
     "Kodi алати"},
    {"KeptWordExactCase", lat2cyr_dictionary, "Kodi", LAT2CYR_LOADED, "kodi",
     "коди"},
    {"KeptCompound", lat2cyr_dictionary, "Kodi-Tools", LAT2CYR_LOADED,
     "(Kodi-Tools)", "(Kodi-Tools)"},
    {"Mapping", lat2cyr_dictionary, "Njujork\tЊујорк", LAT2CYR_LOADED,
     "u Njujork", "у Њујорк"},
    {"MappingCapitalisedUse", lat2cyr_dictionary, "konjugovati\tконјуговати",
     LAT2CYR_LOADED, "Konjugovati", "Конјуговати"},
    {"MappingTwoLetters", lat2cyr_dictionary, "tanjug\tтанјуг", LAT2CYR_LOADED,
     "tanjug", "танјуг"},
    {"TrailingCarriageReturn", lat2cyr_dictionary, "Kodi\r", LAT2CYR_LOADED,
     "Kodi", "Kodi"},
    {"SurroundingBlanks", lat2cyr_dictionary, "  Kodi ", LAT2CYR_LOADED, "Kodi",
     "Kodi"},
    {"Comment", lat2cyr_dictionary, "# Kodi", LAT2CYR_LOADED, "Kodi", "Коди"},
    {"Blank", lat2cyr_dictionary, "   ", LAT2CYR_LOADED, "da", "да"},
    {"SpaceInside", lat2cyr_dictionary, "Kodi Tools", LAT2CYR_INVALID_ENTRY,
     "Kodi", "Коди"},
    {"EmptyLatinSide", lat2cyr_dictionary, "\tКоди", LAT2CYR_INVALID_ENTRY,
     "da", "да"},
    {"EmptyCyrillicSide", lat2cyr_dictionary, "Kodi\t", LAT2CYR_INVALID_ENTRY,
     "Kodi", "Коди"},
    {"SecondTab", lat2cyr_dictionary, "a\tб\tц", LAT2CYR_INVALID_ENTRY, "a",
     "а"},
    {"NotUtf8", lat2cyr_dictionary,
     "Ko\xFF"
     "di",
     LAT2CYR_INVALID_ENTRY, "da", "да"},
    {"MappingInLatinList", lat2cyr_latin_list, "Kodi\tКоди",
     LAT2CYR_INVALID_ENTRY, "Kodi", "Коди"},
    {"Fragment", lat2cyr_digraph_list, "tanjug", LAT2CYR_LOADED, "Tanjugov",
     "Танјугов"},
    {"FragmentInCapitals", lat2cyr_digraph_list, "TANJUG", LAT2CYR_LOADED,
     "tanjug", "танјуг"},
    {"FragmentWithCaron", lat2cyr_digraph_list, "podžup", LAT2CYR_LOADED,
     "podžupan", "поджупан"},
    {"FragmentMarksEveryDigraph", lat2cyr_digraph_list, "konjunj",
     LAT2CYR_LOADED, "konjunj", "конјунј"},
    {"FragmentWithoutDigraph", lat2cyr_digraph_list, "disjunkc",
     LAT2CYR_INVALID_ENTRY, "disjunkcija", "дисјункција"},
    {"FragmentWithTab", lat2cyr_digraph_list, "tanjug\tx",
     LAT2CYR_INVALID_ENTRY, "tanjug", "тањуг"},
};

INSTANTIATE_TEST_SUITE_P(Lines, LexiconLine, testing::ValuesIn(line_cases),
                         case_name<line_case>);

// The three loads go into one lexicon, and they cover the three outcomes of lat2cyr_load: success,
// an invalid line and a file that cannot be opened.
TEST(LexiconFile, ReadsEveryLineAndReportsTheFirstBadOne)
{
    temp_dir dir;
    std::string good = dir.file("Good", "# names\nKodi\nNjujork\tЊујорк\n");
    // The blank second line is there to be counted, and the third is invalid for its inner space.
    // The valid fourth line makes sure that the number reported is not simply that of the last
    // line.
    std::string bad = dir.file("bad", "Kodi\n\nKodi Tools\nNjujork\n");
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    size_t bad_line = 0;
    EXPECT_EQ(
        lat2cyr_load(&lexicon, lat2cyr_dictionary, good.c_str(), &bad_line),
        LAT2CYR_LOADED);
    EXPECT_EQ(convert("Kodi Njujork", lexicon), "Kodi Њујорк");
    EXPECT_EQ(
        lat2cyr_load(&lexicon, lat2cyr_dictionary, bad.c_str(), &bad_line),
        LAT2CYR_INVALID_ENTRY);
    EXPECT_EQ(bad_line, 3u);
    // A successful call need not reset errno, so an older ENOENT could otherwise satisfy the check
    // below.
    errno = 0;
    std::string missing = dir.path + "/missing";
    EXPECT_EQ(
        lat2cyr_load(&lexicon, lat2cyr_dictionary, missing.c_str(), &bad_line),
        LAT2CYR_UNREADABLE);
    // Has to follow the load closely, since a library call in between may change errno.
    EXPECT_EQ(errno, ENOENT);
    lat2cyr_lexicon_free(&lexicon);
}

// The directory holds the digraph list alone, so both the Latin list and the word-set file are
// missing. The name reported therefore also shows that the Latin list is tried before the word-set
// file.
TEST(LexiconFile, DefaultsNameTheFileThatFailed)
{
    temp_dir dir;
    // The fragment contains nj and is a valid entry, so the failure cannot come from this file.
    dir.file(lat2cyr_digraph_file, "injekc\n");
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    char *failed = nullptr;
    size_t bad_line = 0;
    EXPECT_EQ(
        lat2cyr_load_defaults(&lexicon, dir.path.c_str(), &failed, &bad_line),
        LAT2CYR_UNREADABLE);
    // Ends the test here on null, because building a std::string from a null pointer below is
    // undefined.
    ASSERT_NE(failed, nullptr);
    // The name includes the directory that was passed in, so a caller can print it as it is.
    EXPECT_EQ(std::string(failed),
              dir.path + "/" + std::string(lat2cyr_latin_file));
    // The name is a block of its own that belongs to the caller.
    free(failed);
    lat2cyr_lexicon_free(&lexicon);
}

TEST(LexiconFile, ManyEntriesAllFound)
{
    // Past the first growth of both tables.
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    std::string text, expected;
    for (int i = 0; i < 2000; i++) {
        // The suffix is i written in base 26 with the lowest digit first, which makes the 2000
        // words distinct: 0 gives "aaa", 27 gives "bba" and 1999 gives "xyc". The last letter only
        // reaches c, so words looked up later must end in a, b or c.
        std::string word = "reč" + std::string(1, 'a' + i % 26) +
                           std::string(1, 'a' + i / 26 % 26) +
                           std::string(1, 'a' + i / 676);
        // "reč" takes four bytes, as č has two, so substr(4) is the three-letter suffix alone.
        // Word "rečabc" thus goes with fragment "anjabc".
        std::string fragment = "anj" + word.substr(4);
        // Stops at the first entry that fails instead of reporting the same trouble up to 2000
        // times.
        ASSERT_EQ(lat2cyr_add_line(&lexicon, lat2cyr_dictionary, word.data(),
                                   word.size()),
                  LAT2CYR_LOADED);
        ASSERT_EQ(lat2cyr_add_line(&lexicon, lat2cyr_digraph_list,
                                   fragment.data(), fragment.size()),
                  LAT2CYR_LOADED);
    }
    // Both were added in the loop, "rečabc" at i = 1378 and "rečzzb" at i = 1351. If a lookup lost
    // them they would come out in Cyrillic.
    EXPECT_EQ(convert("rečabc rečzzb", lexicon), "rečabc rečzzb");
    EXPECT_EQ(convert("anjabc anjzzb", lexicon), "анјабц анјззб");
    // The letter q is not Serbian, so the word stays Latin although it begins like the fragments.
    EXPECT_EQ(convert("anjqq", lexicon), "anjqq");
    // The beginning of a fragment is not a match: "anjab" lacks the last letter of "anjabc", so
    // its nj remains one letter.
    EXPECT_EQ(convert("anjab", lexicon), "ањаб");
    lat2cyr_lexicon_free(&lexicon);
}

// -------------------------------------------------------------- PO mode

const char po_latin[] = R"(# Serbian translation.
# Prevod na srpski.
msgid ""
msgstr ""
"Project-Id-Version: primer 1.0\n"
"Language: sr@latin\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : 1);\n"

#. Translators: keep %s
#: src/main.c:10
#, c-format
msgid "Cannot open %s: file\n"
msgstr "Ne mogu da otvorim %s: datoteka\n"

msgctxt "menu"
msgid "File"
msgstr "_Datoteka"

#, c-format
msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d datoteka"
msgstr[1] "%d datoteke"
msgstr[2] "%d datoteka"

msgid ""
"Long text with a \"quote\"\n"
"and a tab\t."
msgstr ""
"Dug tekst sa „navodnicima“ i \"citatom\"\n"
"i tabulator\tnjen, kosa crta \\n."

#~ msgid "Old"
#~ msgstr "Staro"
)";

// Differs from the Latin text only in the msgstr strings and in the header's language, where
// sr@latin becomes sr. Comments, msgid, msgctxt and the obsolete entries behind #~ are the same.
// These are raw strings, so a backslash here is one in the catalogue: the escape \t ends a word,
// which lets "njen" after it start with њ, and \\n is copied whole.
const char po_cyrillic[] = R"(# Serbian translation.
# Prevod na srpski.
msgid ""
msgstr ""
"Project-Id-Version: primer 1.0\n"
"Language: sr\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : 1);\n"

#. Translators: keep %s
#: src/main.c:10
#, c-format
msgid "Cannot open %s: file\n"
msgstr "Не могу да отворим %s: датотека\n"

msgctxt "menu"
msgid "File"
msgstr "_Датотека"

#, c-format
msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d датотека"
msgstr[1] "%d датотеке"
msgstr[2] "%d датотека"

msgid ""
"Long text with a \"quote\"\n"
"and a tab\t."
msgstr ""
"Дуг текст са „наводницима“ и \"цитатом\"\n"
"и табулатор\tњен, коса црта \\n."

#~ msgid "Old"
#~ msgstr "Staro"
)";

TEST(ConversionInPoMode, ConvertsOnlyTranslations)
{
    // The state has to be zero before the first block; only then is the format set.
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    EXPECT_EQ(convert(po_latin, &state), po_cyrillic);
}

// The state is the only link between the blocks, so it must remember that a msgstr is open when
// its next quoted line arrives, and that the header entry is being read. A wrapped message is
// converted in parts here; the result is the same because no line of this text depends on the one
// before it to be converted correctly.
TEST(ConversionInPoMode, SameWhenFedLineByLine)
{
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    std::string out;
    std::istringstream lines(po_latin);
    // getline removes the line end, and it is put back so that each block ends where a line does.
    for (std::string line; std::getline(lines, line);)
        out += convert(line + "\n", &state);
    EXPECT_EQ(out, po_cyrillic);
}

// The header is the entry with an empty msgid and no context, which is why a msgctxt line or a
// continued msgid turns the same msgstr into an ordinary translation. In the header only the exact
// value sr@latin is changed, so sr@latinica stays. An escaped \n separates words: without that,
// "kraj" would be part of the file name "slika.png" and stay Latin with it.
const engine_case po_cases[] = {
    {"HeaderOnlyLanguage", "msgid \"\"\nmsgstr \"Language: sr@latin\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr\\n\"\n"},
    {"OtherLanguageKept", "msgid \"\"\nmsgstr \"Language: sr@latinica\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr@latinica\\n\"\n"},
    {"LanguageInATranslationConverted",
     "msgid \"x\"\nmsgstr \"Language: sr@latin\"\n",
     "msgid \"x\"\nmsgstr \"Лангуаге: sr@latin\"\n"},
    {"ContextEntryNotHeader", "msgctxt \"a\"\nmsgid \"\"\nmsgstr \"da\"\n",
     "msgctxt \"a\"\nmsgid \"\"\nmsgstr \"да\"\n"},
    {"MsgidContinuedNotHeader", "msgid \"\"\n\"Yes\"\nmsgstr \"da\"\n",
     "msgid \"\"\n\"Yes\"\nmsgstr \"да\"\n"},
    {"EscapedNSeparatesWords", "msgid \"a\"\nmsgstr \"kraj\\nslika.png\"\n",
     "msgid \"a\"\nmsgstr \"крај\\nslika.png\"\n"},
    {"EscapedQuoteInside", "msgid \"a\"\nmsgstr \"\\\"da\\\" ne\"\n",
     "msgid \"a\"\nmsgstr \"\\\"да\\\" не\"\n"},
    {"AfterTheStringKept", "msgid \"a\"\nmsgstr \"da\" # ne\n",
     "msgid \"a\"\nmsgstr \"да\" # ne\n"},
    {"NoFinalNewline", "msgid \"a\"\nmsgstr \"da\"",
     "msgid \"a\"\nmsgstr \"да\""},
    {"Crlf", "msgid \"a\"\r\nmsgstr \"da\"\r\n",
     "msgid \"a\"\r\nmsgstr \"да\"\r\n"},
};

// Takes the same kind of case as Conversion but needs a fixture of its own, because its test must
// pass a state set to the PO format.
class PoConversion : public testing::TestWithParam<engine_case> {};

TEST_P(PoConversion, Converts)
{
    // A fresh state for each case makes it the start of a catalogue, which the header cases depend
    // on.
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    EXPECT_EQ(convert(GetParam().input, &state), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Po, PoConversion, testing::ValuesIn(po_cases),
                         engine_case_name);

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that. Binary mode keeps the line ends as they are on disk.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The package's own catalogue in Latin script, as the build derives it,
// comes back as the Cyrillic catalogue, which po/check.py accepts.
TEST(ConversionInPoMode, PackageCatalogueComesBack)
{
    std::string cyrillic = read_file(PACKAGE_PO_DIR "/sr.po");
    // Also catches a catalogue that could not be read; with no lines to compare, the loop below
    // would check nothing.
    ASSERT_FALSE(cyrillic.empty());
    std::string latin = to_latin(cyrillic);
    // The backslash is doubled so that the text sought holds the two characters \n, as the
    // catalogue's source does, and not a line end.
    const std::string language = "\"Language: sr\\n\"";
    size_t at = latin.find(language);
    // Needed before the replacement, as std::string::replace throws when the position is npos.
    ASSERT_NE(at, std::string::npos);
    // Transliteration does not touch the language code, so it is set by hand to what a Latin
    // catalogue has. The conversion must then turn it back into sr for the comparison to hold.
    latin.replace(at, language.size(), "\"Language: sr@latin\\n\"");
    lat2cyr_state state = {};
    state.format = LAT2CYR_PO;
    std::string back = convert(latin, &state);
    // Comments stay as they are, in the script translitor gave them.
    std::istringstream expected_lines(cyrillic), back_lines(back);
    std::string want, got;
    for (int number = 1; std::getline(expected_lines, want); number++) {
        // This covers the obsolete entries as well, since they too begin with the sign. The
        // conversion copies such lines, so they are still in the Latin that to_latin produced, and
        // the expected line has to be put in that form.
        if (want.starts_with("#"))
            want = to_latin(want);
        // Ends the test when the result is too short, while a line that merely differs is reported
        // below and the comparison goes on.
        ASSERT_TRUE(std::getline(back_lines, got)) << "line " << number;
        EXPECT_EQ(got, want) << "line " << number;
    }
    // The loop is driven by the expected lines, so surplus lines at the end of the result would go
    // unnoticed without this.
    EXPECT_FALSE(std::getline(back_lines, got)) << got;

    temp_dir dir;
    std::string file = dir.file("sr.po", back);
    run_request request;
    request.program = "/usr/bin/python3";
    // Comes after the comparison on purpose: without the interpreter only the check by the script
    // is skipped, and a difference found above still fails the test.
    if (access(request.program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    request.args = {PACKAGE_PO_DIR "/check.py", "--language", "sr",
                    PACKAGE_PO_DIR "/lexora-tools.pot", file};
    run_result r = run(request);
    // Checked before the status so that a failure shows what the script complained about, not just
    // a number.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

} // namespace

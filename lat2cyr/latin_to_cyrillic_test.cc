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

struct conversion_case {
    const char *name;
    std::string input;
    std::string output;
};

void PrintTo(const conversion_case &c, std::ostream *os)
{
    *os << c.name << ": " << c.input;
}

std::string case_name(const testing::TestParamInfo<conversion_case> &info)
{
    return info.param.name;
}

class conversion : public testing::TestWithParam<conversion_case> {};

TEST_P(conversion, Converts)
{
    EXPECT_EQ(convert(GetParam().input), GetParam().output);
}

// ---------------------------------------------------------------- letters

const conversion_case letter_cases[] = {
    {"small_alphabet",
     "a b c č ć d dž đ e f g h i j k l lj m n nj o p r s š t u v z ž",
     "а б ц ч ћ д џ ђ е ф г х и ј к л љ м н њ о п р с ш т у в з ж"},
    {"capital_alphabet",
     "A B C Č Ć D DŽ Đ E F G H I J K L LJ M N NJ O P R S Š T U V Z Ž",
     "А Б Ц Ч Ћ Д Џ Ђ Е Ф Г Х И Ј К Л Љ М Н Њ О П Р С Ш Т У В З Ж"},
    {"letters_in_words", "bacač ćuti đak zec ljiljan njiva džak šuma žuto",
     "бацач ћути ђак зец љиљан њива џак шума жуто"},
    {"lj_small", "ljubav", "љубав"},
    {"lj_title", "Ljubav", "Љубав"},
    {"lj_capitals", "LJUBAV", "ЉУБАВ"},
    {"nj_title", "Njegoš", "Његош"},
    {"nj_capitals", "NJEGOŠ", "ЊЕГОШ"},
    {"nj_inside", "knjiga", "књига"},
    {"dz_small", "džep", "џеп"},
    {"dz_title", "Džep", "Џеп"},
    {"dz_capitals", "DŽEP", "ЏЕП"},
    {"dj_stays_two", "Đorđe", "Ђорђе"},
    {"grave_accents", "sè ì Sè Ì", "сѐ ѝ Сѐ Ѝ"},
    {"macrons", "ī ū Ī Ū", "ӣ ӯ Ӣ Ӯ"},
    {"foreign_letter_keeps_word", "Müller i café", "Müller и café"},
    {"combining_mark_keeps_word",
     "c\xCC\x8C"
     "as",
     "c\xCC\x8C"
     "as"},
    {"cyrillic_passes", "već ћирилица", "већ ћирилица"},
    {"digits_alone", "2024. godine", "2024. године"},
    {"punctuation", "„Da“, rekao je — ne!", "„Да“, рекао је — не!"},
    {"empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Letters, conversion, testing::ValuesIn(letter_cases),
                         case_name);

// ------------------------------------------------------ two-letter digraphs

const conversion_case digraph_cases[] = {
    {"prefix_nad", "nadživeti", "надживети"},
    {"prefix_nad_title", "Nadživeo", "Надживео"},
    {"prefix_pod", "podžanr", "поджанр"},
    {"borrowed_injekcija", "injekcija", "инјекција"},
    {"borrowed_capitals", "INJEKCIJA", "ИНЈЕКЦИЈА"},
    {"borrowed_konjunkcija", "konjunkcija", "конјункција"},
    {"stem_elsewhere_one_letter", "konj i konjić", "коњ и коњић"},
    {"not_at_word_start", "njegov džak", "његов џак"},
    {"only_inside_the_fragment", "konjunkcija konja", "конјункција коња"},
};

INSTANTIATE_TEST_SUITE_P(Digraphs, conversion, testing::ValuesIn(digraph_cases),
                         case_name);

// Common words with lj, nj or dž are written at once: capitals and
// Č Ć Đ Š Ž beside the digraph, marks after the word, and digraphs whose
// neighbours some fragment shares without the fragment matching.
const conversion_case word_digraph_cases[] = {
    {"capital_diacritic_before", "Šljiva", "Шљива"},
    {"capitals_with_diacritic", "ŠLJIVA", "ШЉИВА"},
    {"diacritics_around", "šljunčić Đurđevdanjski", "шљунчић Ђурђевдањски"},
    {"dz_before_diacritics", "džačić", "џачић"},
    {"digraph_at_the_end", "konj", "коњ"},
    {"marks_after", "ljubav, konj. Džep! NJEGOŠ?", "љубав, коњ. Џеп! ЊЕГОШ?"},
    {"two_in_a_word", "ljiljan, Njonja", "љиљан, Њоња"},
    {"fragment_in_capitals", "NADŽIVETI", "НАДЖИВЕТИ"},
    {"fragment_capital_first", "Injekcija Odživeti", "Инјекција Одживети"},
    {"fragment_before_a_mark", "konjunkcija;", "конјункција;"},
    {"fragment_neighbours_only", "konjušnica Poštovanje.",
     "коњушница Поштовање."},
};

INSTANTIATE_TEST_SUITE_P(WordDigraphs, conversion,
                         testing::ValuesIn(word_digraph_cases), case_name);

// ------------------------------------------------------ tokens kept Latin

const conversion_case latin_cases[] = {
    {"q_word", "Qt je", "Qt је"},
    {"w_word", "Windows i", "Windows и"},
    {"x_word", "Xfce radi", "Xfce ради"},
    {"y_word", "Yelp pomaže", "Yelp помаже"},
    {"printf_s", "%s nije", "%s није"},
    {"printf_positional", "%1$d od %2$s", "%1$d од %2$s"},
    {"printf_flags_width", "%-5.2f i %'d i %lu i %hhx",
     "%-5.2f и %'d и %lu и %hhx"},
    {"printf_percent", "100%% tačno", "100%% тачно"},
    {"printf_star", "%*s %.*s", "%*s %.*s"},
    {"printf_named", "%(name)s ime", "%(name)s име"},
    {"placeholder_then_suffix", "%s-a", "%s-а"},
    {"strftime", "%H:%M:%S dana", "%H:%M:%S дана"},
    {"braces", "{name} je {count}", "{name} је {count}"},
    {"braces_with_space", "{file name} ime", "{file name} име"},
    {"dollar_braces", "${HOME}/dir i $PATH", "${HOME}/dir и $PATH"},
    {"open_brace_alone", "{ nije", "{ није"},
    {"markup_tags", "<b>reč</b> i <i>sve</i>", "<b>реч</b> и <i>све</i>"},
    {"tag_with_attributes", "<span weight=\"bold\">da</span>",
     "<span weight=\"bold\">да</span>"},
    {"placeholder_in_angle_brackets", "<naziv domaćina>", "<назив домаћина>"},
    {"less_than_alone", "a < b", "а < б"},
    {"entities", "&amp; &#123; &#x1F; &lt;da&gt;",
     "&amp; &#123; &#x1F; &lt;да&gt;"},
    {"url", "Vidi https://primer.org/strana?a=1&b=2.",
     "Види https://primer.org/strana?a=1&b=2."},
    {"url_www", "www.primer.rs je", "www.primer.rs је"},
    {"email", "piši na <ime@primer.org> ili ime@primer.org",
     "пиши на <ime@primer.org> или ime@primer.org"},
    {"absolute_path", "u /usr/share/locale", "у /usr/share/locale"},
    {"relative_path", "./konfiguracija i ~/dokumenti",
     "./konfiguracija и ~/dokumenti"},
    {"file_name", "datoteka „slika.png“", "датотека „slika.png“"},
    {"abbreviations", "t.j. d.o.o. n.pr.", "т.ј. д.о.о. н.пр."},
    {"hidden_file", ".gresource datoteka", ".gresource датотека"},
    {"host_name", "Prevod.org tim", "Prevod.org тим"},
    {"digits_identifier", "x86_64 i amd64 i l10n", "x86_64 и amd64 и l10n"},
    {"listed_utf8", "UTF-8 niska", "UTF-8 ниска"},
    {"versioned_acronym_converted", "IPv6 i SOCKSv5", "ИПв6 и СОЦКСв5"},
    {"underscore_english", "gtk_widget_show", "gtk_widget_show"},
    {"underscore_serbian", "NAZIV_GREŠKE", "НАЗИВ_ГРЕШКЕ"},
    {"mnemonic", "_Datoteka i Sač_uvaj", "_Датотека и Сач_увај"},
    {"camel_case_listed_prefix", "GtkWidget i GdkPixbuf",
     "GtkWidget и GdkPixbuf"},
    {"camel_case_english_part", "TreeModel je", "TreeModel је"},
    {"camel_case_serbian", "GIkona", "ГИкона"},
    {"listed_prefix_alone", "Gtk-u", "Гтк-у"},
    {"scope", "GtkMisc::xalign i a::b", "GtkMisc::xalign и a::b"},
    {"function_call", "„seek()“.", "„seek()“."},
    {"function_call_with_argument", "Name(„%s“)", "Name(„%s“)"},
    {"plural_mark", "resurs(i)", "ресурс(и)"},
    {"option_long", "--help ili -h", "--help или -h"},
    {"option_value_converted", "--domain=DOMEN", "--domain=ДОМЕН"},
    {"setting", "id='%s' i gtk-menu=16", "id='%s' и gtk-menu=16"},
    {"number_setting_converted", "0=ne", "0=не"},
    {"regex_verbs", "(*MARK) i (?P<ime>)", "(*MARK) и (?P<ime>)"},
    {"escape", "\\n red \\t", "\\n ред \\t"},
    {"english_pairs", "connect i gsettings", "connect и gsettings"},
    {"english_pair_after_prefix", "prethodno kockanje", "претходно коцкање"},
    {"acronym_converted", "TIFF i HTTP", "ТИФФ и ХТТП"},
    {"acronym_listed", "PDF i XML", "PDF и XML"},
    {"hyphen_suffix", "XML-a", "XML-а"},
    {"listed_compound", "Wi-Fi mreža", "Wi-Fi мрежа"},
    {"listed_names", "GNOME i Firefox", "GNOME и Firefox"},
    {"copyright_sign", "(C) 2024", "(C) 2024"},
    {"licence", "GPLv3+ i GPLv2", "GPLv3+ и GPLv2"},
    {"roman_numerals", "Luj XIV i Petar II, deo IV",
     "Луј XIV и Петар II, део IV"},
    {"capital_words", "UPOZORENJE: NE DIRAJ", "УПОЗОРЕЊЕ: НЕ ДИРАЈ"},
    {"particle_li", "DA LI", "ДА ЛИ"},
    {"single_capital", "I tako", "И тако"},
};

INSTANTIATE_TEST_SUITE_P(KeptLatin, conversion, testing::ValuesIn(latin_cases),
                         case_name);

// ------------------------------------------------------- malformed input

const conversion_case malformed_cases[] = {
    {"stray_byte",
     "a\xFF"
     "b",
     "а\xFF"
     "б"},
    {"lone_continuation", "\x80ljubav", "\x80љубав"},
    {"truncated_z_caron", "d\xC5", "д\xC5"},
    {"truncated_at_end", "reč\xC4", "реч\xC4"},
    {"overlong",
     "\xC0\xAF"
     "da",
     "\xC0\xAF"
     "да"},
    {"surrogate",
     "\xED\xA0\x80"
     "ne",
     "\xED\xA0\x80"
     "не"},
    {"nul_byte", std::string("da\0ne", 5), std::string("да\0не", 9)},
};

INSTANTIATE_TEST_SUITE_P(Malformed, conversion,
                         testing::ValuesIn(malformed_cases), case_name);

// ---------------------------------------------------------- the lexicon

struct line_case {
    const char *name;
    lat2cyr_list list;
    std::string line;
    int status;
    std::string input;  // converted after the line is added
    std::string output; // its conversion
};

void PrintTo(const line_case &c, std::ostream *os)
{
    *os << c.name << ": " << c.line;
}

class lexicon_line : public testing::TestWithParam<line_case> {};

TEST_P(lexicon_line, AddsToTheLists)
{
    const line_case &c = GetParam();
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    EXPECT_EQ(lat2cyr_add_line(&lexicon, c.list, c.line.data(), c.line.size()),
              c.status);
    EXPECT_EQ(convert(c.input, lexicon), c.output);
    lat2cyr_lexicon_free(&lexicon);
}

const line_case line_cases[] = {
    {"kept_word", lat2cyr_dictionary, "Kodi", 0, "Kodi alati", "Kodi алати"},
    {"kept_word_exact_case", lat2cyr_dictionary, "Kodi", 0, "kodi", "коди"},
    {"kept_compound", lat2cyr_dictionary, "Kodi-Tools", 0, "(Kodi-Tools)",
     "(Kodi-Tools)"},
    {"mapping", lat2cyr_dictionary, "Njujork\tЊујорк", 0, "u Njujork",
     "у Њујорк"},
    {"mapping_capitalised_use", lat2cyr_dictionary, "konjugovati\tконјуговати",
     0, "Konjugovati", "Конјуговати"},
    {"mapping_two_letters", lat2cyr_dictionary, "tanjug\tтанјуг", 0, "tanjug",
     "танјуг"},
    {"trailing_carriage_return", lat2cyr_dictionary, "Kodi\r", 0, "Kodi",
     "Kodi"},
    {"surrounding_blanks", lat2cyr_dictionary, "  Kodi ", 0, "Kodi", "Kodi"},
    {"comment", lat2cyr_dictionary, "# Kodi", 0, "Kodi", "Коди"},
    {"blank", lat2cyr_dictionary, "   ", 0, "da", "да"},
    {"space_inside", lat2cyr_dictionary, "Kodi Tools", -1, "Kodi", "Коди"},
    {"empty_latin_side", lat2cyr_dictionary, "\tКоди", -1, "da", "да"},
    {"empty_cyrillic_side", lat2cyr_dictionary, "Kodi\t", -1, "Kodi", "Коди"},
    {"second_tab", lat2cyr_dictionary, "a\tб\tц", -1, "a", "а"},
    {"not_utf8", lat2cyr_dictionary,
     "Ko\xFF"
     "di",
     -1, "da", "да"},
    {"mapping_in_latin_list", lat2cyr_latin_list, "Kodi\tКоди", -1, "Kodi",
     "Коди"},
    {"fragment", lat2cyr_digraph_list, "tanjug", 0, "Tanjugov", "Танјугов"},
    {"fragment_in_capitals", lat2cyr_digraph_list, "TANJUG", 0, "tanjug",
     "танјуг"},
    {"fragment_with_caron", lat2cyr_digraph_list, "podžup", 0, "podžupan",
     "поджупан"},
    {"fragment_marks_every_digraph", lat2cyr_digraph_list, "konjunj", 0,
     "konjunj", "конјунј"},
    {"fragment_without_digraph", lat2cyr_digraph_list, "disjunkc", -1,
     "disjunkcija", "дисјункција"},
    {"fragment_with_tab", lat2cyr_digraph_list, "tanjug\tx", -1, "tanjug",
     "тањуг"},
};

INSTANTIATE_TEST_SUITE_P(
    Lines, lexicon_line, testing::ValuesIn(line_cases),
    [](const testing::TestParamInfo<line_case> &param_info) {
        return std::string(param_info.param.name);
    });

TEST(LexiconFile, ReadsEveryLineAndReportsTheFirstBadOne)
{
    temp_dir dir;
    std::string good = dir.file("good", "# names\nKodi\nNjujork\tЊујорк\n");
    std::string bad = dir.file("bad", "Kodi\n\nKodi Tools\nNjujork\n");
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    size_t bad_line = 0;
    EXPECT_EQ(
        lat2cyr_load(&lexicon, lat2cyr_dictionary, good.c_str(), &bad_line), 0);
    EXPECT_EQ(convert("Kodi Njujork", lexicon), "Kodi Њујорк");
    EXPECT_EQ(
        lat2cyr_load(&lexicon, lat2cyr_dictionary, bad.c_str(), &bad_line), -2);
    EXPECT_EQ(bad_line, 3u);
    errno = 0;
    std::string missing = dir.path + "/missing";
    EXPECT_EQ(
        lat2cyr_load(&lexicon, lat2cyr_dictionary, missing.c_str(), &bad_line),
        -1);
    EXPECT_EQ(errno, ENOENT);
    lat2cyr_lexicon_free(&lexicon);
}

TEST(LexiconFile, DefaultsNameTheFileThatFailed)
{
    temp_dir dir;
    dir.file(lat2cyr_digraph_file, "injekc\n");
    lat2cyr_lexicon lexicon;
    lat2cyr_lexicon_init(&lexicon);
    char *failed = nullptr;
    size_t bad_line = 0;
    EXPECT_EQ(
        lat2cyr_load_defaults(&lexicon, dir.path.c_str(), &failed, &bad_line),
        -1);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(std::string(failed),
              dir.path + "/" + std::string(lat2cyr_latin_file));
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
        std::string word = "reč" + std::string(1, 'a' + i % 26) +
                           std::string(1, 'a' + i / 26 % 26) +
                           std::string(1, 'a' + i / 676);
        std::string fragment = "anj" + word.substr(4);
        ASSERT_EQ(lat2cyr_add_line(&lexicon, lat2cyr_dictionary, word.data(),
                                   word.size()),
                  0);
        ASSERT_EQ(lat2cyr_add_line(&lexicon, lat2cyr_digraph_list,
                                   fragment.data(), fragment.size()),
                  0);
    }
    EXPECT_EQ(convert("rečabc rečzzb", lexicon), "rečabc rečzzb");
    EXPECT_EQ(convert("anjabc anjzzb", lexicon), "анјабц анјззб");
    EXPECT_EQ(convert("anjqq", lexicon), "anjqq");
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

TEST(PoMode, ConvertsOnlyTranslations)
{
    lat2cyr_state state = {};
    state.po = true;
    EXPECT_EQ(convert(po_latin, &state), po_cyrillic);
}

TEST(PoMode, SameWhenFedLineByLine)
{
    lat2cyr_state state = {};
    state.po = true;
    std::string out;
    std::istringstream lines(po_latin);
    for (std::string line; std::getline(lines, line);)
        out += convert(line + "\n", &state);
    EXPECT_EQ(out, po_cyrillic);
}

const conversion_case po_cases[] = {
    {"header_only_language", "msgid \"\"\nmsgstr \"Language: sr@latin\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr\\n\"\n"},
    {"other_language_kept", "msgid \"\"\nmsgstr \"Language: sr@latinica\\n\"\n",
     "msgid \"\"\nmsgstr \"Language: sr@latinica\\n\"\n"},
    {"language_in_a_translation_converted",
     "msgid \"x\"\nmsgstr \"Language: sr@latin\"\n",
     "msgid \"x\"\nmsgstr \"Лангуаге: sr@latin\"\n"},
    {"context_entry_not_header", "msgctxt \"a\"\nmsgid \"\"\nmsgstr \"da\"\n",
     "msgctxt \"a\"\nmsgid \"\"\nmsgstr \"да\"\n"},
    {"msgid_continued_not_header", "msgid \"\"\n\"Yes\"\nmsgstr \"da\"\n",
     "msgid \"\"\n\"Yes\"\nmsgstr \"да\"\n"},
    {"escaped_n_separates_words", "msgid \"a\"\nmsgstr \"kraj\\nslika.png\"\n",
     "msgid \"a\"\nmsgstr \"крај\\nslika.png\"\n"},
    {"escaped_quote_inside", "msgid \"a\"\nmsgstr \"\\\"da\\\" ne\"\n",
     "msgid \"a\"\nmsgstr \"\\\"да\\\" не\"\n"},
    {"after_the_string_kept", "msgid \"a\"\nmsgstr \"da\" # ne\n",
     "msgid \"a\"\nmsgstr \"да\" # ne\n"},
    {"no_final_newline", "msgid \"a\"\nmsgstr \"da\"",
     "msgid \"a\"\nmsgstr \"да\""},
    {"crlf", "msgid \"a\"\r\nmsgstr \"da\"\r\n",
     "msgid \"a\"\r\nmsgstr \"да\"\r\n"},
};

class po_conversion : public testing::TestWithParam<conversion_case> {};

TEST_P(po_conversion, Converts)
{
    lat2cyr_state state = {};
    state.po = true;
    EXPECT_EQ(convert(GetParam().input, &state), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Po, po_conversion, testing::ValuesIn(po_cases),
                         case_name);

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The package's own catalogue in Latin script, as the build derives it,
// comes back as the Cyrillic catalogue, which po/check.py accepts.
TEST(PoMode, PackageCatalogueComesBack)
{
    std::string cyrillic = read_file(PACKAGE_PO_DIR "/sr.po");
    ASSERT_FALSE(cyrillic.empty());
    std::string latin = to_latin(cyrillic);
    const std::string language = "\"Language: sr\\n\"";
    size_t at = latin.find(language);
    ASSERT_NE(at, std::string::npos);
    latin.replace(at, language.size(), "\"Language: sr@latin\\n\"");
    lat2cyr_state state = {};
    state.po = true;
    std::string back = convert(latin, &state);
    // Comments stay as they are, in the script translitor gave them.
    std::istringstream expected_lines(cyrillic), back_lines(back);
    std::string want, got;
    for (int number = 1; std::getline(expected_lines, want); number++) {
        if (want.starts_with("#"))
            want = to_latin(want);
        ASSERT_TRUE(std::getline(back_lines, got)) << "line " << number;
        EXPECT_EQ(got, want) << "line " << number;
    }
    EXPECT_FALSE(std::getline(back_lines, got)) << got;

    temp_dir dir;
    std::string file = dir.file("sr.po", back);
    run_request request;
    request.program = "/usr/bin/python3";
    if (access(request.program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    request.args = {PACKAGE_PO_DIR "/check.py", "--language", "sr",
                    PACKAGE_PO_DIR "/lexora-tools.pot", file};
    run_result r = run(request);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

} // namespace

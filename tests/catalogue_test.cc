// SPDX-License-Identifier: GPL-3.0-or-later
// The programs speaking Serbian in both scripts from the installed
// catalogues.

#include "tests/package_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------- translated programs

struct program_case {
    const char *name;
    const char *installed; // below the prefix /usr
};

const program_case programs[] = {
    {"translitor", "bin/translitor"},
    {"pagefetch", "bin/pagefetch"},
    {"hostname", "libexec/lexora-tools/hostname"},
    {"lat2cyr", "bin/lat2cyr"},
};

// The installed programs with the installed catalogues visible in the
// catalogue directory they read, through a bind mount in a private mount
// namespace, and a Serbian locale made with localedef.
class Serbian : public testing::Test {
  protected:
    static temp_dir *installed;

    static void SetUpTestSuite()
    {
        installed = new temp_dir;
        run_result r = install_into(installed->path, "/usr");
        if (r.status != 0) {
            ADD_FAILURE() << "install failed: " << r.out << r.err;
        }
    }

    static void TearDownTestSuite()
    {
        delete installed;
        installed = nullptr;
    }

    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        SKIP_WITHOUT_LOCALE("sr_RS.UTF-8", "sr_RS", "UTF-8");
        if (!fs::is_directory(LEXORA_LOCALEDIR))
            GTEST_SKIP() << LEXORA_LOCALEDIR << " does not exist to mount on";
    }

    // language: "" for the locale's own (Cyrillic), or a LANGUAGE value.
    static run_result run_in(const program_case &program,
                             std::vector<std::string> args,
                             const std::string &language,
                             const std::string &locale = "sr_RS.UTF-8",
                             const std::string &input = "")
    {
        return run_file(installed->path + "/usr/" + program.installed, program,
                        std::move(args), language, locale, input);
    }

    // The same with the program at path, a copy of the installed one.
    static run_result run_file(const std::string &path,
                               const program_case &program,
                               std::vector<std::string> args,
                               const std::string &language,
                               const std::string &locale = "sr_RS.UTF-8",
                               const std::string &input = "")
    {
        run_request request;
        request.input = input;
        request.program = path;
        request.argv0 = program.name;
        request.args = std::move(args);
        std::vector<std::string> env = {"LC_ALL=" + locale,
                                        "LOCPATH=" + test_locale_dir()};
        if (!language.empty())
            env.push_back("LANGUAGE=" + language);
        request.env = base_env(env);
        request.binds = {
            {installed->path + "/usr/share/locale", LEXORA_LOCALEDIR}};
        return run(request);
    }
};

temp_dir *Serbian::installed = nullptr;

const char hostname_help_cyrillic[] =
    "Употреба: hostname [ОПЦИЈА]\n"
    "\n"
    "Исписује име рачунара.\n"
    "\n"
    "Облик излаза:\n"
    "  -s, --short                 кратко име рачунара\n"
    "  -f, --fqdn, --long          дуго име рачунара: потпуно одређено име "
    "домена\n"
    "                                и алијаси\n"
    "  -i, --ip-address            адресе за име рачунара\n"
    "\n"
    "Подаци о програму:\n"
    "  -h, --help                  приказује ову помоћ и излази\n"
    "  -V, --version               исписује податке о издању и излази\n"
    "\n"
    "Грешке пријавите на страници <https://lexora-tools.example.org/issues>\n"
    "или е-поштом на <bugs@lexora-tools.example.org>.\n";

const char hostname_help_latin[] =
    "Upotreba: hostname [OPCIJA]\n"
    "\n"
    "Ispisuje ime računara.\n"
    "\n"
    "Oblik izlaza:\n"
    "  -s, --short                 kratko ime računara\n"
    "  -f, --fqdn, --long          dugo ime računara: potpuno određeno ime "
    "domena\n"
    "                                i alijasi\n"
    "  -i, --ip-address            adrese za ime računara\n"
    "\n"
    "Podaci o programu:\n"
    "  -h, --help                  prikazuje ovu pomoć i izlazi\n"
    "  -V, --version               ispisuje podatke o izdanju i izlazi\n"
    "\n"
    "Greške prijavite na stranici <https://lexora-tools.example.org/issues>\n"
    "ili e-poštom na <bugs@lexora-tools.example.org>.\n";

TEST_F(Serbian, HostnameHelpKeepsItsColumnsInBothScripts)
{
    run_result r = run_in(programs[2], {"--help"}, "");
    EXPECT_EQ(r.out, hostname_help_cyrillic);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    r = run_in(programs[2], {"--help"}, "sr@latin");
    EXPECT_EQ(r.out, hostname_help_latin);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

struct script_case {
    const char *language; // LANGUAGE, or "" for the locale's Cyrillic
    const char *usage[std::size(programs)]; // each program's usage line, in
                                            // programs' order
    const char *error[std::size(programs)]; // each program's error for a bad
                                            // operand count
    const char *try_line; // translitor's line after a bad option
};

const script_case scripts[] = {
    {"",
     {"Употреба: translitor [ОПЦИЈА]... [-i ДАТОТЕКА...]\n",
      "Употреба: pagefetch [ОПЦИЈА]... URL ДАТОТЕКА\n",
      "Употреба: hostname [ОПЦИЈА]\n",
      "Употреба: lat2cyr [ОПЦИЈА]... [-i ДАТОТЕКА...]\n"},
     {"translitor: превише аргумената\n",
      "pagefetch: очекују се два аргумента\n", "hostname: превише аргумената\n",
      "lat2cyr: превише аргумената\n"},
     "Покушајте „translitor --help“ за више података.\n"},
    {"sr@latin",
     {"Upotreba: translitor [OPCIJA]... [-i DATOTEKA...]\n",
      "Upotreba: pagefetch [OPCIJA]... URL DATOTEKA\n",
      "Upotreba: hostname [OPCIJA]\n",
      "Upotreba: lat2cyr [OPCIJA]... [-i DATOTEKA...]\n"},
     {"translitor: previše argumenata\n",
      "pagefetch: očekuju se dva argumenta\n", "hostname: previše argumenata\n",
      "lat2cyr: previše argumenata\n"},
     "Pokušajte „translitor --help“ za više podataka.\n"},
};

TEST_F(Serbian, HelpAndErrorsComeOutInEachScript)
{
    for (const script_case &script : scripts) {
        bool latin = script.language[0] != '\0';
        for (size_t i = 0; i < std::size(programs); i++) {
            const program_case &program = programs[i];
            SCOPED_TRACE(std::string(program.name) + " in " +
                         (latin ? "Latin" : "Cyrillic") + " script");
            run_result english = run_in(program, {"--help"}, "", "C");
            run_result r = run_in(program, {"--help"}, script.language);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(r.out.starts_with(script.usage[i])) << r.out;
            // Every text of the help is translated: no English line is
            // left, apart from the blank ones.
            for (const std::string &line : lines_of(english.out)) {
                if (!line.empty()) {
                    EXPECT_EQ(r.out.find(line + "\n"), std::string::npos)
                        << "untranslated: " << line;
                }
            }
            EXPECT_EQ(has_cyrillic(r.out), !latin) << r.out;

            std::vector<std::string> bad_operands =
                i == 1 ? std::vector<std::string>{"http://127.0.0.1:9/"}
                       : std::vector<std::string>{"extra"};
            r = run_in(program, bad_operands, script.language);
            EXPECT_EQ(r.err, script.error[i]);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.status, 1);
        }
        run_result r = run_in(programs[0], {"--bogus"}, script.language);
        EXPECT_TRUE(r.err.ends_with(script.try_line)) << r.err;
        EXPECT_EQ(r.status, 1);
    }
}

// A copy of the installed lat2cyr whose word-set file is missing or
// damaged names the file where it is installed, in either script.
TEST_F(Serbian, Lat2cyrNamesTheWordSetFileInEachScript)
{
    const program_case &lat2cyr = programs[3];
    temp_dir tree;
    fs::path root = fs::canonical(tree.path);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/lexora-tools");
    fs::copy_file(installed->path + "/usr/bin/lat2cyr",
                  root / "usr/bin/lat2cyr");
    for (const char *list : {"lat2cyr-digraphs", "lat2cyr-latin"})
        fs::copy_file(installed->path + "/usr/share/lexora-tools/" + list,
                      root / "usr/share/lexora-tools" / list);
    std::string file =
        (root / "usr/share/lexora-tools/lat2cyr-words.bin").string();
    std::string program = (root / "usr/bin/lat2cyr").string();
    struct {
        const char *language;
        std::string missing, damaged;
    } messages[] = {
        {"",
         "lat2cyr: није могуће прочитати датотеку скупова речи „" + file +
             "“: ",
         "lat2cyr: " + file + ": није датотека скупова речи ове верзије\n"},
        {"sr@latin",
         "lat2cyr: nije moguće pročitati datoteku skupova reči „" + file +
             "“: ",
         "lat2cyr: " + file + ": nije datoteka skupova reči ove verzije\n"},
    };
    for (const auto &script : messages) {
        SCOPED_TRACE(script.language[0] ? script.language : "Cyrillic");
        fs::remove(file);
        run_result r = run_file(program, lat2cyr, {}, script.language);
        // The system's own text for the error follows.
        EXPECT_TRUE(r.err.starts_with(script.missing)) << r.err;
        EXPECT_EQ(r.status, 1);
        write_file(file, "LXLEX but not a lexicon");
        r = run_file(program, lat2cyr, {}, script.language);
        EXPECT_EQ(r.err, script.damaged);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(Serbian, VersionLineIsTheSameInEveryLocale)
{
    const char *authors[2][std::size(programs)] = {
        {"Аутори: Dragana Petrović и Mira Lindqvist.", "Аутор: Mira Lindqvist.",
         "Аутор: Tomas Reyes.", "Аутор: Dragana Petrović."},
        {"Autori: Dragana Petrović i Mira Lindqvist.", "Autor: Mira Lindqvist.",
         "Autor: Tomas Reyes.", "Autor: Dragana Petrović."},
    };
    for (size_t i = 0; i < std::size(programs); i++) {
        const program_case &program = programs[i];
        SCOPED_TRACE(program.name);
        std::string version_line =
            std::string(program.name) + " (ORVEN lexora-tools) 0.21";
        run_result english = run_in(program, {"--version"}, "", "C");
        run_result cyrillic = run_in(program, {"--version"}, "");
        run_result latin = run_in(program, {"--version"}, "sr@latin");
        for (const run_result *r : {&english, &cyrillic, &latin}) {
            EXPECT_EQ(r->status, 0) << r->err;
            std::vector<std::string> lines = lines_of(r->out);
            ASSERT_EQ(lines.size(), 6u) << r->out;
            EXPECT_EQ(lines[0], version_line);
        }
        EXPECT_EQ(lines_of(cyrillic.out)[5], authors[0][i]);
        EXPECT_EQ(lines_of(latin.out)[5], authors[1][i]);
        EXPECT_NE(lines_of(cyrillic.out)[1], lines_of(english.out)[1]);
        EXPECT_FALSE(has_cyrillic(latin.out)) << latin.out;
    }
}

// lat2cyr's note on plain input that has a mode of its own, and its error
// for two modes at once.
TEST_F(Serbian, Lat2cyrNotesAndFormatErrorComeOutInEachScript)
{
    const program_case &lat2cyr = programs[3];
    const struct {
        const char *language;
        const char *note, *error, *try_line;
    } cases[] = {
        {"",
         "lat2cyr: улаз изгледа као страница упутства; --man чува њене "
         "захтеве и излазне секвенце\n",
         "lat2cyr: опције „--po“ и „--man“ се не могу користити заједно\n",
         "Покушајте „lat2cyr --help“ за више података.\n"},
        {"sr@latin",
         "lat2cyr: ulaz izgleda kao stranica uputstva; --man čuva njene "
         "zahteve i izlazne sekvence\n",
         "lat2cyr: opcije „--po“ i „--man“ se ne mogu koristiti zajedno\n",
         "Pokušajte „lat2cyr --help“ za više podataka.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        run_result r =
            run_in(lat2cyr, {}, c.language, "sr_RS.UTF-8", ".TH LS 1\nreč\n");
        EXPECT_EQ(r.out, ".TH ЛС 1\nреч\n");
        EXPECT_EQ(r.err, c.note);
        EXPECT_EQ(r.status, 0);
        r = run_in(lat2cyr, {"--po", "--man"}, c.language);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.error) + c.try_line);
        EXPECT_EQ(r.status, 1);
    }
}

// lat2cyr's error when the locale's encoding cannot hold the Cyrillic it
// writes, and the hint after it when that encoding is ASCII, shown in the
// Latin script. The Cyrillic script has no such case: the hint names an
// ASCII locale, which cannot show Cyrillic, and in ISO-8859-5, which can,
// every Serbian Cyrillic letter has a place, as does everything else the
// output may hold, since it comes from input in that encoding.
TEST_F(Serbian, Lat2cyrOutputErrorComesOutInTheLatinScript)
{
    const program_case &lat2cyr = programs[3];
    const struct {
        const char *locale, *input, *charmap;
        std::string err;
    } cases[] = {
        // No hint: the encoding is not ASCII, and UTF-8 text in it is
        // not the cause.
        {"sr_RS.ISO-8859-2", "sr_RS", "ISO-8859-2",
         "lat2cyr: gre\xB9ka pri pretvaranju iz kodiranja ,,UTF-8\" u "
         "kodiranje ,,ISO-8859-2\": "},
        {"sr_RS.ASCII@latin", "sr_RS@latin", "ANSI_X3.4-1968",
         "lat2cyr: greska pri pretvaranju iz kodiranja ,,UTF-8\" u "
         "kodiranje ,,ANSI_X3.4-1968\": "},
    };
    const std::string hint = "lat2cyr: kodiranje lokaliteta je ASCII; za "
                             "tekst u UTF-8 pokrenite program sa "
                             "LC_ALL=C.UTF-8\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        std::string why = ensure_locale(c.locale, c.input, c.charmap);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        run_result r =
            run_in(lat2cyr, {}, "sr@latin", c.locale, "x86_64\nkonj\n");
        EXPECT_EQ(r.out, "x86_64\n");
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> lines = lines_of(r.err);
        bool ascii = c.charmap == std::string("ANSI_X3.4-1968");
        ASSERT_EQ(lines.size(), ascii ? 2u : 1u) << r.err;
        // The system's own text for the error follows.
        EXPECT_TRUE(lines[0].starts_with(c.err)) << lines[0];
        if (ascii) {
            EXPECT_EQ(lines[1] + "\n", hint);
        }
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// translitor --po as a translator runs it: a Cyrillic catalogue becomes its
// Latin twin, and back through lat2cyr --po.

#include "tests/translitor_support.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace translitor_test;

std::vector<std::string> po_args = {"--po"};
std::vector<std::string> utf_8 = {"LC_ALL=C.UTF-8"};

std::string header(const std::string &language)
{
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; "
           "charset=UTF-8\\n\"\n\"Language: " +
           language + "\\n\"\n\"Plural-Forms: nplurals=3;\\n\"\n\n";
}

// clang-format off
const cli_row po_rows[] = {
    {.name = "SerbianHeader", .args = po_args, .env = utf_8,
     .stdin_ = header("sr"), .stdout_ = header("sr@latin")},
    {.name = "SerbiaHeader", .args = po_args, .env = utf_8,
     .stdin_ = header("sr_RS"), .stdout_ = header("sr_RS@latin")},
    {.name = "MontenegroHeader", .args = po_args, .env = utf_8,
     .stdin_ = header("sr_ME"), .stdout_ = header("sr_ME@latin")},
    {.name = "IjekavianHeader", .args = po_args, .env = utf_8,
     .stdin_ = header("sr@ijekavian"), .stdout_ = header("sr@ijekavianlatin")},
    {.name = "LatinHeaderStays", .args = po_args, .env = utf_8,
     .stdin_ = header("sr@latin"), .stdout_ = header("sr@latin")},
    {.name = "OtherLanguageStays", .args = po_args, .env = utf_8,
     .stdin_ = header("ru"), .stdout_ = header("ru")},
    // The header's other fields stay, in any script.
    {.name = "HeaderFieldsStay", .args = po_args, .env = utf_8,
     .stdin_ = "msgid \"\"\nmsgstr \"Language-Team: Српски\\nLanguage: sr\\n\"\n",
     .stdout_ = "msgid \"\"\nmsgstr \"Language-Team: Српски\\nLanguage: "
                "sr@latin\\n\"\n"},
    {.name = "OnlyTranslations", .args = po_args, .env = utf_8,
     .stdin_ = "# Коментар\n#. Напомена\n#, fuzzy\nmsgctxt \"Контекст\"\n"
               "msgid \"Љубав\"\nmsgid_plural \"Љубави\"\n"
               "msgstr[0] \"Љубав\"\nmsgstr[1] \"Љубави\"\n\n"
               "#~ msgid \"Стара\"\n#~ msgstr \"Стара\"\n",
     .stdout_ = "# Коментар\n#. Напомена\n#, fuzzy\nmsgctxt \"Контекст\"\n"
                "msgid \"Љубав\"\nmsgid_plural \"Љубави\"\n"
                "msgstr[0] \"Ljubav\"\nmsgstr[1] \"Ljubavi\"\n\n"
                "#~ msgid \"Стара\"\n#~ msgstr \"Стара\"\n"},
    {.name = "EscapesAndWrapPoints", .args = po_args, .env = utf_8,
     .stdin_ = "msgid \"a\"\nmsgstr \"\"\n\"\\\"Ђак\\\"\\t\\x9 \\303\\251 \"\n"
               "  \"жица\\\\n \\n\"\n",
     .stdout_ = "msgid \"a\"\nmsgstr \"\"\n\"\\\"Đak\\\"\\t\\x9 \\303\\251 \"\n"
                "  \"žica\\\\n \\n\"\n"},
    // The capital rule reads the message as msgfmt does: a neighbour in
    // the next piece, or on the same line, counts.
    {.name = "CapitalInTheNextPiece", .args = po_args, .env = utf_8,
     .stdin_ = "msgid \"a\"\nmsgstr \"Љ\"\n\"УБАВ Њ\" \"А и Џ\"\n\"а\"\n",
     .stdout_ = "msgid \"a\"\nmsgstr \"LJ\"\n\"UBAV NJ\" \"A i Dž\"\n\"a\"\n"},
    {.name = "MessagesApart", .args = po_args, .env = utf_8,
     .stdin_ = "msgid \"a\"\nmsgstr \"Љ\"\nmsgid \"Б\"\nmsgstr \"Б\"\n",
     .stdout_ = "msgid \"a\"\nmsgstr \"Lj\"\nmsgid \"Б\"\nmsgstr \"B\"\n"},
    {.name = "Empty", .args = po_args, .env = utf_8},
    {.name = "NoFinalLineEnd", .args = po_args, .env = utf_8,
     .stdin_ = "msgid \"a\"\nmsgstr \"Шума\"", .stdout_ = "msgid \"a\"\nmsgstr \"Šuma\""},
};
// clang-format on

class TranslitorPo : public cli_table {};

TEST_P(TranslitorPo, Runs)
{
    expect_row(program, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Catalogues, TranslitorPo, testing::ValuesIn(po_rows),
                         case_name<cli_row>);

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string filtered(const std::string &program_path,
                     const std::vector<std::string> &args,
                     const std::string &input)
{
    run_request request;
    request.program = program_path;
    request.args = args;
    request.env = base_env(utf_8);
    request.input = input;
    run_result result = run(request);
    EXPECT_EQ(result.status, 0) << program_path << ": " << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

// The project's own Latin catalogue is what translitor --po makes of the
// Cyrillic one, after the line that says so.
TEST(TranslitorPoCatalogue, PackageCatalogueIsTheBuiltLatinTwin)
{
    std::string cyrillic = file_text(PACKAGE_PO_DIR "/sr.po");
    std::string built = file_text(BUILT_LATIN_PO);
    ASSERT_FALSE(cyrillic.empty());
    size_t first_line = built.find('\n');
    ASSERT_NE(first_line, std::string::npos);
    EXPECT_EQ(built.substr(0, first_line),
              "# Made from sr.po by translitor during the build; do not edit.");
    std::string latin = filtered(program, po_args, cyrillic);
    EXPECT_EQ(difference(latin, built.substr(first_line + 1)), "");
    EXPECT_NE(latin.find("\n\"Language: sr@latin\\n\"\n"), std::string::npos);
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The escapes of a line, in their order.
std::vector<std::string> escapes_of(const std::string &line)
{
    std::vector<std::string> escapes;
    for (size_t i = 0; i + 1 < line.size(); i++)
        if (line[i] == '\\') {
            escapes.push_back(line.substr(i, 2));
            i++;
        }
    return escapes;
}

// Through translitor --po and back through lat2cyr --po, every line but
// those of a translation comes back as it was (msgid, msgctxt, comments
// and the whole header, its Language included), and each line of a
// translation keeps its escapes.
TEST(TranslitorPoCatalogue, RoundTripThroughLat2cyrKeepsTheCatalogue)
{
    std::string cyrillic = file_text(PACKAGE_PO_DIR "/sr.po");
    ASSERT_FALSE(cyrillic.empty());
    std::string latin = filtered(program, po_args, cyrillic);
    std::string back = filtered(LAT2CYR_BIN, po_args, latin);
    std::vector<std::string> before = lines_of(cyrillic),
                             after = lines_of(back);
    ASSERT_EQ(before.size(), after.size());
    bool in_msgstr = false, seen_header = false, header = false;
    size_t translations = 0;
    for (size_t i = 0; i < before.size(); i++) {
        const std::string &line = before[i];
        if (line.rfind("msgstr", 0) == 0) {
            in_msgstr = true;
            header = !seen_header;
            seen_header = true;
        } else if (line.empty() || line[0] != '"') {
            in_msgstr = false;
        }
        if (in_msgstr && !header) {
            translations++;
            EXPECT_EQ(escapes_of(after[i]), escapes_of(line)) << line;
        } else {
            EXPECT_EQ(after[i], line);
        }
    }
    EXPECT_GT(translations, 50u);
}

} // namespace

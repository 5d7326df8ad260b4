// SPDX-License-Identifier: GPL-3.0-or-later
// What the translitor tests share: rows in a locale, making the locales,
// and building inputs whose transliteration is known.
#pragma once

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace translitor_test {

inline const std::string program = TRANSLITOR_BIN;

// A row's settings for a locale: C.UTF-8 comes with the system, the
// others are made under test_locale_dir().
inline std::vector<std::string> in_locale(const std::string &locale)
{
    std::vector<std::string> env = {"LC_ALL=" + locale};
    if (locale != "C.UTF-8")
        env.push_back("LOCPATH=" + test_locale_dir());
    return env;
}

// The whole environment for a locale, with extra settings.
inline std::vector<std::string> locale_env(const std::string &locale,
                                           std::vector<std::string> extra = {})
{
    return base_env(with_env(std::move(extra), in_locale(locale)));
}

// The locales made with localedef, by the name the tests use.
struct made_locale {
    const char *name;
    const char *source;
    const char *charmap;
};

// The names of the others are no language names, so that the C library's
// own messages, the system's texts for error numbers, stay in English.
inline const made_locale made_locales[] = {
    {"sr_RS.UTF-8", "sr_RS", "UTF-8"},
    {"translitor.GB18030", "zh_CN", "GB18030"},
    {"translitor.ISO-8859-5", "ru_RU", "ISO-8859-5"},
    // glibc treats this encoding as stateful (mblen of a null text is not
    // 0), which sends the filter down its line-at-a-time conversion.
    {"translitor.BIG5-HKSCS", "zh_HK", "BIG5-HKSCS"},
};

// Skips the test when the locale cannot be made here.
#define NEED_LOCALE(name)                                                      \
    do {                                                                       \
        std::string why_ = translitor_test::make_locale(name);                 \
        if (!why_.empty())                                                     \
            GTEST_SKIP() << why_;                                              \
    } while (0)

inline std::string make_locale(const std::string &name)
{
    if (name == "C.UTF-8")
        return "";
    for (const made_locale &l : made_locales)
        if (name == l.name)
            return ensure_locale(l.name, l.source, l.charmap);
    return "no recipe for the locale " + name;
}

// The locale a row sets with LC_ALL, or "C", the harness's.
inline std::string row_locale(const cli_row &row)
{
    std::string locale = "C";
    for (const std::string &setting : row.env)
        if (setting.rfind("LC_ALL=", 0) == 0)
            locale = setting.substr(7);
    return locale;
}

// Rows run by translitor, each skipped when the locale that it names
// cannot be made here.
class translitor_table : public cli_table {
  protected:
    void SetUp() override
    {
        std::string locale = row_locale(GetParam());
        if (locale != "C" && locale != "POSIX")
            NEED_LOCALE(locale);
    }
};

// A copy of a system charmap under another <code_set_name>, written to
// path. Returns an empty string on success, else why it failed.
inline std::string renamed_charmap(const std::string &charmap,
                                   const std::string &code_set_name,
                                   const std::string &path)
{
    run_request request;
    request.program = "/bin/gzip";
    request.args = {"-dc", "/usr/share/i18n/charmaps/" + charmap + ".gz"};
    run_result r = run(request);
    if (r.status != 0)
        return "cannot read the charmap " + charmap + ": " + r.err;
    const std::string key = "<code_set_name> ";
    size_t at = r.out.rfind(key, 0) == 0 ? 0 : r.out.find("\n" + key);
    if (at == std::string::npos)
        return "the charmap " + charmap + " names no code set";
    at += (at == 0 ? 0 : 1) + key.size();
    r.out.replace(at, r.out.find('\n', at) - at, code_set_name);
    write_file(path, r.out);
    return "";
}

// The text converted with the C library's iconv; throws when it cannot be.
inline std::string encode(const std::string &text, const std::string &to,
                          const std::string &from = "UTF-8")
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == (iconv_t)-1)
        throw std::runtime_error("no conversion from " + from + " to " + to);
    std::string out(text.size() * 4 + 16, '\0');
    char *in = const_cast<char *>(text.data());
    size_t in_left = text.size();
    char *next = out.data();
    size_t out_left = out.size();
    size_t r = iconv(cd, &in, &in_left, &next, &out_left);
    if (r != (size_t)-1)
        r = iconv(cd, nullptr, nullptr, &next, &out_left);
    iconv_close(cd);
    if (r == (size_t)-1)
        throw std::runtime_error("cannot convert the text to " + to);
    out.resize(out.size() - out_left);
    return out;
}

// A text and its transliteration, built side by side from pieces whose
// results do not depend on their neighbours: every piece that holds one of
// the capitals with two forms keeps the capital's neighbours inside itself.
struct paired_text {
    std::string cyrillic;
    std::string latin;
    void add(const std::string &c, const std::string &l)
    {
        cyrillic += c;
        latin += l;
    }
};

struct piece {
    const char *cyrillic;
    const char *latin;
};

// Words, each followed by a blank or a line end in use.
inline const std::vector<piece> words = {
    {"Љубав", "Ljubav"},
    {"ЉУБАВ", "LJUBAV"},
    {"КЊИГА", "KNJIGA"},
    {"Књига", "Knjiga"},
    {"Џак", "Džak"},
    {"ЏАК", "DŽAK"},
    {"АЉ", "ALJ"},
    {"ђурђевак", "đurđevak"},
    {"Ћирилица", "Ćirilica"},
    {"шума", "šuma"},
    {"жица", "žica"},
    {"ЧЕШАЉ", "ČEŠALJ"},
    {"Щука", "Щuka"},
    {"text", "text"},
    {"Ѐ", "È"},
    {"ӣ", "ī"},
    {"ЉЯ", "LJЯ"},
};

// Deterministic pseudo-random lines of the words above; every so often a
// long line of long_line bytes or more.
// The same with only ASCII or untouched Cyrillic coming out, which
// single-byte Cyrillic encodings hold as well.
inline const std::vector<piece> ascii_words = {
    {"Љубав", "Ljubav"}, {"ЉУБАВ", "LJUBAV"}, {"КЊИГА", "KNJIGA"},
    {"Књига", "Knjiga"}, {"Њива", "Njiva"},   {"ЈАНУАР", "JANUAR"},
    {"Щука", "Щuka"},    {"ЉЯ", "LJЯ"},       {"text", "text"},
};

// Russian letters only, which every Cyrillic-capable encoding holds.
inline const std::vector<piece> russian_words = {
    {"Щука", "Щuka"}, {"Ягода", "Яgoda"}, {"Бук", "Buk"},
    {"ЗИМА", "ZIMA"}, {"text", "text"},
};

inline paired_text prose(size_t bytes, unsigned seed, size_t long_line = 0,
                         const std::vector<piece> &pieces = words)
{
    paired_text text;
    unsigned state = seed * 2654435761u + 1;
    auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    size_t line_start = 0;
    size_t line_length = 20 + next(120);
    while (text.cyrillic.size() < bytes) {
        const piece &w = pieces[next((unsigned)pieces.size())];
        text.add(w.cyrillic, w.latin);
        size_t in_line = text.cyrillic.size() - line_start;
        if (in_line >= line_length) {
            text.add("\n", "\n");
            line_start = text.cyrillic.size();
            line_length =
                long_line != 0 && next(40) == 0 ? long_line : 20 + next(120);
        } else {
            text.add(" ", " ");
        }
    }
    return text;
}

} // namespace translitor_test

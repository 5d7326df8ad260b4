// SPDX-License-Identifier: GPL-3.0-or-later
// The word rules: which chunks and words stay Latin, and how the others
// are written in Cyrillic.
//
// How the rules use the lexicon. Everything the rules know beyond shape
// comes through lat2cyr/lexicon.h, and only through these calls:
//   - lexicon_find_word(lexicon, bytes, n): the entry of exactly these
//     bytes, a kept word (value_length 0) or a mapping to Cyrillic. Asked
//     of a whole chunk without its marks (latin_prefix), of each word
//     (convert_word, also with its first capital made small), of each part
//     of an identifier and of a tag's name (latin_part), and of "Part*"
//     for an identifier's first part (identifier_prefix).
//   - lexicon_two_letters(lexicon, lower, n, i, d): whether the lj, nj or
//     dž at i of the word in small letters is two letters (write_letters).
//   - lexicon->mapping_count: whether any mapping exists at all, which
//     spares the capital-first lookup (word_is_plain).
//   - lexicon_serbian_form(lexicon, lower, n): whether the dictionary has
//     the word in small letters as a Serbian form. Asked of a part with an
//     English letter pair (english_part), of the word before a number
//     (numbered_word), of the parts of a constant's name and of an English
//     identifier, and of both sides of name=value (setting_kept).
//   - lexicon_english(lexicon, lower, n): whether the word in small
//     letters is English, alone or as a Serbian form too. Asked of the parts of
//     a hyphen compound and of a quoted word (english_chunk), of an
//     identifier's parts and of the name of name=value.
//   - both of the above of each word of a line (english_line).
//   - lexicon->keep_acronyms: whether words in capitals stay Latin
//     (latin_by_rule, word_is_plain).
//   - lexicon->keep_english: whether every English word that is no
//     Serbian form stays Latin (latin_prefix, latin_by_rule,
//     word_is_plain, each through english_alone_word).
//   - lexicon_english of each word of a line past the English line's
//     judged words, for runs of English words (english_run).
// A rule that consults a dictionary adds its call here, in latin_by_rule
// or latin_part, and, when it can keep a word of plain letters Latin, in
// word_is_plain too: the fast path (fast_path.h) converts a word of plain
// letters only when word_is_plain says that no rule or entry applies to
// it. Of a plain word the dictionary only undoes the English pair rule,
// so the fast path, which leaves words with such pairs to the general
// path, needs no lookup.
#pragma once

#include "lat2cyr/lexicon.h"
#include "lat2cyr/scan.h"

namespace lat2cyr_engine {

// Letter pairs that Serbian spelling, one letter per sound, never has
// inside a word, but English does: a word part with one is English.
// Pairs that meet across a prefix (pret-hodno, pod-drvo, koc-ka) are left
// out. Only parts with a small letter count: acronyms are converted
// (TIFF, HTTP) unless listed.
inline constexpr char english_pairs[][3] = {
    "ch", "gh", "ct", "ee", "ll", "ss", "ff", "pp",
    "mm", "nn", "rr", "cc", "gg", "bb", "",
};

// For each first letter, the second letters of its pairs, as bits.
struct pair_table {
    uint32_t seconds[26];
};
constexpr pair_table make_pair_table()
{
    pair_table table = {};
    for (size_t i = 0; english_pairs[i][0]; i++)
        table.seconds[english_pairs[i][0] - 'a'] |=
            1u << (english_pairs[i][1] - 'a');
    return table;
}
inline constexpr pair_table english_pair_table = make_pair_table();

// Whether the small ASCII letters first and second make an English pair.
constexpr bool english_pair(unsigned first, unsigned second)
{
    return english_pair_table.seconds[first - 'a'] >> (second - 'a') & 1;
}

// Punctuation around a chunk that is no part of what it names.
inline constexpr const char *leading_marks[] = {
    "(",
    "[",
    "\"",
    "'",
    "\xE2\x80\x9E",
    "\xE2\x80\x9C",
    "\xC2\xAB",
    "\xE2\x80\x9A",
    "\xE2\x80\x98",
    nullptr,
};
inline constexpr const char *trailing_marks[] = {
    ".",
    ",",
    ";",
    ":",
    "!",
    "?",
    ")",
    "]",
    "\"",
    "'",
    "\xE2\x80\x9C",
    "\xE2\x80\x9D",
    "\xC2\xBB",
    "\xE2\x80\x99",
    "\xE2\x80\xA6",
    nullptr,
};

// A Roman numeral of two or more letters up to 89 (II, IV, XIV, LXX).
bool roman_numeral(const unsigned char *p, const unsigned char *end);

// A lookup of the lexicon: the entry of the bytes from start to end, or
// null; start null when none was made.
struct word_lookup {
    const unsigned char *start, *end;
    const lat2cyr_lexicon::word_slot *slot;
};

// What stays as it is at the start of a chunk: kept bytes, all of it for
// a URL, an e-mail address, a path, a file or host name, a function call,
// a scope (a::b) or a listed name; the name of an option. The lookup of
// the chunk without its marks, made on the way, serves convert_word when
// that is a word.
struct chunk_prefix {
    size_t kept;
    word_lookup lookup;
};
chunk_prefix latin_prefix(const scan *s, const unsigned char *chunk,
                          const unsigned char *chunk_end);

// Whether a part of a word (the whole of a plain word; a piece between
// underscores or capitals of an identifier) is Latin: English by its
// letters, or a listed word.
bool latin_part(const lat2cyr_lexicon *lexicon, const unsigned char *part,
                const unsigned char *end);

// Whether a line (without its line end) is English that a translation
// left as it was, by its first words (eight at most): no letter of the
// Serbian alphabet alone (č ć đ š ž) and no word that is Serbian and not
// English among them, three or more English words that are no Serbian
// form, and English words two thirds of them or more; or, in a short line
// of two to four words not all capitalised, every word English and one
// no Serbian form. Of single letters only "a" counts as English; the
// articles, pronouns and auxiliaries of English count as no Serbian form.
//
// syntax gives the length of the placeholder in braces or message syntax
// at q in the line from p to end ({ $name }, {n, plural, …}, [other]),
// which is no word of the line; 0 where none starts.
typedef size_t (*syntax_length)(const lat2cyr_lexicon *lexicon,
                                const unsigned char *p, const unsigned char *q,
                                const unsigned char *end);
bool english_line(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                  const unsigned char *end, syntax_length syntax);

// Finds the first run of English words in a line from p to end (without
// its line end): two or more words of ASCII letters that are English and
// no Serbian form, with English words that are Serbian forms too between
// them, and no mark between two of them but the spaces. Then *run_start is
// where its first chunk starts and *run_end where its last one ends,
// marks and all; the run stays as it is (Service Worker, Not Available).
bool english_run(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                 const unsigned char *end, const unsigned char **run_start,
                 const unsigned char **run_end);

// Whether every word of the line starts with a capital: a name, such as
// a place's (Spirit River), whose English words are transcribed, so that
// they are no run.
bool title_line(const unsigned char *p, const unsigned char *end);

// Whether the chunk, which starts an indented line and has three spaces
// or more after it (two are justified text), is the name in a table of
// commands (  list   Ispisuje resurse): an English word of three small
// letters or more.
bool table_command(const lat2cyr_lexicon *lexicon, const unsigned char *chunk,
                   const unsigned char *end);

// Whether the bytes are a word of ASCII letters with a small one (perhaps
// with an English clitic: don't) that is English and no Serbian form:
// what --keep-english keeps Latin.
bool english_alone_word(const lat2cyr_lexicon *lexicon,
                        const unsigned char *word, const unsigned char *end);

// Whether the bytes are one of the case endings that Serbian puts after a
// hyphen on a name kept in Latin letters (GNOME-a, %s-om).
bool case_ending(const unsigned char *p, const unsigned char *end);

// Writes the word (a run of word characters) to s->out: as it is when a
// rule or the lexicon keeps it Latin, else the lexicon's mapping, else
// letter by letter. known, when not null, is a lookup already made,
// perhaps of these bytes.
void convert_word(const scan *s, const unsigned char *word,
                  const unsigned char *end, const word_lookup *known);

// What a scan of a plain word found: a word of ASCII letters other than
// q, w, x and y and of Č Ć Đ Š Ž, either all in small letters, with a
// capital first letter, or all in capitals; so no rule splits it into
// parts.
struct plain_word {
    const unsigned char *start, *end;
    size_t letters, capitals;
    bool english_pair; // an English pair among its letters
    bool digraph;      // lj, nj or dž in it
};

// Whether the general rules write a plain word, followed by nothing but
// trailing marks and white space, letter by letter: no rule or entry
// keeps it Latin or maps it. The fast path converts only such words.
inline bool word_is_plain(const lat2cyr_lexicon *lexicon, const plain_word *w)
{
    size_t length = w->end - w->start;
    if (w->digraph && length > longest_word)
        return false; // too long to look for fragments in
    if (w->capitals < w->letters && w->english_pair)
        return false; // English by its letters, unless a Serbian form
    if (lexicon->keep_acronyms && w->capitals == w->letters && w->letters > 1)
        return false;
    if (lexicon->keep_english && w->capitals < w->letters &&
        english_alone_word(lexicon, w->start, w->end))
        return false;
    if (w->capitals == w->letters && roman_numeral(w->start, w->end))
        return false;
    if (lexicon_find_word(lexicon, w->start, length))
        return false;
    // A mapping in small letters serves the word with a capital first.
    return !(lexicon->mapping_count && w->start[0] >= 'A' &&
             w->start[0] <= 'Z');
}

} // namespace lat2cyr_engine

// SPDX-License-Identifier: GPL-3.0-or-later
// The word rules: which chunks and words stay Latin, and how the others
// are written in Cyrillic.

#include "lat2cyr/word_rules.h"

#include "lat2cyr/spans.h"

#include <string.h>

namespace lat2cyr_engine {

namespace {

// The bytes in small letters, in lower (of longest_word bytes); false
// when they are too long to be a word of the lexicon.
bool lowered(const unsigned char *word, const unsigned char *end,
             unsigned char *lower)
{
    if ((size_t)(end - word) > longest_word)
        return false;
    lower_word(word, end - word, lower);
    return true;
}

// Whether the dictionary has the bytes as a Serbian word form.
bool serbian_form(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                  const unsigned char *end)
{
    unsigned char lower[longest_word];
    return lowered(word, end, lower) &&
           lexicon_serbian_form(lexicon, lower, end - word);
}

// What the English list says of the bytes.
lexicon_english_kind english_kind(const lat2cyr_lexicon *lexicon,
                                  const unsigned char *word,
                                  const unsigned char *end)
{
    unsigned char lower[longest_word];
    return lowered(word, end, lower)
               ? lexicon_english(lexicon, lower, end - word)
               : not_english;
}

// Whether the bytes are an English word, whether or not Serbian has the
// same form (list, set, status).
bool english_word(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                  const unsigned char *end)
{
    return english_kind(lexicon, word, end) != not_english;
}

// English words that tell an English phrase, which the Serbian
// dictionary lists among its forms all the same (it has "the" and "you"),
// but which Serbian text never uses: articles, pronouns, auxiliaries and
// prepositions. Not those that are Serbian words too (to, on, a, da, no).
constexpr const char *english_function_words[] = {
    "the",   "of",    "and",    "you",   "your",  "with",  "from",   "this",
    "that",  "these", "those",  "is",    "are",   "was",   "were",   "be",
    "been",  "have",  "has",    "had",   "not",   "it",    "its",    "can",
    "will",  "would", "should", "could", "an",    "or",    "by",     "for",
    "at",    "there", "their",  "they",  "we",    "our",   "which",  "what",
    "when",  "where", "who",    "how",   "all",   "any",   "some",   "into",
    "than",  "then",  "does",   "did",   "about", "after", "before", "if",
    "my",    "me",    "he",     "she",   "him",   "her",   "them",   "us",
    nullptr,
};

// The function words by length (2 to 6) and first letter, as bits: most
// words that are English and Serbian alike are ruled out without a
// comparison.
struct function_word_index {
    uint32_t first[7];
};
constexpr function_word_index make_function_word_index()
{
    function_word_index index = {};
    for (const char *const *w = english_function_words; *w; w++) {
        size_t n = 0;
        while ((*w)[n])
            n++;
        index.first[n] |= 1u << ((*w)[0] - 'a');
    }
    return index;
}
constexpr function_word_index function_words_by_length =
    make_function_word_index();

bool english_function_word(const unsigned char *lower, size_t length)
{
    if (length >= 7 || lower[0] < 'a' || lower[0] > 'z' ||
        !(function_words_by_length.first[length] >> (lower[0] - 'a') & 1))
        return false;
    for (const char *const *w = english_function_words; *w; w++)
        if ((*w)[0] == lower[0] && strlen(*w) == length &&
            memcmp(lower, *w, length) == 0)
            return true;
    return false;
}

// Whether the English list's filter is still to be asked of a word, or
// has passed it already (the hash of its small letters, as the run search
// takes it on the way).
enum class english_filter { ask, passed };

// What the English list says of a word of ASCII letters. Of single
// letters only "a" is an English word; the list has the others as the names of
// letters, and in Serbian i, u, o, s, k, v are words.
lexicon_english_kind
english_kind_of_word(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                     const unsigned char *end,
                     english_filter filter = english_filter::ask)
{
    size_t length = end - word;
    if (length == 1)
        return (*word | 0x20) == 'a' ? english_and_serbian : not_english;
    // ASCII letters alone: small by one bit.
    unsigned char lower[longest_word];
    if (length > longest_word)
        return not_english;
    for (size_t i = 0; i < length; i++)
        lower[i] = word[i] | 0x20;
    lexicon_english_kind kind;
    uint32_t serbian_too;
    if (filter == english_filter::ask)
        kind = lexicon_english(lexicon, lower, length);
    else if (!lexicon_set_tag(&lexicon->english, lower, length, &serbian_too))
        kind = not_english;
    else
        kind = serbian_too ? english_and_serbian : english_alone;
    if (kind == english_and_serbian && english_function_word(lower, length))
        return english_alone;
    return kind;
}

// The end of the part that starts at part: the next separator, else end.
const unsigned char *part_end(const unsigned char *part,
                              const unsigned char *end, unsigned char separator)
{
    const unsigned char *found =
        (const unsigned char *)memchr(part, separator, end - part);
    return found ? found : end;
}

// English by its letters: a pair that Serbian spelling never has, unless
// the dictionary knows the word as a Serbian form (compounds such as
// višeetažni, transsibirski meet such a pair across their parts).
bool english_part(const lat2cyr_lexicon *lexicon, const unsigned char *part,
                  const unsigned char *end)
{
    bool small = false, pair = false;
    for (const unsigned char *p = part; p < end; p++) {
        small = small || (*p >= 'a' && *p <= 'z');
        if (p + 1 < end && is_ascii_letter(*p) && is_ascii_letter(p[1]))
            pair = pair || english_pair(*p | 0x20, p[1] | 0x20);
    }
    return small && pair && !serbian_form(lexicon, part, end);
}

bool contains(const unsigned char *p, const unsigned char *end,
              const char *text)
{
    return memmem(p, end - p, text, strlen(text)) != nullptr;
}

// The bytes that some mark of a table starts with (ends with, when last),
// as bits: most chunks start and end with a letter and skip the table.
struct byte_set {
    uint64_t bits[4];
};
constexpr byte_set make_mark_bytes(const char *const *marks, bool last)
{
    byte_set set = {};
    for (const char *const *mark = marks; *mark; mark++) {
        size_t n = 0;
        while ((*mark)[n])
            n++;
        unsigned char b = (unsigned char)(*mark)[last ? n - 1 : 0];
        set.bits[b >> 6] |= uint64_t{1} << (b & 63);
    }
    return set;
}
constexpr byte_set leading_bytes = make_mark_bytes(leading_marks, false);
constexpr byte_set trailing_bytes = make_mark_bytes(trailing_marks, true);

// The lengths of a table's marks, which the search at the end of a
// chunk needs before it can compare a byte.
struct mark_lengths {
    unsigned char lengths[32];
};
constexpr size_t count_marks(const char *const *marks)
{
    size_t n = 0;
    while (marks[n])
        n++;
    return n;
}
constexpr mark_lengths make_mark_lengths(const char *const *marks)
{
    mark_lengths table = {};
    for (size_t i = 0; marks[i]; i++) {
        size_t n = 0;
        while (marks[i][n])
            n++;
        table.lengths[i] = (unsigned char)n;
    }
    return table;
}
static_assert(count_marks(trailing_marks) <= sizeof(mark_lengths::lengths));
constexpr mark_lengths trailing_lengths = make_mark_lengths(trailing_marks);

constexpr bool in_set(const byte_set &set, unsigned char b)
{
    return set.bits[b >> 6] >> (b & 63) & 1;
}

// Whether a mark of the set starts (or ends) with an ASCII letter: none
// does, so that a chunk of letters alone is its own word.
constexpr bool letter_in_set(const byte_set &set)
{
    for (unsigned b = 'A'; b <= 'z'; b++)
        if (is_ascii_letter((unsigned char)b) && in_set(set, (unsigned char)b))
            return true;
    return false;
}
static_assert(!letter_in_set(leading_bytes) && !letter_in_set(trailing_bytes));

void strip_marks(const unsigned char **start, const unsigned char **end)
{
    for (bool again = in_set(leading_bytes, **start); again && *start < *end;) {
        again = false;
        for (const char *const *mark = leading_marks; *mark; mark++)
            if ((unsigned char)**mark == **start &&
                starts(*start, *end, *mark)) {
                *start += strlen(*mark);
                again = true;
                break;
            }
    }
    for (bool again = *start < *end && in_set(trailing_bytes, (*end)[-1]);
         again && *start < *end;) {
        again = false;
        for (size_t i = 0; trailing_marks[i]; i++) {
            const char *mark = trailing_marks[i];
            size_t n = trailing_lengths.lengths[i];
            if ((size_t)(*end - *start) >= n &&
                (*end)[-1] == (unsigned char)mark[n - 1] &&
                memcmp(*end - n, mark, n) == 0) {
                *end -= n;
                again = true;
                break;
            }
        }
    }
}

// Whether the bytes are a kept word, with the lookup made.
bool listed_latin(const scan *s, const unsigned char *start,
                  const unsigned char *end, word_lookup *lookup)
{
    *lookup = {.start = start,
               .end = end,
               .slot = lexicon_find_word(s->lexicon, start, end - start)};
    return lookup->slot && lookup->slot->value_length == 0;
}

// One to four small letters or digits, perhaps twice with a dot between
// (img, tar.gz): the extension of a file name.
bool file_extension(const unsigned char *p, const unsigned char *end)
{
    for (int piece = 0; piece < 2; piece++) {
        const unsigned char *q = p;
        while (q < end &&
               ((*q >= 'a' && *q <= 'z') || (*q >= '0' && *q <= '9')))
            q++;
        if (q == p || q - p > 4)
            return false;
        if (q == end)
            return true;
        if (*q != '.')
            return false;
        p = q + 1;
    }
    return false;
}

// Letters with dots between them, one or two to a piece: t.j., d.o.o.,
// n.pr. are Serbian abbreviations, not file or host names.
bool abbreviated(const unsigned char *p, const unsigned char *end)
{
    size_t piece = 0, pieces = 0;
    for (; p < end; p++) {
        if (*p == '.') {
            if (piece == 0)
                return false;
            piece = 0;
            pieces++;
        } else if (is_ascii_letter(*p) || *p >= 0x80) {
            piece++;
            if (piece > 4) // two letters of two bytes each
                return false;
        } else {
            return false;
        }
    }
    return pieces > 0;
}

bool latin_by_rule(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                   const unsigned char *end, bool *has_digraph);
bool all_capitals(const unsigned char *p, const unsigned char *end);

// Whether the bytes are letters alone, of any script.
bool only_letters(const unsigned char *p, const unsigned char *end)
{
    if (p == end)
        return false;
    for (; p < end; p++)
        if (!is_ascii_letter(*p) && *p < 0x80)
            return false;
    return true;
}

// How much of the chunk that holds name=value (outside a tag) stays as
// it is: all of it, a setting; none when both sides are Serbian words
// (naziv=vrednost, a pattern that the text explains); the name and "="
// when the value is a Serbian word in capitals, a translated placeholder
// (if=DATOTEKA).
size_t setting_kept(const lat2cyr_lexicon *lexicon, const unsigned char *chunk,
                    const unsigned char *chunk_end, const unsigned char *name,
                    const unsigned char *equals, const unsigned char *end)
{
    size_t whole = chunk_end - chunk;
    const unsigned char *value = equals + 1;
    if (!only_letters(value, end) || !serbian_form(lexicon, value, end))
        return whole;
    if (all_capitals(value, end) && !all_capitals(name, equals))
        return value - chunk;
    bool serbian_name = serbian_form(lexicon, name, equals) &&
                        !english_word(lexicon, name, equals);
    return serbian_name ? 0 : whole;
}

// Whether one of the quotation marks lies in the bytes.
constexpr const char *quotes[] = {
    "\"",       "'",        "\xE2\x80\x9E", "\xE2\x80\x9C", "\xE2\x80\x9D",
    "\xC2\xAB", "\xC2\xBB", "\xE2\x80\x9A", "\xE2\x80\x98", "\xE2\x80\x99",
    nullptr,
};
constexpr byte_set quote_bytes = make_mark_bytes(quotes, false);
bool has_quote(const unsigned char *p, const unsigned char *end)
{
    // Most of the bytes asked about hold none of the marks' first bytes;
    // the search for each mark is for the others.
    const unsigned char *q = p;
    while (q < end && !in_set(quote_bytes, *q))
        q++;
    if (q == end)
        return false;
    for (const char *const *quote = quotes; *quote; quote++)
        if (contains(q, end, *quote))
            return true;
    return false;
}

// Whether a chunk of ASCII words joined by hyphens (list-keys,
// status-changed), or one quoted word, is English: every part is an
// English word or Latin by rule, and a part with a small letter is Latin
// by rule or inside quotation marks („default“, „local-only“, „list“:
// there an English word is a key or a value even where Serbian has the
// same letters). Not ppc-zasnovane: a part is Serbian alone. Outside
// quotes an English word alone is converted: there the same letters are
// place names and units. A part in capitals does not decide: Serbian
// puts its case endings after an acronym (XML-a, USB-om).
bool english_chunk(const lat2cyr_lexicon *lexicon, const unsigned char *chunk,
                   const unsigned char *start, const unsigned char *end,
                   const unsigned char *chunk_end)
{
    bool quoted = start > chunk && end < chunk_end && has_quote(chunk, start) &&
                  has_quote(end, chunk_end);
    bool joined = memchr(start, '-', end - start) != nullptr;
    if (!quoted && !joined)
        return false;
    bool english = false;
    size_t alone = 0;
    for (const unsigned char *part = start; part <= end;) {
        const unsigned char *next = part_end(part, end, '-');
        if (next == part)
            return false;
        bool has_digraph, small = false;
        for (const unsigned char *p = part; p < next; p++) {
            if (!is_ascii_word(*p))
                return false;
            small = small || (*p >= 'a' && *p <= 'z');
        }
        bool latin = latin_by_rule(lexicon, part, next, &has_digraph);
        lexicon_english_kind kind = english_kind(lexicon, part, next);
        if (!latin && kind == not_english)
            return false;
        english = english || (small && (latin || quoted));
        alone += small && kind == english_alone;
        part = next + 1;
    }
    // Two English words that are no Serbian forms make a name
    // (X-Frame-Options, Service-Worker).
    return english || alone >= 2;
}

// The endings that Serbian puts after a hyphen on a name or an acronym
// written in Latin letters (GNOME-a, Linux-u, %s-om, USB-ovima): the
// cases of nouns and of possessives. Closed: a longer part after a hyphen
// is a word of its own.
constexpr const char *case_endings[] = {
    "a",     "u",   "om",  "e",     "i",     "em",    "ima",  "ama",  "ja",
    "ju",    "je",  "ji",  "jem",   "jom",   "jima",  "ov",   "ova",  "ove",
    "ovi",   "ovo", "ovu", "ovom",  "ovog",  "ovoga", "ovoj", "ovih", "ovim",
    "ovima", "ev",  "eva", "evu",   "evom",  "evog",  "evoj", "evih", "evim",
    "evima", "evi", "eve", "ovaca", nullptr,
};

// Where a case ending after the last hyphen of the bytes starts, else
// end: the rest is the name that the ending inflects.
const unsigned char *ending_start(const unsigned char *start,
                                  const unsigned char *end)
{
    const unsigned char *hyphen =
        (const unsigned char *)memrchr(start, '-', end - start);
    if (!hyphen || hyphen == start || !is_ascii_word(hyphen[-1]) ||
        !case_ending(hyphen + 1, end))
        return end;
    return hyphen + 1;
}

} // namespace

bool case_ending(const unsigned char *p, const unsigned char *end)
{
    size_t n = end - p;
    for (const char *const *e = case_endings; *e; e++)
        if (strlen(*e) == n && memcmp(p, *e, n) == 0)
            return true;
    return false;
}

namespace {

// How many bytes at the start of the chunk stay as they are; the lookup
// of the chunk without its marks, when one is made, in lookup.
size_t kept_prefix(const scan *s, const unsigned char *chunk,
                   const unsigned char *chunk_end, word_lookup *lookup)
{
    const unsigned char *start = chunk, *end = chunk_end;
    strip_marks(&start, &end);
    if (start == end)
        return 0;
    size_t whole = chunk_end - chunk;
    bool plain = *start != '-' && *chunk != '(';
    for (const unsigned char *p = start; plain && p < end; p++)
        plain = !(*p == ':' || *p == '/' || *p == '@' || *p == '.' ||
                  *p == '(' || *p == '=' || *p == '~');
    // (C) is the copyright sign in letters.
    if (start == chunk + 1 && *chunk == '(' && end == start + 1 &&
        (*start | 0x20) == 'c' && end < chunk_end && *end == ')')
        return whole;
    if (plain) {
        if (listed_latin(s, start, end, lookup) ||
            (s->lexicon->keep_english &&
             english_alone_word(s->lexicon, start, end)))
            return whole;
        // A name kept Latin and its case ending, which is converted
        // (X-Frame-Options-a, UTF-8-om); a name of one word is judged as
        // a word, and its ending after it.
        const unsigned char *ending = ending_start(start, end);
        if (ending == end)
            return english_chunk(s->lexicon, chunk, start, end, chunk_end)
                       ? whole
                       : 0;
        const lat2cyr_lexicon::word_slot *slot =
            lexicon_find_word(s->lexicon, start, ending - 1 - start);
        return (slot && slot->value_length == 0) ||
                       english_chunk(s->lexicon, chunk, start, ending - 1,
                                     chunk_end)
                   ? ending - chunk
                   : 0;
    }
    // name=value outside a tag: an attribute or a setting.
    if (is_ascii_letter(*start))
        for (const unsigned char *p = start;
             p < end && (is_ascii_word(*p) || *p == '-'); p++)
            if (p + 1 < end && p[1] == '=')
                return setting_kept(s->lexicon, chunk, chunk_end, start, p + 1,
                                    end);
    // Regular expression syntax: (*MARK), (?P<name>...)
    if (starts(chunk, chunk_end, "(*") || starts(chunk, chunk_end, "(?"))
        return whole;
    // Three of the four need a colon, which few chunks have.
    bool colon = memchr(start, ':', end - start) != nullptr;
    if ((colon &&
         (contains(start, end, "://") || starts(start, end, "mailto:") ||
          contains(start, end, "::"))) ||
        starts(start, end, "www."))
        return whole;
    if ((start[0] == '/' && end - start > 1 && is_ascii_word(start[1])) ||
        starts(start, end, "~/") || starts(start, end, "./") ||
        starts(start, end, "../"))
        return whole;
    bool abbreviation = abbreviated(start, end);
    for (const unsigned char *p = start; p < end; p++) {
        // The extension after a pattern or a placeholder in brackets:
        // *.iso, (%s).img.
        if (*p == '.' && p > start && (p[-1] == '*' || p[-1] == ')') &&
            file_extension(p + 1, end))
            return whole;
        // user@host, name.ext, org.example, .hidden, call()
        if ((*p == '@' || (*p == '.' && !abbreviation)) && p + 1 < end &&
            (*p == '@' ? is_ascii_word(p[1]) : is_ascii_letter(p[1])) &&
            (p == start ? *p == '.'
                        : word_char(p - 1, end) != 0 || p[-1] == '>'))
            return whole;
        // call(), call(„%s“), not a plural mark as in resurs(i)
        if (*p == '(' && p > start && is_ascii_word(p[-1]) &&
            memchr(p, ')', chunk_end - p) &&
            (p + 1 == chunk_end || !is_ascii_letter(p[1])))
            return whole;
    }
    if (start[0] == '-' && end - start > 1 &&
        (is_ascii_letter(start[1]) ||
         (start[1] == '-' && end - start > 2 && is_ascii_letter(start[2])))) {
        const unsigned char *equals =
            (const unsigned char *)memchr(start, '=', end - start);
        return equals ? equals + 1 - chunk : whole;
    }
    return listed_latin(s, start, end, lookup) ? whole : 0;
}

} // namespace

chunk_prefix latin_prefix(const scan *s, const unsigned char *chunk,
                          const unsigned char *chunk_end)
{
    chunk_prefix prefix = {
        .kept = 0,
        .lookup = {.start = nullptr, .end = nullptr, .slot = nullptr}};
    prefix.kept = kept_prefix(s, chunk, chunk_end, &prefix.lookup);
    return prefix;
}

// A Roman numeral of two or more letters up to 89 (II, IV, XIV, LXX), which
// Serbian writes in Latin letters in Cyrillic text too. LI stays a word
// (the particle ли); the numeral VI wins over the pronoun ВИ in capitals.
bool roman_numeral(const unsigned char *p, const unsigned char *end)
{
    size_t n = end - p;
    if (n < 2 || (n == 2 && p[0] == 'L' && p[1] == 'I'))
        return false;
    const unsigned char *q = p;
    if (q < end && *q == 'L')
        q++;
    else if (end - q >= 2 && q[0] == 'X' && (q[1] == 'L' || q[1] == 'C'))
        q += 2;
    for (int i = 0; i < 3 && q < end && *q == 'X'; i++)
        q++;
    if (end - q >= 2 && q[0] == 'I' && (q[1] == 'X' || q[1] == 'V'))
        return q + 2 == end;
    if (q < end && *q == 'V')
        q++;
    for (int i = 0; i < 3 && q < end && *q == 'I'; i++)
        q++;
    return q == end;
}

bool latin_part(const lat2cyr_lexicon *lexicon, const unsigned char *part,
                const unsigned char *end)
{
    return part < end && (english_part(lexicon, part, end) ||
                          lexicon_find_word(lexicon, part, end - part));
}

namespace {

// Whether the first part of an identifier is listed as "Part*" (Gtk* for
// GtkWidget and Gtk_ but not Gtk alone).
bool identifier_prefix(const lat2cyr_lexicon *lexicon,
                       const unsigned char *part, const unsigned char *end)
{
    unsigned char key[32];
    size_t n = end - part;
    if (n == 0 || n + 1 > sizeof key)
        return false;
    memcpy(key, part, n);
    key[n] = '*';
    return lexicon_find_word(lexicon, key, n + 1) != nullptr;
}

// Capitals, perhaps a "v", then digits, or digits then capitals: an
// acronym with a version or a count (IPv6, SOCKSv5, CC0, 3D, 0BSD), which
// translations write in Cyrillic.
bool versioned_acronym(const unsigned char *p, const unsigned char *end)
{
    const unsigned char *q = p;
    while (q < end && *q >= '0' && *q <= '9')
        q++;
    if (q > p) {
        const unsigned char *capitals = q;
        while (q < end && *q >= 'A' && *q <= 'Z')
            q++;
        return q == end && q > capitals;
    }
    while (q < end && *q >= 'A' && *q <= 'Z')
        q++;
    if (q - p < 2)
        return false;
    if (q < end && *q == 'v')
        q++;
    const unsigned char *digits = q;
    while (q < end && *q >= '0' && *q <= '9')
        q++;
    return q == end && q > digits;
}

// One letter and a number of one or two digits: a paper size (A4, B5,
// a2), an illuminant (D65), a version (v3), which translations write in
// Cyrillic. Longer numbers name processors and the like (i386).
bool lettered_number(const unsigned char *p, const unsigned char *end)
{
    if (end - p < 2 || end - p > 3 || !is_ascii_letter(*p))
        return false;
    for (const unsigned char *q = p + 1; q < end; q++)
        if (*q < '0' || *q > '9')
            return false;
    return true;
}

// A Serbian word of four letters or more and a number after it: names
// numbered in a list (datoteci1, Rijad87), which translations write in
// Cyrillic. Shorter forms include abbreviations that also name products
// (amd64).
bool numbered_word(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                   const unsigned char *end)
{
    const unsigned char *digits = end;
    while (digits > p && digits[-1] >= '0' && digits[-1] <= '9')
        digits--;
    if (digits == end || digits - p < 4)
        return false;
    for (const unsigned char *q = p; q < digits; q++)
        if (*q == '_' || (*q >= '0' && *q <= '9'))
            return false;
    return serbian_form(lexicon, p, digits);
}

// Letters of which none is small, and two or more: an acronym (HTML,
// GMT, ČKD), or a constant's name (G_FILE_ERROR).
bool all_capitals(const unsigned char *p, const unsigned char *end)
{
    size_t capitals = 0;
    while (p < end) {
        uint32_t cp = 0;
        size_t n = decode(p, end, &cp);
        if (n == 0 || is_lower(cp))
            return false;
        capitals += is_upper(cp);
        p += n;
    }
    return capitals >= 2;
}

// Capitals in parts joined by underscores, one of them no Serbian word:
// the name of a constant (PANGO_STRETCH_CONDENSED). Where every part is
// Serbian, or one has a letter of the Serbian alphabet alone, the name
// was translated (STIL_VREMENA, G_GNUC_UNUTRAŠNJIM) and is converted.
bool constant_name(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                   const unsigned char *end)
{
    const unsigned char *underscore =
        (const unsigned char *)memchr(p, '_', end - p);
    if (!underscore || underscore == p || underscore + 1 == end ||
        !all_capitals(p, end))
        return false;
    for (const unsigned char *q = p; q < end; q++)
        if (*q >= 0x80)
            return false;
    for (const unsigned char *part = p; part < end;) {
        const unsigned char *next = part_end(part, end, '_');
        if (next == part || !serbian_form(lexicon, part, next))
            return true;
        part = next + 1;
    }
    return false;
}

// Small-letter parts joined by underscores, each an English word or a
// single letter, one of them no Serbian word: the name of a variable or a
// setting (input_token, time_t, handle_position).
bool english_identifier(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                        const unsigned char *end)
{
    if (*p == '_' || end[-1] == '_')
        return false;
    bool english = false;
    for (const unsigned char *part = p; part < end;) {
        const unsigned char *next = part_end(part, end, '_');
        if (next == part)
            return false;
        for (const unsigned char *q = part; q < next; q++)
            if (*q < 'a' || *q > 'z')
                return false;
        if (next - part > 1) {
            if (!english_word(lexicon, part, next))
                return false;
            english = english || !serbian_form(lexicon, part, next);
        }
        part = next + 1;
    }
    return english;
}

// Whether a rule keeps the word Latin: a letter outside the Serbian
// alphabet (q, w, x, y, or any other), a digit with letters (not one
// letter or a Serbian word before a number), a constant's name or an
// English identifier, a part that is Latin, or, with keep_acronyms, all
// capitals. An identifier's parts lie between underscores and where a
// capital follows a small letter (GtkWidget) or starts a word after
// capitals (GVariant); "_" before a word marks a keyboard mnemonic.
bool latin_by_rule(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                   const unsigned char *end, bool *has_digraph)
{
    bool letters = false, digits = false, split = false;
    uint32_t previous = 0, before_previous = 0;
    const unsigned char *part = word, *previous_start = word;
    *has_digraph = false;
    for (const unsigned char *p = word; p < end;) {
        uint32_t cp = 0;
        size_t n = decode(p, end, &cp);
        if (cp < 0x80) {
            unsigned char b = (unsigned char)(cp | 0x20);
            if (is_foreign_ascii(b))
                return true;
            if (cp >= '0' && cp <= '9')
                digits = true;
            else if (cp != '_')
                letters = true;
            if (digraph_length_in_any_case(p, end))
                *has_digraph = true;
        } else if (is_cyrillic(cp)) {
            letters = true;
        } else if (extra_letter(cp) || find_accented(cp)) {
            letters = true;
        } else if (accent_mark(cp) && accent_bearer(previous)) {
            p += n; // belongs to the letter before it
            continue;
        } else {
            return true; // foreign letter or combining mark
        }
        const unsigned char *boundary = nullptr;
        if (cp == '_') {
            boundary = p;
        } else if (is_upper(cp) && is_lower(previous)) {
            boundary = p;
        } else if (is_lower(cp) && is_upper(previous) &&
                   is_upper(before_previous)) {
            // Capital pairs that are digraphs (LJ, NJ, DŽ) start no part.
            bool digraph = (before_previous == 'L' || before_previous == 'N') &&
                           previous == 'J';
            digraph = digraph || (before_previous == 'D' && previous == 0x17D);
            if (!digraph)
                boundary = previous_start;
        }
        if (boundary) {
            if (!split && identifier_prefix(lexicon, part, boundary))
                return true;
            split = true;
            if (latin_part(lexicon, part, boundary))
                return true;
            part = cp == '_' ? p + 1 : boundary;
        }
        before_previous = previous;
        previous = cp;
        previous_start = p;
        p += n;
    }
    if (letters && digits && !versioned_acronym(word, end) &&
        !lettered_number(word, end) && !numbered_word(lexicon, word, end))
        return true;
    if (split && (constant_name(lexicon, word, end) ||
                  english_identifier(lexicon, word, end)))
        return true;
    if (roman_numeral(word, end))
        return true;
    if (lexicon->keep_acronyms && all_capitals(word, end))
        return true;
    if (lexicon->keep_english && !split && !digits &&
        english_alone_word(lexicon, word, end))
        return true;
    return split ? latin_part(lexicon, part, end)
                 : english_part(lexicon, word, end);
}

} // namespace

namespace {

// The words a line is judged by: its first ones, which tell English from
// Serbian as well as all of them do.
constexpr size_t judged_words = 8;

// A line of this many words or fewer is short: all of them tell.
constexpr size_t short_line_words = 4;

// Whether the byte pair at q is one of Č Ć Đ Š Ž or their small letters.
bool serbian_letter(const unsigned char *q, const unsigned char *end)
{
    return q + 1 < end && serbian_letter_bytes(q[0], q[1]);
}

} // namespace

bool english_line(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                  const unsigned char *end, syntax_length syntax)
{
    // The judged words are found first, with a look at the letters
    // between them; then the English list is asked word by word until the
    // line cannot be English any more, which most Serbian lines show
    // within a word or two. The Serbian dictionary is asked only of a
    // line that is English so far.
    const unsigned char *starts[judged_words], *ends[judged_words];
    size_t words = 0;
    for (const unsigned char *q = p; q < end;) {
        unsigned char b = *q;
        if (b == '{' || b == '[' || b == '*') {
            size_t n = syntax(lexicon, p, q, end);
            if (n) {
                q += n;
                continue;
            }
        }
        if ((unsigned char)((b | 0x20) - 'a') < 26) {
            if (words == judged_words)
                break;
            starts[words] = q;
            while (q < end && is_ascii_letter(*q))
                q++;
            ends[words++] = q;
            continue;
        }
        if (b >= 0xC4 && serbian_letter(q, end))
            return false;
        q++;
    }
    if (words < 2)
        return false;
    // A short line is English when all its words are, one of them no
    // Serbian form (Open the file); not when each starts with a capital,
    // as the names of places do (Spirit River), which are transcribed.
    bool short_line = words <= short_line_words;
    if (short_line) {
        bool title = true;
        for (size_t i = 0; i < words; i++) {
            title = title && *starts[i] < 'a';
            // An acronym, a keyboard mnemonic inside a word (Go_re), or a
            // Serbian case ending after a hyphen (PDF-a) is no English.
            bool small = false;
            for (const unsigned char *q = starts[i]; q < ends[i]; q++)
                small = small || *q >= 'a';
            if (!small || (ends[i] < end && *ends[i] == '_') ||
                (starts[i] > p && starts[i][-1] == '-' &&
                 case_ending(starts[i], ends[i])))
                return false;
        }
        if (title)
            return false;
    }
    size_t needed = short_line ? 1 : 3;
    lexicon_english_kind kinds[judged_words];
    size_t english = 0, alone = 0;
    for (size_t i = 0; i < words; i++) {
        kinds[i] = english_kind_of_word(lexicon, starts[i], ends[i]);
        english += kinds[i] != not_english;
        alone += kinds[i] == english_alone;
        size_t left = words - i - 1;
        if (alone + left < needed ||
            (short_line ? english + left < words
                        : 3 * (english + left) < 2 * words))
            return false;
    }
    // No word that is Serbian and not English.
    for (size_t i = 0; i < words; i++)
        if (kinds[i] == not_english &&
            serbian_form(lexicon, starts[i], ends[i]))
            return false;
    return true;
}

namespace {

// The endings of English words after an apostrophe (don't, it's,
// you're), which the English list has no forms for.
constexpr const char *english_clitics[] = {
    "t", "s", "re", "ve", "ll", "d", "m", nullptr,
};

// What the English list says of the bytes between marks, when they are a
// word of ASCII letters with a small letter (a word in capitals is an
// acronym), perhaps with a clitic after an apostrophe (' or ’); else
// not_english.
lexicon_english_kind english_kind_of_chunk(const lat2cyr_lexicon *lexicon,
                                           const unsigned char *p,
                                           const unsigned char *end)
{
    const unsigned char *q = p;
    bool small = false;
    while (q < end && is_ascii_letter(*q))
        small = small || *q >= 'a', q++;
    if (q == p || !small)
        return not_english;
    if (q < end) {
        const unsigned char *clitic = *q == '\'' ? q + 1
                                      : starts(q, end, "\xE2\x80\x99")
                                          ? q + 3
                                          : nullptr;
        if (!clitic)
            return not_english;
        bool known = false;
        for (const char *const *c = english_clitics; *c && !known; c++)
            known = (size_t)(end - clitic) == strlen(*c) &&
                    memcmp(clitic, *c, end - clitic) == 0;
        if (!known)
            return not_english;
    }
    return english_kind_of_word(lexicon, p, q);
}

} // namespace

bool english_run(const lat2cyr_lexicon *lexicon, const unsigned char *p,
                 const unsigned char *end, const unsigned char **run_start,
                 const unsigned char **run_end)
{
    // The chunks of the run so far: where the first starts, where the
    // last word that is no Serbian form ends, and how many such words.
    const unsigned char *first = nullptr, *last_end = nullptr;
    size_t alone = 0;
    while (p < end) {
        if (space_at(p)) {
            p++;
            continue;
        }
        const unsigned char *chunk = p;
        // Most words of a Serbian line are no English, as the filter
        // shows on the way to the chunk's end.
        bool maybe = true;
        if (is_ascii_letter(*p)) {
            uint32_t hash =
                word_set_file::fnv1a_start(word_set_file::filter_seed);
            while (p < end && is_ascii_letter(*p))
                hash = word_set_file::fnv1a_step(hash, *p++ | 0x20);
            // Of single letters only "a" is English (english_kind_of_word).
            maybe = p - chunk == 1 ? (*chunk | 0x20) == 'a'
                                   : lexicon_may_be_english(lexicon, hash);
        }
        const unsigned char *letters_end = p;
        while (p < end && !space_at(p))
            p++;
        const unsigned char *start = chunk, *word_end = p;
        lexicon_english_kind kind = not_english;
        if (maybe && letters_end == p) {
            // Letters alone: no mark to strip (none starts or ends with a
            // letter), no clitic; a word in capitals is an acronym.
            bool small = false;
            for (const unsigned char *q = chunk; q < p && !small; q++)
                small = *q >= 'a';
            if (small)
                kind = english_kind_of_word(lexicon, chunk, p,
                                            english_filter::passed);
        } else if (maybe) {
            strip_marks(&start, &word_end);
            if (start < word_end)
                kind = english_kind_of_chunk(lexicon, start, word_end);
        }
        // A mark before a word opens a new phrase.
        if (kind == not_english || (first && start > chunk)) {
            if (alone >= 2)
                break;
            first = nullptr;
            alone = 0;
            if (kind == not_english)
                continue;
        }
        // A run starts and ends with a word that is no Serbian form.
        if (kind == english_alone) {
            if (!first)
                first = chunk;
            last_end = p;
            alone++;
        }
        // A mark after a word closes the phrase.
        if (first && word_end < p) {
            if (alone >= 2)
                break;
            first = nullptr;
            alone = 0;
        }
    }
    if (alone < 2)
        return false;
    *run_start = first;
    *run_end = last_end;
    return true;
}

bool title_line(const unsigned char *p, const unsigned char *end)
{
    bool word_start = true;
    for (; p < end; p++) {
        bool letter = is_ascii_letter(*p) || *p >= 0x80;
        if (letter && word_start && *p >= 'a' && *p <= 'z')
            return false;
        if (letter && word_start && *p >= 0x80 && p + 1 < end &&
            serbian_letter_bytes(p[0], p[1]) &&
            !serbian_capital_bytes(p[0], p[1]))
            return false;
        word_start = !letter && !(*p >= '0' && *p <= '9') && *p != '_';
    }
    return true;
}

bool table_command(const lat2cyr_lexicon *lexicon, const unsigned char *chunk,
                   const unsigned char *end)
{
    if (end - chunk < 3)
        return false; // to, on: Serbian words as well
    for (const unsigned char *p = chunk; p < end; p++)
        if (!((*p >= 'a' && *p <= 'z') || *p == '-'))
            return false;
    return english_kind_of_chunk(lexicon, chunk, end) != not_english;
}

bool english_alone_word(const lat2cyr_lexicon *lexicon,
                        const unsigned char *word, const unsigned char *end)
{
    return english_kind_of_chunk(lexicon, word, end) == english_alone;
}

namespace {

void put_capitalised(output *out, const lat2cyr_lexicon *lexicon,
                     const lat2cyr_lexicon::word_slot *slot)
{
    const unsigned char *value =
        (const unsigned char *)lexicon->arena + slot->value;
    uint32_t cp;
    size_t n = decode(value, value + slot->value_length, &cp);
    if (n == 2 && cyrillic_capital(cp) != cp) {
        put_code_point(out, cyrillic_capital(cp));
        put(out, value + 2, slot->value_length - 2);
    } else {
        put(out, value, slot->value_length);
    }
}

// Writes the word letter by letter; with has_digraph, lj, nj and dž are
// one letter unless the digraph list says otherwise.
void write_letters(const scan *s, const unsigned char *word,
                   const unsigned char *end, bool has_digraph)
{
    output *out = s->out;
    if (!out)
        return;
    size_t length = end - word;
    unsigned char lower[longest_word];
    bool lowered = has_digraph && length <= longest_word;
    if (lowered)
        lower_word(word, length, lower);
    const lat2cyr_lexicon *lexicon = s->lexicon;
    // Each letter gives at most two bytes per byte.
    reserve(out, 2 * length);
    for (size_t i = 0; i < length;) {
        const unsigned char *p = word + i;
        unsigned char b = *p;
        if (b < 0x80 && !has_digraph && ascii_bytes[b][0]) {
            memcpy(out->data + out->length, ascii_bytes[b], 2);
            out->length += 2;
            i++;
            continue;
        }
        uint32_t cp = 0;
        size_t n = decode(p, end, &cp);
        if (has_digraph && lowered) {
            size_t d = digraph_length_at(lower + i, lower + length);
            if (d && !lexicon_two_letters(lexicon, lower, length, i, d)) {
                uint32_t small = digraph_letter(lower[i]);
                put_code_point(out,
                               is_upper(cp) ? cyrillic_capital(small) : small);
                i += d;
                continue;
            }
        }
        uint32_t cyrillic = n ? cyrillic_letter(cp) : 0;
        const accented_letter *accented =
            cyrillic ? nullptr : find_accented(cp);
        if (cyrillic) {
            put_code_point(out, cyrillic);
        } else if (accented) {
            // Written as translitor reads it: the letter, then the mark.
            put_code_point(out, cyrillic_letter((unsigned char)accented->base));
            put_code_point(out, accented->mark);
        } else {
            put(out, p, n);
        }
        i += n;
    }
}

} // namespace

void convert_word(const scan *s, const unsigned char *word,
                  const unsigned char *end, const word_lookup *known)
{
    size_t length = end - word;
    bool has_digraph;
    if (latin_by_rule(s->lexicon, word, end, &has_digraph)) {
        put(s->out, word, length);
        return;
    }
    const lat2cyr_lexicon *lexicon = s->lexicon;
    const lat2cyr_lexicon::word_slot *slot =
        known && word == known->start && end == known->end
            ? known->slot
            : lexicon_find_word(lexicon, word, length);
    if (slot) {
        if (slot->value_length)
            put(s->out, lexicon->arena + slot->value, slot->value_length);
        else
            put(s->out, word, length);
        return;
    }
    if (lexicon->mapping_count && word[0] >= 'A' && word[0] <= 'Z' &&
        length <= longest_word) {
        // A mapping written in small letters also serves the word with a
        // capital first letter.
        unsigned char first[longest_word];
        memcpy(first, word, length);
        first[0] = word[0] + ('a' - 'A');
        slot = lexicon_find_word(lexicon, first, length);
        if (slot && slot->value_length) {
            put_capitalised(s->out, lexicon, slot);
            return;
        }
    }
    write_letters(s, word, end, has_digraph);
}

} // namespace lat2cyr_engine

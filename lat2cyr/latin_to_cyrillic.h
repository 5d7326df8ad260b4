// SPDX-License-Identifier: GPL-3.0-or-later
// Serbian Latin to Cyrillic script, on UTF-8 bytes, with the knowledge of
// which tokens stay Latin and where lj, nj and dž are two letters.
#pragma once

#include "frame/po_catalogue.h"

#include <stddef.h>
#include <stdint.h>

// What the conversion knows beyond its rules: the word sets made from
// dictionaries (below), and the entries of the lists: words and names
// that stay Latin, explicit mappings, and the fragments of words in which
// lj, nj and dž are two letters. Entries live in one arena and are found
// by hashing.
struct lat2cyr_lexicon {
    char *arena;
    size_t arena_length, arena_capacity;
    // Open addressing over the words: kept words have no value
    // (value_length 0), mappings have their Cyrillic form.
    struct word_slot {
        uint32_t key, key_length, value, value_length;
    } * words;
    size_t word_count, word_capacity;
    size_t mapping_count; // words with a value
    // A filter of the words by first byte, last byte and length, as bits:
    // most words of running text find their bit clear and skip the lookup.
    uint64_t word_filter[64];
    // Each digraph inside a fragment, filed under the digraph with the
    // bytes just before and after it.
    struct fragment_slot {
        uint32_t hash, fragment, fragment_length, digraph_offset;
    } * fragments;
    size_t fragment_count, fragment_capacity;
    // The fragments' keys as bits: most digraphs of running text find
    // their bit clear and are one letter without a probe.
    uint64_t fragment_filter[64];
    // Word sets made from dictionaries when the package was built, in a
    // file mapped as it is (lexicon.h reads them): every Serbian Latin
    // form, English words (with whether each is a Serbian form too), and
    // the Serbian forms in which lj, nj or dž is two letters. Empty when
    // none is mapped.
    struct word_set {
        const uint32_t *edges;
        uint32_t count, start;
        // The edge of the start node for each first byte (0: none),
        // found when the file is mapped: the start has the most edges.
        uint32_t first[256];
    } serbian, english, two_letter_forms;
    void *map;
    size_t map_length;
    // Words all in capitals (acronyms) stay Latin; else they are
    // converted, as most translations write them.
    bool keep_acronyms;
    // Every English word that is no Serbian form stays Latin, as some
    // projects' translators write; else only English runs and lines do.
    bool keep_english;
};

// The lists a line of a file adds to.
enum lat2cyr_list {
    lat2cyr_digraph_list, // a fragment in which lj, nj, dž are two letters
    lat2cyr_latin_list,   // a word that stays Latin
    lat2cyr_dictionary,   // a word that stays Latin, or latin TAB cyrillic
};

void lat2cyr_lexicon_init(lat2cyr_lexicon *lexicon);
void lat2cyr_lexicon_free(lat2cyr_lexicon *lexicon);

// Adds one line (without its line end). Blank lines and lines that start
// with "#" add nothing. Returns 0, or -1 when the line is no valid entry:
// not UTF-8, white space inside a word, an empty side of a mapping, a
// second tab, or a fragment with no lj, nj or dž in it.
int lat2cyr_add_line(lat2cyr_lexicon *lexicon, enum lat2cyr_list list,
                     const char *line, size_t length);

// Adds every line of the file. Returns 0; -1 with errno set when the file
// cannot be read; -2 with *bad_line set to the first invalid line's number.
int lat2cyr_load(lat2cyr_lexicon *lexicon, enum lat2cyr_list list,
                 const char *file_name, size_t *bad_line);

// Maps the word sets that the build made from dictionaries. Returns 0; -1
// with errno set when the file cannot be read; -3 when it is no lexicon
// of this version.
int lat2cyr_map(lat2cyr_lexicon *lexicon, const char *file_name);

// The file names of the shipped lists and word sets inside their
// directory.
extern const char lat2cyr_digraph_file[];
extern const char lat2cyr_latin_file[];
extern const char lat2cyr_word_sets_file[];

// Loads the shipped lists and maps the word sets from directory (the
// installed data directory, or the build's copy of it). Returns as
// lat2cyr_load and lat2cyr_map; *failed_file then names the file (a new
// block the caller frees, else null).
int lat2cyr_load_defaults(lat2cyr_lexicon *lexicon, const char *directory,
                          char **failed_file, size_t *bad_line);

// What the input is, which says what in it is syntax that stays as it is.
enum lat2cyr_format : unsigned char {
    LAT2CYR_TEXT, // plain text
    LAT2CYR_PO,   // a PO file: only the translations are converted
    LAT2CYR_XML,  // an XML or HTML document
    LAT2CYR_ROFF, // the roff source of a manual page
};

// What a stream driver carries from one block to the next. Zero it before
// the first block, then set the format.
struct lat2cyr_state {
    lat2cyr_format format;
    po_state po;     // PO: where the reading of the catalogue is
    bool mid_line;   // the last block ended inside a line, at a cut
    bool long_chunk; // ... inside a chunk too long to convert
    bool long_line;  // ... inside a line too long to read whole
};

// Chunks (runs without white space) longer than this stay as they are, so
// that a long line can be cut inside one without changing the output.
constexpr size_t lat2cyr_long_chunk = 4096;

// A line shorter than this is read whole before it is converted, to tell
// whether it is English (its Latin then stays); one as long or longer is
// never English, and may be cut anywhere. No longer than a long chunk, so
// that a cut inside a long chunk falls inside a long line.
constexpr size_t lat2cyr_long_line = lat2cyr_long_chunk;

// Converts a block of UTF-8 text that ends at the end of the input, at a
// point that lat2cyr_cut returned, or (plain text) at a line end. PO text
// cut elsewhere than lat2cyr_cut says converts the wrapped messages at the
// cut in two parts. Returns a new block
// of *output_length bytes, not NUL-terminated, that the caller frees.
// Malformed UTF-8 passes through unchanged.
char *latin_to_cyrillic(const lat2cyr_lexicon *lexicon, lat2cyr_state *state,
                        const char *input, size_t input_length,
                        size_t *output_length);

// The same into *buffer, a block of *capacity bytes (null and 0 at first)
// that is replaced by a larger one when needed and stays the caller's.
// Returns the length of the result.
size_t latin_to_cyrillic_into(const lat2cyr_lexicon *lexicon,
                              lat2cyr_state *state, const char *input,
                              size_t input_length, char **buffer,
                              size_t *capacity);

// For a driver that must not hold a whole long line: text holds what
// follows in the input, to be converted in the given state. Returns n > 0
// when converting text[0, n) now and the rest later gives the same bytes as
// converting it at once, else 0 (more is needed). n is found with the
// bytes of text alone. Plain text may be taken at any line end, so text
// needs to hold only the start of an unfinished line; PO text is taken
// where its lines and messages allow (a message wrapped over several
// lines is converted as one), so a PO driver gives text with line ends.
size_t lat2cyr_cut(const lat2cyr_lexicon *lexicon, const lat2cyr_state *state,
                   const char *text, size_t length);

// lat2cyr_cut and the conversion of what it allows, in one scan where it
// can: returns n as lat2cyr_cut does and, when n > 0, the bytes that
// latin_to_cyrillic_into gives for text[0, n) in *buffer (as there),
// *output_length of them, with *after the state it leaves. The state
// itself is not changed.
size_t lat2cyr_cut_converted(const lat2cyr_lexicon *lexicon,
                             const lat2cyr_state *state, lat2cyr_state *after,
                             const char *text, size_t length, char **buffer,
                             size_t *capacity, size_t *output_length);

// SPDX-License-Identifier: GPL-3.0-or-later
// Serbian Latin to Cyrillic script, on UTF-8 bytes, with the knowledge of
// which tokens stay Latin and where lj, nj and dž are two letters.
#pragma once

#include "frame/po_catalogue.h"

#include <stddef.h>
#include <stdint.h>

// What the conversion knows beyond its rules: the word sets made from
// dictionaries, and the entries of the lists (words and names that stay
// Latin, explicit mappings, the fragments of words in which lj, nj and dž
// are two letters). Its layout is the engine's own.
struct lat2cyr_lexicon;

// A new lexicon with nothing in it, which the caller deletes.
lat2cyr_lexicon *lat2cyr_lexicon_new(void);
void lat2cyr_lexicon_delete(lat2cyr_lexicon *lexicon);

// Which words stay Latin beyond what the rules and the lists keep.
struct lat2cyr_word_options {
    // Words all in capitals (acronyms) stay Latin; else they are
    // converted, as most translations write them.
    bool keep_acronyms;
    // Every English word that is no Serbian form stays Latin, as some
    // projects' translators write; else only English runs and lines do.
    bool keep_english;
};
void lat2cyr_set_word_options(lat2cyr_lexicon *lexicon,
                              lat2cyr_word_options options);

// The lists a line of a file adds to.
enum lat2cyr_list {
    lat2cyr_digraph_list, // a fragment in which lj, nj, dž are two letters
    lat2cyr_latin_list,   // a word that stays Latin
    lat2cyr_dictionary,   // a word that stays Latin, or latin TAB cyrillic
};

// What loading a list, a dictionary or the word-set file gave.
enum lat2cyr_load_result {
    LAT2CYR_LOADED,
    LAT2CYR_UNREADABLE,    // the file cannot be read: errno says why
    LAT2CYR_INVALID_ENTRY, // a line is no valid entry: *bad_line says which
    LAT2CYR_NOT_WORD_SETS, // the file is no word-set file of this version
};

// Adds one line (without its line end). Blank lines and lines that start
// with "#" add nothing. LAT2CYR_INVALID_ENTRY when the line is no valid
// entry: not UTF-8, white space inside a word, an empty side of a mapping,
// a second tab, or a fragment with no lj, nj or dž in it.
lat2cyr_load_result lat2cyr_add_line(lat2cyr_lexicon *lexicon,
                                     enum lat2cyr_list list, const char *line,
                                     size_t length);

// Adds every line of the file: LAT2CYR_LOADED, LAT2CYR_UNREADABLE or
// LAT2CYR_INVALID_ENTRY with *bad_line set to the first invalid line's
// number.
lat2cyr_load_result lat2cyr_load(lat2cyr_lexicon *lexicon,
                                 enum lat2cyr_list list, const char *file_name,
                                 size_t *bad_line);

// Maps the word-set file that the build made from dictionaries:
// LAT2CYR_LOADED, LAT2CYR_UNREADABLE or LAT2CYR_NOT_WORD_SETS.
lat2cyr_load_result lat2cyr_map(lat2cyr_lexicon *lexicon,
                                const char *file_name);

// The file names of the shipped lists and word-set file inside their
// directory.
extern const char lat2cyr_digraph_file[];
extern const char lat2cyr_latin_file[];
extern const char lat2cyr_word_sets_file[];

// Loads the shipped lists and maps the word-set file from directory (the
// installed data directory, or the build's copy of it). Returns as
// lat2cyr_load and lat2cyr_map; *failed_file then names the file (a new
// block the caller frees, else null).
lat2cyr_load_result lat2cyr_load_defaults(lat2cyr_lexicon *lexicon,
                                          const char *directory,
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
    // roff: the font of the text and the one before it (roff_font), the
    // font that .B or .I without arguments gives the next line, and the
    // page's own name from .TH (name_length 0: none, or too long).
    unsigned char font, previous_font, next_line_font;
    bool roff_continued;  // the last line ended with an escaped line end
    bool roff_definition; // inside a macro definition or .ig, up to ".."
    bool roff_table;      // inside a table's options and format
    bool roff_raw_rest;   // the rest of the line stays as it is
    bool roff_tag;        // the next text line is the tag of .TP
    bool roff_no_fill;    // inside .nf or .EX: lines of code
    bool roff_address;    // after .MT or .UR without one: the address
    bool roff_quoted;     // the last text line ended inside \(aq quotes
    bool roff_english; // inside a paragraph that a text line began in English
    unsigned char name_length;
    char name[32];
    // ... and the name of its package, from the source that .TH names.
    unsigned char package_length;
    char package[24];
    // XML: inside a comment, CDATA or instruction (not 0), whether the run
    // of text is English (0: no word of it read yet), how deep inside
    // elements whose content stays as it is, whether the outermost of
    // those names files, whose Serbian words are converted, and whether
    // the last block ended inside a text node.
    unsigned char xml_inside;
    unsigned char xml_run;
    unsigned char xml_kept;
    bool xml_kept_names;
    bool xml_mid_text;
};

// Chunks (runs without white space) longer than this stay as they are, so
// that a long line can be cut inside one without changing the output.
constexpr size_t lat2cyr_long_chunk = 4096;

// A line shorter than this is read whole before it is converted, to tell
// whether it is English (its Latin then stays); one as long or longer is
// never English, and may be cut anywhere. No longer than a long chunk, so
// that a cut inside a long chunk falls inside a long line.
constexpr size_t lat2cyr_long_line = lat2cyr_long_chunk;

// The room the conversion wants for a block of n bytes: two bytes for each
// byte, what nearly all text gives (the conversion grows it where a
// dictionary's mappings need more), and a little; SIZE_MAX when that does
// not fit in a size_t.
constexpr size_t lat2cyr_output_room(size_t n)
{
    return n <= (SIZE_MAX - 16) / 2 ? 2 * n + 16 : SIZE_MAX;
}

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

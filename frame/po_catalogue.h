// SPDX-License-Identifier: GPL-3.0-or-later
// The syntax of a PO catalogue, as both script filters read it: its lines,
// keywords, quoted strings and escapes, the pieces that a wrapped message
// is written in, and the header's Language field. Only the translations
// (msgstr, msgstr[N]) are converted, and of the header only the language's
// name; what converts a message's text is the program's own, given as a
// po_conversion, which this unit calls and which never calls it.
#pragma once

#include <stddef.h>

// A growing block of output, from malloc.
struct po_output {
    char *data;
    size_t length, capacity;
};

// Appends n bytes; nothing when out is null.
void po_put(po_output *out, const void *bytes, size_t n);

// Where the reading is between two blocks. Zeroed at the start.
struct po_state {
    bool in_msgid;      // the last keyword was msgid
    bool msgid_empty;   // ... and its text is empty so far
    bool context;       // the entry has a msgctxt
    bool in_msgstr;     // the last keyword was msgstr or msgstr[N]
    bool header;        // ... of the header entry
    bool mid_line;      // the last block ended inside a line, at a cut
    bool in_string;     // ... inside a string of a msgstr
    bool after_keyword; // ... after a keyword, before its first string
};

// The way a program converts, which names the language of its output.
enum po_script : unsigned char {
    PO_TO_CYRILLIC,
    PO_TO_LATIN,
};

// A Serbian language's name in the header, in each script; the table
// ends with a null entry.
struct po_language {
    const char *latin, *cyrillic;
};
extern const po_language po_languages[];

// What a program gives to convert the text of a message: the pieces of a
// message unescaped and joined, as msgfmt reads them. context is the
// program's, passed through.
struct po_conversion {
    po_script script;
    // Appends the conversion of text to out (when out is not null), and
    // leaves in context what the rest of the message goes on from:
    // continues says that more of the message's text follows, after a
    // place that cut allowed; else the message ends with text.
    void (*convert)(void *context, const unsigned char *text, size_t length,
                    bool continues, po_output *out);
    // The longest first part of text, the start of a message's text that
    // more may follow, that may be converted now, or 0.
    size_t (*cut)(void *context, const unsigned char *text, size_t length);
    // Whether the character at u of the text became the bytes at o of its
    // conversion, *nu bytes of one and *no of the other; no when it was kept
    // as it is. It lets the output keep the input's wrap points and
    // escapes.
    bool (*letter)(const unsigned char *u, const unsigned char *u_end,
                   const unsigned char *o, const unsigned char *o_end,
                   size_t *nu, size_t *no);
};

// Converts the PO text from p to end into out; or (with cut, out null)
// finds the end of the longest part of it that may be converted now:
// final when nothing follows end. A driver converts a part that cut
// allowed with final set, and the rest from the state that it leaves.
//
// A message is converted as its whole text, and the result is escaped
// again and spread over the same pieces: each piece gets the conversion of
// its own part of the text, the bytes between the pieces stay, and a
// character that the conversion keeps keeps its spelling (\", \n, \303).
// A byte that must be escaped in a string is escaped. So a message may be
// cut only where its text may be, or after its last piece once the next
// line shows that no piece follows.
void po_convert(const po_conversion *conversion, void *context, po_state *state,
                const unsigned char *p, const unsigned char *end, bool final,
                po_output *out, size_t *cut);

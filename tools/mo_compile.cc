// SPDX-License-Identifier: GPL-3.0-or-later
// mo_compile: compiles a PO translation file into the MO catalogue that the C
// library's message lookup reads.
//
//   mo_compile INPUT.po OUTPUT.mo
//
// Entries marked fuzzy and entries without a translation are left out, so
// that the English text shows instead of a doubtful or empty one. Obsolete
// entries ("#~") are comments. Contexts and plural forms are kept in the
// layout the lookup expects.

#include "tools/mo_writer.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Parses a PO file line by line and writes the finished entries as one binary catalogue. main
// feeds each line to compiler::take_line, which gathers the fields of a single po_entry and
// decodes quoted text with read_string. finish_entry checks that entry, adds it to messages if it
// qualifies, and clears it for the next. Mistakes in the text go through complain, which counts
// them and lets parsing go on, so one run can report several. main closes the last entry itself,
// and the output file is touched only when the count is still zero.
struct po_entry {
    int line = 0;
    bool fuzzy = false;
    bool has_context = false;
    std::string context;
    bool has_id = false;
    std::string id;
    bool has_plural = false;
    std::string plural;
    std::vector<std::string> translations; // one, or one per plural form
    bool indexed = false;                  // msgstr[N] rather than msgstr
};

// The field read last. It decides where a continuation line's string goes and which keywords may
// come next.
enum field {
    FIELD_NONE,
    FIELD_CONTEXT,
    FIELD_ID,
    FIELD_PLURAL,
    FIELD_TRANSLATION,
};

// Set by main before the first line is parsed, since complain prints it in front of the line
// number.
const char *input_name;
int errors;

void complain(int line, const char *message, const std::string &detail = "")
{
    fprintf(stderr, "%s:%d: %s%s\n", input_name, line, message, detail.c_str());
    errors++;
}

// Returns -1 for anything that is not a hexadecimal digit, the end of the string included, which
// is what stops the digit loop in read_string.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Pairs of an escape letter and the byte it stands for.
const char simple_escapes[] = "n\nt\tr\ra\ab\bf\fv\v\"\"\\\\''??";

// Reads the C string literal that begins at *p, after optional blanks, and
// appends its value to out. Only blanks may follow it on the line.
bool read_string(const char *p, int line, std::string &out)
{
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p != '"') {
        complain(line, "a string in double quotes is expected");
        return false;
    }
    p++;
    while (*p != '"') {
        // getline keeps the line end in the buffer, so an unclosed string meets either that or the
        // terminating null.
        if (*p == '\0' || *p == '\n') {
            complain(line, "the string has no closing quote");
            return false;
        }
        if (*p != '\\') {
            out.push_back(*p++);
            continue;
        }
        p++;
        char c = *p++;
        // strchr would also find the table's terminating null, so a backslash at the very end of
        // the text is kept away from it and falls through to the unknown escape.
        const char *simple = c != '\0' ? strchr(simple_escapes, c) : nullptr;
        // Only even offsets hold escape letters. A backslash before a real line end finds that
        // byte at offset 1, as the value belonging to n, and must not be taken for an escape.
        if (simple != nullptr && (simple - simple_escapes) % 2 == 0) {
            out.push_back(simple[1]);
        } else if (c == 'x') {
            int value = 0, digits = 0;
            // Takes as many hexadecimal digits as follow, not just two: \x41 gives 0x41, while
            // \x414 comes to 0x414 and is refused as more than a byte.
            while (hex_value(*p) >= 0) {
                value = value * 16 + hex_value(*p++);
                digits++;
            }
            if (digits == 0 || value > 0xFF) {
                complain(line, "bad hexadecimal escape");
                return false;
            }
            out.push_back((char)value);
        } else if (c >= '0' && c <= '7') {
            int value = c - '0';
            // At most two more digits after the first, so \303 gives 3*64 + 0*8 + 3 = 195. Three
            // digits can still exceed a byte: \400 is 256 and is refused below.
            for (int i = 0; i < 2 && *p >= '0' && *p <= '7'; i++)
                value = value * 8 + (*p++ - '0');
            if (value > 0xFF) {
                complain(line, "bad octal escape");
                return false;
            }
            out.push_back((char)value);
        } else {
            complain(line, "unknown escape sequence \\", std::string(1, c));
            return false;
        }
    }
    p++;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    if (*p != '\0') {
        complain(line, "unexpected text after the string");
        return false;
    }
    return true;
}

// Whether the line begins with the keyword followed by a blank or "[".
const char *after_keyword(const char *line, const char *keyword)
{
    // Returns the place just after the keyword, or null. Because the next character must be a
    // blank or a bracket, "msgid" does not match a line that starts with "msgid_plural", and the
    // order of the tests in take_line does not matter.
    size_t length = strlen(keyword);
    if (strncmp(line, keyword, length) != 0)
        return nullptr;
    char next = line[length];
    if (next != ' ' && next != '\t' && next != '[')
        return nullptr;
    return line + length;
}

bool flags_say_fuzzy(const char *flags)
{
    // "#, fuzzy, c-format": the flags are separated by commas and blanks.
    std::string word;
    for (const char *p = flags;; p++) {
        // The terminating null counts as a separator too, so the last word is compared before the
        // loop ends. Only a whole word matches.
        if (*p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' ||
            *p == '\0') {
            if (word == "fuzzy")
                return true;
            word.clear();
            if (*p == '\0')
                return false;
        } else {
            word.push_back(*p);
        }
    }
}

struct compiler {
    mo_messages messages;
    // Keys of the complete entries seen so far, including fuzzy and untranslated ones that never
    // reach messages, so a duplicate of one of those is still an error.
    std::set<std::string> keys;
    po_entry entry;
    field current = FIELD_NONE;
    size_t current_form = 0;
    // A flag comment comes before its entry, so the flag waits here until start_field opens that
    // entry. A blank line drops it.
    bool pending_fuzzy = false;

    // Called at a blank line, at a comment after a translation, at a keyword that opens the next
    // entry, and at the end of input. With nothing gathered it does nothing, so repeated blank
    // lines are harmless.
    void finish_entry()
    {
        if (!entry.has_id) {
            if (entry.has_context || !entry.translations.empty())
                complain(entry.line, "an entry without msgid");
            entry = po_entry();
            current = FIELD_NONE;
            return;
        }
        if (entry.translations.empty()) {
            complain(entry.line, "an entry without msgstr");
        } else if (entry.has_plural != entry.indexed) {
            complain(entry.line, entry.has_plural
                                     ? "msgid_plural needs msgstr[N]"
                                     : "msgstr[N] needs msgid_plural");
        } else {
            // Context and id are joined by the byte 4, and a plural follows after a null: context
            // "menu", id "file" and plural "files" give menu, 4, file, 0, files. The lookup in the
            // C library builds the same context prefix.
            std::string key = entry.has_context
                                  ? entry.context + '\x04' + entry.id
                                  : entry.id;
            if (entry.has_plural)
                key += '\0' + entry.plural;
            std::string value;
            bool translated = false;
            // Plural forms are joined by null bytes in index order. One form with text is enough
            // for the entry to count as translated.
            for (size_t i = 0; i < entry.translations.size(); i++) {
                if (i > 0)
                    value.push_back('\0');
                value += entry.translations[i];
                translated = translated || !entry.translations[i].empty();
            }
            if (!keys.insert(key).second)
                complain(entry.line, "duplicate message: ", entry.id);
            else if (translated && !entry.fuzzy)
                messages.push_back({key, value});
        }
        entry = po_entry();
        current = FIELD_NONE;
    }

    // Starts a field; an msgctxt or msgid after a translation starts the
    // next entry.
    void start_field(field f, int line)
    {
        if ((f == FIELD_CONTEXT || f == FIELD_ID) &&
            (current == FIELD_TRANSLATION ||
             (f == FIELD_ID && current == FIELD_ID) ||
             (f == FIELD_CONTEXT && current != FIELD_NONE)))
            finish_entry();
        if (entry.line == 0) {
            entry.line = line;
            entry.fuzzy = pending_fuzzy;
            pending_fuzzy = false;
        }
        current = f;
    }

    void take_line(const char *text, int line)
    {
        const char *rest;
        if (text[0] == '#') {
            // A comment after a translation belongs to the next entry, so the current one is
            // closed first. Comments between the earlier fields do not close it.
            if (current == FIELD_TRANSLATION)
                finish_entry();
            if (text[1] == ',' && flags_say_fuzzy(text + 2))
                pending_fuzzy = true;
            return;
        }
        const char *p = text;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0' || *p == '\n' || *p == '\r') {
            finish_entry();
            pending_fuzzy = false;
            return;
        }
        if (*p == '"') {
            std::string *target = nullptr;
            switch (current) {
            case FIELD_CONTEXT:
                target = &entry.context;
                break;
            case FIELD_ID:
                target = &entry.id;
                break;
            case FIELD_PLURAL:
                target = &entry.plural;
                break;
            case FIELD_TRANSLATION:
                // current_form is a valid index here: current becomes FIELD_TRANSLATION only where
                // a form is added, and finish_entry resets it when it clears the forms.
                target = &entry.translations[current_form];
                break;
            case FIELD_NONE:
                break;
            }
            if (target == nullptr)
                complain(line, "a string outside an entry");
            else
                read_string(p, line, *target);
            return;
        }
        if ((rest = after_keyword(p, "msgctxt")) != nullptr) {
            start_field(FIELD_CONTEXT, line);
            entry.has_context = true;
            read_string(rest, line, entry.context);
        } else if ((rest = after_keyword(p, "msgid")) != nullptr) {
            start_field(FIELD_ID, line);
            entry.has_id = true;
            read_string(rest, line, entry.id);
        } else if ((rest = after_keyword(p, "msgid_plural")) != nullptr) {
            if (current != FIELD_ID) {
                complain(line, "msgid_plural must follow msgid");
                return;
            }
            start_field(FIELD_PLURAL, line);
            entry.has_plural = true;
            read_string(rest, line, entry.plural);
        } else if ((rest = after_keyword(p, "msgstr")) != nullptr) {
            size_t form = 0;
            bool indexed = *rest == '[';
            if (indexed) {
                char *end;
                errno = 0;
                unsigned long n = strtoul(rest + 1, &end, 10);
                // Refuses an index with no digits, without its closing bracket, too large for
                // strtoul (which sets errno, hence the reset above), or above 100.
                if (end == rest + 1 || *end != ']' || errno != 0 || n > 100) {
                    complain(line, "bad plural form index");
                    return;
                }
                form = n;
                rest = end + 1;
            }
            if (current != FIELD_ID && current != FIELD_PLURAL &&
                current != FIELD_TRANSLATION) {
                complain(line, "msgstr must follow msgid");
                return;
            }
            // The index must equal the number of forms already read, so gaps, repeats and a second
            // plain msgstr are refused. The other test catches msgstr[1] after a plain msgstr,
            // where the index alone would fit.
            if (form != entry.translations.size() ||
                (form > 0 && indexed != entry.indexed)) {
                complain(line, "plural forms must come in order from 0");
                return;
            }
            start_field(FIELD_TRANSLATION, line);
            current_form = form;
            entry.indexed = indexed;
            entry.translations.emplace_back();
            read_string(rest, line, entry.translations[form]);
        } else {
            complain(line, "unknown keyword");
        }
    }
};

bool write_whole_file(const char *path, const std::string &bytes)
{
    // The bytes go to a neighbouring file that is renamed over the target only once complete, so a
    // failed write leaves an earlier catalogue as it was.
    std::string partial = std::string(path) + ".partial";
    FILE *out = fopen(partial.c_str(), "wb");
    if (out == nullptr) {
        fprintf(stderr, "mo_compile: cannot create %s: %s\n", partial.c_str(),
                strerror(errno));
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may fail to be written only then.
    ok = fclose(out) == 0 && ok;
    if (!ok || rename(partial.c_str(), path) != 0) {
        fprintf(stderr, "mo_compile: cannot write %s: %s\n", path,
                strerror(errno));
        remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s INPUT.po OUTPUT.mo\n", argv[0]);
        return 2;
    }
    input_name = argv[1];
    FILE *in = fopen(input_name, "r");
    if (in == nullptr) {
        fprintf(stderr, "mo_compile: cannot open %s: %s\n", input_name,
                strerror(errno));
        return 1;
    }
    compiler c;
    char *line = nullptr;
    size_t capacity = 0;
    int number = 0;
    while (getline(&line, &capacity, in) >= 0)
        c.take_line(line, ++number);
    // getline returns -1 both at the end of the file and on an error. Without this test a read
    // error would pass for the end and give a shortened catalogue.
    bool read_failed = ferror(in) != 0;
    free(line);
    fclose(in);
    if (read_failed) {
        fprintf(stderr, "mo_compile: error reading %s\n", input_name);
        return 1;
    }
    // The last entry may have no blank line after it, so it is closed here, before the count of
    // errors is looked at, as closing it can add one.
    c.finish_entry();
    if (errors > 0)
        return 1;
    return write_whole_file(argv[2], mo_image(c.messages)) ? 0 : 1;
}

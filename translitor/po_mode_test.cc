// SPDX-License-Identifier: GPL-3.0-or-later
// translitor --po's step as the stream driver takes it: cut wherever the
// reads end, the bytes are those of the whole catalogue, and each message
// comes out as the transliteration of its whole text.

#include "translitor/po_mode.h"

#include "lat2cyr/po_reference.h"
#include "translitor/transliterate.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <random>
#include <string>

namespace {

// One step on text, as the driver makes it: its output appended to out.
size_t step(translitor_po_state *state, const std::string &text, bool ends,
            std::string *out)
{
    filter_output output;
    output.capacity = translitor_po_capacity(text.size());
    // The step may reallocate the block, so it must come from malloc, and the pointer freed below
    // is the one the step leaves in output.
    output.data = (char *)malloc(output.capacity);
    filter_text offered = {.bytes = text.data(),
                           .length = text.size(),
                           .context = 0,
                           .ends = ends};
    filter_step done = translitor_po_step(state, &offered, &output);
    EXPECT_LE(done.taken, text.size());
    // An unchanged step leaves its result in the input, as the first taken bytes, and the output
    // block then holds nothing of use.
    out->append(done.unchanged ? text.data() : output.data,
                done.unchanged ? done.taken : done.output_length);
    free(output.data);
    return done.taken;
}

// The expected bytes: one step over the complete text, which must take all of it since nothing
// follows.
std::string whole(const std::string &po)
{
    translitor_po_state state = {};
    std::string out;
    EXPECT_EQ(step(&state, po, true, &out), po.size());
    return out;
}

// Reads of random sizes, a step after each; what a step leaves is offered
// again with the next read.
std::string in_reads(const std::string &po, std::mt19937 &random)
{
    translitor_po_state state = {};
    std::string out, pending;
    size_t read = 0;
    while (read < po.size()) {
        // From 1 to 40 bytes, so a read can end inside a letter, an escape or a keyword.
        size_t n = std::min(po.size() - read, (size_t)(1 + random() % 40));
        pending += po.substr(read, n);
        read += n;
        // The last read is kept for the step after the loop, the only one told that the text ends.
        // A step that takes nothing erases nothing, and pending grows.
        if (read < po.size())
            pending.erase(0, step(&state, pending, false, &out));
    }
    step(&state, pending, true, &out);
    return out;
}

// Builds a header and one to five entries. The Cyrillic in the comments and msgids must come
// through unchanged, while the msgstr strings mix letters that depend on their neighbours with
// capitals, small letters and escapes.
std::string random_catalogue(std::mt19937 &random)
{
    static const char *const tokens[] = {
        "Љ",          "УБАВ",  "Њ",     "а",   "Џ",   "Ђ",    "ж",
        "Lj",         "A",     " ",     "\\n", "\\t", "\\\"", "\\\\",
        "\\303\\251", "\\x41", "\\101", ".",   "",    "Љ\\n",
    };
    static const char *const languages[] = {
        "sr", "sr_RS", "sr_ME", "sr@ijekavian", "sr@latin", "ru",
    };
    // One catalogue in four starts with the UTF-8 byte order mark.
    std::string po = random() % 4 ? "" : "\xEF\xBB\xBF";
    po += "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: x\\n\"\n\"Language: ";
    po += languages[random() % 6];
    po += "\\n\"\n\n";
    for (size_t e = 1 + random() % 5; e > 0; e--) {
        po += random() % 3 ? "" : "# Коментар \"Љ\"\n";
        po += "msgid \"Љубав\"\n";
        po += random() % 2 ? "msgstr" : "msgstr[0]";
        po += std::string(random() % 3, random() % 2 ? ' ' : '\t');
        po += "\"";
        for (size_t n = random() % 12; n > 0; n--) {
            po += tokens[random() % (sizeof tokens / sizeof *tokens)];
            // One token in six is followed by a break to a new line and one in six by a break on
            // the same line. Љ and УБАВ can thus stand in two quoted strings, and Љ must still
            // become LJ.
            unsigned wrap = random() % 6;
            po += wrap == 0 ? "\"\n\"" : wrap == 1 ? "\" \"" : "";
        }
        po += "\"\n\n";
    }
    return po;
}

TEST(TranslitorPoStep, ReadsOfAnySizeGiveTheWholeBytes)
{
    // The fixed seed makes every run test the same catalogues, so a failure can be repeated.
    std::mt19937 random(24);
    for (int i = 0; i < 3000 && !HasFailure(); i++) {
        std::string po = random_catalogue(random);
        std::string expected = whole(po);
        // This alone would pass if both ways were wrong alike, so the messages are then compared
        // with the transliteration of their joined text.
        ASSERT_EQ(in_reads(po, random), expected) << po;
        std::vector<po_message> in = po_messages(po),
                                out = po_messages(expected);
        // The loop indexes both lists by the same number, so unequal sizes must stop the test.
        ASSERT_EQ(in.size(), out.size()) << po;
        for (size_t m = 0; m < in.size(); m++) {
            size_t length = 0;
            char *latin = cyrillic_to_latin(in[m].text.data(),
                                            in[m].text.size(), &length);
            // The block carries no terminating NUL, so its length must be given.
            EXPECT_EQ(out[m].text, std::string(latin, length)) << po;
            // The text alone would not show a lost line break between quoted strings, but the
            // number of pieces does.
            EXPECT_EQ(out[m].pieces.size(), in[m].pieces.size()) << po;
            free(latin);
        }
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Converts the input whole and in pieces cut where lat2cyr_cut allows, as
// plain text, as a PO file, as an XML document and as a manual page's
// source, and checks that both give the same bytes,
// and that lat2cyr_cut_converted gives each piece's cut, bytes and state;
// that the fast path gives what the general path gives; that no word of
// the output is in two scripts unless it was in the input; and that each
// message of a PO file comes out as its text does in plain mode; and that
// an XML document keeps every '<' and '>' of its markup.
// The first byte chooses the mode and how much of the line the simulated
// driver sees at a time; the lexicon is the shipped one.

#include "lat2cyr/engine_paths.h"
#include "lat2cyr/po_reference.h"
#include "lat2cyr/script_check.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

namespace {

const lat2cyr_lexicon *shipped()
{
    const shipped_lists &lists = load_shipped();
    if (lists.status != LAT2CYR_LOADED) {
        fprintf(stderr, "cannot load %s\n", lists.failed.c_str());
        abort();
    }
    return &lists.lexicon;
}

// The conversion on the general path, which must give the bytes and state
// of every other setting of the fast path.
std::string convert(lat2cyr_state *state, const char *text, size_t length)
{
    path_conversion c = convert_on_every_path(text, length, state, *shipped());
    if (c.agreement != path_agreement::same)
        abort();
    return c.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const lat2cyr_format formats[] = {LAT2CYR_TEXT, LAT2CYR_PO,
                                             LAT2CYR_XML, LAT2CYR_ROFF};
    lat2cyr_format format = formats[data[0] % 4];
    bool po = format == LAT2CYR_PO, serial = format != LAT2CYR_TEXT;
    size_t step = 1 + (data[0] / 4) * 37;
    const char *text = (const char *)data + 1;
    size_t length = size - 1;

    lat2cyr_state whole_state = {};
    whole_state.format = format;
    std::string whole = convert(&whole_state, text, length);

    lat2cyr_state state = {};
    state.format = format;
    std::string pieces;
    size_t start = 0, seen = 0;
    while (start < length) {
        seen = seen + step < length ? seen + step : length;
        // Plain text may be taken at each line end; PO, XML and roff text
        // where the cut allows.
        const char *newline =
            serial ? nullptr
                   : (const char *)memchr(text + start, '\n', seen - start);
        if (newline) {
            size_t end = newline + 1 - text;
            pieces += convert(&state, text + start, end - start);
            start = end;
            if (seen < start)
                seen = start;
            continue;
        }
        if (seen == length) {
            pieces += convert(&state, text + start, length - start);
            break;
        }
        size_t cut = lat2cyr_cut(shipped(), &state, text + start, seen - start);
        if (cut > seen - start)
            abort();
        // The one-scan form must find the same cut, bytes and state.
        lat2cyr_state after;
        char *scanned = nullptr;
        size_t capacity = 0, scanned_length = 0;
        if (lat2cyr_cut_converted(shipped(), &state, &after, text + start,
                                  seen - start, &scanned, &capacity,
                                  &scanned_length) != cut)
            abort();
        if (cut) {
            std::string piece = convert(&state, text + start, cut);
            if (piece != std::string(scanned, scanned_length) ||
                memcmp(&after, &state, sizeof state) != 0)
                abort();
            pieces += piece;
            start += cut;
        }
        free(scanned);
    }
    if (pieces != whole)
        abort();
    // No word of two scripts that was not one in the input; in a PO file,
    // in the texts of its messages, which come out as plain text does.
    // (In roff a letter after a backslash is the escape's, \fBреч, which
    // the check would take for a word; the accuracy harness counts mixed
    // words of real pages with roff's escapes left out.)
    if (format == LAT2CYR_ROFF)
        return 0;
    if (format == LAT2CYR_XML) {
        for (char bracket : {'<', '>'}) {
            size_t in = 0, out = 0;
            for (size_t i = 0; i < length; i++)
                in += text[i] == bracket;
            for (char c : whole)
                out += c == bracket;
            if (in != out)
                abort();
        }
    }
    // A language attribute rewritten (sr-Latn to sr) drops a word, and the
    // check pairs the words of input and output in order. (HTML's
    // attribute names are in either case.)
    bool words_paired = true;
    if (format == LAT2CYR_XML)
        for (size_t i = 0; words_paired && i + 4 <= length; i++)
            words_paired = strncasecmp(text + i, "lang", 4) != 0;
    if (!po) {
        if (words_paired && lat2cyr_engine::first_mixed_word(
                                text, length, whole.data(), whole.size()) !=
                                lat2cyr_engine::no_mixed_word)
            abort();
        return 0;
    }
    std::vector<po_message> in = po_messages(std::string(text, length)),
                            out = po_messages(whole);
    if (in.size() != out.size())
        abort();
    for (size_t i = 0; i < in.size(); i++) {
        lat2cyr_state plain = {};
        if (out[i].pieces.size() != in[i].pieces.size() ||
            out[i].text !=
                convert(&plain, in[i].text.data(), in[i].text.size()) ||
            lat2cyr_engine::first_mixed_word(
                in[i].text.data(), in[i].text.size(), out[i].text.data(),
                out[i].text.size()) != lat2cyr_engine::no_mixed_word)
            abort();
    }
    return 0;
}

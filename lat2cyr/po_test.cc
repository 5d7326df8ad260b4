// SPDX-License-Identifier: GPL-3.0-or-later
// The PO mode: a byte-order mark before the first keyword, and long lines
// without a quote, which pass through and are cut anywhere.

#include "lat2cyr/po.h"

#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class po_case : public testing::TestWithParam<engine_case> {};

TEST_P(po_case, Converts)
{
    lat2cyr_lexicon none = small_lexicon({});
    lat2cyr_state state = {};
    state.po = true;
    EXPECT_EQ(convert(GetParam().input, &state, none), GetParam().output);
    lat2cyr_lexicon_free(&none);
}

const char header[] = "msgid \"\"\n"
                      "msgstr \"\"\n"
                      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Language: sr@latin\\n\"\n";

const engine_case po_cases[] = {
    {"byte_order_mark_before_header",
     std::string("\xEF\xBB\xBF") + header + "\nmsgid \"a\"\nmsgstr \"reč\"\n",
     std::string("\xEF\xBB\xBF") +
         "msgid \"\"\nmsgstr \"\"\n"
         "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Language: sr\\n\"\n\nmsgid \"a\"\nmsgstr \"реч\"\n"},
    {"header_without_mark", std::string(header),
     "msgid \"\"\nmsgstr \"\"\n"
     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
     "\"Language: sr\\n\"\n"},
    {"blanks_before_keyword", "   msgid \"a\"\n  msgstr \"reč\"\n",
     "   msgid \"a\"\n  msgstr \"реч\"\n"},
    {"comment_with_quote", "# msgstr \"reč\"\nmsgid \"a\"\nmsgstr \"da\"\n",
     "# msgstr \"reč\"\nmsgid \"a\"\nmsgstr \"да\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Po, po_case, testing::ValuesIn(po_cases),
                         engine_case_name);

// Converts text as a driver that holds at most limit bytes of a line does:
// it reads 4 KiB at a time and asks for a cut whenever no line end is in
// what it holds. Fails when the cut lets the held text grow past limit.
std::string convert_bounded(const std::string &text, const lat2cyr_lexicon &l,
                            size_t limit)
{
    lat2cyr_state state = {};
    state.po = true;
    std::string out;
    size_t start = 0, seen = 0;
    while (start < text.size()) {
        seen = std::min(text.size(), seen + 4096);
        size_t newline = text.find('\n', start);
        if (newline != std::string::npos && newline < seen) {
            out += convert(text.substr(start, newline + 1 - start), &state, l);
            start = newline + 1;
            seen = std::max(seen, start);
            continue;
        }
        if (seen == text.size()) {
            out += convert(text.substr(start), &state, l);
            break;
        }
        size_t cut = lat2cyr_cut(&l, &state, text.data() + start, seen - start);
        if (cut) {
            out += convert(text.substr(start, cut), &state, l);
            start += cut;
        }
        EXPECT_LE(seen - start, limit) << "held of a line without a quote";
        if (seen - start > limit)
            break;
    }
    return out;
}

// Long lines without a quote, and the entries after them.
TEST(PoMode, LongLinesWithoutQuotePassThroughInBoundedPieces)
{
    lat2cyr_lexicon none = small_lexicon({});
    std::string comment = "# " + std::string(1 << 20, 'k') + " kraj\n";
    std::string blanks = std::string(1 << 20, ' ') + "\n";
    std::string tabs_then_comment = std::string(1 << 20, '\t') + "# da\n";
    std::string marked_blanks = "\xEF\xBB\xBF" + std::string(1 << 20, ' ');
    std::string entry = "msgid \"a\"\nmsgstr \"reč\"\n";
    for (const std::string &line :
         {comment, blanks, tabs_then_comment, marked_blanks + "\n"}) {
        std::string text = line + entry;
        std::string expected = line + "msgid \"a\"\nmsgstr \"реч\"\n";
        EXPECT_EQ(convert_bounded(text, none, 8192), expected);
    }
    lat2cyr_lexicon_free(&none);
}

} // namespace

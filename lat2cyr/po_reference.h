// SPDX-License-Identifier: GPL-3.0-or-later
// A reference reading of the translations of a PO file, for the tests and
// the fuzz target: each message of a msgstr (the header excepted) with its
// quoted pieces as written (several may share a line) and its text as
// msgfmt reads it. --po must give
// for a message's text what plain conversion gives for it, and keep the
// number of pieces.
#pragma once

#include <string>
#include <vector>

struct po_message {
    std::vector<std::string> pieces; // between the quotes, as written
    std::string text;                // unescaped and joined
};

inline std::string po_unescape(const std::string &piece)
{
    std::string text;
    for (size_t i = 0; i < piece.size(); i++) {
        if (piece[i] != '\\' || i + 1 == piece.size()) {
            text += piece[i];
            continue;
        }
        char c = piece[i + 1];
        static const std::string from = "ntrabfv\\\"'?",
                                 to = "\n\t\r\a\b\f\v\\\"'?";
        size_t simple = from.find(c);
        if (simple != std::string::npos) {
            text += to[simple];
            i++;
        } else if (c >= '0' && c <= '7') {
            unsigned value = 0;
            size_t j = i + 1;
            for (; j < piece.size() && j < i + 4 && piece[j] >= '0' &&
                   piece[j] <= '7';
                 j++)
                value = value * 8 + (piece[j] - '0');
            text += (char)value;
            i = j - 1;
        } else if (c == 'x' && i + 2 < piece.size() &&
                   isxdigit((unsigned char)piece[i + 2])) {
            unsigned value = 0;
            size_t j = i + 2;
            for (; j < piece.size() && isxdigit((unsigned char)piece[j]); j++)
                value = value * 16 +
                        (isdigit((unsigned char)piece[j])
                             ? piece[j] - '0'
                             : (tolower((unsigned char)piece[j]) - 'a' + 10));
            text += (char)value;
            i = j - 1;
        } else {
            text += '\\';
        }
    }
    return text;
}

// The quoted piece of a line from its quote at open: up to the closing
// quote or the line's end.
inline std::string po_piece(const std::string &line, size_t open)
{
    size_t i = open + 1;
    while (i < line.size() && line[i] != '"')
        i += line[i] == '\\' && i + 1 < line.size() ? 2 : 1;
    return line.substr(open + 1, std::min(i, line.size()) - open - 1);
}

// The quoted pieces of a line from its first quote at open: that one and
// each one that follows it after blanks.
inline std::vector<std::string> po_line_pieces(const std::string &line,
                                               size_t open)
{
    std::vector<std::string> pieces;
    for (;;) {
        pieces.push_back(po_piece(line, open));
        size_t close = open + 1 + pieces.back().size();
        if (close >= line.size())
            return pieces;
        size_t next = line.find_first_not_of(" \t", close + 1);
        if (next == std::string::npos || line[next] != '"')
            return pieces;
        open = next;
    }
}

inline std::vector<po_message> po_messages(const std::string &po)
{
    std::vector<po_message> messages;
    bool in_msgstr = false, in_msgid = false, msgid_empty = false,
         context = false, open = false;
    size_t from = 0;
    while (from < po.size()) {
        size_t newline = po.find('\n', from);
        std::string line =
            po.substr(from, newline == std::string::npos ? std::string::npos
                                                         : newline - from);
        from = newline == std::string::npos ? po.size() : newline + 1;
        size_t t = line.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        t = line.find_first_not_of(" \t", t);
        if (t == std::string::npos)
            t = line.size();
        size_t quote = line.find('"', t);
        auto keyword = [&](const std::string &word) {
            return line.compare(t, word.size(), word) == 0 &&
                   t + word.size() < line.size() &&
                   std::string(" \t[\"").find(line[t + word.size()]) !=
                       std::string::npos;
        };
        bool empty =
            quote != std::string::npos && line.compare(quote, 2, "\"\"") == 0;
        if (keyword("msgstr")) {
            in_msgstr = true;
            in_msgid = false;
            bool header = msgid_empty && !context;
            open = quote != std::string::npos && !header;
            if (open)
                messages.push_back({po_line_pieces(line, quote), ""});
        } else if (keyword("msgid_plural")) {
            in_msgstr = in_msgid = open = false;
        } else if (keyword("msgid")) {
            in_msgstr = open = false;
            in_msgid = true;
            msgid_empty = empty;
        } else if (keyword("msgctxt")) {
            in_msgstr = in_msgid = open = false;
            context = true;
        } else if (t < line.size() && line[t] == '"') {
            if (in_msgid && !empty)
                msgid_empty = false;
            if (open)
                for (const std::string &piece : po_line_pieces(line, t))
                    messages.back().pieces.push_back(piece);
            else if (in_msgstr && !(msgid_empty && !context)) {
                messages.push_back({po_line_pieces(line, t), ""});
                open = true;
            }
        } else {
            if (in_msgstr)
                context = false;
            in_msgstr = in_msgid = open = false;
        }
    }
    for (po_message &m : messages)
        for (const std::string &piece : m.pieces)
            m.text += po_unescape(piece);
    return messages;
}

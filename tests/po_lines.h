// SPDX-License-Identifier: GPL-3.0-or-later
// The translations of a PO file as lines of text, for the round-trip
// tests of lat2cyr.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// The text of the PO strings after msgstr, unescaped enough for words.
inline std::vector<std::string> po_translations(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    bool translation = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("msgstr"))
            translation = true;
        else if (!line.starts_with("\""))
            translation = false;
        size_t open = line.find('"'), close = line.rfind('"');
        if (translation && open != std::string::npos && close > open) {
            // \n ends a line of the text.
            std::string text;
            for (size_t i = open + 1; i < close; i++) {
                if (line.compare(i, 2, "\\n") == 0) {
                    lines.push_back(text);
                    text.clear();
                    i++;
                } else {
                    text += line[i];
                }
            }
            lines.push_back(text);
        }
    }
    return lines;
}

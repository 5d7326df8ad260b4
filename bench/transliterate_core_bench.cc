// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of cyrillic_to_latin alone on generated text: dense Serbian Cyrillic
// prose, English ASCII text and a mix of the two. Prints MB/s; under
// callgrind (see translitor_bench.py) the instruction count of the
// calls gives instructions per input byte.
//
// Usage: transliterate_core_bench KIND MEGABYTES [BLOCK]
//   KIND is cyrillic, ascii or mixed; the text is handed over in blocks of
//   complete lines of about BLOCK bytes (default 65536), as translitor does.

#include "translitor/transliterate.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

static const char *const serbian_words[] = {
    "и",     "у",        "је",      "да",     "се",     "на",        "за",
    "од",    "са",       "што",     "који",   "године", "према",     "после",
    "њихов", "људи",     "живот",   "град",   "држава", "љубав",     "његова",
    "ћерка", "ђак",      "џеп",     "чаша",   "шума",   "жена",      "време",
    "рад",   "народни",  "Београд", "Србија", "Никола", "Љубљана",   "Његош",
    "Џон",   "Ћирилица", "Ђорђе",   "писмо",  "језик",  "књига",     "човек",
    "данас", "овде",     "када",    "зато",   "веома",  "поштовање", "извештај",
};
static const char *const english_words[] = {
    "the",      "of",         "and",    "to",     "in",      "is",
    "was",      "that",       "for",    "with",   "London",  "river",
    "people",   "government", "year",   "during", "between", "music",
    "language", "history",    "system", "north",  "became",  "also",
};

static std::string generate(const char *kind, size_t size)
{
    std::string text;
    unsigned seed = 12345;
    size_t line_start = 0;
    bool mixed = strcmp(kind, "mixed") == 0;
    bool ascii = strcmp(kind, "ascii") == 0;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        unsigned r = seed >> 8;
        bool english = ascii || (mixed && r % 3 == 0);
        const char *word = english ? english_words[r % (sizeof english_words /
                                                        sizeof *english_words)]
                                   : serbian_words[r % (sizeof serbian_words /
                                                        sizeof *serbian_words)];
        text += word;
        if (r % 11 == 0)
            text += r % 2 ? "," : ".";
        if (text.size() - line_start > 70) {
            text += '\n';
            line_start = text.size();
        } else {
            text += ' ';
        }
    }
    text += '\n';
    return text;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s cyrillic|ascii|mixed MEGABYTES [BLOCK]\n",
                argv[0]);
        return 2;
    }
    std::string text = generate(argv[1], (size_t)atol(argv[2]) << 20);
    size_t block = argc > 3 ? (size_t)atol(argv[3]) : 65536;

    // Blocks of complete lines.
    std::vector<std::pair<size_t, size_t>> pieces;
    for (size_t start = 0; start < text.size();) {
        size_t end = start + block < text.size() ? start + block : text.size();
        while (end < text.size() && text[end - 1] != '\n')
            end++;
        pieces.push_back({start, end - start});
        start = end;
    }

    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    size_t written = 0;
    for (auto [start, length] : pieces) {
        size_t n;
        char *out = cyrillic_to_latin(text.data() + start, length, &n);
        written += n;
        free(out);
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    double seconds = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
    printf("%s: %zu bytes in, %zu out, %.3f s, %.0f MB/s\n", argv[1],
           text.size(), written, seconds, text.size() / 1e6 / seconds);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The fast path, with and without its SSE2 part, gives what the general
// path gives (every conversion of the tests compares them; see
// test_support.h): here on every pair of letters inside runs long enough
// for the SSE2 part, and on generated words of the shapes it takes.

#include "lat2cyr/fast_path.h"

#include "lat2cyr/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(FastPath, EveryLetterPairInALongRun)
{
    lat2cyr_lexicon none = small_lexicon({});
    std::string text;
    for (char a = 'a'; a <= 'z'; a++)
        for (char b = 'a'; b <= 'z'; b++) {
            std::string run = std::string("reka") + a + b + "rekarekarekareka";
            text += run + " " + run.substr(0, 10) + a + b + ", ";
            text[text.size() - run.size() - 14] &= ~0x20; // a capital first
        }
    convert(text, none);
}

TEST(FastPath, GeneratedWords)
{
    static const char *const letters[] = {
        "a", "e", "o", "r", "k", "l", "j",         "n", "d", "ž", "c",
        "h", "t", "g", "s", "I", "V", "X",         "L", "C", "R", "K",
        "Š", "Č", "ć", "đ", "q", "ȁ", "o\xCC\x82", "é", "1", "_", nullptr,
    };
    static const char *const after[] = {" ",  ". ",  ", ", "; ", "! ", "?\n",
                                        ") ", "\" ", "' ", "… ", "",   nullptr};
    size_t n_letters = 0, n_after = 0;
    while (letters[n_letters])
        n_letters++;
    while (after[n_after])
        n_after++;
    std::mt19937 random(1);
    for (int line = 0; line < 2000 && !HasFailure(); line++) {
        std::string text;
        for (int word = 0; word < 12; word++) {
            size_t length = 1 + random() % 24;
            bool capitals = random() % 4 == 0;
            for (size_t i = 0; i < length; i++) {
                std::string letter = letters[random() % n_letters];
                if (capitals || (i == 0 && random() % 2))
                    for (char &c : letter)
                        if (c >= 'a' && c <= 'z')
                            c -= 'a' - 'A';
                text += letter;
            }
            text += after[random() % n_after];
        }
        convert(text);
    }
}

// English words among Serbian ones, in runs, lines and alone, under each
// of the options that keep words Latin: the paths agree on all of them.
TEST(FastPath, EnglishWordsUnderEachOption)
{
    static const char *const words[] = {
        "the",   "file",    "open", "service", "worker", "available",
        "saved", "presets", "you",  "default", "reka",   "šuma",
        "konj",  "HTML",    "GMT",  "Linux-u", "i",      "a",
        "Open",  "Worker",  "TO",   "don’t",   "njiva",  "Preset",
    };
    static const char *const after[] = {" ", ". ", ", ", "\n", " ", " "};
    std::mt19937 random(7);
    for (bool acronyms : {false, true})
        for (bool english : {false, true}) {
            lat2cyr_lexicon lexicon = shipped();
            lexicon.keep_acronyms = acronyms;
            lexicon.keep_english = english;
            for (int line = 0; line < 300 && !HasFailure(); line++) {
                std::string text;
                for (size_t n = 1 + random() % 8; n > 0; n--) {
                    text += words[random() % std::size(words)];
                    text += after[random() % std::size(after)];
                }
                convert(text, lexicon);
            }
        }
}

} // namespace

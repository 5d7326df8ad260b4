// SPDX-License-Identifier: GPL-3.0-or-later
// The Latin-to-Cyrillic engine run alone, for the benchmarks.
//
//   lat2cyr_bench convert DATADIR [po]   standard input to standard output,
//                                        in blocks of complete lines
//   lat2cyr_bench speed DATADIR MEGABYTES
//       converts MEGABYTES of generated Latin Serbian prose (made from
//       translitor's output for Cyrillic prose) in 64 KiB blocks and prints
//       MB/s and the peak resident memory.
//   lat2cyr_bench prose MEGABYTES        writes that prose to standard output

#include "lat2cyr/latin_to_cyrillic.h"
#include "lat2cyr/lexicon.h"
#include "translitor/transliterate.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <string>

// Feeds Latin text to latin_to_cyrillic in blocks, with one lexicon for the run and one
// lat2cyr_state passed to every call in text order. main picks a filter over standard input, a
// timed run over generated text, or that text alone; the last two share prose, which passes
// Cyrillic words through cyrillic_to_latin. load comes before a conversion and exits with status 1
// when it fails, so its callers check nothing. The buffers that both converters return are freed
// here.
static void load(lat2cyr_lexicon *lexicon, const char *directory)
{
    char *failed = nullptr;
    size_t bad_line = 0;
    lat2cyr_lexicon_init(lexicon);
    if (lat2cyr_load_defaults(lexicon, directory, &failed, &bad_line) !=
        LAT2CYR_LOADED) {
        fprintf(stderr, "cannot load %s (line %zu)\n", failed, bad_line);
        exit(1);
    }
}

static int convert(const char *directory, bool po)
{
    lat2cyr_lexicon lexicon;
    load(&lexicon, directory);
    lat2cyr_state state = {};
    state.format = po ? LAT2CYR_PO : LAT2CYR_TEXT;
    std::string pending;
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, stdin)) > 0) {
        pending.append(block, n);
        // All complete lines, else as much of the long line as the cut
        // rule allows: memory stays bounded by the block size.
        size_t last = pending.rfind('\n');
        size_t take =
            last != std::string::npos
                ? last + 1
                : lat2cyr_cut(&lexicon, &state, pending.data(), pending.size());
        // No cut is possible yet in this long line: pending keeps it and the next read makes it
        // longer.
        if (take == 0)
            continue;
        size_t length;
        char *out =
            latin_to_cyrillic(&lexicon, &state, pending.data(), take, &length);
        fwrite(out, 1, length, stdout);
        free(out);
        // What stays holds no newline, so the next rfind can only find one in newly read bytes.
        pending.erase(0, take);
    }
    // At the end of input the rest is a last line without its newline, or empty; the engine is
    // called either way.
    size_t length;
    char *out = latin_to_cyrillic(&lexicon, &state, pending.data(),
                                  pending.size(), &length);
    fwrite(out, 1, length, stdout);
    free(out);
    lat2cyr_lexicon_free(&lexicon);
    return 0;
}

// The last four words hold нј or дж as two separate letters, which Latin spells like the single
// letters њ and џ, so the engine must tell them apart.
static const char *const words[] = {
    "и",           "у",         "је",       "да",       "се",
    "на",          "за",        "од",       "са",       "што",
    "који",        "године",    "према",    "после",    "њихов",
    "људи",        "живот",     "град",     "држава",   "љубав",
    "његова",      "ћерка",     "ђак",      "џеп",      "чаша",
    "шума",        "жена",      "време",    "рад",      "народни",
    "Београд",     "Србија",    "Никола",   "Љубљана",  "Његош",
    "Ћирилица",    "Ђорђе",     "писмо",    "језик",    "књига",
    "човек",       "данас",     "овде",     "када",     "зато",
    "веома",       "поштовање", "извештај", "датотека", "подешавања",
    "конјункција", "надживети", "ињекција", "одживети",
};

static std::string prose(size_t size)
{
    std::string cyrillic;
    unsigned seed = 12345;
    size_t line = 0;
    // Only a unit of about half the size is made in Cyrillic, 528384 bytes for 1 MiB; its Latin
    // form is shorter still and is repeated below to fill the size.
    while (cyrillic.size() < size / 2 + 4096) {
        // The fixed seed gives the same text on every run, and unsigned overflow just wraps. The
        // low bits of such a generator repeat quickly, so r drops eight. The first step gives seed
        // 3554416254 and r 13884438: r % 54 is 12, "према", and r % 7 is 1, so a plain space
        // follows.
        seed = seed * 1103515245 + 12345;
        unsigned r = seed >> 8;
        cyrillic += words[r % (sizeof words / sizeof *words)];
        line++;
        cyrillic += r % 7 == 0 ? ", " : " ";
        if (line % 12 == 0)
            cyrillic.back() = '\n';
    }
    cyrillic += '\n';
    size_t length;
    char *latin = cyrillic_to_latin(cyrillic.data(), cyrillic.size(), &length);
    std::string unit(latin, length);
    free(latin);
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    // Cuts back to a complete line: the search may match at index size itself, so the result is at
    // most size + 1 bytes.
    text.resize(text.rfind('\n', size) + 1);
    return text;
}

static int speed(const char *directory, size_t megabytes)
{
    lat2cyr_lexicon lexicon;
    load(&lexicon, directory);
    std::string text = prose(megabytes << 20);
    lat2cyr_state state = {};
    timespec start, stop;
    clock_gettime(CLOCK_MONOTONIC, &start);
    size_t written = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = at + 65536 < text.size() ? at + 65536 : text.size();
        // The block ends after its last newline: if that is at index 65530, the first block is
        // 65531 bytes and the next starts there.
        end = text.rfind('\n', end - 1) + 1;
        // The search can run back past at when a line is longer than a block; then the whole rest
        // goes in one call, so at still advances.
        if (end <= at)
            end = text.size();
        size_t length;
        char *out = latin_to_cyrillic(&lexicon, &state, text.data() + at,
                                      end - at, &length);
        written += length;
        free(out);
        at = end;
    }
    clock_gettime(CLOCK_MONOTONIC, &stop);
    double seconds =
        (stop.tv_sec - start.tv_sec) + (stop.tv_nsec - start.tv_nsec) / 1e9;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("%zu bytes in %.3f s: %.1f MB/s, %zu bytes out, peak %ld KiB "
           "(input held in memory)\n",
           text.size(), seconds, text.size() / seconds / 1e6, written,
           usage.ru_maxrss);
    lat2cyr_lexicon_free(&lexicon);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "convert") == 0)
        return convert(argv[2], argc > 3 && strcmp(argv[3], "po") == 0);
    if (argc == 3 && strcmp(argv[1], "prose") == 0) {
        std::string text = prose(strtoul(argv[2], nullptr, 10) << 20);
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "speed") == 0)
        return speed(argv[2], strtoul(argv[3], nullptr, 10));
    fprintf(stderr, "usage: lat2cyr_bench convert DATADIR [po]\n"
                    "       lat2cyr_bench speed DATADIR MEGABYTES\n"
                    "       lat2cyr_bench prose MEGABYTES\n");
    return 2;
}

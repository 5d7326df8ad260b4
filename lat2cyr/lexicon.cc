// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and looking up what lat2cyr knows: kept words, mappings and the
// fragments in which lj, nj and dž are two letters.

#include "lat2cyr/lexicon.h"

#include "lat2cyr/letters.h"

#include "support/support.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns word lists and a mapped file of word sets into the tables that a conversion looks words up
// in. Text lists pass line by line through validation into two open-addressing hash tables, one
// for words and one for fragments, whose slots hold offsets into a shared byte arena. The word
// sets stay in the mapped file and are walked byte by byte as graphs of edges. To decide whether a
// digraph is two letters, the dictionary's tagged forms are asked first, then the fragments. A
// lexicon must be initialised before anything is loaded, and both the arena and the mapping must
// outlive every lookup.
const char lat2cyr_digraph_file[] = "lat2cyr-digraphs";
const char lat2cyr_latin_file[] = "lat2cyr-latin";
const char lat2cyr_word_sets_file[] = "lat2cyr-words.bin";

// Overwrites all fields without releasing anything, so it is for fresh memory; a lexicon that
// already holds tables goes through lat2cyr_lexicon_free instead.
void lat2cyr_lexicon_init(lat2cyr_lexicon *lexicon)
{
    *lexicon = lat2cyr_lexicon{};
}

// Leaves an empty lexicon behind, not a dangling one, so it can be filled again. The reset also
// clears the word options and the set pointers, which point into the mapping just released.
void lat2cyr_lexicon_free(lat2cyr_lexicon *lexicon)
{
    free(lexicon->arena);
    free(lexicon->words);
    free(lexicon->fragments);
    if (lexicon->map)
        munmap(lexicon->map, lexicon->map_length);
    *lexicon = lat2cyr_lexicon{};
}

lat2cyr_lexicon *lat2cyr_lexicon_new(void)
{
    // The memory comes uninitialised, so the init must precede any load or free, which would
    // otherwise read stray pointers.
    lat2cyr_lexicon *lexicon = (lat2cyr_lexicon *)xmalloc(sizeof *lexicon);
    lat2cyr_lexicon_init(lexicon);
    return lexicon;
}

void lat2cyr_lexicon_delete(lat2cyr_lexicon *lexicon)
{
    if (!lexicon)
        return;
    lat2cyr_lexicon_free(lexicon);
    free(lexicon);
}

void lat2cyr_set_word_options(lat2cyr_lexicon *lexicon,
                              lat2cyr_word_options options)
{
    lexicon->keep_acronyms = options.keep_acronyms;
    lexicon->keep_english = options.keep_english;
}

// Appends bytes to the arena and returns their offset. Offsets, not pointers, are kept in the
// slots because growing may move the arena; for the same reason the bytes passed in must not lie
// in the arena themselves. Nothing is reclaimed before the whole lexicon is freed.
static uint32_t store(lat2cyr_lexicon *lexicon, const char *bytes,
                      size_t length)
{
    // Written as a subtraction because the length used is at most the capacity, so it cannot wrap
    // as a sum could. A first entry of 10 bytes allocates 0 * 2 + 10 + 256 = 266.
    if (lexicon->arena_capacity - lexicon->arena_length < length) {
        size_t capacity = lexicon->arena_capacity * 2 + length + 256;
        lexicon->arena = (char *)xrealloc(lexicon->arena, capacity);
        lexicon->arena_capacity = capacity;
    }
    uint32_t offset = (uint32_t)lexicon->arena_length;
    memcpy(lexicon->arena + offset, bytes, length);
    lexicon->arena_length += length;
    return offset;
}

static bool same(const lat2cyr_lexicon *lexicon, uint32_t offset,
                 uint32_t stored_length, const unsigned char *bytes,
                 size_t length)
{
    return stored_length == length &&
           memcmp(lexicon->arena + offset, bytes, length) == 0;
}

// Linear probing from the word's hash until an empty slot ends the run. The table must have been
// allocated: a capacity of 0 would give a mask of all ones and no slots to read. The match is byte
// for byte, so case counts.
const lat2cyr_lexicon::word_slot *
lexicon_probe_word(const lat2cyr_lexicon *lexicon, const unsigned char *word,
                   size_t length)
{
    size_t mask = lexicon->word_capacity - 1;
    for (size_t i = lexicon_hash(word, length, 0) & mask;; i = (i + 1) & mask) {
        const lat2cyr_lexicon::word_slot *slot = &lexicon->words[i];
        if (slot->key_length == 0)
            return nullptr;
        if (same(lexicon, slot->key, slot->key_length, word, length))
            return slot;
    }
}

// Adds a word or replaces its entry; a value length of 0 means a word without a mapping. The key
// must not be empty, since a key length of 0 marks a free slot; valid_word sees to that for the
// callers here.
static void insert_word(lat2cyr_lexicon *lexicon, const char *key,
                        size_t key_length, const char *value,
                        size_t value_length)
{
    // Keeps the table at most half full, so that each probe meets a free slot and ends. With 256
    // slots the 128th word still fits (128 * 2 = 256), and the 129th doubles the table. Capacities
    // stay powers of two, which the masks rely on.
    if ((lexicon->word_count + 1) * 2 > lexicon->word_capacity) {
        lat2cyr_lexicon::word_slot *old = lexicon->words;
        size_t old_capacity = lexicon->word_capacity;
        lexicon->word_capacity = old_capacity ? old_capacity * 2 : 256;
        size_t bytes = lexicon->word_capacity * sizeof *old;
        lexicon->words = (lat2cyr_lexicon::word_slot *)xmalloc(bytes);
        memset(lexicon->words, 0, bytes);
        size_t mask = lexicon->word_capacity - 1;
        for (size_t j = 0; j < old_capacity; j++) {
            if (old[j].key_length == 0)
                continue;
            size_t i =
                lexicon_hash((const unsigned char *)lexicon->arena + old[j].key,
                             old[j].key_length, 0) &
                mask;
            // The old keys are all different, so a free slot is all that is looked for. The slot
            // moves whole, as its arena offsets do not depend on the table.
            while (lexicon->words[i].key_length != 0)
                i = (i + 1) & mask;
            lexicon->words[i] = old[j];
        }
        free(old);
    }
    size_t mask = lexicon->word_capacity - 1;
    size_t i = lexicon_hash((const unsigned char *)key, key_length, 0) & mask;
    while (lexicon->words[i].key_length != 0) {
        // A later line replaces an earlier entry for the same word.
        if (same(lexicon, lexicon->words[i].key, lexicon->words[i].key_length,
                 (const unsigned char *)key, key_length))
            break;
        i = (i + 1) & mask;
    }
    lat2cyr_lexicon::word_slot *slot = &lexicon->words[i];
    if (slot->key_length == 0) {
        size_t bit = lexicon_word_bit((const unsigned char *)key, key_length);
        // One bit in an array of 64-bit words: bit 130 is bit 2 of word 2. It depends on the key
        // alone, so growing the table leaves the filter as it is.
        lexicon->word_filter[bit >> 6] |= (uint64_t)1 << (bit & 63);
        slot->key = store(lexicon, key, key_length);
        slot->key_length = (uint32_t)key_length;
        lexicon->word_count++;
    }
    // mapping_count follows the entries that have a value. This must run before value_length is
    // overwritten below, since it compares the old state with the new: a kept word that becomes a
    // mapping adds one, the reverse takes one away.
    if (slot->value_length == 0 && value_length != 0)
        lexicon->mapping_count++;
    if (slot->value_length != 0 && value_length == 0)
        lexicon->mapping_count--;
    slot->value = value_length ? store(lexicon, value, value_length) : 0;
    slot->value_length = (uint32_t)value_length;
}

// Hashes a digraph with the byte on each side, 0 standing for no neighbour. The longest key is 1 +
// 3 + 1 = 5 bytes, for dž. Insertion and lookup both come through here, so they must agree on when
// a neighbour is absent.
uint32_t digraph_key(const unsigned char *before, const unsigned char *digraph,
                     size_t digraph_length, const unsigned char *after)
{
    unsigned char key[5];
    size_t n = 0;
    key[n++] = before ? *before : 0;
    memcpy(key + n, digraph, digraph_length);
    n += digraph_length;
    key[n++] = after ? *after : 0;
    return lexicon_hash(key, n, 0x9E3779B9u);
}

// Takes the first free slot without looking for an equal one, so a fragment listed twice has two
// entries, which does not change an answer. The caller makes room first.
static void insert_fragment_slot(lat2cyr_lexicon *lexicon,
                                 lat2cyr_lexicon::fragment_slot slot)
{
    size_t mask = lexicon->fragment_capacity - 1;
    size_t i = slot.hash & mask;
    while (lexicon->fragments[i].fragment_length != 0)
        i = (i + 1) & mask;
    lexicon->fragments[i] = slot;
    lexicon->fragment_count++;
}

// Files a fragment once for each digraph in it, all sharing one copy of the text. It must be in
// small letters. For "injek" the one slot is hashed from i, nj and e, with digraph_offset 1 and
// fragment_length 5.
static void insert_fragment(lat2cyr_lexicon *lexicon, const char *fragment,
                            size_t length)
{
    uint32_t offset = store(lexicon, fragment, length);
    const unsigned char *start = (const unsigned char *)fragment;
    const unsigned char *end = start + length;
    for (const unsigned char *p = start; p < end; p++) {
        size_t n = digraph_length_at(p, end);
        if (n == 0)
            continue;
        if ((lexicon->fragment_count + 1) * 2 > lexicon->fragment_capacity) {
            lat2cyr_lexicon::fragment_slot *old = lexicon->fragments;
            size_t old_capacity = lexicon->fragment_capacity;
            lexicon->fragment_capacity = old_capacity ? old_capacity * 2 : 256;
            size_t bytes = lexicon->fragment_capacity * sizeof *old;
            lexicon->fragments =
                (lat2cyr_lexicon::fragment_slot *)xmalloc(bytes);
            memset(lexicon->fragments, 0, bytes);
            // insert_fragment_slot counts each slot it places, so the count starts over for the
            // move. The stored hash spares reading the fragments again.
            lexicon->fragment_count = 0;
            for (size_t j = 0; j < old_capacity; j++)
                if (old[j].fragment_length != 0)
                    insert_fragment_slot(lexicon, old[j]);
            free(old);
        }
        size_t bit = lexicon_fragment_bit(p > start ? p[-1] : 0, *p,
                                          p + n < end ? p[n] : 0);
        lexicon->fragment_filter[bit >> 6] |= (uint64_t)1 << (bit & 63);
        insert_fragment_slot(
            lexicon, {
                         .hash = digraph_key(p > start ? p - 1 : nullptr, p, n,
                                             p + n < end ? p + n : nullptr),
                         .fragment = offset,
                         .fragment_length = (uint32_t)length,
                         .digraph_offset = (uint32_t)(p - start),
                     });
        // With the loop's own step this lands just after the digraph, so its later bytes are not
        // tried as the start of another.
        p += n - 1;
    }
}

// Whether a stored fragment covers the digraph at this position of the word. The neighbours come
// from the caller, not from the word, because a fragment that begins or ends with its digraph is
// filed under 0 on that side. The word must be in small letters and the table allocated.
bool lexicon_probe_fragments(const lat2cyr_lexicon *lexicon,
                             const unsigned char *word, size_t length,
                             size_t position, size_t digraph_length,
                             unsigned before, unsigned after)
{
    unsigned char b = (unsigned char)before, a = (unsigned char)after;
    uint32_t hash = digraph_key(before ? &b : nullptr, word + position,
                                digraph_length, after ? &a : nullptr);
    size_t mask = lexicon->fragment_capacity - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const lat2cyr_lexicon::fragment_slot *slot = &lexicon->fragments[i];
        if (slot->fragment_length == 0)
            return false;
        // The offset test keeps the subtraction below from wrapping when the fragment would begin
        // before the word does.
        if (slot->hash != hash || slot->digraph_offset > position)
            continue;
        // Lines the fragment up with the word. For "njunk" (digraph_offset 0) and the nj at 2 in
        // "konjunktura", start is 2, 2 + 5 is within 11, and the five bytes agree. Comparing the
        // text also settles hashes that are equal by chance.
        size_t start = position - slot->digraph_offset;
        if (start + slot->fragment_length <= length &&
            memcmp(word + start, lexicon->arena + slot->fragment,
                   slot->fragment_length) == 0)
            return true;
    }
}

// Looks a word up in a mapped set and reads the tag stored behind it. The first byte goes through
// the table that lat2cyr_map builds, the others through the edges, then a zero byte as the end of
// the word; the edge reached after that carries the tag as its byte. On failure the tag is left
// alone.
bool lexicon_set_tag(const lat2cyr_lexicon::word_set *set,
                     const unsigned char *word, size_t length, uint32_t *tag)
{
    static const unsigned char end_of_word = 0;
    // An empty word has no first byte to read, and edge 0 stands for none, so both end at the test
    // below.
    uint32_t edge = length ? set->first[word[0]] : 0;
    if (edge == 0)
        return false;
    uint32_t node = word_set_file::edge_target(lexicon_edge(set, edge));
    bool final = false;
    if (!lexicon_set_walk(set, word + 1, length - 1, &node, &final) ||
        !lexicon_set_walk(set, &end_of_word, 1, &node, &final) || node == 0 ||
        node >= set->count)
        return false;
    *tag = word_set_file::edge_byte(lexicon_edge(set, node));
    return true;
}

// Whether the digraph at position is two separate letters. The word must be in small letters, and
// position must be where a scan from the left finds a digraph.
bool lexicon_two_letters(const lat2cyr_lexicon *lexicon,
                         const unsigned char *word, size_t length,
                         size_t position, size_t digraph_length)
{
    // The forms with a two-letter digraph are listed with the bits of
    // their digraphs, bit i for the i-th lj, nj or dž.
    uint32_t two_letters;
    if (lexicon_set_tag(&lexicon->two_letter_forms, word, length,
                        &two_letters)) {
        // Counts the digraphs before position to find this one's bit. In "nadživljavanje" the nj
        // at byte 12 follows dž and lj, so its index is 2; a tag of 1 would make dž alone two
        // letters.
        size_t index = 0;
        for (size_t i = 0; i < position;) {
            size_t n = digraph_length_at(word + i, word + length);
            index += n != 0;
            i += n ? n : 1;
        }
        // Shifting a 32-bit value by 32 or more is undefined, hence the bound on the index.
        return index < 32 && (two_letters >> index & 1);
    }
    // Every other form of the dictionary has none; a word it does not
    // know has them inside the fragments of the digraph list, which the
    // filter rules out for most digraphs before the dictionary is asked.
    return lexicon_in_fragment(lexicon, word, length, position,
                               digraph_length) &&
           !lexicon_serbian_form(lexicon, word, length);
}

// Builds the number from single bytes, so neither the host's byte order nor the alignment of p
// matters: 10 01 00 00 in hexadecimal gives 0x110.
static uint32_t little_endian(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
           (uint32_t)p[3] << 24;
}

// Maps the word sets read-only and points the lexicon into them. The lexicon is not touched until
// the header has passed its checks, so a failed call leaves earlier sets in use. For
// LAT2CYR_UNREADABLE, errno tells the cause.
lat2cyr_load_result lat2cyr_map(lat2cyr_lexicon *lexicon, const char *file_name)
{
    int fd = open(file_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LAT2CYR_UNREADABLE;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        // close may change errno, which the caller reads for the cause.
        int saved = errno;
        close(fd);
        errno = saved;
        return LAT2CYR_UNREADABLE;
    }
    // In the file's order of the sets.
    static_assert(word_set_file::serbian_set == 0 &&
                  word_set_file::english_set == 1 &&
                  word_set_file::digraph_set == 2);
    lat2cyr_lexicon::word_set *sets[] = {&lexicon->serbian, &lexicon->english,
                                         &lexicon->two_letter_forms};
    constexpr size_t set_count = word_set_file::set_count;
    static_assert(sizeof sets / sizeof *sets == set_count);
    size_t header = word_set_file::header_length;
    size_t length = (size_t)status.st_size;
    // The length must cover the header before any field of it is read from the mapping.
    if (!S_ISREG(status.st_mode) || length < header) {
        close(fd);
        return LAT2CYR_NOT_WORD_SETS;
    }
    void *map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    int saved = errno;
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (map == MAP_FAILED) {
        errno = saved;
        return LAT2CYR_UNREADABLE;
    }
    const unsigned char *bytes = (const unsigned char *)map;
    bool valid =
        memcmp(bytes, word_set_file::magic, word_set_file::magic_length) == 0;
    lat2cyr_lexicon::word_set found[set_count] = {};
    // The filter's entry has the same layout as the sets' entries and starts with its offset and
    // its length in words.
    const unsigned char *filter_field =
        bytes + word_set_file::magic_length +
        4 * word_set_file::header_fields * word_set_file::filter_entry;
    uint32_t filter_offset = little_endian(filter_field);
    // The order matters: the offset is known to be at most the length before it is subtracted.
    // Dividing the room that is left, not multiplying the count, avoids overflow.
    valid = valid && filter_offset % 4 == 0 && filter_offset >= header &&
            filter_offset <= length &&
            little_endian(filter_field + 4) == word_set_file::filter_words &&
            word_set_file::filter_words <= (length - filter_offset) / 4;
    for (size_t i = 0; valid && i < set_count; i++) {
        const unsigned char *field = bytes + word_set_file::magic_length +
                                     4 * word_set_file::header_fields * i;
        uint32_t offset = little_endian(field);
        uint32_t count = little_endian(field + 4);
        uint32_t start = little_endian(field + 8);
        // A set must lie within the file on a 4-byte boundary. In a file of 1000 bytes, a set at
        // 200 may have at most (1000 - 200) / 4 = 200 edges. As start must be below count, a set
        // with no edges is refused.
        valid = offset % 4 == 0 && offset >= header && offset <= length &&
                count <= (length - offset) / 4 && start < count;
        found[i] = {.edges = (const uint32_t *)(bytes + offset),
                    .count = count,
                    .start = start,
                    .first = {}};
    }
    if (!valid) {
        munmap(map, length);
        return LAT2CYR_NOT_WORD_SETS;
    }
    // Released only now that the new file is known to be usable; the sets and the filter that
    // pointed into the old mapping are all replaced below.
    if (lexicon->map)
        munmap(lexicon->map, lexicon->map_length);
    for (size_t i = 0; i < set_count; i++) {
        *sets[i] = found[i];
        // The start node's edges, by their byte.
        lat2cyr_lexicon::word_set *set = sets[i];
        // The edges of a node lie side by side, the last one flagged. The bound on e ends the run
        // even without a flag, and a start of 0 leaves the table empty, so that lexicon_set_tag
        // finds no word in the set.
        for (uint32_t e = set->start; e != 0 && e < set->count; e++) {
            set->first[word_set_file::edge_byte(lexicon_edge(set, e))] = e;
            if (word_set_file::edge_last(lexicon_edge(set, e)))
                break;
        }
    }
    lexicon->english_filter = (const uint32_t *)(bytes + filter_offset);
    lexicon->map = map;
    lexicon->map_length = length;
    return LAT2CYR_LOADED;
}

// Whether the bytes are well-formed UTF-8 without control characters or
// white space, as a word in running text is.
static bool valid_word(const char *text, size_t length)
{
    const unsigned char *p = (const unsigned char *)text;
    const unsigned char *end = p + length;
    if (length == 0)
        return false;
    while (p < end) {
        uint32_t cp;
        size_t n = lat2cyr_engine::decode(p, end, &cp);
        // Refusing everything up to the space also refuses a tab, so a mapping with a second tab
        // fails on its value.
        if (n == 0 || cp <= 0x20 || cp == 0x7F)
            return false;
        p += n;
    }
    return true;
}

// The fragment in the form it is matched in: small letters.
static bool lower_fragment(const char *text, size_t length, char *lowered)
{
    bool has_digraph = false;
    const unsigned char *p = (const unsigned char *)lowered;
    // Lowering comes first because digraph_length_at knows small letters only: a fragment written
    // with NJ would otherwise seem to have no digraph. The buffer needs length bytes and gets no
    // terminating zero.
    lat2cyr_engine::lower_word((const unsigned char *)text, length,
                               (unsigned char *)lowered);
    for (size_t i = 0; i < length; i++)
        if (digraph_length_at(p + i, p + length))
            has_digraph = true;
    // A fragment without a digraph would get no slot in insert_fragment and could not be found, so
    // the caller reports it as invalid.
    return has_digraph;
}

// Adds one entry, given without its newline. Blank lines and those starting with # count as
// loaded. What a tab means depends on the list: only the dictionary takes mappings, and the
// digraph list takes fragments alone.
lat2cyr_load_result lat2cyr_add_line(lat2cyr_lexicon *lexicon,
                                     enum lat2cyr_list list, const char *line,
                                     size_t length)
{
    if (length && line[length - 1] == '\r')
        length--;
    // Spaces around an entry are not part of it; a tab is, as the
    // separator of a mapping.
    size_t start = 0;
    while (start < length && line[start] == ' ')
        start++;
    size_t blank = start;
    while (blank < length && line[blank] == '\t')
        blank++;
    // The blank test comes first: for an empty line or one of spaces, start equals length and
    // line[start] would lie past the end.
    if (blank == length || line[start] == '#')
        return LAT2CYR_LOADED;
    // This ends at the latest at line[start], which is known not to be a space. Spaces next to the
    // tab of a mapping are not removed, so valid_word refuses them.
    while (length > start && line[length - 1] == ' ')
        length--;
    line += start;
    length -= start;
    const char *tab = (const char *)memchr(line, '\t', length);
    if (list == lat2cyr_digraph_list) {
        if (tab || !valid_word(line, length))
            return LAT2CYR_INVALID_ENTRY;
        char *lowered = (char *)xmalloc(length);
        bool ok = lower_fragment(line, length, lowered);
        if (ok)
            insert_fragment(lexicon, lowered, length);
        free(lowered);
        return ok ? LAT2CYR_LOADED : LAT2CYR_INVALID_ENTRY;
    }
    if (!tab) {
        if (!valid_word(line, length))
            return LAT2CYR_INVALID_ENTRY;
        insert_word(lexicon, line, length, nullptr, 0);
        return LAT2CYR_LOADED;
    }
    if (list != lat2cyr_dictionary)
        return LAT2CYR_INVALID_ENTRY;
    // For "ab", a tab and "cde", the length is 6, the key 2 and the value 6 - 2 - 1 = 3. An empty
    // key or value fails valid_word.
    size_t key_length = tab - line;
    const char *value = tab + 1;
    size_t value_length = length - key_length - 1;
    if (!valid_word(line, key_length) || !valid_word(value, value_length))
        return LAT2CYR_INVALID_ENTRY;
    insert_word(lexicon, line, key_length, value, value_length);
    return LAT2CYR_LOADED;
}

// Loads a text list up to its first invalid line. Entries before that line stay in the lexicon,
// and bad_line is set in that case alone.
lat2cyr_load_result lat2cyr_load(lat2cyr_lexicon *lexicon,
                                 enum lat2cyr_list list, const char *file_name,
                                 size_t *bad_line)
{
    FILE *file = fopen(file_name, "re");
    if (!file)
        return LAT2CYR_UNREADABLE;
    char *line = nullptr;
    size_t capacity = 0;
    size_t number = 0;
    lat2cyr_load_result status = LAT2CYR_LOADED;
    for (;;) {
        // getline returns -1 both at the end of the file and on an error; errno, cleared before
        // each call, tells them apart.
        errno = 0;
        ssize_t length = getline(&line, &capacity, file);
        if (length < 0) {
            if (errno != 0)
                status = LAT2CYR_UNREADABLE;
            break;
        }
        // Counts from 1 and includes blank and comment lines, so bad_line matches what an editor
        // shows.
        number++;
        if (length && line[length - 1] == '\n')
            length--;
        // A byte-order mark, which some editors write, is no part of the
        // first entry.
        size_t mark =
            number == 1 && length >= 3 && memcmp(line, "\xEF\xBB\xBF", 3) == 0
                ? 3
                : 0;
        if (lat2cyr_add_line(lexicon, list, line + mark,
                             (size_t)length - mark) != LAT2CYR_LOADED) {
            *bad_line = number;
            status = LAT2CYR_INVALID_ENTRY;
            break;
        }
    }
    // free and fclose may change errno, which explains an unreadable file to the caller.
    int saved = errno;
    free(line);
    fclose(file);
    errno = saved;
    return status;
}

// Loads the three default files in order and stops at the first that fails, keeping what was
// loaded before it. The null name ends the table.
lat2cyr_load_result lat2cyr_load_defaults(lat2cyr_lexicon *lexicon,
                                          const char *directory,
                                          char **failed_file, size_t *bad_line)
{
    static const struct {
        const char *name;
        lat2cyr_list list;
    } files[] = {
        {lat2cyr_digraph_file, lat2cyr_digraph_list},
        {lat2cyr_latin_file, lat2cyr_latin_list},
        {lat2cyr_word_sets_file, lat2cyr_dictionary},
        {nullptr, lat2cyr_dictionary},
    };
    *failed_file = nullptr;
    for (size_t i = 0; files[i].name; i++) {
        // One byte for the slash and one for the terminating zero: "d" and "lat2cyr-latin" need 1
        // + 1 + 13 + 1 = 16.
        size_t length = strlen(directory) + 1 + strlen(files[i].name) + 1;
        char *path = (char *)xmalloc(length);
        snprintf(path, length, "%s/%s", directory, files[i].name);
        // The name is compared by address, which works because the table holds a pointer to that
        // very array. The word sets are mapped, while the other files are read as text.
        lat2cyr_load_result status =
            files[i].name == lat2cyr_word_sets_file
                ? lat2cyr_map(lexicon, path)
                : lat2cyr_load(lexicon, files[i].list, path, bad_line);
        if (status != LAT2CYR_LOADED) {
            *failed_file = path;
            // The path is not freed here: it passes to the caller through failed_file, and the
            // caller must free it.
            return status;
        }
        free(path);
    }
    return LAT2CYR_LOADED;
}

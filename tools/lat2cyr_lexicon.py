#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes lat2cyr's lexicon from the Serbian Hunspell dictionaries (Latin
and Cyrillic, whose entries and rules match line for line) and an English
word list, as one file that lat2cyr maps and searches in place.

    lat2cyr_lexicon.py --serbian-latin AFF DIC --serbian-cyrillic AFF DIC
                       --english AFF DIC|LIST --output FILE
                       [--digraph-forms FILE]

The file holds three word sets, each a minimal acyclic automaton over the
bytes of words in small letters:
  serbian   every Serbian Latin word form;
  english   English words (in small letters in the list), each followed
            by a 0 byte and a byte that is 1 where the word is a
            Serbian form as well, else 0;
  digraphs  every Serbian form in which lj, nj or dž is two letters
            (н+ј, л+ј, д+ж in the Cyrillic), followed by a 0 byte and a
            byte whose bit i says that the i-th lj, nj or dž of the word
            is two letters.
Its layout is described in lat2cyr/word_set_file.h, whose numbers this
writer reads; --describe-format prints them as read.

--digraph-forms writes every form with a two-letter lj, nj or dž beside
its Cyrillic, one per line, for people to read."""

import argparse
import os
import re
import struct
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hunspell_forms  # noqa: E402

FORMAT_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             '..', 'lat2cyr', 'word_set_file.h')


def file_format(path=FORMAT_HEADER):
    """The numbers of the word-set file from the header that describes it:
    the magic, the sets' order, the header's fields and the edge bits."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    numbers = {name: int(value, 0) for name, value in re.findall(
        r'\b(\w+) = (0x[0-9A-Fa-f]+|\d+)[,;]', text)}
    magic = re.search(r'magic\[\] = "((?:[^"\\]|\\.)*)"', text).group(1)
    magic = magic.encode().decode('unicode_escape').encode('latin-1') + b'\0'
    fmt = {name: numbers[name] for name in (
        'magic_length', 'serbian_set', 'english_set', 'digraph_set',
        'set_count', 'header_fields', 'filter_entry', 'header_entries',
        'filter_bits_log2', 'filter_words', 'filter_seed', 'edge_byte_mask',
        'edge_final_bit', 'edge_last_bit', 'edge_target_shift')}
    fmt['magic'] = magic[:fmt['magic_length']]
    return fmt


FORMAT = file_format()
CYRILLIC_TO_LATIN = dict(zip(
    'абвгдђежзијклљмнњопрстћуфхцчџш',
    ['a', 'b', 'v', 'g', 'd', 'đ', 'e', 'ž', 'z', 'i', 'j', 'k', 'l', 'lj',
     'm', 'n', 'nj', 'o', 'p', 'r', 's', 't', 'ć', 'u', 'f', 'h', 'c', 'č',
     'dž', 'š']))
DIGRAPHS = ('lj', 'nj', 'dž')


def small(word):
    """The word in small letters, as lat2cyr lowers it (A-Z and the five
    Serbian capitals), or None when it holds another character."""
    lowered = word.lower()
    if all('a' <= c <= 'z' or c in 'čćđšž' for c in lowered):
        return lowered
    return None


def digraph_mask(latin, cyrillic):
    """Which lj, nj and dž of a Latin form are two letters, as bits, read
    from the Cyrillic form letter by letter; None if they do not align."""
    latin, cyrillic = latin.lower(), cyrillic.lower()
    mask, index, i = 0, 0, 0
    for letter in cyrillic:
        latin_letter = CYRILLIC_TO_LATIN.get(letter, letter)
        if not latin.startswith(latin_letter, i):
            return None
        pair = latin[i:i + 2] if latin_letter in ('l', 'n', 'd') else ''
        if latin_letter in DIGRAPHS:
            index += 1
        elif pair in DIGRAPHS:
            mask |= 1 << index
            index += 1
        i += len(latin_letter)
    if i != len(latin) or index > 8:
        return None
    return mask


def automaton(words):
    """Edges of the minimal automaton of the sorted, distinct byte
    strings, and the index of the first edge of its start."""
    # A node is (final, ((byte, child id), ...)); equal nodes are one.
    register = {}
    nodes = []

    def freeze(final, edges):
        key = (final, tuple(edges))
        node = register.get(key)
        if node is None:
            node = len(nodes)
            nodes.append(key)
            register[key] = node
        return node

    # The path of the last word: per depth, [final, edges so far].
    path = [[False, []]]
    last = b''

    def shrink(depth):
        while len(path) > depth + 1:
            final, edges = path.pop()
            path[-1][1][-1] = (path[-1][1][-1][0], freeze(final, edges))

    for word in words:
        common = 0
        while common < min(len(word), len(last)) and \
                word[common] == last[common]:
            common += 1
        shrink(common)
        for byte in word[common:]:
            path[-1][1].append((byte, None))
            path.append([False, []])
        path[-1][0] = True
        last = word
    shrink(0)
    start = freeze(path[0][0], path[0][1])

    # Lay the nodes out children first, so each edge knows its target.
    first_edge = {}
    edges = [0]
    order = []
    seen = set()
    stack = [(start, False)]
    while stack:
        node, expanded = stack.pop()
        if expanded:
            order.append(node)
            continue
        if node in seen:
            continue
        seen.add(node)
        stack.append((node, True))
        for _, child in nodes[node][1]:
            if child not in seen:
                stack.append((child, False))
    for node in order:
        children = nodes[node][1]
        if not children:
            first_edge[node] = 0
            continue
        first_edge[node] = len(edges)
        for i, (byte, child) in enumerate(children):
            target = first_edge[child]
            if target >= 1 << (32 - FORMAT['edge_target_shift']):
                sys.exit('lat2cyr_lexicon.py: too many edges')
            edges.append(byte | nodes[child][0] << FORMAT['edge_final_bit'] |
                         (i == len(children) - 1) << FORMAT['edge_last_bit'] |
                         target << FORMAT['edge_target_shift'])
    return edges, first_edge[start]


def english_words(paths):
    if len(paths) == 2:
        for forms in hunspell_forms.forms_of_entries(*paths):
            yield from forms
        return
    with open(paths[0], encoding='utf-8') as f:
        yield from f.read().split()


def fnv1a(data, seed):
    """The FNV-1a hash of the bytes from the offset basis XOR seed, as
    word_set_file.h computes it."""
    h = 2166136261 ^ seed
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def english_filter(words):
    """The filter of the English words: a bit for each word's hash."""
    bits = [0] * FORMAT['filter_words']
    shift = 32 - FORMAT['filter_bits_log2']
    for word in words:
        bit = fnv1a(word.encode(), FORMAT['filter_seed']) >> shift
        bits[bit >> 5] |= 1 << (bit & 31)
    return struct.pack(f'<{len(bits)}I', *bits)


def describe_format(fmt):
    """The format's numbers, one per line, as lexicon_test prints the
    reader's."""
    lines = [f'magic {fmt["magic"].hex()}']
    lines += [f'{name} {fmt[name]}' for name in (
        'serbian_set', 'english_set', 'digraph_set', 'set_count',
        'header_fields', 'filter_entry', 'header_entries', 'filter_bits_log2',
        'filter_words', 'filter_seed', 'edge_byte_mask', 'edge_final_bit',
        'edge_last_bit', 'edge_target_shift')]
    return ''.join(line + '\n' for line in lines)


def main():
    if sys.argv[1:] == ['--describe-format']:
        print(describe_format(FORMAT), end='')
        return
    parser = argparse.ArgumentParser()
    parser.add_argument('--serbian-latin', nargs=2, required=True)
    parser.add_argument('--serbian-cyrillic', nargs=2, required=True)
    parser.add_argument('--english', nargs='+', required=True)
    parser.add_argument('--output', required=True)
    parser.add_argument('--digraph-forms')
    args = parser.parse_args()

    serbian = set()
    digraphs = {}
    listed = []
    for latin_forms, cyrillic_forms in zip(
            hunspell_forms.forms_of_entries(*args.serbian_latin),
            hunspell_forms.forms_of_entries(*args.serbian_cyrillic)):
        if len(latin_forms) != len(cyrillic_forms):
            sys.exit('lat2cyr_lexicon.py: the Latin and Cyrillic '
                     'dictionaries do not match')
        for latin, cyrillic in zip(latin_forms, cyrillic_forms):
            key = small(latin)
            if key is None:
                continue
            serbian.add(key)
            if not any(d in key for d in DIGRAPHS):
                continue
            mask = digraph_mask(latin, cyrillic)
            if mask is None:
                sys.exit(f'lat2cyr_lexicon.py: {latin} and {cyrillic} do '
                         'not align')
            if mask:
                listed.append(f'{latin}\t{cyrillic}')
            # Forms that differ only in case and disagree: the letters
            # of the first one listed win.
            digraphs.setdefault(key, mask)
    english = set()
    for word in english_words(args.english):
        key = small(word)
        if key is not None and key == word:
            english.add(key)

    sets = [None] * FORMAT['set_count']
    sets[FORMAT['serbian_set']] = sorted(w.encode() for w in serbian)
    sets[FORMAT['english_set']] = sorted(
        w.encode() + b'\0' + bytes([w in serbian]) for w in english)
    sets[FORMAT['digraph_set']] = sorted(
        w.encode() + b'\0' + bytes([m]) for w, m in digraphs.items() if m)
    header_size = len(FORMAT['magic']) + \
        4 * FORMAT['header_fields'] * FORMAT['header_entries']
    body = b''
    header = FORMAT['magic']
    for words in sets:
        edges, start = automaton(words)
        offset = header_size + len(body)
        header += struct.pack('<3I', offset, len(edges), start)
        body += struct.pack(f'<{len(edges)}I', *edges)
    assert FORMAT['filter_entry'] == len(sets)
    header += struct.pack('<3I', header_size + len(body),
                          FORMAT['filter_words'], 0)
    body += english_filter(english)
    with open(args.output + '.new', 'wb') as f:
        f.write(header + body)
    os.replace(args.output + '.new', args.output)
    if args.digraph_forms:
        with open(args.digraph_forms, 'w', encoding='utf-8') as f:
            f.write(''.join(line + '\n' for line in listed))
    print(f'lat2cyr_lexicon.py: {len(serbian)} Serbian forms, '
          f'{len(english)} English words ({len(english - serbian)} no '
          'Serbian form), '
          f'{sum(1 for m in digraphs.values() if m)} forms with two-letter '
          f'lj, nj or dž; {len(header) + len(body)} bytes')


if __name__ == '__main__':
    main()

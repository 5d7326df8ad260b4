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

Layout, all numbers 32-bit little-endian:
  magic "LXLEX\\0\\0\\2", then for each set in the order above the offset
  (from the start of the file) and the number of its edges, and the index
  of its first node's first edge. An edge is one number: bits 0-7 the
  byte, bit 8 "a word ends here", bit 9 "last edge of its node", bits
  10-31 the index of the first edge of the node it leads to (0: none).
  Edge 0 of each set is unused.

--digraph-forms writes every form with a two-letter lj, nj or dž beside
its Cyrillic, one per line, for people to read."""

import argparse
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hunspell_forms  # noqa: E402

MAGIC = b'LXLEX\0\0\2'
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
            if target >= 1 << 22:
                sys.exit('lat2cyr_lexicon.py: too many edges')
            edges.append(byte | nodes[child][0] << 8 |
                         (i == len(children) - 1) << 9 | target << 10)
    return edges, first_edge[start]


def english_words(paths):
    if len(paths) == 2:
        for forms in hunspell_forms.forms_of_entries(*paths):
            yield from forms
        return
    with open(paths[0], encoding='utf-8') as f:
        yield from f.read().split()


def main():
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

    sets = [
        sorted(w.encode() for w in serbian),
        sorted(w.encode() + b'\0' + bytes([w in serbian]) for w in english),
        sorted(w.encode() + b'\0' + bytes([m])
               for w, m in digraphs.items() if m),
    ]
    header_size = len(MAGIC) + 12 * len(sets)
    body = b''
    header = MAGIC
    for words in sets:
        edges, start = automaton(words)
        offset = header_size + len(body)
        header += struct.pack('<3I', offset, len(edges), start)
        body += struct.pack(f'<{len(edges)}I', *edges)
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

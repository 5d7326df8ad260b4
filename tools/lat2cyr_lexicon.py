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
import bisect
import gc
import multiprocessing
import os
import re
import struct
import sys
import time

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
SMALL_LETTERS = re.compile('[a-zčćđšž]*')


def small(word):
    """The word in small letters, as lat2cyr lowers it (A-Z and the five
    Serbian capitals), or None when it holds another character."""
    lowered = word.lower()
    return lowered if SMALL_LETTERS.fullmatch(lowered) else None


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


def add_nodes(words, nodes, register, skip=0):
    """Adds the nodes of the minimal automaton of the sorted, distinct byte
    strings, less their first skip bytes, to nodes and register, and gives
    its start. A node is (final, ((byte, child), ...)), equal nodes are one,
    and a node's children come before it in nodes."""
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
        word = word[skip:]
        end = min(len(word), len(last))
        common = 0
        while common < end and word[common] == last[common]:
            common += 1
        shrink(common)
        for byte in word[common:]:
            path[-1][1].append((byte, None))
            path.append([False, []])
        path[-1][0] = True
        last = word
    shrink(0)
    return freeze(path[0][0], path[0][1])


def adopt(part, nodes, register):
    """Adds the nodes of another list, children first as add_nodes() leaves
    them, and gives for each its node here."""
    here = []
    for final, edges in part:
        key = (final, tuple((byte, here[child]) for byte, child in edges))
        node = register.get(key)
        if node is None:
            node = len(nodes)
            nodes.append(key)
            register[key] = node
        here.append(node)
    return here


def layout(nodes, start):
    """Edges of the automaton, and the index of the first edge of its
    start."""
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


def automaton(words):
    """Edges of the minimal automaton of the sorted, distinct byte
    strings, and the index of the first edge of its start."""
    nodes = []
    return layout(nodes, add_nodes(words, nodes, {}))


# What the worker processes read: they fork with it, rather than receive
# a copy of the dictionaries or the word sets with each task.
shared = {}


def serbian_part(bounds):
    """Entries start to end of the Serbian dictionaries: their Latin forms
    in small letters; for those with lj, nj or dž, in order, the form and
    which of them are two letters; the lines of --digraph-forms; and the
    first fault, or None."""
    keys, masks, listed = set(), [], []
    for latin_forms, cyrillic_forms in zip(
            hunspell_forms.forms_of_lines(shared['latin'], *bounds),
            hunspell_forms.forms_of_lines(shared['cyrillic'], *bounds)):
        if len(latin_forms) != len(cyrillic_forms):
            return keys, masks, listed, ('the Latin and Cyrillic '
                                         'dictionaries do not match')
        for latin, cyrillic in zip(latin_forms, cyrillic_forms):
            key = small(latin)
            if key is None:
                continue
            keys.add(key)
            if not any(d in key for d in DIGRAPHS):
                continue
            mask = digraph_mask(latin, cyrillic)
            if mask is None:
                return keys, masks, listed, f'{latin} and {cyrillic} do ' \
                    'not align'
            if mask:
                listed.append(f'{latin}\t{cyrillic}')
            masks.append((key, mask))
    return keys, masks, listed, None


def english_part(paths):
    english = set()
    for word in english_words(paths):
        key = small(word)
        if key is not None and key == word:
            english.add(key)
    return english


def automaton_part(task):
    """The nodes of the automaton of words that begin with the same bytes,
    less those bytes, and its start: ('run', set, start, end, bytes) is a
    run of a sorted set, ('group', byte) the Serbian forms whose first
    byte is byte, sorted here."""
    if task[0] == 'group':
        words = sorted(w.encode() for w in shared['groups'][task[1]])
        skip = 1
    else:
        _, which, start, end, skip = task
        words = shared['sets'][which][start:end]
    nodes = []
    first = add_nodes(words, nodes, {}, skip)
    return task, nodes, first


def split(words, start, end, depth, limit, tasks):
    """Cuts the sorted words start to end, which begin with the same depth
    bytes, into runs of at most limit words with a longer common start,
    each a task of automaton_part(); gives the tree that joins them: the
    index of a task, or (final, ((byte, tree), ...))."""
    if end - start <= limit:
        tasks.append((start, end, depth))
        return len(tasks) - 1
    prefix = words[start][:depth]
    final = len(words[start]) == depth
    edges = []
    begin = start + final
    while begin < end:
        byte = words[begin][depth]
        stop = end if byte == 255 else bisect.bisect_left(
            words, prefix + bytes([byte + 1]), begin, end)
        edges.append((byte, split(words, begin, stop, depth + 1, limit,
                                  tasks)))
        begin = stop
    return final, tuple(edges)


def join(tree, starts, nodes, register):
    """The node of a tree of split(), from the nodes of its tasks."""
    if isinstance(tree, int):
        return starts[tree]
    final, edges = tree
    key = (final, tuple((byte, join(child, starts, nodes, register))
                        for byte, child in edges))
    node = register.get(key)
    if node is None:
        node = len(nodes)
        nodes.append(key)
        register[key] = node
    return node


def make_automata(serbian, sets, processes, report=lambda text: None):
    """(edges, start) of the automaton of the Serbian forms, a set of
    strings, then of each sorted set of byte strings, as automaton() makes
    them, on a pool of processes."""
    # The Serbian forms are sorted and made into automata by their first
    # byte, side by side; the other sets, far smaller, are sorted already
    # and cut into runs of words that begin alike. The automata are made
    # the largest first, and joined.
    groups = {}
    for word in serbian:
        if word:
            groups.setdefault(word[0].encode()[0], []).append(word)
    shared['groups'] = groups
    shared['sets'] = [None] + sets
    firsts = sorted(groups)
    trees = [('' in serbian,
              tuple((byte, i) for i, byte in enumerate(firsts)))]
    tasks = [[('group', byte) for byte in firsts]]
    limit = max(1000, len(serbian) // (processes * 4))
    for which, words in enumerate(sets, 1):
        runs = []
        trees.append(split(words, 0, len(words), 0, limit, runs))
        tasks.append([('run', which, start, end, skip)
                      for start, end, skip in runs])

    def size(task):
        return len(groups[task[1]]) if task[0] == 'group' else \
            task[3] - task[2]

    every = sorted((task for runs in tasks for task in runs), key=size,
                   reverse=True)
    with multiprocessing.get_context('fork').Pool(processes) as pool:
        made = {task: (nodes, first) for task, nodes, first in
                pool.imap_unordered(automaton_part, every)}
    report(f'automata of {len(every)} runs of words')
    automata = []
    for tree, runs in zip(trees, tasks):
        nodes, register = [], {}
        starts = [adopt(made[task][0], nodes, register)[made[task][1]]
                  for task in runs]
        automata.append(layout(nodes, join(tree, starts, nodes, register)))
    return automata


def progress(began, text):
    print(f'lat2cyr_lexicon.py: {time.monotonic() - began:4.1f} s: {text}',
          flush=True)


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

    began = time.monotonic()
    # Millions of small objects, none of them in a cycle: the collector's
    # passes over them would only cost time.
    gc.disable()
    processes = len(os.sched_getaffinity(0))
    shared['latin'] = hunspell_forms.read_dictionary(*args.serbian_latin)
    shared['cyrillic'] = hunspell_forms.read_dictionary(
        *args.serbian_cyrillic)
    entries = min(len(shared['latin'][3]), len(shared['cyrillic'][3]))
    # Small parts keep every process busy to the end; their results are
    # taken in order, so that the first form listed wins as before.
    step = max(1, -(-entries // (processes * 8)))
    bounds = [(i, min(i + step, entries)) for i in range(0, entries, step)]
    serbian = set()
    digraphs = {}
    listed = []
    fork = multiprocessing.get_context('fork')
    with fork.Pool(processes) as pool:
        english_result = pool.apply_async(english_part, (args.english,))
        progress(began, f'forms of {entries} Serbian entries, on '
                 f'{processes} processes')
        done = 0
        for keys, masks, lines, fault in pool.imap(serbian_part, bounds):
            if fault:
                sys.exit(f'lat2cyr_lexicon.py: {fault}')
            serbian |= keys
            for key, mask in masks:
                # Forms that differ only in case and disagree: the
                # letters of the first one listed win.
                digraphs.setdefault(key, mask)
            listed += lines
            done += 1
            if done % (len(bounds) // 4 or 1) == 0 or done == len(bounds):
                progress(began, f'{100 * done // len(bounds)}% of the '
                         'Serbian entries')
        english = english_result.get()
    progress(began, f'{len(serbian)} Serbian forms, {len(english)} English '
             'words')

    # The automata come in the file's order: the Serbian forms, then the
    # English words and the forms with two-letter digraphs.
    assert (FORMAT['serbian_set'], FORMAT['english_set'],
            FORMAT['digraph_set']) == (0, 1, 2)
    sets = [
        sorted(w.encode() + b'\0' + bytes([w in serbian]) for w in english),
        sorted(w.encode() + b'\0' + bytes([m])
               for w, m in digraphs.items() if m),
    ]
    automata = make_automata(serbian, sets, processes,
                             lambda text: progress(began, text))
    progress(began, 'automata joined')
    header_size = len(FORMAT['magic']) + \
        4 * FORMAT['header_fields'] * FORMAT['header_entries']
    body = b''
    header = FORMAT['magic']
    for edges, start in automata:
        offset = header_size + len(body)
        header += struct.pack('<3I', offset, len(edges), start)
        body += struct.pack(f'<{len(edges)}I', *edges)
    assert FORMAT['filter_entry'] == len(automata)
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

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the inputs on which tests/cross.sh compares the filters of each
build byte for byte.

    tests/cross_inputs.py OUTPUT-DIR LATIN-PO

Every input is made from a fixed seed, so that a difference can be run
again by hand. OUTPUT-DIR gets two directories: all/, run in every locale,
and lengths/, the prefixes of one mixed text of every length from 0 to 300
bytes. LATIN-PO is the Latin twin of po/sr.po that the build made.

The real Serbian text is the package's own catalogue and fuzz corpora, and
the messages of the system's Serbian catalogues of glib20, read from
/usr/share/locale; no other catalogue is opened."""

import os
import random
import sys

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, 'bench'))
from lat2cyr_accuracy import LOCALE_DIR, read_mo  # noqa: E402

# Above this a filter takes its threaded path.
READ_SIZE = 256 * 1024

CYRILLIC = 'абвгдђежзијклљмнњопрстћуфхцчџшАБВГДЂЕЖЗИЈКЛЉМНЊОПРСТЋУФХЦЧЏШ'
# The capitals whose Latin spelling depends on the next letter.
CAPITAL_DIGRAPHS = 'ЉЊЏ'
LATIN = ('a b c č ć d dž đ e f g h i j k l lj m n nj o p r s š t u v z ž '
         'A B C Č Ć D Dž DŽ Đ E F G H I J K L Lj LJ M N Nj NJ O P R S Š T U '
         'V Z Ž').split()
TOKENS = [
    'Љубав', 'ЊЕГОШ', 'Џеп', 'ЉУ', 'Њ', 'џ', 'ђак', 'Ђорђе', 'ћирилица',
    'ljubav', 'LJUBAV', 'Njegoš', 'NJ', 'džep', 'DŽ', 'Dž', 'konjunkcija',
    'nadživeti', 'reč', 'ćevap', 'Đurđevdan', 'ёж', 'ы', 'Ѓ', 'ѕ', 'Ї',
    '%s', '%1$d', '{ime}', '<b>', '</b>', '&amp;', 'https://primer.org/a',
    'ime@primer.org', 'x86_64', 'Wi-Fi', '--help', '„navod“', '«', '»',
    '—', '…', '\u00a0', '\u200b', '€', '😀', '\t', ' ', ' ', ' ', ', ',
    '. ', '\n', '\r\n', '\0',
]
MALFORMED = [
    b'\x80', b'\xbf', b'\x80\x80', b'\xc0\x80', b'\xc1\xbf', b'\xe0\x80\x80',
    b'\xed\xa0\x80', b'\xed\xbf\xbf', b'\xf4\x90\x80\x80', b'\xf5\x80\x80\x80',
    b'\xf8\x88\x80\x80\x80', b'\xfe', b'\xff', b'\xd0', b'\xd1', b'\xd0 ',
    b'\xe2\x82', b'\xf0\x9f\x98', b'\xd0\xd0\x89', b'\xc5\xbe\xc5',
]


def catalogue_text(language):
    """The translations of the system's glib20 catalogue of a language,
    one message after another; empty when it is not installed."""
    path = os.path.join(LOCALE_DIR, language, 'LC_MESSAGES', 'glib20.mo')
    if not os.path.exists(path):
        print(f'cross inputs: {path} is not installed, left out',
              file=sys.stderr)
        return b''
    messages = read_mo(path)
    return b'\n'.join(b'\n'.join(messages[key])
                      for key in sorted(messages) if key) + b'\n'


def mixed_text(rng, size, malformed=True):
    """Random tokens of Cyrillic, Latin, markup and other scripts, with
    malformed UTF-8 among them, of at least size bytes."""
    parts, length = [], 0
    while length < size:
        r = rng.random()
        if r < 0.3:
            part = ''.join(rng.choice(CYRILLIC)
                           for _ in range(rng.randint(1, 9))).encode()
        elif r < 0.5:
            part = ''.join(rng.choice(LATIN)
                           for _ in range(rng.randint(1, 9))).encode()
        elif r < 0.55 and malformed:
            part = rng.choice(MALFORMED)
        else:
            part = rng.choice(TOKENS).encode()
        parts.append(part)
        length += len(part)
    return b''.join(parts)


def words_without_ascii(rng, size, alphabet=CYRILLIC):
    """Words of the alphabet separated by no-break spaces: no byte of it
    is ASCII, so that nothing in it is a line end or a space."""
    words, length = [], 0
    while length < size:
        word = ''.join(rng.choice(alphabet)
                       for _ in range(rng.randint(1, 12))).encode()
        words.append(word)
        length += len(word) + 2
    return '\u00a0'.encode().join(words)


def main():
    out, latin_po = sys.argv[1], sys.argv[2]
    everywhere = os.path.join(out, 'all')
    lengths = os.path.join(out, 'lengths')
    os.makedirs(everywhere, exist_ok=True)
    os.makedirs(lengths, exist_ok=True)
    rng = random.Random(20261219)

    def read(path):
        with open(path, 'rb') as f:
            return f.read()

    inputs = {
        'sr.po': read(os.path.join(SOURCE, 'po', 'sr.po')),
        'sr@latin.po': read(latin_po),
        'glib20-sr.txt': catalogue_text('sr'),
        'glib20-sr@latin.txt': catalogue_text('sr@latin'),
    }
    for corpus in ('corpus', 'lat2cyr_corpus'):
        directory = os.path.join(SOURCE, 'fuzz', corpus)
        for name in sorted(os.listdir(directory)):
            inputs[f'fuzz-{corpus}-{name}'] = read(os.path.join(directory,
                                                                name))
    inputs.update({
        'random-1k.bin': rng.randbytes(1000),
        'random-64k.bin': rng.randbytes(64 * 1024),
        'random-1m.bin': rng.randbytes(1024 * 1024),
        # Each malformed sequence alone, between Cyrillic letters that
        # look ahead, and inside a Latin digraph.
        'malformed.txt': b''.join(
            bad + b'\n' + 'Љ'.encode() + bad + 'Њ'.encode() + b'\n' +
            b'l' + bad + b'j' + bad + b'\n' for bad in MALFORMED),
        # A truncated character where the input ends.
        'malformed-end-2.txt': 'ЉУБАВ Љ'.encode() + b'\xd0',
        'malformed-end-3.txt': 'ljubav €'.encode() + b'\xe2\x82',
        'malformed-end-4.txt': 'Џ 😀'.encode() + b'\xf0\x9f\x98',
        'mixed-64k.txt': mixed_text(rng, 64 * 1024),
        # Over one read: the threaded path.
        'mixed-2m.txt': mixed_text(rng, 2 * 1024 * 1024),
        'mixed-valid-1m.txt': mixed_text(rng, 1024 * 1024, malformed=False),
        'long-line-cyrillic.txt': words_without_ascii(rng, 1024 * 1024),
        'long-line-capital-digraphs.txt': words_without_ascii(
            rng, 600 * 1024, CAPITAL_DIGRAPHS + 'љњџ'),
        'long-line-latin.txt': b' '.join(
            rng.choice(LATIN).encode() * rng.randint(1, 6)
            for _ in range(300000)) + b'\n',
        'long-lines.txt': b'\n'.join(
            mixed_text(rng, 100 * 1024).replace(b'\n', b' ')
            for _ in range(6)),
    })
    # The real text again, over one read.
    for name in ('sr.po', 'sr@latin.po', 'glib20-sr.txt',
                 'glib20-sr@latin.txt'):
        if inputs[name]:
            times = READ_SIZE // len(inputs[name]) + 2
            inputs[f'{name}-x{times}'] = inputs[name] * times

    for name, data in inputs.items():
        if data:
            with open(os.path.join(everywhere, name), 'wb') as f:
                f.write(data)

    text = mixed_text(rng, 300)[:300]
    for length in range(301):
        with open(os.path.join(lengths, f'{length:03}'), 'wb') as f:
            f.write(text[:length])


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Accuracy of Latin-to-Cyrillic conversion on real translations.

    bench/lat2cyr_accuracy.py [BUILD-DIR] [--show-failures N]

Reads, at run time, the sr (Cyrillic) and sr@latin message catalogues of
a fixed set of domains from /usr/share/locale, pairs their messages by
msgid and keeps the lines where translitor's transliteration of the
Cyrillic is exactly the Latin: there the right Cyrillic is known. Then it
reports the share of those lines that each converter turns back into the
exact Cyrillic: the lat2cyr program of the build (with the build's word
lists), ICU's `uconv -x Latin-Cyrillic` when it is installed, and a
plain letter-by-letter mapper with greedy digraphs, all in the same run.

Only the domains below are read; no other catalogue is opened, and
nothing read is written anywhere."""

import argparse
import os
import shutil
import struct
import subprocess
import sys

DOMAINS = ['glib20', 'gtk20-properties', 'gdk-pixbuf', 'avahi', 'appstream',
           'iso_3166-1', 'iso_4217']
LOCALE_DIR = '/usr/share/locale'


def read_mo(path):
    """msgid -> list of translations (one per plural form), as bytes."""
    with open(path, 'rb') as f:
        data = f.read()
    magic = struct.unpack('<I', data[:4])[0]
    order = '<' if magic == 0x950412de else '>'
    _, count, originals, translations = struct.unpack(order + '4I',
                                                      data[4:20])
    messages = {}
    for i in range(count):
        length, offset = struct.unpack(
            order + '2I', data[originals + 8 * i:originals + 8 * i + 8])
        t_length, t_offset = struct.unpack(
            order + '2I', data[translations + 8 * i:translations + 8 * i + 8])
        key = data[offset:offset + length]
        messages[key] = data[t_offset:t_offset + t_length].split(b'\0')
    return messages


def catalogue_lines():
    """Pairs of (Cyrillic line, Latin line) of all messages, and the
    domains that were missing."""
    pairs, missing = [], []
    for domain in DOMAINS:
        paths = [os.path.join(LOCALE_DIR, language, 'LC_MESSAGES',
                              domain + '.mo')
                 for language in ('sr', 'sr@latin')]
        if not all(os.path.exists(p) for p in paths):
            missing.append(domain)
            continue
        cyrillic, latin = (read_mo(p) for p in paths)
        for key, forms in cyrillic.items():
            if key == b'' or key not in latin or \
                    len(latin[key]) != len(forms):
                continue
            for c_form, l_form in zip(forms, latin[key]):
                c_lines, l_lines = c_form.split(b'\n'), l_form.split(b'\n')
                if len(c_lines) != len(l_lines):
                    continue
                pairs += [(c, l) for c, l in zip(c_lines, l_lines)
                          if c.strip()]
    return pairs, missing


def run_filter(command, lines):
    """Runs command on the lines joined by line ends; its output lines."""
    data = b'\n'.join(lines) + b'\n'
    env = dict(os.environ, LC_ALL='C.UTF-8')
    out = subprocess.run(command, input=data, stdout=subprocess.PIPE,
                         env=env, check=True).stdout
    result = out.split(b'\n')
    if len(result) != len(lines) + 1:
        sys.exit(f'{command[0]}: the line count changed')
    return result[:-1]


LETTERS = {
    'a': 'а', 'b': 'б', 'c': 'ц', 'č': 'ч', 'ć': 'ћ', 'd': 'д', 'đ': 'ђ',
    'e': 'е', 'f': 'ф', 'g': 'г', 'h': 'х', 'i': 'и', 'j': 'ј', 'k': 'к',
    'l': 'л', 'm': 'м', 'n': 'н', 'o': 'о', 'p': 'п', 'r': 'р', 's': 'с',
    'š': 'ш', 't': 'т', 'u': 'у', 'v': 'в', 'z': 'з', 'ž': 'ж',
}
DIGRAPHS = {'lj': 'љ', 'nj': 'њ', 'dž': 'џ'}


def greedy(line):
    """Letter by letter, lj, nj and dž always one letter."""
    text = line.decode('utf-8', 'surrogateescape')
    out = []
    i = 0
    while i < len(text):
        pair = text[i:i + 2]
        if pair.lower() in DIGRAPHS:
            letter = DIGRAPHS[pair.lower()]
            out.append(letter.upper() if pair[0].isupper() else letter)
            i += 2
            continue
        c = text[i]
        letter = LETTERS.get(c.lower())
        out.append(c if letter is None else
                   letter.upper() if c.isupper() else letter)
        i += 1
    return ''.join(out).encode('utf-8', 'surrogateescape')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build', nargs='?', default='build')
    parser.add_argument('--show-failures', type=int, default=0, metavar='N',
                        help='print the first N lines lat2cyr gets wrong')
    args = parser.parse_args()
    translitor = os.path.join(args.build, 'translitor', 'translitor')
    # The build keeps lat2cyr where it finds the build's word lists.
    lat2cyr = os.path.join(args.build, 'tree', 'bin', 'lat2cyr')
    for program in (translitor, lat2cyr):
        if not os.access(program, os.X_OK):
            sys.exit(f'{program} is not built')

    pairs, missing = catalogue_lines()
    if missing:
        print('catalogues not installed: ' + ', '.join(missing))
    if not pairs:
        sys.exit('no catalogue to measure on')
    transliterated = run_filter([translitor], [c for c, _ in pairs])
    kept = [(c, l) for (c, l), t in zip(pairs, transliterated) if t == l]
    latin = [l for _, l in kept]
    cyrillic = [c for c, _ in kept]
    print(f'{len(pairs)} lines, {len(kept)} where translitor gives the '
          f'Latin exactly')

    results = [('lat2cyr', run_filter([lat2cyr], latin))]
    uconv = shutil.which('uconv')
    if uconv:
        results.append(('uconv -x Latin-Cyrillic', run_filter(
            [uconv, '-f', 'utf-8', '-t', 'utf-8', '-x', 'Latin-Cyrillic'],
            latin)))
    else:
        print('uconv not installed (Debian: icu-devtools)')
    results.append(('letter by letter, greedy digraphs',
                    [greedy(line) for line in latin]))
    for name, output in results:
        right = sum(1 for got, want in zip(output, cyrillic) if got == want)
        print(f'{name}: {right} of {len(kept)} exact, '
              f'{100.0 * right / len(kept):.1f}%')
    shown = 0
    for source, got, want in zip(latin, results[0][1], cyrillic):
        if shown >= args.show_failures:
            break
        if got != want:
            shown += 1
            print(f'\n  latin: {source.decode(errors="replace")}\n'
                  f'    got: {got.decode(errors="replace")}\n'
                  f'   want: {want.decode(errors="replace")}')


if __name__ == '__main__':
    main()

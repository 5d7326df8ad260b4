#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Accuracy of Latin-to-Cyrillic conversion on real translations.

    bench/lat2cyr_accuracy.py [BUILD-DIR] [--cache DIR] [--fetch]
                              [--show-failures N] [--only NAME]
                              [--speed MEGABYTES]

Measures on the development data alone:
  * the sr (Cyrillic) and sr@latin catalogues of seven domains installed
    in /usr/share/locale;
  * those of the Debian packages in PACKAGES, which --fetch downloads
    with apt-get download and unpacks (the two catalogues only) into the
    cache directory ($XDG_CACHE_HOME/lexora-tools/lat2cyr-dev unless
    --cache names one); nothing is written inside the source tree;
  * the manual pages of manpages-sr whose names begin with a to l, from
    the same cache, rendered, written in Latin by translitor and back in
    Cyrillic by lat2cyr; and their roff sources, each line written in
    Latin by translitor and the whole Latin source back in Cyrillic by
    lat2cyr --man, compared line by line with the Cyrillic source, the
    pages a to f (tuned on) apart from g to l (left out);
  * the Mallard help pages of gnome-user-docs in sr and sr@latin, unpacked
    beside the cache (lexora-tools/gnome-user-docs/tree), whole files
    through lat2cyr --xml.
Catalogue messages are paired by msgid, and the lines kept where
translitor's transliteration of the Cyrillic is exactly the Latin: there
the right Cyrillic is known. Each source reports the share of those lines
that each converter turns back into the exact Cyrillic: the lat2cyr of
the build, ICU's `uconv -x Latin-Cyrillic` (Debian: icu-devtools) and a
letter-by-letter mapper with greedy digraphs. The packages in LEFT_OUT
were never looked at while the rules were tuned: their figure predicts
text nobody has seen. The words lat2cyr gets wrong are counted by kind,
and every output word is checked for a mix of Latin and Cyrillic
letters that its input did not have. --speed times lat2cyr on the
Latin lines of all of it, repeated to the size given, and lat2cyr --man beside plain lat2cyr on
the Latin manual sources. --man-sources measures the sources alone."""

import argparse
import collections
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(SOURCE_DIR, 'tools'))
import hunspell_forms  # noqa: E402

DOMAINS = ['glib20', 'gtk20-properties', 'gdk-pixbuf', 'avahi', 'appstream',
           'iso_3166-1', 'iso_4217']
LOCALE_DIR = '/usr/share/locale'
PACKAGES = ['nautilus-data', 'gnome-control-center-data',
            'evolution-data-server-common', 'gedit-common',
            'gnome-disk-utility', 'network-manager-gnome',
            'libgweather-4-common', 'gnome-software-common', 'eog',
            'file-roller', 'gnome-terminal-data', 'mutter-common',
            'libsoup2.4-common', 'libsecret-common']
# Never read while the rules were tuned.
LEFT_OUT = ['network-manager-gnome', 'gnome-software-common', 'file-roller',
            'gnome-terminal-data']
MANUAL_PACKAGE = 'manpages-sr'
HELP_PACKAGE = 'gnome-user-docs'
HELP_PAGES = 'usr/share/help/{}/gnome-help'
MANUAL_PAGES = re.compile(r'^\./usr/share/man/sr/man\d/[a-l][^/]*$')
CATALOGUES = re.compile(
    r'^\./usr/share/locale/sr(@latin)?/LC_MESSAGES/[^/]+\.mo$')
HUNSPELL = '/usr/share/hunspell'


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


def paired_lines(cyrillic_path, latin_path):
    """(Cyrillic line, Latin line) of the messages the two catalogues
    share, form by form and line by line."""
    cyrillic, latin = read_mo(cyrillic_path), read_mo(latin_path)
    pairs = []
    for key, forms in cyrillic.items():
        if key == b'' or key not in latin or len(latin[key]) != len(forms):
            continue
        for c_form, l_form in zip(forms, latin[key]):
            c_lines, l_lines = c_form.split(b'\n'), l_form.split(b'\n')
            if len(c_lines) == len(l_lines):
                pairs += [(c, l) for c, l in zip(c_lines, l_lines)
                          if c.strip()]
    return pairs


def default_cache():
    base = os.environ.get('XDG_CACHE_HOME') or os.path.expanduser('~/.cache')
    return os.path.join(base, 'lexora-tools', 'lat2cyr-dev')


def fetch(cache):
    """Downloads the development packages and unpacks what is measured:
    the Serbian catalogues, and the manual pages a to l."""
    debs = os.path.join(cache, 'debs')
    os.makedirs(debs, exist_ok=True)
    subprocess.run(['apt-get', 'download'] + PACKAGES + [MANUAL_PACKAGE],
                   cwd=debs, check=True)
    for package in PACKAGES + [MANUAL_PACKAGE]:
        found = glob.glob(os.path.join(debs, package + '_*.deb'))
        if not found:
            sys.exit(f'{package}: not downloaded')
        unpack(sorted(found)[-1], os.path.join(cache, package),
               MANUAL_PAGES if package == MANUAL_PACKAGE else CATALOGUES)


def unpack(deb, target, wanted):
    listing = subprocess.run(['dpkg-deb', '--fsys-tarfile', deb],
                             stdout=subprocess.PIPE, check=True).stdout
    names = subprocess.run(['tar', '-t'], input=listing,
                           stdout=subprocess.PIPE, check=True).stdout
    members = [n for n in names.decode().splitlines() if wanted.match(n)]
    os.makedirs(target, exist_ok=True)
    subprocess.run(['tar', '-x', '-C', target] + members, input=listing,
                   check=True)


def sources(cache):
    """(name, group, pairs) of every catalogue source that is there."""
    found = []
    for domain in DOMAINS:
        paths = [os.path.join(LOCALE_DIR, language, 'LC_MESSAGES',
                              domain + '.mo')
                 for language in ('sr', 'sr@latin')]
        if all(os.path.exists(p) for p in paths):
            found.append((domain, 'tuned', paired_lines(*paths)))
        else:
            print(f'{domain}: catalogues not installed')
    for package in PACKAGES:
        root = os.path.join(cache, package, 'usr/share/locale')
        pairs = []
        for cyrillic in sorted(glob.glob(root + '/sr/LC_MESSAGES/*.mo')):
            latin = cyrillic.replace('/sr/', '/sr@latin/')
            if os.path.exists(latin):
                pairs += paired_lines(cyrillic, latin)
        if not pairs:
            print(f'{package}: not in {cache} (run with --fetch)')
            continue
        group = 'left out' if package in LEFT_OUT else 'tuned'
        found.append((package, group, pairs))
    # The tuned ones first, so that the left-out lines can be told apart.
    return sorted(found, key=lambda source: source[1] != 'tuned')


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


# A word: letters and marks, as the mixed-script check sees it.
WORD = re.compile(r'(?:[^\W\d_]|[\u0300-\u036f])+')
TOKEN = re.compile(r'\w+')


def script(c):
    if '\u0400' <= c <= '\u052f':
        return 'c'
    if c.isalpha() and c < '\u0250':
        return 'l'
    return ''


def mixed_words(text):
    return [w for w in WORD.findall(text)
            if len({script(c) for c in w} - {''}) > 1]


def english_words():
    words = set()
    aff, dic = (os.path.join(HUNSPELL, 'en_US.' + e) for e in ('aff', 'dic'))
    if os.path.exists(dic):
        for forms in hunspell_forms.forms_of_entries(aff, dic):
            words.update(f for f in forms if f.islower())
    return words


def inside_markup(line, start):
    """Whether the character at start lies inside <...>."""
    opened = line.rfind('<', 0, start)
    return opened >= 0 and line.rfind('>', 0, start) < opened and \
        line.find('>', start) >= 0


def error_kinds(source, got, want, english):
    """The kinds of the words that differ, one per wrong word."""
    source, got, want = (b.decode('utf-8', 'replace')
                         for b in (source, got, want))
    tokens = list(TOKEN.finditer(source))
    got_tokens, want_tokens = TOKEN.findall(got), TOKEN.findall(want)
    if not (len(tokens) == len(got_tokens) == len(want_tokens)):
        return ['other']
    kinds = []
    for match, g, w in zip(tokens, got_tokens, want_tokens):
        if g == w:
            continue
        word = match.group()
        letters = re.sub(r'[\d_]', '', word)
        if inside_markup(source, match.start()) or \
                source[match.end():match.end() + 2] in ('="', "='"):
            kind = 'markup'
        elif re.search(r'\d', word) and letters:
            kind = 'letters with digits'
        elif len(letters) == 1:
            kind = 'single letters'
        elif letters.isupper() and len(letters) > 1:
            kind = 'acronyms'
        elif re.search(r'[a-zčćđšž][A-ZČĆĐŠŽ]', word):
            kind = 'CamelCase'
        elif greedy(w.encode()) == greedy(g.encode()) and \
                re.search(r'lj|nj|dž', word.lower()):
            kind = 'digraphs'
        elif word.lower() in english:
            kind = 'English words'
        else:
            kind = 'other'
        kinds.append(kind)
    return kinds or ['other']


def render_manual_pages(cache):
    """The lines of the rendered manual pages a to l, without blank ones;
    a page under several names (links, .so pages) counts once."""
    pages = sorted(glob.glob(os.path.join(cache, MANUAL_PACKAGE,
                                          'usr/share/man/sr/man*/*')))
    lines = []
    seen = set()
    env = dict(os.environ, LC_ALL='C.UTF-8', MANWIDTH='80')
    for page in pages:
        if not MANUAL_PAGES.match('./' + os.path.relpath(
                page, os.path.join(cache, MANUAL_PACKAGE))):
            continue
        source = subprocess.run(['zcat', '-f', page], stdout=subprocess.PIPE,
                                check=True).stdout
        text = subprocess.run(
            ['groff', '-k', '-man', '-Tutf8', '-P-cbou', '-rHY=0', '-rLL=80n'],
            input=source, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=env).stdout
        if text in seen:
            continue
        seen.add(text)
        lines += [line.rstrip() for line in text.split(b'\n')
                  if line.strip()]
    return lines


# What roff reads as syntax in a line: the request name of a control line,
# and every escape. Lines where these differ from the source's changed a
# request or an escape.
ROFF_SYNTAX = re.compile(
    rb'^[.\'][ \t]*[^ \t\n\\]*'
    rb'|\\(?:[fFgkmMnYV*$](?:\[[^\]\n]*\]|\([^\n]{0,2}|[+-]?.)'
    rb'|\[[^\]\n]*\]|\([^\n]{0,2}'
    rb"|[sS][+-]?(?:\(..|\[[^\]\n]*\]|'[^'\n]*'|\d+)"
    rb"|[hvwlLoDxbXZACNRHB](?P<d>[^\n])(?:(?!(?P=d)).)*(?P=d)?"
    rb'|.)')


def roff_syntax(line):
    return [m.group() for m in ROFF_SYNTAX.finditer(line)]


def manual_sources(cache):
    """The roff sources of the manual pages a to l, each as its lines,
    with the group its name falls in; a page under several names counts
    once."""
    pages = sorted(glob.glob(os.path.join(cache, MANUAL_PACKAGE,
                                          'usr/share/man/sr/man*/*')))
    found = []
    seen = set()
    for page in pages:
        if not MANUAL_PAGES.match('./' + os.path.relpath(
                page, os.path.join(cache, MANUAL_PACKAGE))):
            continue
        source = subprocess.run(['zcat', '-f', page], stdout=subprocess.PIPE,
                                check=True).stdout
        if source in seen:
            continue
        seen.add(source)
        group = 'a-f' if os.path.basename(page)[0] <= 'f' else 'g-l'
        found.append((os.path.basename(page), group,
                      source.rstrip(b'\n').split(b'\n')))
    return found


def measure_manual_sources(cache, translitor, lat2cyr, args, mixed, failures):
    """The sources through translitor line by line and lat2cyr --man page
    by page. Returns the Latin sources, for the speed."""
    pages = manual_sources(cache)
    if not pages:
        print(f'{MANUAL_PACKAGE}: not in {args.cache} (run with --fetch)')
        return []
    # [lines without Latin, right], [lines with Latin, right], syntax changed
    counts = collections.defaultdict(lambda: [0, 0, 0, 0, 0])
    latin_pages = []
    for name, group, lines in pages:
        latin = run_filter([translitor], lines)
        latin_pages.append(latin)
        back = run_filter([lat2cyr, '--man'], latin)
        for original, source, got in zip(lines, latin, back):
            has_latin = bool(re.search(rb'[A-Za-z]', re.sub(
                b'|'.join(re.escape(t) for t in roff_syntax(original))
                or b'^$', b'', original)))
            for key in (group, 'a-l'):
                c = counts[key]
                c[2 * has_latin] += 1
                c[2 * has_latin + 1] += got == original
                c[4] += roff_syntax(got) != roff_syntax(original)
            # An escape glued to a word (\fIDATOTEKA) is no part of it.
            text, want = (re.sub(ROFF_SYNTAX, b' ', line).decode(
                'utf-8', 'replace') for line in (got, original))
            if set(mixed_words(text)) - set(mixed_words(want)):
                mixed.append(('manual sources', source, got))
            if got != original and args.only in (
                    None, 'manual sources', 'manual sources ' + group, name):
                failures.append((name, source, got, original))
    for key, label in (('a-f', 'tuned'), ('g-l', 'left out'), ('a-l', 'all')):
        n0, r0, n1, r1, changed = counts[key]
        print(f'manual sources {key} ({label}): lines without Latin '
              f'{r0} of {n0}, {percent(r0, n0).strip()}; with Latin {r1} of '
              f'{n1}, {percent(r1, n1).strip()}; requests or escapes '
              f'changed: {changed}')
    return latin_pages


def manual_speed(lat2cyr, pages, megabytes):
    """Times lat2cyr --man beside plain lat2cyr, best of three, on one
    CPU, on the Latin sources repeated to the size, and counts their
    instructions with callgrind where valgrind is installed."""
    block = b''.join(b'\n'.join(page) + b'\n' for page in pages)
    size = megabytes * 1000000
    directory = '/dev/shm' if os.path.isdir('/dev/shm') else None
    prefix = ['taskset', '-c', '0'] if shutil.which('taskset') else []
    with tempfile.NamedTemporaryFile(dir=directory) as sample:
        sample.write(block * (size // len(block) + 1))
        sample.flush()
        size = os.path.getsize(sample.name)
        env = dict(os.environ, LC_ALL='C.UTF-8')
        times = {}
        for mode in ([], ['--man']):
            best = None
            for _ in range(3):
                with open(sample.name, 'rb') as f:
                    start = time.monotonic()
                    # (Plain mode notes that the input is a manual page.)
                    subprocess.run(prefix + [lat2cyr] + mode, stdin=f,
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=env,
                                   check=True)
                    elapsed = time.monotonic() - start
                best = elapsed if best is None else min(best, elapsed)
            times[bool(mode)] = best
            print(f'lat2cyr {" ".join(mode) or "(plain)":7} on {size / 1e6:.0f}'
                  f' MB of manual sources, {"one CPU" if prefix else "free"}:'
                  f' {best:.2f} s, {size / best / 1e6:.0f} MB/s')
        print(f'--man takes {times[True] / times[False]:.2f}x plain mode\'s '
              'time')
    # The instructions that callgrind counts, which the load of a shared
    # machine leaves as they are, on the first 4 MB.
    if not shutil.which('valgrind'):
        return
    counts = {}
    for mode in ([], ['--man']):
        run = subprocess.run(
            ['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null',
             lat2cyr] + mode, input=(block * (4000000 // len(block) + 1))[
                 :4000000], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=dict(os.environ, LC_ALL='C.UTF-8'), check=True)
        found = re.search(rb'Collected : (\d+)', run.stderr)
        if found:
            counts[bool(mode)] = int(found.group(1))
    if len(counts) == 2:
        print(f'instructions on 4 MB: plain {counts[False] / 1e6:.0f} million,'
              f' --man {counts[True] / 1e6:.0f} million, '
              f'{counts[True] / counts[False]:.2f}x')


def help_group(name):
    """The fixed half a help page belongs to, by its name's CRC-32: the
    pages of the left-out half were never read while tuning --xml."""
    return 'left out' if zlib.crc32(name.encode()) % 2 else 'tuned'


def help_pages(cache):
    """(name, group, Cyrillic lines, Latin file) of the help pages whose
    sr and sr@latin files have as many lines."""
    root = os.path.join(os.path.dirname(cache), HELP_PACKAGE, 'tree')
    pages = []
    for cyrillic in sorted(glob.glob(os.path.join(
            root, HELP_PAGES.format('sr'), '*'))):
        name = os.path.basename(cyrillic)
        latin = os.path.join(root, HELP_PAGES.format('sr@latin'), name)
        if not os.path.isfile(cyrillic) or not os.path.isfile(latin):
            continue
        with open(cyrillic, 'rb') as f:
            c_lines = f.read().split(b'\n')
        with open(latin, 'rb') as f:
            l_lines = f.read().split(b'\n')
        if len(c_lines) == len(l_lines):
            pages.append((name, help_group(name), c_lines, latin))
    return pages


TAG = re.compile(rb'<[^<>]*>|&[#\w]+;')


def measure_help_pages(cache, translitor, lat2cyr, only, failures, mixed):
    """Per half: the lines where translitor's Latin of the sr line is the
    sr@latin line, and of those, the ones lat2cyr --xml on the sr@latin
    file gives exactly as the sr line; lines whose markup changed."""
    pages = help_pages(cache)
    if not pages:
        print(f'{HELP_PACKAGE}: not unpacked beside {cache}')
        return
    env = dict(os.environ, LC_ALL='C.UTF-8')
    counts = collections.defaultdict(lambda: [0, 0, 0, 0])
    for name, group, cyrillic, latin_file in pages:
        transliterated = subprocess.run(
            [translitor], input=b'\n'.join(cyrillic), stdout=subprocess.PIPE,
            env=env, check=True).stdout.split(b'\n')
        with open(latin_file, 'rb') as f:
            latin = f.read()
        got = subprocess.run([lat2cyr, '--xml'], input=latin,
                             stdout=subprocess.PIPE, env=env,
                             check=True).stdout.split(b'\n')
        latin = latin.split(b'\n')
        if len(got) != len(latin):
            sys.exit(f'{name}: lat2cyr --xml changed the line count')
        count = counts[group]
        count[0] += 1
        for want, source, translit, out in zip(cyrillic, latin,
                                               transliterated, got):
            if translit != source or not want.strip():
                continue
            count[1] += 1
            count[2] += out == want
            count[3] += TAG.findall(out) != TAG.findall(want)
            text = out.decode('utf-8', 'replace')
            if mixed_words(text) and not mixed_words(
                    source.decode('utf-8', 'replace')):
                mixed.append((f'help {name}', source, out))
            if out != want and only in (f'help {group}', name):
                failures.append((name, source, out, want))
    for group in ('tuned', 'left out'):
        pages_n, n, right, markup = counts[group]
        print(f'help pages --xml, {group}: {pages_n} pages, {right} of {n} '
              f'lines, {percent(right, n).strip()}; markup changed in '
              f'{markup}')


def speed(lat2cyr, lines, megabytes):
    """Times lat2cyr, best of three, on the lines repeated to the size,
    from a file in memory to /dev/null: pinned to one CPU, then free."""
    block = b'\n'.join(lines) + b'\n'
    size = megabytes * 1000000
    directory = '/dev/shm' if os.path.isdir('/dev/shm') else None
    with tempfile.NamedTemporaryFile(dir=directory) as sample:
        sample.write(block * (size // len(block) + 1))
        sample.flush()
        size = os.path.getsize(sample.name)
        env = dict(os.environ, LC_ALL='C.UTF-8')
        for label, prefix in (('one CPU', ['taskset', '-c', '0']),
                              ('all CPUs', [])):
            if prefix and not shutil.which('taskset'):
                continue
            best = None
            for _ in range(3):
                with open(sample.name, 'rb') as f:
                    start = time.monotonic()
                    subprocess.run(prefix + [lat2cyr], stdin=f,
                                   stdout=subprocess.DEVNULL, env=env,
                                   check=True)
                    elapsed = time.monotonic() - start
                best = elapsed if best is None else min(best, elapsed)
            print(f'lat2cyr on {size / 1e6:.0f} MB of development lines, '
                  f'{label}: {best:.2f} s, {size / best / 1e6:.0f} MB/s')


def percent(right, total):
    return f'{100.0 * right / total:5.1f}%' if total else '    -'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build', nargs='?', default='build')
    parser.add_argument('--cache', default=default_cache(),
                        help='where the development packages are unpacked')
    parser.add_argument('--fetch', action='store_true',
                        help='download and unpack them first')
    parser.add_argument('--show-failures', type=int, default=0, metavar='N',
                        help='print the first N lines lat2cyr gets wrong')
    parser.add_argument('--speed', type=int, metavar='MEGABYTES',
                        help='also time lat2cyr on that much of the '
                        'development Latin lines, on one CPU and on all')
    parser.add_argument('--only', metavar='NAME',
                        help='show failures of this source alone ("tuned", '
                        '"left out", "manual pages", "manual sources", '
                        '"manual sources a-f", "manual sources g-l", "help tuned", '
                        '"help left out" or a name)')
    parser.add_argument('--man-sources', action='store_true',
                        help='measure the manual sources alone')
    args = parser.parse_args()
    translitor = os.path.join(args.build, 'translitor', 'translitor')
    # The build keeps lat2cyr where it finds the build's word lists.
    lat2cyr = os.path.join(args.build, 'tree', 'bin', 'lat2cyr')
    for program in (translitor, lat2cyr):
        if not os.access(program, os.X_OK):
            sys.exit(f'{program} is not built')
    if args.fetch:
        fetch(args.cache)
    uconv = shutil.which('uconv')
    if not uconv:
        print('uconv not installed (Debian: icu-devtools)')
    english = english_words()
    mixed = []
    failures = []
    if args.man_sources:
        pages = measure_manual_sources(args.cache, translitor, lat2cyr, args,
                                       mixed, failures)
        if args.speed and pages:
            manual_speed(lat2cyr, pages, args.speed)
        report_words(mixed, failures, args)
        return

    # Projects differ on acronyms and English: each takes the best of
    # lat2cyr's modes.
    modes = [[], ['--keep-acronyms'], ['--keep-english'],
             ['--keep-acronyms', '--keep-english']]
    header = (f'{"source":32} {"group":8} {"lines":>6} {"lat2cyr":>7} '
              f'{"uconv":>7} {"letters":>7} {"+acro":>7} {"+engl":>7} '
              f'{"+both":>7} {"best":>7}')
    print(header)
    totals = collections.defaultdict(lambda: [0] * 8)
    worst_best = {}
    kinds = collections.defaultdict(collections.Counter)
    # Left-out lines that no tuned source has: the nearest to unseen text.
    tuned_lines = set()
    all_latin = []
    unseen = [0, 0]
    for name, group, pairs in sources(args.cache):
        transliterated = run_filter([translitor], [c for c, _ in pairs])
        kept = [(c, l) for (c, l), t in zip(pairs, transliterated) if t == l]
        if not kept:
            continue
        latin = [l for _, l in kept]
        cyrillic = [c for c, _ in kept]
        all_latin += latin
        outputs = [run_filter([lat2cyr], latin)]
        outputs.append(run_filter(
            [uconv, '-f', 'utf-8', '-t', 'utf-8', '-x', 'Latin-Cyrillic'],
            latin) if uconv else None)
        outputs.append([greedy(line) for line in latin])
        for mode in modes[1:]:
            outputs.append(run_filter([lat2cyr] + mode, latin))
        right = [sum(1 for got, want in zip(output, cyrillic) if got == want)
                 if output else 0 for output in outputs]
        right.append(max(right[0], *right[3:]))
        group_best = worst_best.setdefault(group, [101.0, ''])
        share = 100.0 * right[-1] / len(kept)
        if share < group_best[0]:
            worst_best[group] = [share, name]
        print(f'{name:32} {group:8} {len(kept):6} ' +
              ' '.join(f'{percent(r, len(kept)):>7}' for r in right))
        for key in (group, 'all'):
            totals[key][0] += len(kept)
            for i, r in enumerate(right):
                totals[key][i + 1] += r
        for source, got, want in zip(latin, outputs[0], cyrillic):
            if group == 'tuned':
                tuned_lines.add(source)
            elif source not in tuned_lines:
                unseen[0] += 1
                unseen[1] += got == want
            text = got.decode('utf-8', 'replace')
            if mixed_words(text) and not mixed_words(
                    source.decode('utf-8', 'replace')):
                mixed.append((name, source, got))
            if got != want:
                kinds[group].update(error_kinds(source, got, want, english))
                if args.only in (None, name, group):
                    failures.append((name, source, got, want))
    for key in ('tuned', 'left out', 'all'):
        n, *right = totals[key]
        print(f'{"catalogues, " + key:41} {n:6} ' +
              ' '.join(f'{percent(r, n):>7}' for r in right))
    print(f'{"left out, lines no tuned source has":41} {unseen[0]:6} '
          f'{percent(unseen[1], unseen[0]):>7}')
    for group, (share, name) in sorted(worst_best.items()):
        print(f'best of the modes, {group}: lowest {share:.1f}% ({name})')

    manual = render_manual_pages(args.cache)
    latin_manual = []
    if manual:
        latin = latin_manual = run_filter([translitor], manual)
        back = run_filter([lat2cyr], latin)
        counts = {True: [0, 0], False: [0, 0]}
        for original, source, got in zip(manual, latin, back):
            has_latin = bool(re.search(rb'[A-Za-z]', original))
            counts[has_latin][0] += 1
            counts[has_latin][1] += got == original
            text = got.decode('utf-8', 'replace')
            if mixed_words(text) and not mixed_words(
                    source.decode('utf-8', 'replace')):
                mixed.append(('manual pages', source, got))
            if got != original:
                kinds['manual pages'].update(
                    error_kinds(source, got, original, english))
                if args.only in (None, 'manual pages'):
                    failures.append(('manual pages', source, got, original))
        for has_latin, label in ((False, 'without'), (True, 'with')):
            n, r = counts[has_latin]
            print(f'manual pages a-l, lines {label} Latin: {r} of {n}, '
                  f'{percent(r, n).strip()}')
    else:
        print(f'{MANUAL_PACKAGE}: not in {args.cache} (run with --fetch)')

    source_pages = measure_manual_sources(args.cache, translitor, lat2cyr,
                                          args, mixed, failures)
    measure_help_pages(args.cache, translitor, lat2cyr, args.only, failures,
                       mixed)

    if args.speed:
        speed(lat2cyr, all_latin + latin_manual, args.speed)
        if source_pages:
            manual_speed(lat2cyr, source_pages, args.speed)

    print('\nwords lat2cyr gets wrong, by kind:')
    names = ['letters with digits', 'single letters', 'acronyms',
             'CamelCase', 'digraphs', 'English words', 'markup', 'other']
    groups = [g for g in ('tuned', 'left out', 'manual pages') if kinds[g]]
    print(f'{"kind":22}' + ''.join(f'{g:>14}' for g in groups))
    for kind in names:
        print(f'{kind:22}' + ''.join(f'{kinds[g][kind]:14}' for g in groups))
    report_words(mixed, failures, args)


def report_words(mixed, failures, args):
    print(f'\nwords in mixed scripts: {len(mixed)}')
    for name, source, got in mixed[:10]:
        print(f'  {name}: {source.decode(errors="replace")}\n'
              f'  {" " * len(name)}  {got.decode(errors="replace")}')
    for name, source, got, want in failures[:args.show_failures]:
        print(f'\n  {name}\n  latin: {source.decode(errors="replace")}\n'
              f'    got: {got.decode(errors="replace")}\n'
              f'   want: {want.decode(errors="replace")}')


if __name__ == '__main__':
    main()

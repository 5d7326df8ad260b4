#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks translations against the message template.

    po/check.py [--latin] [--language LANGUAGE] [--pages DIR] TEMPLATE PO...

Each PO file must translate exactly the texts of TEMPLATE, none of them
fuzzy or empty, with the same format placeholders as the English key, the
same line ends, and the help lines' layout: an option line keeps its option
names and starts its description in the same column, and its continuation
lines keep their indent. With --latin, no Cyrillic letter may be left in a
translation.

With --pages, each translated manual page in DIR (such as man/sr) must have
been translated from its English page as it is now: its header holds the
line '.\" English page: NAME sha256:HASH', where NAME is the English page
in the directory above DIR and HASH the SHA-256 of its bytes when it was
translated. po/update_page_hashes.py writes that line after a page has
been translated again."""

import argparse
import hashlib
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pofile  # noqa: E402

# The help texts are read on an 80-column terminal.
WIDTH = 79


def header_field(header, name):
    m = re.search(r'^' + re.escape(name) + r':\s*(.*)$', header, re.M)
    return m.group(1).strip() if m else None


def layout_problems(key, translation):
    """What breaks the column layout of an option line, if anything."""
    if not key.startswith('  -'):
        return []
    problems = []
    key_lines = key.rstrip('\n').split('\n')
    lines = translation.rstrip('\n').split('\n')
    column = re.match(r'  -\S.*?\s{2,}', key_lines[0]).end()
    first = lines[0]
    if first[:column] != key_lines[0][:column] or \
            first[column:column + 1] in ('', ' '):
        problems.append(f'the option names and the description must start '
                        f'as in the key, the description in column '
                        f'{column + 1}')
    if len(key_lines) > 1:
        indent = len(key_lines[1]) - len(key_lines[1].lstrip(' '))
    else:
        indent = column
    for line in lines[1:]:
        if len(line) - len(line.lstrip(' ')) != indent:
            problems.append(f'a continuation line must be indented by '
                            f'{indent} blanks: "{line}"')
    return problems


def check_file(path, template, latin, language):
    try:
        entries = pofile.parse(path)
    except (OSError, pofile.FormatError) as e:
        print(f'{path}: {e}', file=sys.stderr)
        return 1
    status = 0

    def fail(entry, message):
        nonlocal status
        where = f'{path}:{entry.line}' if entry else path
        print(f'{where}: {message}', file=sys.stderr)
        status = 1

    headers = [e for e in entries if e.msgid == '']
    if len(headers) != 1:
        fail(None, 'needs exactly one header entry')
    else:
        header = headers[0].msgstr
        if headers[0].fuzzy:
            fail(headers[0], 'the header is marked fuzzy')
        named = header_field(header, 'Language')
        if not named:
            fail(headers[0], 'the header names no Language')
        elif language and named != language:
            fail(headers[0], f'the header names the language {named}, '
                             f'not {language}')
        content_type = header_field(header, 'Content-Type') or ''
        if 'charset=UTF-8' not in content_type:
            fail(headers[0], 'the header must declare charset=UTF-8')

    seen = set()
    for entry in entries:
        if entry.msgid == '':
            continue
        key, translation = entry.msgid, entry.msgstr
        shown = pofile.escape(key)
        if key in seen:
            fail(entry, f'translated twice: "{shown}"')
        seen.add(key)
        if key not in template:
            fail(entry, f'not in the template: "{shown}"')
            continue
        if entry.fuzzy:
            fail(entry, f'marked fuzzy: "{shown}"')
        if translation == '':
            fail(entry, f'not translated: "{shown}"')
            continue
        if pofile.placeholders(key) != pofile.placeholders(translation):
            fail(entry, f'the placeholders differ from the key: "{shown}"')
        for end, what in ((str.endswith, 'ends'), (str.startswith, 'begins')):
            if end(key, '\n') != end(translation, '\n'):
                fail(entry, f'the translation must {what[:-1]} with a line '
                            f'end exactly where the key does: "{shown}"')
        for problem in layout_problems(key, translation):
            fail(entry, problem)
        if key.endswith('\n'):
            for line in translation.split('\n'):
                if '%' not in line and len(line) > WIDTH:
                    fail(entry, f'a line longer than {WIDTH} columns: '
                                f'"{line}"')
        if latin and re.search('[\u0400-\u052f]', translation):
            fail(entry, f'Cyrillic letters left: "{shown}"')
    for key in template:
        if key not in seen:
            fail(None, f'no translation for "{pofile.escape(key)}"')
    return status


# The line of a translated manual page that names its English page.
PAGE_ORIGIN = re.compile(r'^\.\\" English page: (\S+) sha256:(\S+)$', re.M)


def english_page(translation):
    """The English page that a translated page names, and the hash it
    names, or None, said on standard error, when it names none."""
    with open(translation, encoding='utf-8') as f:
        m = PAGE_ORIGIN.search(f.read())
    if not m:
        print(f'{translation}: no line '
              f'\'.\\" English page: NAME sha256:HASH\'', file=sys.stderr)
        return None
    english = os.path.join(os.path.dirname(translation), os.pardir,
                           m.group(1))
    return os.path.normpath(english), m.group(2)


def page_hash(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_pages(directory):
    """Names each translated page in directory whose English page has
    changed since it was translated."""
    status = 0
    for name in sorted(os.listdir(directory)):
        if not name.endswith('.1'):
            continue
        path = os.path.join(directory, name)
        origin = english_page(path)
        if origin is None:
            status = 1
            continue
        english, translated = origin
        try:
            now = page_hash(english)
        except OSError as e:
            print(f'{path}: {e}', file=sys.stderr)
            status = 1
            continue
        if now != translated:
            print(f'{path}: {english} has changed since it '
                  f'was translated; translate the change, then run '
                  f'po/update_page_hashes.py {path}', file=sys.stderr)
            status = 1
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('template')
    parser.add_argument('po', nargs='+')
    parser.add_argument('--latin', action='store_true',
                        help='the translations must be in Latin script')
    parser.add_argument('--language',
                        help='the language the header must name')
    parser.add_argument('--pages', metavar='DIR',
                        help='translated manual pages to check against '
                             'their English pages')
    args = parser.parse_args()
    try:
        template = [e.msgid for e in pofile.parse(args.template) if e.msgid]
    except (OSError, pofile.FormatError) as e:
        print(f'{args.template}: {e}', file=sys.stderr)
        return 1
    status = 0
    for path in args.po:
        status |= check_file(path, template, args.latin, args.language)
    if args.pages:
        status |= check_pages(args.pages)
    return status


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds the translatable texts of lexora-tools and writes the message
template po/lexora-tools.pot.

    po/extract.py [--output FILE]      write the template (default: stdout)
    po/extract.py --check FILE         fail unless FILE holds exactly the
                                       texts of the code, each with the
                                       places ("#:") the code has it

A translatable text is the string literal (adjacent literals joined, as the
compiler joins them) inside _("...") or N_("..."). Calls such as
_(message) with a variable look up a text marked elsewhere and are not texts
themselves."""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pofile  # noqa: E402

SOURCE_DIRS = ['frame', 'support', 'translitor', 'lat2cyr', 'pagefetch', 'hostname']
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TOKEN = re.compile(r'''
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|u|U|L)?"(?P<body>(?:[^"\\\n]|\\.)*)")
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<rawbody>.*?)\)(?P=delim)")
  | (?P<char>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<number>\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.'])*)
  | (?P<punct>.)
''', re.VERBOSE | re.DOTALL)


def tokens(path):
    """(kind, value, line) for the C++ tokens of a file; string literals
    carry their value."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    line = 1
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        start_line = line
        line += m.group(0).count('\n')
        if kind in ('space', 'comment'):
            continue
        if kind == 'string':
            yield 'string', pofile.unescape(
                m.group('body'), f'{path}:{start_line}'), start_line
        elif kind == 'raw':
            yield 'string', m.group('rawbody'), start_line
        elif kind == 'ident':
            yield 'ident', m.group(0), start_line
        else:
            yield kind, m.group(0), start_line


def literal_run(toks, i):
    """The joined value of the string literals from toks[i] on, and the
    index after them; None when toks[i] is no literal."""
    if i >= len(toks) or toks[i][0] != 'string':
        return None, i
    value = ''
    while i < len(toks) and toks[i][0] == 'string':
        value += toks[i][1]
        i += 1
    return value, i


def texts_of_file(path):
    """(text, line) for each translatable text of a file, in file order."""
    toks = list(tokens(path))
    found = []
    for i, (kind, value, line) in enumerate(toks):
        if kind != 'ident':
            continue
        if value in ('_', 'N_') and i + 1 < len(toks) and \
                toks[i + 1][1] == '(':
            text, after = literal_run(toks, i + 2)
            if text is not None and after < len(toks) and \
                    toks[after][1] == ')':
                found.append((text, line))
    return found


def source_files(top):
    for directory in SOURCE_DIRS:
        base = os.path.join(top, directory)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if name.endswith(('.cc', '.h')) and not name.endswith('_test.cc'):
                yield os.path.join(directory, name)


def collect(top=TOP):
    """{text: [references]} in the order of first appearance."""
    texts = {}
    for relative in source_files(top):
        for text, line in texts_of_file(os.path.join(top, relative)):
            if text == '':
                continue
            texts.setdefault(text, []).append(f'{relative}:{line}')
    return texts


def project_value(name, top=TOP):
    with open(os.path.join(top, 'frame', 'project.h.in'),
              encoding='utf-8') as f:
        m = re.search(name + r'\[\]\s*=\s*"([^"]*)"', f.read())
    return m.group(1) if m else ''


def project_version(top=TOP):
    with open(os.path.join(top, 'CMakeLists.txt'), encoding='utf-8') as f:
        m = re.search(r'project\([^)]*\bVERSION\s+([^\s)]+)', f.read())
    return m.group(1) if m else ''


def template(texts, top=TOP):
    version = project_version(top)
    bugs = project_value('BUG_EMAIL', top)
    out = [
        '# Message template of lexora-tools.',
        '# This file is distributed under the same licence as lexora-tools.',
        '# Made by po/extract.py; do not edit it by hand.',
        '#',
        '#, fuzzy',
        'msgid ""',
        'msgstr ""',
        f'"Project-Id-Version: lexora-tools {version}\\n"',
        f'"Report-Msgid-Bugs-To: {bugs}\\n"',
        '"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n"',
        '"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n"',
        '"Language-Team: LANGUAGE <LL@li.org>\\n"',
        '"Language: \\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
    ]
    for text, references in texts.items():
        out.append('')
        out.append('#: ' + ' '.join(references))
        if pofile.is_format(text):
            out.append('#, c-format')
        out += pofile.format_string('msgid', text)
        out.append('msgstr ""')
    return '\n'.join(out) + '\n'


def check(path, texts):
    try:
        entries = pofile.parse(path)
    except (OSError, pofile.FormatError) as e:
        print(f'{path}: {e}', file=sys.stderr)
        return 1
    in_template = {e.msgid: e for e in entries if e.msgid}
    status = 0
    for text, references in texts.items():
        entry = in_template.get(text)
        if entry is None:
            print(f'{references[0]}: not in {path}: "{pofile.escape(text)}"',
                  file=sys.stderr)
            status = 1
        elif entry.references != references:
            # A translator finds a text by its place in the code.
            print(f'{path}:{entry.line}: "#: {" ".join(entry.references)}" '
                  f'where the code has "#: {" ".join(references)}"',
                  file=sys.stderr)
            status = 1
    for entry in entries:
        if entry.msgid and entry.msgid not in texts:
            print(f'{path}:{entry.line}: no longer in the code: '
                  f'"{pofile.escape(entry.msgid)}"', file=sys.stderr)
            status = 1
    if status:
        print('run po/extract.py --output po/lexora-tools.pot and bring the '
              'translations up to date', file=sys.stderr)
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    group = parser.add_mutually_exclusive_group()
    group.add_argument('--output', metavar='FILE')
    group.add_argument('--check', metavar='FILE')
    parser.add_argument('--top', default=TOP, help=argparse.SUPPRESS)
    args = parser.parse_args()
    try:
        texts = collect(args.top)
    except (OSError, UnicodeDecodeError, pofile.FormatError) as e:
        print(f'extract.py: {e}', file=sys.stderr)
        return 1
    if args.check:
        return check(args.check, texts)
    result = template(texts, args.top)
    if args.output:
        with open(args.output, 'w', encoding='utf-8') as f:
            f.write(result)
    else:
        sys.stdout.write(result)
    return 0


if __name__ == '__main__':
    sys.exit(main())

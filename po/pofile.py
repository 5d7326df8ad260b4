# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading and writing PO files and C string literals, with the standard
library alone. Shared by extract.py and check.py."""

import re

SIMPLE_ESCAPES = {
    'n': '\n', 't': '\t', 'r': '\r', 'a': '\a', 'b': '\b', 'f': '\f',
    'v': '\v', '"': '"', "'": "'", '\\': '\\', '?': '?',
}


class FormatError(Exception):
    pass


def unescape(body, where):
    """The value of the inside of a C string literal, as text (UTF-8)."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out += c.encode('utf-8')
            i += 1
            continue
        i += 1
        if i >= len(body):
            raise FormatError(f'{where}: a backslash ends the string')
        c = body[i]
        if c in SIMPLE_ESCAPES:
            out += SIMPLE_ESCAPES[c].encode()
            i += 1
        elif c in '01234567':
            m = re.match(r'[0-7]{1,3}', body[i:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += len(m.group(0))
        elif c == 'x':
            m = re.match(r'[0-9a-fA-F]+', body[i + 1:])
            if not m:
                raise FormatError(f'{where}: bad hexadecimal escape')
            out.append(int(m.group(0), 16) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            raise FormatError(f'{where}: unknown escape \\{c}')
    return out.decode('utf-8')


def escape(text):
    """The inside of a PO string literal for text."""
    out = []
    for c in text:
        if c == '\\':
            out.append('\\\\')
        elif c == '"':
            out.append('\\"')
        elif c == '\n':
            out.append('\\n')
        elif c == '\t':
            out.append('\\t')
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append('\\%03o' % ord(c))
        else:
            out.append(c)
    return ''.join(out)


def format_string(keyword, text):
    """PO lines for one field: one line when the text is a single line,
    else an empty first string and one string per line of the text."""
    pieces = text.split('\n')
    lines = [piece + '\n' for piece in pieces[:-1]]
    if pieces[-1]:
        lines.append(pieces[-1])
    if len(lines) <= 1:
        return [f'{keyword} "{escape(text)}"']
    return [f'{keyword} ""'] + [f'"{escape(line)}"' for line in lines]


class Entry:
    def __init__(self, line):
        self.line = line
        self.comments = []      # translator and extracted comments
        self.references = []    # "#:" lines
        self.flags = []         # "#," flags
        self.msgid = None
        self.msgstr = None

    @property
    def fuzzy(self):
        return 'fuzzy' in self.flags


def parse(path):
    """The entries of a PO file, header included, in file order. Contexts
    and plural forms are not used by this package and are rejected."""
    entries = []
    entry = None
    field = None
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            where = f'{path}:{number}'
            stripped = line.strip()
            if not stripped:
                entry, field = None, None
                continue
            if stripped.startswith('#'):
                if entry is not None and entry.msgstr is not None:
                    entry, field = None, None
                if entry is None:
                    entry = Entry(number)
                    entries.append(entry)
                if stripped.startswith('#~'):
                    continue
                if stripped.startswith('#,'):
                    entry.flags += [flag.strip() for flag in
                                    stripped[2:].split(',') if flag.strip()]
                elif stripped.startswith('#:'):
                    entry.references += stripped[2:].split()
                else:
                    entry.comments.append(line)
                continue
            m = re.match(r'(msgid|msgstr|msgctxt|msgid_plural|msgstr\[\d+\])'
                         r'\s+"(.*)"\s*$', stripped)
            if m:
                keyword, body = m.groups()
                if keyword not in ('msgid', 'msgstr'):
                    raise FormatError(f'{where}: {keyword} is not used here')
                if keyword == 'msgid':
                    if entry is not None and entry.msgstr is not None:
                        entry = None
                    if entry is None:
                        entry = Entry(number)
                        entries.append(entry)
                    if entry.msgid is not None:
                        raise FormatError(f'{where}: msgid without msgstr')
                    entry.msgid = unescape(body, where)
                else:
                    if entry is None or entry.msgid is None or \
                            entry.msgstr is not None:
                        raise FormatError(f'{where}: msgstr without msgid')
                    entry.msgstr = unescape(body, where)
                field = keyword
                continue
            m = re.match(r'"(.*)"\s*$', stripped)
            if m and field is not None:
                value = unescape(m.group(1), where)
                if field == 'msgid':
                    entry.msgid += value
                else:
                    entry.msgstr += value
                continue
            raise FormatError(f'{where}: cannot read this line')
    for entry in entries:
        if entry.msgid is None or entry.msgstr is None:
            raise FormatError(f'{path}:{entry.line}: incomplete entry')
    return entries


# A conversion of the C library's formatted output, with its optional
# argument position, flags, width, precision and length.
DIRECTIVE = re.compile(
    r"%(?:(\d+)\$)?[-+ #0'I]*(?:\*(?:\d+\$)?|\d+)?"
    r"(?:\.(?:\*(?:\d+\$)?|\d+)?)?(hh|h|ll|l|L|q|j|z|Z|t)?"
    r"([diouxXeEfFgGaAcCsSpnm%])")


def placeholders(text):
    """The arguments a format text consumes, in argument order, as their
    conversions ("s", "ld", ...); None when the text is no valid format."""
    found = []
    position = 0
    i = 0
    while True:
        i = text.find('%', i)
        if i < 0:
            break
        m = DIRECTIVE.match(text, i)
        if not m:
            return None
        i = m.end()
        explicit, length, conversion = m.groups()
        if conversion == '%':
            continue
        if conversion == 'm':
            continue  # prints strerror(errno) and takes no argument
        if explicit:
            index = int(explicit) - 1
        else:
            index = position
            position += 1
        found.append((index, (length or '') + conversion))
    found.sort()
    return [conversion for _, conversion in found]


def is_format(text):
    return bool(placeholders(text))

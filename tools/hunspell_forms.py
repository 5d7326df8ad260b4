#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The word forms of a Hunspell dictionary: its .dic stems with the
prefixes and suffixes of its .aff applied, as Hunspell itself would accept
them (strip, add, condition, cross products, a suffix's continuation
flags, the flag types "num", "long", "UTF-8" and single characters; stems
flagged NEEDAFFIX or ONLYINCOMPOUND are no forms alone, FORBIDDENWORD ones
none).

As a module: forms_of_entries(aff, dic) gives, for each .dic entry in
order, the list of its forms in a fixed order, so that two dictionaries
whose entries and rules match line for line (Latin and Cyrillic Serbian)
give matching forms. As a program: prints every form once."""

import re
import sys


def split_flags(text, flag_type):
    if not text:
        return []
    if flag_type == 'num':
        return [f for f in text.split(',') if f]
    if flag_type == 'long':
        return [text[i:i + 2] for i in range(0, len(text), 2)]
    return list(text)


def condition_regex(condition, suffix):
    """A Hunspell condition (characters, '.', [set], [^set]) as a regular
    expression anchored where the affix meets the word."""
    if condition in ('', '.'):
        return None
    parts, i = [], 0
    while i < len(condition):
        c = condition[i]
        if c == '[':
            end = condition.index(']', i)
            body = condition[i + 1:end]
            negate = body.startswith('^')
            if negate:
                body = body[1:]
            parts.append('[' + ('^' if negate else '') +
                         ''.join(re.escape(ch) for ch in body) + ']')
            i = end + 1
        elif c == '.':
            parts.append('.')
            i += 1
        else:
            parts.append(re.escape(c))
            i += 1
    pattern = ''.join(parts)
    return re.compile('(?:' + pattern + ')$' if suffix else '^(?:' +
                      pattern + ')')


class Affix:
    __slots__ = ('suffix', 'flag', 'cross', 'strip', 'add', 'flags', 'test')


def read_aff(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().splitlines()
    settings = {'FLAG': 'char'}
    for line in lines:
        words = line.split()
        if len(words) >= 2 and words[0] == 'FLAG':
            settings['FLAG'] = words[1]
    flag_type = settings['FLAG']
    rules, cross, aliases = {}, {}, []
    for line in lines:
        words = line.split('#')[0].split() if not line.startswith('#') else []
        if not words:
            continue
        key = words[0]
        if key in ('NEEDAFFIX', 'ONLYINCOMPOUND', 'FORBIDDENWORD') and \
                len(words) > 1:
            settings[key] = words[1]
        elif key == 'AF' and len(words) > 1 and not words[1].isdigit():
            aliases.append(words[1])
        elif key in ('PFX', 'SFX') and len(words) >= 4:
            flag = words[1]
            if len(words) == 4 and words[2] in 'YN' and words[3].isdigit() \
                    and flag not in cross:
                cross[flag] = words[2] == 'Y'
                rules[flag] = []
                continue
            a = Affix()
            a.suffix = key == 'SFX'
            a.flag = flag
            a.cross = cross.get(flag, False)
            a.strip = '' if words[2] == '0' else words[2]
            add, _, flags = words[3].partition('/')
            a.add = '' if add == '0' else add
            a.flags = expand_flags(flags, flag_type, aliases)
            a.test = condition_regex(words[4] if len(words) > 4 else '.',
                                     a.suffix)
            rules[flag].append(a)
    return settings, rules, aliases


def expand_flags(text, flag_type, aliases):
    if aliases and text.isdigit():
        text = aliases[int(text) - 1]
    return split_flags(text, flag_type)


def apply(affix, word):
    """The word with the affix, or None where it does not apply."""
    if len(word) <= len(affix.strip):
        return None
    if affix.suffix:
        if affix.strip and not word.endswith(affix.strip):
            return None
        if affix.test and not affix.test.search(word):
            return None
        return word[:len(word) - len(affix.strip)] + affix.add
    if affix.strip and not word.startswith(affix.strip):
        return None
    if affix.test and not affix.test.search(word):
        return None
    return affix.add + word[len(affix.strip):]


def forms_of(stem, flags, settings, rules):
    """The forms of one stem with its flags, in a fixed order."""
    flags = set(flags)
    if settings.get('FORBIDDENWORD') in flags:
        return []
    forms = []
    if not flags & {settings.get('NEEDAFFIX'), settings.get('ONLYINCOMPOUND')}:
        forms.append(stem)
    suffixed = []  # (form, cross) of the stem with one suffix
    for flag in sorted(flags, key=str):
        for a in rules.get(flag, ()):
            if not a.suffix:
                continue
            form = apply(a, stem)
            if form is None:
                continue
            forms.append(form)
            suffixed.append((form, a.cross))
            for second in a.flags:
                for b in rules.get(second, ()):
                    if b.suffix:
                        twice = apply(b, form)
                        if twice is not None:
                            forms.append(twice)
    for flag in sorted(flags, key=str):
        for a in rules.get(flag, ()):
            if a.suffix:
                continue
            form = apply(a, stem)
            if form is not None:
                forms.append(form)
            if a.cross:
                for word, cross in suffixed:
                    if cross:
                        both = apply(a, word)
                        if both is not None:
                            forms.append(both)
    return forms


def read_dictionary(aff_path, dic_path):
    """The rules of the .aff and the entry lines of the .dic, as
    forms_of_lines() takes them."""
    settings, rules, aliases = read_aff(aff_path)
    with open(dic_path, encoding='utf-8') as f:
        lines = f.read().splitlines()[1:]
    return settings, rules, aliases, lines


def forms_of_lines(dictionary, start=0, end=None):
    """For the entries start to end of a read_dictionary(), in order, the
    list of the forms of each."""
    settings, rules, aliases, lines = dictionary
    for line in lines[start:end]:
        line = line.split('\t')[0].strip()
        if not line:
            yield []
            continue
        # A slash escaped with a backslash belongs to the word.
        match = re.search(r'(?<!\\)/', line)
        stem, flags = (line[:match.start()], line[match.end():]) if match \
            else (line, '')
        stem = stem.replace('\\/', '/')
        yield forms_of(stem, expand_flags(flags, settings['FLAG'], aliases),
                       settings, rules)


def forms_of_entries(aff_path, dic_path):
    yield from forms_of_lines(read_dictionary(aff_path, dic_path))


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: hunspell_forms.py AFF DIC')
    seen = set()
    for forms in forms_of_entries(sys.argv[1], sys.argv[2]):
        for form in forms:
            if form not in seen:
                seen.add(form)
                print(form)


if __name__ == '__main__':
    main()

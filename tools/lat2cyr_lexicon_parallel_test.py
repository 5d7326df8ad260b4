#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The automata that lat2cyr_lexicon.py makes side by side, from groups of
words by their first byte and from runs of words that begin alike, are the
ones a single pass makes: checked on random words with shared beginnings
and endings, enough of them to be cut into many runs, on one process and
on several. Prints '0 failed' or the sets that differ."""

import os
import random
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lat2cyr_lexicon as lexicon  # noqa: E402


def main():
    rng = random.Random(2026)
    letters = 'abcdegijklmnoprstuvzčćđšž'
    stems = {''.join(rng.choice(letters) for _ in range(rng.randint(1, 7)))
             for _ in range(600)}
    endings = ('', 'a', 'e', 'i', 'om', 'ima', 'ama', 'u', 'ljem', 'nje')
    serbian = {stem + ending for stem in stems for ending in endings}
    english = sorted(w.encode() + b'\0' + bytes([rng.randint(0, 1)])
                     for w in rng.sample(sorted(serbian), 3000))
    # The byte after a word's 0 may be any byte, 255 too.
    marks = sorted(w.encode() + b'\0' + bytes([rng.choice((1, 7, 128, 255))])
                   for w in rng.sample(sorted(serbian), 2500))
    cases = {
        'words': (serbian, [english, marks]),
        'the empty word too': (serbian | {''}, [english, []]),
        'no words': (set(), [[], []]),
        'one word': ({'a'}, [[b'a\0\1'], []]),
    }
    failed = 0
    for name, (words, others) in cases.items():
        expected = [lexicon.automaton(sorted(w.encode() for w in words))]
        expected += [lexicon.automaton(other) for other in others]
        for processes in (1, 3):
            got = lexicon.make_automata(words, others, processes)
            differ = [which for which, (one, made)
                      in enumerate(zip(expected, got)) if one != made]
            if differ or len(got) != len(expected):
                print(f'{name}, {processes} processes: sets {differ} differ '
                      'from the ones made in one pass')
                failed += 1
    print(f'{len(cases) * 2 - failed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

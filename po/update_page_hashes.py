#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Records that translated manual pages match their English pages.

    po/update_page_hashes.py PAGE...

Run it on a translation (such as man/sr/pagefetch.1) once it has been
brought up to date with its English page: the line
'.\\" English page: NAME sha256:HASH' in its header gets the hash of the
English page as it is now, so that po/check.py --pages accepts it until the
English page changes again."""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check  # noqa: E402


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith('-'):
        print(__doc__, file=sys.stderr)
        return 2
    status = 0
    for path in sys.argv[1:]:
        origin = check.english_page(path)
        if origin is None:
            status = 1
            continue
        english, _ = origin
        with open(path, encoding='utf-8') as f:
            text = f.read()
        line = check.PAGE_ORIGIN.search(text)
        updated = (text[:line.start(2)] + check.page_hash(english) +
                   text[line.end(2):])
        with open(path, 'w', encoding='utf-8') as f:
            f.write(updated)
    return status


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed of lat2cyr on catalogue text, side by side with translitor.

    bench/lat2cyr_speed.py [BUILD-DIR] [--cache DIR] [--size MB]
                           [--runs N] [--group tuned|left-out|all]
                           [--cpu N] [--before PROGRAM]
                           [--instructions MB] [--keep DIR]

The text is the Latin lines of the development catalogues that
bench/lat2cyr_accuracy.py pairs with their Cyrillic (the lines where
translitor's Latin for the Cyrillic is exactly the Latin), repeated to
--size MB (default 64) on tmpfs. In one run, each best of --runs (3)
taken in rounds of every command, once pinned to one CPU (taskset -c 0,
or --cpu, where the driver keeps to one thread) and once with the
driver's workers, it times and takes the peak resident memory of:
  * translitor on the Cyrillic of that text: the yardstick;
  * lat2cyr on its Latin, plain text;
  * lat2cyr --po on a catalogue made of the same lines, each line the
    msgstr of a message of its own, with a reference comment;
  * lat2cyr --xml on the lines wrapped as paragraphs of an XML page, with
    &, < and > as entities;
  * lat2cyr --man on the lines as roff source: a macro line (.PP, .TP,
    .B, .I) every few lines, backslashes escaped, a line that would begin
    with a dot or an apostrophe behind \\&.
Each command reads a file and writes a file on the same tmpfs. It prints
the times, MB/s of the input, the ratio to translitor's time on the same
CPUs and the ratio of each format's time to plain mode. --before PROGRAM
times an earlier lat2cyr (in a copy of an earlier build's tree, where it
finds its word lists) on the same inputs, each mode next to this build's,
so that two builds are compared in the same minute of a loaded machine.
--instructions MB counts, with valgrind's callgrind, the instructions of
each command on the first MB of its input: the measure to compare builds
by on a loaded machine. --keep DIR writes the inputs there instead of a temporary directory, for
a profiler."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lat2cyr_accuracy as accuracy  # noqa: E402


def catalogue_pairs(cache, group):
    """(Cyrillic line, Latin line) of the catalogue sources of the group."""
    rows = []
    for _, source_group, pairs in accuracy.sources(cache):
        if group in ('all', source_group.replace(' ', '-')):
            rows += pairs
    return rows


def kept_lines(translitor, pairs):
    transliterated = accuracy.run_filter([translitor], [c for c, _ in pairs])
    return [(c, l) for (c, l), t in zip(pairs, transliterated) if t == l]


def po_string(line):
    return (line.replace(b'\\', b'\\\\').replace(b'"', b'\\"')
            .replace(b'\t', b'\\t'))


def xml_text(line):
    return (line.replace(b'&', b'&amp;').replace(b'<', b'&lt;')
            .replace(b'>', b'&gt;'))


def roff_text(line):
    line = line.replace(b'\\', b'\\e')
    if line[:1] in (b'.', b"'"):
        line = b'\\&' + line
    return line


MACROS = [b'.PP', b'.TP', b'.B', b'.I']


def shapes(lines):
    """The plain, PO, XML and roff forms of the Latin lines."""
    plain = b'\n'.join(lines) + b'\n'
    po = [b'msgid ""\nmsgstr ""\n'
          b'"Content-Type: text/plain; charset=UTF-8\\n"\n\n']
    for number, line in enumerate(lines):
        po.append(b'#: src/file.c:%d\nmsgid "message %d"\nmsgstr "%s"\n\n'
                  % (number, number, po_string(line)))
    xml = [b'<page xmlns="http://projectmallard.org/1.0/">\n']
    xml += [b'<p>' + xml_text(line) + b'</p>\n' for line in lines]
    xml.append(b'</page>\n')
    roff = [b'.TH PAGE 1\n']
    for number, line in enumerate(lines):
        if number % 4 == 0:
            macro = MACROS[number // 4 % len(MACROS)]
            if macro in (b'.B', b'.I'):
                roff.append(macro + b' ' + roff_text(line).lstrip(b'\\&')
                            + b'\n')
                continue
            roff.append(macro + b'\n')
        roff.append(roff_text(line) + b'\n')
    return {'plain': plain, 'po': b''.join(po), 'xml': b''.join(xml),
            'roff': b''.join(roff)}


def repeated(block, size):
    return block * (size // len(block) + 1)


def run_once(command, input_path, output_path, env):
    """Wall time and peak resident KiB of one run. GNU time takes the
    peak: a child of this process would start with its peak."""
    report = output_path + '.time'
    with open(input_path, 'rb') as stdin, open(output_path, 'wb') as stdout:
        start = time.monotonic()
        subprocess.run(['/usr/bin/time', '-f', '%M', '-o', report] + command,
                       stdin=stdin, stdout=stdout, env=env, check=True)
        elapsed = time.monotonic() - start
    with open(report) as f:
        peak = int(f.read().split()[-1])
    os.remove(report)
    return elapsed, peak


def count_instructions(commands, paths, directory, megabytes, env, cpu):
    """Instructions per input byte of each command, on one CPU, from
    callgrind on the first megabytes of its input."""
    if not shutil.which('valgrind'):
        print('valgrind not installed (Debian: valgrind)')
        return
    print(f'instructions (callgrind) on the first {megabytes} MB:')
    for name, command, text in commands:
        sample = os.path.join(directory, text + '.sample')
        with open(paths[text], 'rb') as f:
            data = f.read(megabytes * 1000000)
        with open(sample, 'wb') as f:
            f.write(data)
        with open(sample, 'rb') as stdin:
            result = subprocess.run(
                ['taskset', '-c', cpu, 'valgrind', '--tool=callgrind',
                 '--callgrind-out-file=/dev/null', '--'] + command, stdin=stdin, stdout=subprocess.DEVNULL,
                stderr=subprocess.PIPE, env=env, check=True)
        os.remove(sample)
        refs = [line for line in result.stderr.decode().splitlines()
                if 'refs:' in line]
        count = int(refs[-1].split()[-1].replace(',', ''))
        print(f'{name:22} {count / 1e6:9.1f} million, '
              f'{count / len(data):6.1f} per byte')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build', nargs='?', default='build')
    parser.add_argument('--cache', default=accuracy.default_cache())
    parser.add_argument('--size', type=int, default=64, metavar='MB')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--group', default='all',
                        choices=['tuned', 'left-out', 'all'])
    parser.add_argument('--cpu', default='0',
                        help='the CPU of the pinned runs (default 0)')
    parser.add_argument('--before', metavar='PROGRAM')
    parser.add_argument('--instructions', type=int, default=0, metavar='MB')
    parser.add_argument('--keep', metavar='DIR')
    args = parser.parse_args()
    translitor = os.path.join(args.build, 'translitor', 'translitor')
    # The build keeps lat2cyr where it finds the build's word lists.
    lat2cyr = os.path.join(args.build, 'tree', 'bin', 'lat2cyr')
    for program in (translitor, lat2cyr):
        if not os.access(program, os.X_OK):
            sys.exit(f'{program} is not built')
    if not shutil.which('taskset'):
        sys.exit('taskset is not installed (Debian: util-linux)')

    kept = kept_lines(translitor, catalogue_pairs(args.cache, args.group))
    if not kept:
        sys.exit(f'no catalogue lines in {args.cache} '
                 '(bench/lat2cyr_accuracy.py --fetch)')
    size = args.size * 1000000
    lines = len(kept)
    latin_lines = [l for _, l in kept]
    texts = shapes(latin_lines)
    texts['cyrillic'] = b'\n'.join(c for c, _ in kept) + b'\n'

    directory = args.keep
    temporary = None
    if not directory:
        temporary = tempfile.TemporaryDirectory(
            dir='/dev/shm' if os.path.isdir('/dev/shm') else None)
        directory = temporary.name
    os.makedirs(directory, exist_ok=True)
    paths = {}
    for name, block in texts.items():
        paths[name] = os.path.join(directory, name + '.txt')
        with open(paths[name], 'wb') as f:
            f.write(repeated(block, size))
    # Free the text before the runs: the machine is shared.
    texts = kept = latin_lines = block = None
    output_path = os.path.join(directory, 'output')

    commands = [('translitor, Cyrillic', [translitor], 'cyrillic')]
    for option, text in (('', 'plain'), ('--po', 'po'), ('--xml', 'xml'),
                         ('--man', 'roff')):
        options = [option] if option else []
        label = f'lat2cyr {option}' if option else 'lat2cyr, plain'
        commands.append((label, [lat2cyr] + options, text))
        if args.before:
            commands.append(('  before', [args.before] + options, text))
    env = dict(os.environ, LC_ALL='C.UTF-8')
    print(f'{lines} catalogue lines ({args.group}), repeated; '
          f'best of {args.runs}; load average '
          + ' '.join(f'{x:.1f}' for x in os.getloadavg()))
    print(f'{"what":22} {"CPUs":>5} {"MB":>6} {"time":>8} {"MB/s":>7} '
          f'{"peak":>9} {"x translitor":>12} {"x plain":>8}')
    for label, prefix in ((args.cpu, ['taskset', '-c', args.cpu]),
                          ('all', [])):
        # Round by round, so that a burst of load falls on every command.
        best = {}
        for _ in range(args.runs):
            for name, command, text in commands:
                result = run_once(prefix + command, paths[text], output_path,
                                  env)
                key = (name, text)
                best[key] = min(best.get(key, result), result)
        yardstick = None
        plain = {}  # each program's time in plain mode
        for name, command, text in commands:
            seconds, peak = best[(name, text)]
            input_size = os.path.getsize(paths[text])
            if yardstick is None:
                yardstick = seconds
            if text == 'plain':
                plain[command[0]] = seconds
            to_plain = (f'{seconds / plain[command[0]]:8.2f}'
                        if text not in ('plain', 'cyrillic') else f'{"":8}')
            print(f'{name:22} {label:>5} {input_size / 1e6:6.1f} '
                  f'{seconds:7.3f}s {input_size / seconds / 1e6:7.0f} '
                  f'{peak / 1024:7.1f}MB {seconds / yardstick:12.2f} '
                  f'{to_plain}')
    if args.instructions:
        count_instructions(commands, paths, directory, args.instructions,
                           env, args.cpu)
    os.remove(output_path)
    if temporary:
        temporary.cleanup()


if __name__ == '__main__':
    main()

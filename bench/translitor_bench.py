#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed and memory of translitor next to cat and ICU's uconv.

    bench/translitor_bench.py [BUILD-DIR] [--translitor PATH] [--before PATH]
                              [--size MB] [--runs N] [--work DIR]
                              [--sample MB]

Generates three inputs of --size MB (default 64): dense Serbian Cyrillic
prose, English ASCII text and a mix of both, and writes them to files in
--work (default: a directory on /dev/shm, so that the disk plays no part).
Each program reads a file on standard input and writes a file, in the
C.UTF-8 locale. Prints, per input, the best wall time of --runs runs as
MB/s and the ratio to cat, taken pair by pair: cat and translitor run in
turn, and the median of the pairs' ratios is the ratio; with --before the
same for an earlier build, side by side; and the median user+sys CPU time
of each program, which threads raise while they cut the wall time. Then instructions per input byte
of the whole process from valgrind's callgrind on a --sample MB prefix
(default 8), the core alone (BUILD-DIR/bench/transliterate_core_bench) in
MB/s and instructions per byte, and the peak resident memory for inputs
with short lines and for one line of --size MB without a line end, in the
C.UTF-8 locale and in an ISO-8859-5 locale made with localedef; and for
one line of --no-ascii-size MB (default 1024) of Cyrillic letters without
a single ASCII byte, words joined by no-break spaces, and of the capitals
Љ, Њ and Џ alone, in C.UTF-8, and for such a line of --size MB in the
ISO-8859-5 locale: each on all CPUs and on one (taskset -c 0), where the
driver keeps to one thread. --peak-only measures the memory alone.
"""

import argparse
import os
import random
import re
import statistics
import shutil
import subprocess
import sys
import tempfile
import time

SERBIAN_WORDS = (
    "и у на је да се за од са не по из као што али када где само још већ "
    "човек жена дете земља град село река планина шума поље кућа школа "
    "љубав њива џак ђак ћерка чаша шешир жица ципела фабрика хлеб вода "
    "писмо књига песма прича језик ћирилица латиница говор народ држава "
    "Београд Нови Сад Ниш Крагујевац Србија Југославија Вук Караџић "
    "Ђорђе Љубица Његош Џон Ћирило Жарко Чедомир Шабац "
    "долази одлази пише чита говори мисли гледа слуша ради живи воли "
    "велики мали нови стари леп добар зао брз спор јак слаб "
    "данас сутра јуче увек никад понекад овде тамо одмах касније"
).split()

SERBIAN_CAPITALS = "ЉУБАВ ЊИВА ЏАК КЊИГА ЂУРЂЕВДАН ЋИРИЛИЦА ЖИВОТ ШАБАЦ".split()

ENGLISH_WORDS = (
    "the of and to in is was that for it with as his on be at by had are "
    "but from or have an they which one you were her all she there would "
    "their we him been has when who will more no if out so said what up "
    "its about into than them can only other new some could time these "
    "two may then do first any my now such like our over man me even most "
    "made after also did many before must through back years where much "
    "your way well down should because each just those people Mr how too "
    "little state good very make world still own see men work long get "
    "here between both life being under never day same another know while"
).split()


def sentences(rng, words, capitals, size):
    """Lines of about 70 bytes of sentences, up to size bytes in all."""
    parts = []
    total = 0
    line = []
    line_bytes = 0
    while total < size:
        count = rng.randint(4, 14)
        sentence = [rng.choice(words) for _ in range(count)]
        sentence[0] = sentence[0][:1].upper() + sentence[0][1:]
        if capitals and rng.random() < 0.2:
            sentence.insert(rng.randrange(count), rng.choice(capitals))
        text = " ".join(sentence) + rng.choice(".....,;!?")
        for word in text.split(" "):
            line.append(word)
            line_bytes += len(word.encode()) + 1
            if line_bytes >= 70:
                chunk = (" ".join(line) + "\n").encode()
                parts.append(chunk)
                total += len(chunk)
                line, line_bytes = [], 0
    text = b"".join(parts)
    return text[: text.rfind(b"\n", 0, size) + 1]


def make_inputs(work, size):
    rng = random.Random(2024)
    block = 1 << 20
    # A few MB of varied text, repeated: generation stays quick and the
    # text is not periodic at any scale the programs could notice.
    serbian = sentences(rng, SERBIAN_WORDS, SERBIAN_CAPITALS, 4 * block)
    english = sentences(rng, ENGLISH_WORDS, [], 4 * block)
    mixed_lines = []
    for s, e in zip(serbian.split(b"\n"), english.split(b"\n")):
        mixed_lines.append(s if rng.random() < 0.5 else e)
    mixed = b"\n".join(mixed_lines) + b"\n"
    inputs = {}
    for name, seed in (("serbian", serbian), ("english", english),
                       ("mixed", mixed)):
        path = os.path.join(work, name + ".txt")
        with open(path, "wb") as f:
            written = 0
            # Whole lines only, so that the file stays valid UTF-8.
            while written + len(seed) <= size:
                f.write(seed)
                written += len(seed)
            rest = seed[: seed.rfind(b"\n", 0, size - written) + 1]
            f.write(rest)
        inputs[name] = path
    # Lines of 8 MB each: peak memory must follow them, not the 64 MB.
    path = os.path.join(work, "long-lines.txt")
    words = serbian.replace(b"\n", b" ")
    line = (words * (8 * block // len(words) + 1))[: 8 * block - 1] + b"\n"
    with open(path, "wb") as f:
        for _ in range(max(1, size // (8 * block))):
            f.write(line)
    inputs["long-lines"] = path
    return inputs


def finished(process, command):
    """Waits for the process: its user+sys CPU seconds."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(" ".join(command) + " failed")
    return usage.ru_utime + usage.ru_stime


def timed(command, input_path, output_path, env):
    """Wall and CPU seconds of the program from file to file."""
    with open(input_path, "rb") as fin, open(output_path, "wb") as fout:
        start = time.perf_counter()
        cpu = finished(subprocess.Popen(command, stdin=fin, stdout=fout,
                                        env=env), command)
        return time.perf_counter() - start, cpu


def timed_into_pipe(command, input_path, env):
    """The program writing into a pipe that cat empties into /dev/null: for
    file-to-file copies cat uses copy_file_range and never touches the
    bytes, which no filter can do."""
    with open(input_path, "rb") as fin, open(os.devnull, "wb") as null:
        start = time.perf_counter()
        program = subprocess.Popen(command, stdin=fin, stdout=subprocess.PIPE,
                                   env=env)
        sink = subprocess.Popen(["cat"], stdin=program.stdout, stdout=null,
                                env=env)
        program.stdout.close()
        cpu = finished(program, command)
        if sink.wait() != 0:
            raise RuntimeError("cat failed")
        return time.perf_counter() - start, cpu


def best_time(command, input_path, output_path, env, runs):
    """The best wall time of runs, with the CPU time of that run."""
    if output_path is None:
        return min(timed_into_pipe(command, input_path, env)
                   for _ in range(runs))
    return min(timed(command, input_path, output_path, env)
               for _ in range(runs))


def instructions(command, input_path, env, work):
    out_file = os.path.join(work, "callgrind.out")
    with open(input_path, "rb") as fin:
        subprocess.run(["valgrind", "--tool=callgrind",
                        "--callgrind-out-file=" + out_file] + command,
                       stdin=fin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, check=True)
    with open(out_file) as f:
        for line in f:
            m = re.match(r"(summary|totals): (\d+)", line)
            if m:
                return int(m.group(2))
    raise RuntimeError("no totals in the callgrind output")


def peak_kib(command, input_path, env):
    """Peak resident set of the program, in KiB.

    A child forked from this Python process would inherit its high-water
    mark, so GNU time starts the program; without it, the program's own
    VmHWM is sampled until it ends (which may miss its last moments)."""
    time_program = "/usr/bin/time"
    with open(input_path, "rb") as fin:
        if os.access(time_program, os.X_OK):
            result = subprocess.run(
                [time_program, "-f", "%M"] + command, stdin=fin,
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                check=True)
            return int(result.stderr.split()[-1])
        process = subprocess.Popen(command, stdin=fin,
                                   stdout=subprocess.DEVNULL, env=env)
        peak = 0
        while process.poll() is None:
            try:
                with open(f"/proc/{process.pid}/status") as status:
                    for line in status:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
            time.sleep(0.005)
        return peak


def paired(commands, input_path, output_path, env, runs):
    """Best times of each command, the median ratio of each to the first,
    all run in turn so that a busy machine slows them alike, and the median
    user+sys CPU time of each."""
    times = [[] for _ in commands]
    cpus = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            seconds, cpu = best_time(command, input_path, output_path, env, 1)
            times[i].append(seconds)
            cpus[i].append(cpu)
    ratios = [statistics.median(t / c for t, c in zip(times[i], times[0]))
              for i in range(len(commands))]
    return ([min(t) for t in times], ratios,
            [statistics.median(c) for c in cpus])


def long_line(path, size):
    """One line of size bytes without a line end, of words whose Latin form
    is ASCII, so that ISO-8859-5 holds it both ways."""
    words = ("Љубав ЉУБАВ Њива КЊИГА ЈАНУАР Бук Зима текст љубав његов "
             "ЈАН, народ. ").encode()
    text = (words * (size // len(words) + 1))[:size]
    with open(path, "wb") as f:
        f.write(text[:text.rfind(b" ") + 1])


def no_ascii_line(path, size, capitals_only=False):
    """One line of size bytes or less without a single ASCII byte: words
    whose Latin form is ASCII, joined by no-break spaces, or the capitals
    with two forms alone."""
    if capitals_only:
        words = "ЉЊЏ".encode()
    else:
        words = "\u00a0".join("Љубав ЉУБАВ Њива КЊИГА ЈАНУАР Бук Зима текст "
                               "љубав његов народ".split()).encode()
        words += "\u00a0".encode()
    block = words * ((1 << 20) // len(words) + 1)
    block = block[: len(block) - len(block) % len(words)]
    with open(path, "wb") as f:
        written = 0
        while written + len(block) <= size:
            f.write(block)
            written += len(block)


def iso_8859_5_locale(work):
    """LOCPATH and the name of an ISO-8859-5 locale, or None."""
    locales = os.path.join(work, "locales")
    os.makedirs(locales, exist_ok=True)
    name = "bench.ISO-8859-5"
    result = subprocess.run(["localedef", "-i", "ru_RU", "-f", "ISO-8859-5",
                             os.path.join(locales, name)],
                            stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if not os.path.isdir(os.path.join(locales, name)):
        return None
    return locales, name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    parser.add_argument("build", nargs="?", default="build",
                        help="build directory (default: build)")
    parser.add_argument("--translitor", default=None,
                        help="the program (default: BUILD-DIR/translitor/"
                             "translitor)")
    parser.add_argument("--before", default=None,
                        help="an earlier build of the program, measured "
                             "side by side")
    parser.add_argument("--size", type=int, default=64)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sample", type=int, default=8)
    parser.add_argument("--work", default=None)
    parser.add_argument("--no-ascii-size", type=int, default=1024)
    parser.add_argument("--peak-only", action="store_true")
    args = parser.parse_args()

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = args.build if os.path.isabs(args.build) else os.path.join(
        root, args.build)
    translitor = args.translitor or os.path.join(build, "translitor",
                                                 "translitor")
    if not os.access(translitor, os.X_OK):
        sys.exit(f"{translitor} is not built; give BUILD-DIR or --translitor")
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = args.work or tempfile.mkdtemp(prefix="translitor-bench-", dir=shm)
    os.makedirs(work, exist_ok=True)
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    size = args.size << 20

    programs = [("cat", ["cat"]), ("translitor", [translitor])]
    if args.before:
        programs.append(("before", [args.before]))
    uconv = shutil.which("uconv", path=env["PATH"])
    if not uconv:
        print("uconv is not installed (Debian: icu-devtools); left out")

    print(f"translitor: {translitor}")
    if args.before:
        print(f"before: {args.before}")
    print(f"inputs: {args.size} MB each in {work}")
    inputs = make_inputs(work, size)
    output = os.path.join(work, "output")

    if not args.peak_only:
        for target, where in ((output, "input file to output file"),
                              (None, "input file into a pipe")):
            print(f"\nwall time, best of {args.runs}, {where}; x cat is the "
                  f"median of {args.runs} side-by-side pairs")
            print(f"{'input':<10} {'program':<11} {'seconds':>8} {'MB/s':>9} "
                  f"{'x cat':>7} {'cpu s':>7}   (cpu: median user+sys)")
            for name in ("serbian", "english", "mixed"):
                commands = [command for _, command in programs]
                best, ratios, cpus = paired(commands, inputs[name], target, env,
                                            args.runs)
                rows = list(zip([label for label, _ in programs], best, ratios,
                                cpus))
                if uconv and target is not None:
                    seconds, cpu = best_time([uconv, "-f", "utf-8", "-t", "utf-8",
                                              "-x", "Serbian-Latin/BGN"],
                                             inputs[name], target, env, 1)
                    rows.append(("uconv", seconds, seconds / best[0], cpu))
                for label, seconds, ratio, cpu in rows:
                    rate = os.path.getsize(inputs[name]) / 1e6 / seconds
                    print(f"{name:<10} {label:<11} {seconds:8.3f} {rate:9.1f} "
                          f"{ratio:7.2f} {cpu:7.3f}")

        core = os.path.join(build, "bench", "transliterate_core_bench")
        have_valgrind = shutil.which("valgrind", path=env["PATH"]) is not None
        if have_valgrind:
            print(f"\ninstructions per input byte, whole process "
                  f"(callgrind, first {args.sample} MB)")
            for name in ("serbian", "english", "mixed"):
                sample = os.path.join(work, name + ".sample")
                with open(inputs[name], "rb") as f, open(sample, "wb") as out:
                    out.write(f.read(args.sample << 20))
                nbytes = os.path.getsize(sample)
                for label, command in programs:
                    count = instructions(command, sample, env, work)
                    print(f"{name:<10} {label:<11} {count / nbytes:8.3f}")
        else:
            print("\nvalgrind is not installed; no instruction counts")

        if os.access(core, os.X_OK):
            print(f"\nthe core alone ({core}), blocks of 64 KiB")
            for kind in ("cyrillic", "mixed", "ascii"):
                line = subprocess.run([core, kind, str(args.size)],
                                      capture_output=True, text=True,
                                      check=True).stdout.strip()
                per_byte = ""
                if have_valgrind:
                    out_file = os.path.join(work, "core.callgrind")
                    subprocess.run(["valgrind", "--tool=callgrind",
                                    "--callgrind-out-file=" + out_file,
                                    "--toggle-collect=cyrillic_to_latin(*",
                                    core, kind, str(args.sample)],
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, check=True)
                    total = 0
                    with open(out_file) as f:
                        for text in f:
                            m = re.match(r"(summary|totals): (\d+)", text)
                            if m:
                                total = int(m.group(2))
                    nbytes = int(re.search(r"(\d+) bytes in", subprocess.run(
                        [core, kind, str(args.sample)], capture_output=True,
                        text=True, check=True).stdout).group(1))
                    per_byte = f", {total / nbytes:.2f} instructions per byte"
                print(f"{line}{per_byte}")

    print("\npeak resident memory (KiB)")
    if not os.access("/usr/bin/time", os.X_OK):
        print("(GNU time is not installed, Debian: time; sampled VmHWM)")
    one_line = os.path.join(work, "one-line.txt")
    long_line(one_line, size)
    cases = [("serbian", inputs["serbian"], env),
             ("one line", one_line, env)]
    no_ascii = os.path.join(work, "no-ascii.txt")
    no_ascii_line(no_ascii, args.no_ascii_size << 20)
    capitals = os.path.join(work, "capitals.txt")
    no_ascii_line(capitals, args.no_ascii_size << 20, capitals_only=True)
    cases += [("no ASCII", no_ascii, env), ("capitals ЉЊЏ", capitals, env)]
    iso = iso_8859_5_locale(work)
    if iso:
        locpath, locale = iso
        iso_env = {"PATH": env["PATH"], "LOCPATH": locpath, "LC_ALL": locale}
        for name, source in (("one line", one_line), ("no ASCII", None)):
            iso_line = os.path.join(work, name.replace(" ", "-") + ".iso")
            if source is None:
                source = os.path.join(work, "no-ascii-short.txt")
                no_ascii_line(source, size)
            with open(source, "rb") as f, open(iso_line, "wb") as out:
                out.write(f.read().decode().encode("iso-8859-5"))
            cases.append((name + ", ISO-8859-5", iso_line, iso_env))
    else:
        print("(localedef could not make an ISO-8859-5 locale; left out)")
    taskset = shutil.which("taskset", path=env["PATH"])
    if not taskset:
        print("(taskset is not installed, Debian: util-linux; one CPU left "
              "out)")
    for name, path, case_env in cases:
        longest = 0
        with open(path, "rb") as f:
            for text in f:
                longest = max(longest, len(text))
        for label, command in programs:
            placements = [("", command)]
            if taskset and label != "cat":
                placements.append((", 1 CPU", [taskset, "-c", "0"] + command))
            for where, placed in placements:
                peak = peak_kib(placed, path, case_env)
                print(f"{name:<22} {label + where:<17} {peak:9d}   (input "
                      f"{os.path.getsize(path) >> 10} KiB, longest line "
                      f"{longest} bytes)")
    if args.work is None:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

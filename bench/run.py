#!/usr/bin/env python3
"""Times runner-up beside `wc -l`, the floor and the iostream baseline on the same files.

Runs the programs alternated, pinned to one processor, checks that every
program prints the same answer, and prints median wall time, MB/s, ns per
rating, peak memory and the ratios. Besides the program as shipped (which runs
the fastest kernel this processor has), every kernel this processor has gets a
row of its own, run by the benchmark-only runner-up-with.

Each input is a shape and a size n (2^n ratings). A shape is
VALUES[-PADDING][-LAYOUT], as bench/gen.cpp writes it: VALUES int32 (the whole
range), elo (1000 to 3000, the shape of real rating lists), digit (0 to 9) or
small (-99 to 99); PADDING padded (40 zeros after the sign) or pad12 (the
magnitude in 12 digits); LAYOUT lines (one rating a line, the default),
spaced (16 a line, single spaces), tabs, crlf (one a line, each line ending in
"\r\n"), mixed (runs of whitespace) or packed (every rating signed, nothing
between them: +3-5-7...). elo-padded is 40 zeros, one a line.

The ratios: rows from a file against `wc -l < file`, rows through a pipe
(`cat file |`, with cat pinned to a processor of its own) against
`cat file | wc -l`.
The floor is what any reader that keeps the ratings pays before it parses:
`floor read` (read(2) over the file in the program's 256 KiB pieces, nothing
else) plus `floor populate` (the memory of the program's list for one half
of the 2^n ratings, at the width that the values need, got as its segments get
it: the second half goes into the first half's memory); rows from a file show
their time against it. Through a pipe reading alone is no
floor: a reader faster than cat finds less in the pipe at each read and makes
more of them (the row `floor read via pipe` shows what that costs), so pipe
rows have none.
The packed pipe rows (--pipe-packed, n = 20 by default): packed signed int32
text (int32-packed: -1861603860-1091859039+1908508304...) through a pipe
only, the program as shipped and avx2 against `cat file | wc -l`.
The start-up rows (--startup, 2000 runs by default): each round runs the
program that many times in a row on a six-byte file ("1\\n3 7\\n"), then
/bin/true and cat on it as often (the order rotated each round), and prints
each one's median time per run and the ratio x /bin/true: what a script
that answers many small brackets pays.
The targets (benchmark figures, never timed tests) are printed beside the
ratios they are set for.
Build first: cmake --workflow --preset bench

  bench/run.py                   # n = 20 and 24, ratings over the whole int32 range
  bench/run.py --targets         # the inputs that the targets name (n = 22 to 28)
  bench/run.py --targets --with-30   # and n = 30 with one-digit ratings (2 GiB of text)
  bench/run.py --sizes '' --shape elo-padded:20,22   # any shape at any n, and no int32
  bench/run.py --sizes '' --pipe-packed '' --runs 21  # only the start-up rows, 21 rounds
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIME = "/usr/bin/time"
VALUES = ("int32", "elo", "digit", "small")
PADDINGS = ("padded", "pad12")
LAYOUTS = ("lines", "spaced", "tabs", "crlf", "mixed", "packed")
# The forms of one rating a line, which share the targets of rating lists.
ONE_A_LINE = ("lines", "crlf")
# Bytes a stored rating takes: the program keeps each segment at the narrowest
# of 1, 2 or 4 bytes that holds its values.
WIDTH = {"int32": 4, "elo": 2, "digit": 1, "small": 1}
# The inputs that the targets name.
TARGET_INPUTS = [("int32", 24), ("elo", 24), ("elo-crlf", 24), ("digit", 28),
                 ("digit-packed", 22), ("elo-padded", 22)]
PORTABLE = "scalar"  # the kernel that every processor runs
TINY = b"1\n3 7\n"  # the start-up rows' input: its runner-up is participant 1


def parse_shape(shape):
    """VALUES and FORM of a shape; FORM is the padding and layout together
    (padded alone for 40 zeros one a line, as the targets name it)."""
    values, _, rest = shape.partition("-")
    padding, layout = "", rest or "lines"
    if rest.split("-")[0] in PADDINGS:
        padding, _, layout = rest.partition("-")
        layout = layout or "lines"
    if values not in VALUES or layout not in LAYOUTS or shape.endswith("-"):
        raise argparse.ArgumentTypeError(
            f"{shape!r}: a shape is VALUES[-PADDING][-LAYOUT], VALUES one of "
            f"{', '.join(VALUES)}, PADDING {' or '.join(PADDINGS)}, LAYOUT one of "
            f"{', '.join(LAYOUTS)}")
    if padding == "padded" and layout == "lines":
        return values, "padded"
    return values, f"{padding}-{layout}" if padding else layout


def shape_sizes(text):
    """SHAPE:N[,N...] as given to --shape."""
    shape, colon, sizes = text.partition(":")
    parse_shape(shape)
    if not colon:
        raise argparse.ArgumentTypeError(f"{text!r}: give SHAPE:N[,N...]")
    return [(shape, n) for n in sizes_list(sizes)]


def sizes_list(text):
    sizes = []
    for part in filter(None, text.split(",")):
        try:
            n = int(part)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{part!r} is not a number of rounds") from None
        if not 1 <= n <= 30:
            raise argparse.ArgumentTypeError(f"n = {n}: the rounds run from 1 to 30")
        sizes.append(n)
    return sizes


def generate(gen, data_dir, rounds, shape):
    path = os.path.join(data_dir, f"{shape}-{rounds}.txt")
    if not os.path.exists(path):
        print(f"generating {path}", file=sys.stderr)
        with open(path + ".tmp", "wb") as out:
            subprocess.run([gen, str(rounds), shape, "1"], stdout=out, check=True)
        os.rename(path + ".tmp", path)
    return path


def processor():
    """The processor's model name, a short form of it, and the SIMD sets that the kernels use."""
    name, flags = os.uname().machine, set()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key.strip() == "model name" and name == os.uname().machine:
                    name = value.strip()
                elif key.strip() == "flags" and not flags:
                    flags = set(value.split())
    except OSError:
        pass
    sets = [s for s in ("avx2", "avx512f", "avx512_vbmi2") if s in flags]
    short = re.sub(r"\((R|TM)\)|\bCPU\b|@.*|\d+-Core|Processor", "", name)
    short = " ".join(short.split())[:18] or os.uname().machine
    return f"{name} ({', '.join(sets) if sets else 'no AVX2'})", short


def pin(wanted, wanted_cat):
    """Pins this process, and so every program it starts, to one processor, and
    finds another one for the `cat` that feeds the pipe rows: a pipe's writer
    on the reader's own processor would run in turn with it, not beside it.

    Returns the two processors' numbers (None where there is none) and what
    was done, in words."""
    if not hasattr(os, "sched_setaffinity"):
        return None, None, "not pinned: this system cannot pin processes"
    allowed = sorted(os.sched_getaffinity(0))
    cpu = allowed[-1] if wanted is None else wanted
    try:
        os.sched_setaffinity(0, {cpu})
    except OSError as e:
        return None, None, f"not pinned: pinning to CPU {cpu} refused ({e.strerror})"
    others = [c for c in allowed if c != cpu]
    cat = wanted_cat if wanted_cat is not None else (others[-1] if others else None)
    if cat is None or cat == cpu:
        return cpu, None, f"pinned to CPU {cpu}, cat in the pipe rows on it too"
    try:  # tried here, so that the child's own try cannot fail
        os.sched_setaffinity(0, {cat})
    except OSError as e:
        return cpu, None, (f"pinned to CPU {cpu}, cat in the pipe rows on it too: pinning it "
                           f"to CPU {cat} was refused ({e.strerror})")
    finally:
        os.sched_setaffinity(0, {cpu})
    return cpu, cat, f"pinned to CPU {cpu}, cat in the pipe rows to CPU {cat}"


def run_once(argv, path, via_pipe, cat_cpu=None):
    """Wall time, peak RSS in bytes and stdout of one run with stdin from the file.

    Peak memory comes from GNU time when it is installed: a child's maxrss from
    wait4() would include this Python process's own, which the child keeps
    through exec."""
    stats = None
    if os.access(TIME, os.X_OK):
        stats = tempfile.NamedTemporaryFile(prefix="runner-up-bench-", delete=False)
        stats.close()
        argv = [TIME, "-f", "%M", "-o", stats.name] + argv
    with open(path, "rb") as data:
        start = time.perf_counter()
        if via_pipe:
            pin_cat = None if cat_cpu is None else lambda: os.sched_setaffinity(0, {cat_cpu})
            feeder = subprocess.Popen(["cat"], stdin=data, stdout=subprocess.PIPE,
                                      preexec_fn=pin_cat)
            proc = subprocess.Popen(argv, stdin=feeder.stdout, stdout=subprocess.PIPE)
            feeder.stdout.close()
        else:
            feeder = None
            proc = subprocess.Popen(argv, stdin=data, stdout=subprocess.PIPE)
        out = proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        if feeder is not None:
            feeder.wait()
    if status != 0:
        sys.exit(f"{argv} failed on {path} with status {status}")
    peak = usage.ru_maxrss * 1024
    if stats is not None:
        with open(stats.name) as f:
            peak = int(f.read().split()[-1]) * 1024
        os.unlink(stats.name)
    return elapsed, peak, out


def startup_rounds(programs, path, runs, rounds):
    """Median seconds per run of each program, started `runs` times in a row
    with stdin from path and stdout to /dev/null, over `rounds` rounds in
    turn. posix_spawn and waitpid alone, so that as little as can be of the
    time is this process's own."""
    times = {name: [] for name, _ in programs}
    actions = [(os.POSIX_SPAWN_OPEN, 0, path, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    for r in range(rounds):
        shift = r % len(programs)
        for name, argv in programs[shift:] + programs[:shift]:
            start = time.perf_counter()
            for _ in range(runs):
                pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
                _, status = os.waitpid(pid, 0)
                if status != 0:
                    sys.exit(f"{argv} failed on {path} with status {status}")
            times[name].append((time.perf_counter() - start) / runs)
    return {name: statistics.median(t) for name, t in times.items()}


def target(value, limit, stretch=None):
    """The value beside its target, and whether it is met."""
    text = f"{value:.2f} (target {limit:g}: {'met' if value <= limit else 'NOT met'}"
    if stretch is not None:
        text += f"; stretch {stretch:g}: {'met' if value <= stretch else 'not met'}"
    return text + ")"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"),
                        help="where the programs are (default build/bench)")
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "data"),
                        help="where the inputs are made and kept (default bench/data)")
    parser.add_argument("--runs", type=int, default=11, metavar="RUNS",
                        help="alternated runs of each program on each input (default 11)")
    parser.add_argument("--sizes", type=sizes_list, metavar="N[,N]", default=None,
                        help="n for int32 inputs (default 20,24, none with --targets; "
                        "may be empty)")
    parser.add_argument("--elo", type=sizes_list, metavar="N[,N]", default=[],
                        help="n for inputs of ratings from 1000 to 3000")
    parser.add_argument("--digit", type=sizes_list, metavar="N[,N]", default=[],
                        help="n for inputs of one-digit ratings")
    parser.add_argument("--packed", type=sizes_list, metavar="N[,N]", default=[],
                        help="n for packed signed one-digit ratings (digit-packed: +3-5-7...)")
    parser.add_argument("--padded", type=sizes_list, metavar="N[,N]", default=[],
                        help="n for ratings from 1000 to 3000 with 40 leading zeros (elo-padded)")
    parser.add_argument("--shape", type=shape_sizes, action="append", default=[],
                        metavar="SHAPE:N[,N]", help="inputs of any shape (may be repeated)")
    parser.add_argument("--targets", action="store_true",
                        help="the inputs that the targets name: " +
                        ", ".join(f"{s} n={n}" for s, n in TARGET_INPUTS))
    parser.add_argument("--with-30", action="store_true",
                        help="also n = 30 with one-digit ratings (no baseline: it needs > 24 GiB)")
    parser.add_argument("--runs-30", type=int, default=None, metavar="RUNS",
                        help="runs for n = 30 (default: as --runs)")
    parser.add_argument("--pin", type=int, default=None, metavar="CPU",
                        help="the processor to run on (default: the last one this process may "
                        "use); where pinning is refused the runs go unpinned, and say so")
    parser.add_argument("--pin-cat", type=int, default=None, metavar="CPU",
                        help="the processor for the cat that feeds the pipe rows (default: "
                        "another one that this process may use; the same as --pin runs the two "
                        "in turn)")
    parser.add_argument("--no-pin", action="store_true", help="run unpinned")
    parser.add_argument("--no-baseline", action="store_true",
                        help="leave out the iostream baseline (otherwise run up to n = 26)")
    parser.add_argument("--pipe-packed", type=sizes_list, metavar="N[,N]", default=[20],
                        help="n for packed signed int32 inputs (int32-packed) through a pipe "
                        "only (default 20; may be empty)")
    parser.add_argument("--startup", type=int, default=2000, metavar="RUNS",
                        help="runs in a row, each round, of the program, /bin/true and cat on a "
                        "six-byte file, for the start-up rows (default 2000; 0 leaves them out; "
                        "the rounds are --runs)")
    args = parser.parse_args()
    runs_30 = args.runs if args.runs_30 is None else args.runs_30
    if args.runs < 1 or runs_30 < 1:
        parser.error("the runs must be at least 1")
    if args.startup < 0:
        parser.error("--startup must be at least 0")

    program = os.path.join(args.build, "runner-up")
    baseline = os.path.join(args.build, "runner-up-baseline")
    gen = os.path.join(args.build, "runner-up-gen")
    with_kernel = os.path.join(args.build, "runner-up-with")
    floor = os.path.join(args.build, "runner-up-floor")
    for tool in (program, baseline, gen, with_kernel, floor):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: run cmake --workflow --preset bench")
    os.makedirs(args.data, exist_ok=True)
    kernels = subprocess.run([with_kernel, "--list"], capture_output=True, text=True,
                             check=True).stdout.split()
    shipped = kernels[-1]

    chosen = [("elo", n) for n in args.elo] + [("digit", n) for n in args.digit]
    chosen += [("digit-packed", n) for n in args.packed] + [("elo-padded", n) for n in args.padded]
    chosen += [i for group in args.shape for i in group]
    if args.targets:
        chosen += TARGET_INPUTS
    if args.with_30:
        chosen.append(("digit", 30))
    sizes = args.sizes if args.sizes is not None else ([] if args.targets else [20, 24])
    inputs = []
    for i in [("int32", n) for n in sizes] + chosen:
        if i not in inputs:
            inputs.append(i)
    # Inputs with the pipe rows only; one chosen otherwise has them already.
    pipe_only = [("int32-packed", n) for n in args.pipe_packed]
    pipe_only = [i for i in dict.fromkeys(pipe_only) if i not in inputs]
    inputs += pipe_only
    if not inputs and args.startup == 0:
        parser.error("no input chosen")

    cpu_name, cpu_short = processor()
    cpu, cat_cpu = None, None
    pinning = "not pinned (--no-pin)"
    if not args.no_pin:
        cpu, cat_cpu, pinning = pin(args.pin, args.pin_cat)
    where = f"{cpu_short} #{cpu}" if cpu is not None else f"{cpu_short} unpinned"

    rows = []
    verdicts = []
    for shape, rounds in inputs:
        values, form = parse_shape(shape)
        path = generate(gen, args.data, rounds, shape)
        size = os.path.getsize(path)
        ratings = 1 << rounds
        populate = [floor, "populate", str(ratings), str(WIDTH[values])]
        populate_name = f"floor populate {WIDTH[values]} B"
        # name, argv, through a pipe, kernel
        contenders = [("runner-up < file", [program], False, shipped),
                      ("runner-up via pipe", [program], True, shipped)]
        for k in kernels:
            contenders.append((f"{k} < file", [with_kernel, k], False, k))
            if k == "avx2":  # its targets hold through a pipe too
                contenders.append((f"{k} via pipe", [with_kernel, k], True, k))
        contenders += [("wc -l < file", ["wc", "-l"], False, "-"),
                       ("cat | wc -l", ["wc", "-l"], True, "-"),
                       ("floor read < file", [floor, "read"], False, "-"),
                       ("floor read via pipe", [floor, "read"], True, "-"),
                       (populate_name, populate, False, "-")]
        if rounds <= 26 and not args.no_baseline:
            contenders.append(("baseline < file", [baseline], False, "-"))
        only_pipe = (shape, rounds) in pipe_only
        if only_pipe:
            contenders = [c for c in contenders if c[2] and not c[0].startswith("floor")]
        times = {name: [] for name, _, _, _ in contenders}
        peaks = {name: 0 for name, _, _, _ in contenders}
        answers = {}
        runs = runs_30 if rounds == 30 else args.runs
        for run in range(runs):
            # Alternated, and rotated so that no program always runs right
            # after the same one (a large process's exit leaves the next run
            # memory that the hypervisor must back again).
            shift = run % len(contenders)
            for name, argv, via_pipe, _ in contenders[shift:] + contenders[:shift]:
                elapsed, peak, out = run_once(argv, path, via_pipe, cat_cpu)
                times[name].append(elapsed)
                peaks[name] = max(peaks[name], peak)
                if name.startswith("floor read") and int(out) != size:
                    sys.exit(f"{name} read {int(out)} bytes of {size} in {path}")
                if not name.startswith(("wc", "cat", "floor")):
                    answers.setdefault(name, set()).add(out)
        outs = set().union(*answers.values())
        if len(outs) != 1:
            sys.exit(f"the programs disagree on {path}: {answers}")
        answer = outs.pop().decode().strip()

        m = {name: statistics.median(t) for name, t in times.items()}
        wc = {False: m.get("wc -l < file"), True: m["cat | wc -l"]}
        floor_time = None if only_pipe else m["floor read < file"] + m[populate_name]
        label = f"n={rounds} {shape}"
        for name, _, via_pipe, kernel in contenders:
            rows.append({
                "input": f"{label} ({size / 1e6:.0f} MB)",
                "program": name,
                "kernel": kernel,
                "median_s": m[name],
                "mb_s": size / m[name] / 1e6,
                "ns_rating": m[name] / ratings * 1e9,
                "peak_mib": peaks[name] / 2**20,
                "bytes_per": peaks[name] / ratings,
                "vs_baseline": m["baseline < file"] / m[name] if "baseline < file" in m else None,
                "vs_wc": m[name] / wc[via_pipe],
                "vs_floor": None if via_pipe else m[name] / floor_time,
            })
        if only_pipe:
            lines = []
            for who, kernel in (("runner-up", shipped), ("avx2", "avx2")):
                if f"{who} via pipe" in m:
                    x = m[f"{who} via pipe"] / wc[True]
                    text = target(x, 1.0) if who == "runner-up" and rounds == 24 else f"{x:.2f}"
                    lines.append(f"{who} ({kernel}): via pipe x cat | wc -l {text}")
            verdicts.append((label, answer, lines))
            continue

        budget = 4.5 * ratings + 8 * 2**20
        lines = []
        # Every input: the program as shipped and avx2 against wc -l and the floor.
        for who, kernel in (("runner-up", shipped), ("avx2", "avx2")):
            if f"{who} < file" not in m:
                continue
            file_t, pipe_t = m[f"{who} < file"], m[f"{who} via pipe"]
            file_x, pipe_x = file_t / wc[False], pipe_t / wc[True]
            if values == "int32" and form == "lines" and rounds == 24 and who == "avx2":
                # The goals are 4 and 0.8; 3.5 and 0.7 leave them a margin.
                file_text, pipe_text = target(file_x, 3.5), target(pipe_x, 0.7)
            elif values == "int32" and form == "lines" and rounds == 24:
                file_text, pipe_text = target(file_x, 4, 3.5), target(pipe_x, 0.8)
            elif form == "packed" and rounds == 24:
                file_text = target(file_x, 4)
                pipe_text = target(pipe_x, 1.0) if who == "runner-up" else f"{pipe_x:.2f}"
            elif values == "elo" and form in ONE_A_LINE and rounds == 24:
                file_text, pipe_text = target(file_x, 3.5, 3), f"{pipe_x:.2f}"
            elif values == "digit" and form == "lines" and rounds in (28, 30) and who == "avx2":
                file_text, pipe_text = target(file_x, 4), f"{pipe_x:.2f}"
            else:
                file_text, pipe_text = f"{file_x:.2f}", f"{pipe_x:.2f}"
            peak = max(peaks[f"{who} < file"], peaks[f"{who} via pipe"])
            lines.append(f"{who} ({kernel}): x wc -l {file_text}; via pipe x cat | wc -l "
                         f"{pipe_text}; x floor {file_t / floor_time:.2f}; "
                         f"peak {peak / 2**20:.1f} MiB of "
                         f"{budget / 2**20:.1f} MiB allowed")
        # The portable kernel, where it has targets of its own.
        if f"{PORTABLE} < file" in m and form in ONE_A_LINE:
            x = m[f"{PORTABLE} < file"] / wc[False]
            if values == "elo" and rounds == 24:
                lines.append(f"{PORTABLE}: x wc -l {target(x, 3.5)}")
            elif values == "int32" and rounds == 24:
                lines.append(f"{PORTABLE}: x wc -l {target(x, 6)}")
            elif values == "digit" and rounds in (28, 30):
                lines.append(f"{PORTABLE}: x wc -l {target(x, 8, 6)}")
        # Packed and zero-padded: no SIMD kernel slower than the portable one
        # (at n = 22); SSE4.1 on any shape no slower than it beyond the noise.
        if f"{PORTABLE} < file" in m:
            portable = m[f"{PORTABLE} < file"]
            for who in ["runner-up"] + [k for k in kernels if k != PORTABLE]:
                if form in ONE_A_LINE and who != "sse4.1":
                    continue
                x = m[f"{who} < file"] / portable
                kernel = shipped if who == "runner-up" else who
                if who == "sse4.1":
                    text = target(x, 1.05)
                else:
                    text = target(x, 1.0) if rounds == 22 else f"{x:.2f}"
                lines.append(f"{who} ({kernel}): x {PORTABLE} {text}")
        verdicts.append((label, answer, lines))

    startup = None
    if args.startup > 0:
        tiny = os.path.join(args.data, "tiny.txt")
        if not os.path.exists(tiny):
            with open(tiny, "wb") as f:
                f.write(TINY)
        with open(tiny, "rb") as f:
            answer = subprocess.run([program], stdin=f, capture_output=True, check=True).stdout
        if answer != b"1\n":
            sys.exit(f"{program} answers {answer!r} on {tiny}, not 1")
        true, cat = shutil.which("true") or "/bin/true", shutil.which("cat") or "/bin/cat"
        startup = startup_rounds([("runner-up < tiny", [program]), ("/bin/true < tiny", [true]),
                                  ("cat < tiny", [cat])], tiny, args.startup, args.runs)

    runs_text = f"{args.runs} alternated runs each"
    if any(n == 30 for _, n in inputs) and runs_30 != args.runs:
        runs_text += f" ({runs_30} for n=30)"
    print(f"runner-up benchmark: {runs_text}, medians; {os.cpu_count()} CPUs, {pinning}; "
          f"Linux {os.uname().release}")
    print(f"processor: {cpu_name}; the program as shipped runs the {shipped} kernel")
    w = max(len("processor"), len(where))
    if rows:
        print("x wc -l: rows from a file against wc -l < file, rows via pipe against "
              "cat file | wc -l; x floor (rows from a file): against floor read < file + "
              "floor populate")
        header = (f"{'input':<29} {'program':<20} {'processor':<{w}} {'kernel':<7} "
                  f"{'median s':>9} {'MB/s':>7} {'ns/rating':>9} {'peak MiB':>9} "
                  f"{'B/rating':>8} {'x baseline':>10} {'x wc -l':>8} {'x floor':>8}")
        print(header)
        print("-" * len(header))
    for r in rows:
        vs_b = f"{r['vs_baseline']:.1f}" if r["vs_baseline"] is not None else "-"
        vs_f = f"{r['vs_floor']:.2f}" if r["vs_floor"] is not None else "-"
        print(f"{r['input']:<29} {r['program']:<20} {where:<{w}} {r['kernel']:<7} "
              f"{r['median_s']:>9.4f} {r['mb_s']:>7.0f} {r['ns_rating']:>9.2f} "
              f"{r['peak_mib']:>9.1f} {r['bytes_per']:>8.2f} {vs_b:>10} {r['vs_wc']:>8.2f} "
              f"{vs_f:>8}")
    if startup is not None:
        print()
        print(f"start-up: {args.startup} runs in a row on a {len(TINY)}-byte file, "
              f"{args.runs} rounds in turn, medians of the time per run")
        header = (f"{'program':<20} {'processor':<{w}} {'kernel':<7} {'per run us':>10} "
                  f"{'x /bin/true':>11}")
        print(header)
        print("-" * len(header))
        true_s = startup["/bin/true < tiny"]
        for name, per_run in startup.items():
            kernel = shipped if name.startswith("runner-up") else "-"
            print(f"{name:<20} {where:<{w}} {kernel:<7} {per_run * 1e6:>10.1f} "
                  f"{per_run / true_s:>11.2f}")
    print()
    for label, answer, lines in verdicts:
        print(f"{label}: answer {answer}; {cpu_short}, {pinning}")
        for line in lines:
            print(f"  {line}")
    if startup is not None:
        x = startup["runner-up < tiny"] / true_s
        print(f"start-up ({len(TINY)}-byte file): answer 1; {cpu_short}, {pinning}")
        print(f"  runner-up ({shipped}): x /bin/true {target(x, 1.3)}; x cat "
              f"{startup['runner-up < tiny'] / startup['cat < tiny']:.2f}")


if __name__ == "__main__":
    main()

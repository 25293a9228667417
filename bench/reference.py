#!/usr/bin/env python3
"""Times a reference commit against the work tree's build on the shape matrix.

The reference (a commit, tag or branch) is exported with `git archive` into
build/reference/COMMIT/ and built there with the bench preset, once. Both
sides read the same inputs, made by the work tree's generator (bench/data/,
as bench/run.py makes them). For every cell and every kernel that both
builds have, runner-up-with KERNEL runs old and new in turn, the order
swapped each round, pinned to one processor; each round gives new/old, and
the row shows the median of those ratios and their spread (min-max). Below
1 the work tree is faster. Both sides must print the same answer.

  bench/reference.py 515a702 --cells elo-spaced --kernels scalar,sse4.1
  bench/reference.py 72e51af --n 20 --rounds 11       # every cell, every kernel
Build the work tree first: cmake --workflow --preset bench
"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import counts  # noqa: E402  (the matrix of cells)
import inputs  # noqa: E402  (the inputs and the command line)
import timing  # noqa: E402  (the processor's name, pinning)

ROOT = inputs.ROOT


def git(*argv):
    return subprocess.run(["git", "-C", ROOT, *argv], capture_output=True, text=True,
                          check=True).stdout.strip()


def build_reference(commit, jobs):
    """The reference's bench build, made from `git archive` once: its directory."""
    source = os.path.join(ROOT, "build", "reference", commit[:12])
    build = os.path.join(source, "build", "bench")
    if os.access(os.path.join(build, "runner-up-with"), os.X_OK):
        return build
    os.makedirs(source, exist_ok=True)
    print(f"reference: exporting {commit[:12]} into {source} and building it", file=sys.stderr)
    archive = subprocess.Popen(["git", "-C", ROOT, "archive", commit], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", source], stdin=archive.stdout, check=True)
    if archive.wait() != 0:
        sys.exit(f"git archive {commit} failed")
    quiet = {"stdout": subprocess.DEVNULL, "cwd": source, "check": True}
    subprocess.run(["cmake", "--preset", "bench"], **quiet)
    subprocess.run(["cmake", "--build", "--preset", "bench", "--parallel", str(jobs),
                    "--target", "runner-up-with"], **quiet)
    return build


def kernels_of(build):
    return subprocess.run([os.path.join(build, "runner-up-with"), "--list"], capture_output=True,
                          text=True, check=True).stdout.split()


def timed(argv, path):
    """Seconds of one run with stdin from path, and its output (None if it failed)."""
    with open(path, "rb") as data:
        start = time.perf_counter()
        proc = subprocess.run(argv, stdin=data, capture_output=True, check=False)
        elapsed = time.perf_counter() - start
    return elapsed, proc.stdout if proc.returncode == 0 else None


def series(old, new, path, rounds):
    """Median old and new seconds and the per-round ratios new/old, in
    alternated rounds; None where the two print different answers."""
    times = {"old": [], "new": []}
    answers = set()
    for r in range(rounds):
        order = [("old", old), ("new", new)] if r % 2 == 0 else [("new", new), ("old", old)]
        for side, argv in order:
            elapsed, out = timed(argv, path)
            times[side].append(elapsed)
            answers.add(out)
    if len(answers) != 1 or None in answers:
        return None
    ratios = [n / o for n, o in zip(times["new"], times["old"])]
    return statistics.median(times["old"]), statistics.median(times["new"]), ratios


def chosen_cells(text):
    """The cells named (VALUES-LAYOUT, comma-separated), or all of them."""
    if not text:
        return counts.MATRIX
    by_name = {f"{v}-{lay}": (v, lay) for v, lay in counts.MATRIX}
    cells = []
    for name in text.split(","):
        if name not in by_name:
            sys.exit(f"no cell {name!r}; the cells: {', '.join(by_name)}")
        cells.append(by_name[name])
    return cells


def main():
    parser = inputs.parser(__doc__, "bench", "the work tree's build (default build/bench)")
    parser.add_argument("reference", help="the commit or tag to compare with")
    inputs.add_data(parser)
    parser.add_argument("--n", type=int, default=22, help="2^n ratings a cell (default 22)")
    parser.add_argument("--rounds", type=int, default=11, help="rounds a row (default 11)")
    parser.add_argument("--cells", default="", help="VALUES-LAYOUT,... (default every cell)")
    parser.add_argument("--kernels", default="", help="K,... (default every kernel both have)")
    parser.add_argument("--pin", type=int, default=None, metavar="CPU",
                        help="the processor (default the last one this process may use)")
    parser.add_argument("--jobs", type=int, default=6, help="build jobs (default 6)")
    args = parser.parse_args()

    commit = git("rev-parse", "--verify", f"{args.reference}^{{commit}}")
    old_build = build_reference(commit, args.jobs)
    both = [k for k in kernels_of(args.build) if k in kernels_of(old_build)]
    kernels = [k for k in both if k in args.kernels.split(",")] if args.kernels else both
    if not kernels:
        sys.exit(f"no kernel both builds have among {args.kernels!r} (both have {both})")
    cells = chosen_cells(args.cells)
    os.makedirs(args.data, exist_ok=True)
    gen = os.path.join(args.build, "runner-up-gen")
    paths = {cell: inputs.generate(gen, args.data, args.n, f"{cell[0]}-{cell[1]}")
             for cell in cells}
    cpu, _, pinning = timing.pin(args.pin, None)  # no pipe rows here: its cat unused
    if cpu is None:
        sys.exit(f"reference.py: {pinning}")
    head = git("rev-parse", "--short=12", "HEAD")
    dirty = " with changes" if git("status", "--porcelain", "--untracked-files=no") else ""
    print(f"reference {args.reference} ({commit[:12]}) against the work tree ({head}{dirty}, "
          f"{os.path.relpath(args.build, ROOT)}); {timing.processor()[0]}; pinned to CPU {cpu} (as taskset -c {cpu}); "
          f"n = {args.n}, {args.rounds} alternated rounds a row")
    print(f"{'values':<13} {'layout':<7} {'kernel':<7} {'old s':>8} {'new s':>8} "
          f"{'new/old':>8} {'min-max':>12}")
    failed = False
    for cell in cells:
        for k in kernels:
            got = series([os.path.join(old_build, "runner-up-with"), k],
                         [os.path.join(args.build, "runner-up-with"), k], paths[cell],
                         args.rounds)
            if got is None:
                print(f"{cell[0]:<13} {cell[1]:<7} {k:<7} the two answer differently, or fail")
                failed = True
                continue
            old_s, new_s, ratios = got
            print(f"{cell[0]:<13} {cell[1]:<7} {k:<7} {old_s:8.4f} {new_s:8.4f} "
                  f"{statistics.median(ratios):8.3f} {min(ratios):5.3f}-{max(ratios):5.3f}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

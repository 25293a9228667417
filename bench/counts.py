#!/usr/bin/env python3
r"""Instructions a rating for every cell of the shape matrix, counted under valgrind.

A cell is a kind of values (int32, elo, digit, small; padded with 40 zeros or
to 12 digits) in a layout (one a line, 16 a line with spaces or tabs, "\r\n",
mixed whitespace, packed signs), made by runner-up-gen from a seed. Each
kernel that valgrind can run (scalar, sse4.1, avx2; it cannot run AVX-512) is
forced with runner-up-with and counted with cachegrind (total Ir); the same
kernel on a six-byte input is subtracted, and the rest divided by 2^n. Every
kernel this processor has (avx512 too, natively) must print the same answer on
a cell, and cells of the same ratings in other layouts or paddings the same
answer again.

  bench/counts.py            # recount, and fail on a rise above bench/instruction-counts.tsv
  bench/counts.py --update   # recount and rewrite the baseline (a commit that says why)
  bench/counts.py --table    # the baseline as a Markdown table, for doc/performance.md

A cell fails when it rises by more than 2% of its baseline or by more than
0.5 instructions a rating, whichever is more; every cell that moved is
printed, up or down. Build first: cmake --preset ci-gcc && cmake --build
--preset ci-gcc (the baseline's build; counts from another build or compiler
are not comparable).
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inputs  # noqa: E402  (beside this file: the shapes and the generator)
from inputs import LAYOUTS, ROOT  # noqa: E402

BASELINE = os.path.join(ROOT, "bench", "instruction-counts.tsv")
COUNTED = ("scalar", "sse4.1", "avx2")  # what valgrind runs; AVX-512 it cannot
HEADER = ("values", "layout", "kernel", "instructions_per_rating")
# Padded numbers as people pad them: fixed-width columns or a line each.
PADDED = [("elo-padded", "lines"), ("elo-padded", "spaced"), ("int32-padded", "lines"),
          ("int32-pad12", "lines"), ("int32-pad12", "spaced"), ("int32-pad12", "crlf")]
MATRIX = [(v, lay) for v in ("int32", "elo", "digit", "small") for lay in LAYOUTS] + PADDED
RISE_SHARE = 0.02
RISE_FLOOR = 0.5  # instructions a rating: the allowance of cells of a few


def allowance(old):
    return max(old * RISE_SHARE, RISE_FLOOR)


def answer_group(values, layout):
    """Cells with the same ratings share a group, and so their runner-up:
    padding and layout change the text alone, except that packed elo and digit
    ratings take random signs."""
    base = values.split("-")[0]
    return f"{base}-packed" if layout == "packed" and base in ("elo", "digit") else base


def run(argv, stdin_path):
    with open(stdin_path, "rb") as data:
        proc = subprocess.run(argv, stdin=data, capture_output=True, check=False)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(argv)} < {stdin_path} failed with status {proc.returncode}: "
                 f"{proc.stderr.decode(errors='replace').strip()}")
    return proc.stdout


def valgrind_count(with_kernel, kernel, path, work):
    """Total instructions of runner-up-with KERNEL < path, and what it printed."""
    fd, out_file = tempfile.mkstemp(dir=work, prefix="cachegrind-")
    os.close(fd)
    stdout = run(["valgrind", "--tool=cachegrind", "--cache-sim=no", "--branch-sim=no",
                  f"--cachegrind-out-file={out_file}", with_kernel, kernel],
                 path)
    with open(out_file) as f:
        summary = re.search(r"^summary: (\d+)", f.read(), re.MULTILINE)
    os.unlink(out_file)
    if summary is None:
        sys.exit(f"cachegrind wrote no summary for {kernel} on {path}")
    return int(summary.group(1)), stdout


def generate(gen, work, n, seed):
    paths = {}
    for values, layout in MATRIX:
        shape = f"{values}-{layout}"
        paths[(values, layout)] = os.path.join(work, f"{shape}-{n}.txt")
        inputs.write(gen, n, shape, seed, paths[(values, layout)])
    return paths, inputs.tiny(work)


def measure(build, n, seed, jobs):
    """Instructions a rating of every cell and counted kernel, and every
    disagreement between answers, in words."""
    gen = os.path.join(build, "runner-up-gen")
    with_kernel = os.path.join(build, "runner-up-with")
    native = run([with_kernel, "--list"], os.devnull).decode().split()
    missing = [k for k in COUNTED if k not in native]
    if missing:
        sys.exit(f"this processor lacks {', '.join(missing)}: it cannot count every cell")
    with tempfile.TemporaryDirectory(prefix="runner-up-counts-") as work:
        paths, tiny = generate(gen, work, n, seed)
        jobs_list = [(cell, k) for cell in MATRIX for k in COUNTED] + [(None, k) for k in COUNTED]
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = {job: pool.submit(valgrind_count, with_kernel, job[1],
                                        tiny if job[0] is None else paths[job[0]], work)
                       for job in jobs_list}
            counted = {job: f.result() for job, f in futures.items()}
        answers = {cell: {f"{k} (valgrind)": counted[(cell, k)][1] for k in COUNTED}
                   for cell in MATRIX}
        for cell in MATRIX:
            answers[cell].update({k: run([with_kernel, k], paths[cell]) for k in native})
    startup = {k: counted[(None, k)][0] for k in COUNTED}
    per_rating = {(*cell, k): (counted[(cell, k)][0] - startup[k]) / 2**n
                  for cell in MATRIX for k in COUNTED}
    return per_rating, disagreements(answers)


def disagreements(answers):
    """answers: cell -> {who: stdout}. Kernels that differ on a cell, and
    cells of one group that differ from each other."""
    problems, groups = [], {}
    for (values, layout), outs in answers.items():
        if len(set(outs.values())) != 1:
            said = ", ".join(f"{who} {out.decode().strip()!r}" for who, out in sorted(outs.items()))
            problems.append(f"{values} {layout}: the kernels disagree: {said}")
            continue
        groups.setdefault(answer_group(values, layout), {})[(values, layout)] = \
            next(iter(outs.values()))
    for group, cells in sorted(groups.items()):
        if len(set(cells.values())) != 1:
            said = ", ".join(f"{v} {lay} {out.decode().strip()!r}"
                             for (v, lay), out in sorted(cells.items()))
            problems.append(f"{group}: the same ratings, other answers by layout: {said}")
    return problems


def compare(baseline, current):
    """The cells that moved, as (key, old, new, failed), and the cells that
    only one side has, in words."""
    moved, unmatched = [], []
    for key in sorted(set(baseline) | set(current)):
        if key not in current:
            unmatched.append(f"{' '.join(key)}: in the baseline, not in the matrix")
        elif key not in baseline:
            unmatched.append(f"{' '.join(key)}: not in the baseline")
        elif round(current[key], 3) != baseline[key]:
            old, new = baseline[key], current[key]
            moved.append((key, old, new, round(new - old, 3) > round(allowance(old), 3)))
    return moved, unmatched


def compiler(build):
    """The build's C++ compiler, as its --version names it."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        found = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.+)$", f.read(), re.MULTILINE)
    path = found.group(1) if found else "c++"
    version = subprocess.run([path, "--version"], capture_output=True, text=True, check=True)
    return version.stdout.splitlines()[0]


def valgrind_version():
    return subprocess.run(["valgrind", "--version"], capture_output=True, text=True,
                          check=True).stdout.strip()


def read_baseline(path):
    """The baseline's settings (the '# key: value' lines) and its rows."""
    meta, rows = {}, {}
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            setting = re.match(r"# ([a-z]+): (.*)$", line)
            if setting:
                meta[setting.group(1)] = setting.group(2)
            elif line.startswith("#"):
                continue
            elif line and tuple(line.split("\t")) != HEADER:
                values, layout, kernel, count = line.split("\t")
                rows[(values, layout, kernel)] = float(count)
    return meta, rows


def write_baseline(path, meta, rows):
    with open(path, "w") as f:
        f.write("# Instructions a rating: cachegrind's total Ir of runner-up-with KERNEL on the\n"
                "# cell's input, less the same kernel's on a six-byte input, over 2^n.\n"
                "# avx512 is not counted: valgrind cannot run AVX-512 code.\n"
                "# Rewritten by bench/counts.py --update; checked by .ci/run counts.\n")
        for key, value in meta.items():
            f.write(f"# {key}: {value}\n")
        f.write("\t".join(HEADER) + "\n")
        for (values, layout, kernel), count in rows.items():
            f.write(f"{values}\t{layout}\t{kernel}\t{count:.3f}\n")


def report(moved, unmatched):
    """Prints the cells that moved; whether any failed."""
    for (values, layout, kernel), old, new, failed in moved:
        verdict = f"FAIL, above {old + allowance(old):.3f}" if failed else \
            ("up, within the allowance" if new > old else "down")
        print(f"  {values:<13} {layout:<7} {kernel:<7} {old:9.3f} -> {new:9.3f} "
              f"({(new - old) / old:+.1%}): {verdict}")
    for line in unmatched:
        print(f"  {line}")
    return any(m[3] for m in moved) or bool(unmatched)


def table(meta, rows):
    """The baseline as a Markdown table: a row a cell, a column a kernel."""
    lines = [f"| values | layout | {' | '.join(COUNTED)} |", "|---|---|" + "---:|" * len(COUNTED)]
    cells = dict.fromkeys((v, lay) for v, lay, _ in rows)
    for v, lay in cells:
        counted = " | ".join(f"{rows[(v, lay, k)]:.1f}" for k in COUNTED)
        lines.append(f"| {v} | {lay} | {counted} |")
    lines.append(f"\nn = {meta['n']}, seed {meta['seed']}, build {meta['build']}, "
                 f"{meta['compiler']}, {meta['valgrind']}; avx512 not counted (valgrind "
                 "cannot run AVX-512).")
    return "\n".join(lines)


def main():
    parser = inputs.parser(__doc__, "ci-gcc",
                           "where runner-up-gen and runner-up-with are (default build/ci-gcc)")
    parser.add_argument("--baseline", default=BASELINE, help="default bench/instruction-counts.tsv")
    parser.add_argument("--update", action="store_true", help="rewrite the baseline")
    parser.add_argument("--n", type=int, default=18,
                        help="2^n ratings a cell, with --update (default 18; a check "
                        "takes the baseline's)")
    parser.add_argument("--jobs", type=int, default=2, help="valgrinds at a time (default 2)")
    parser.add_argument("--table", action="store_true",
                        help="print the baseline as a Markdown table, and count nothing")
    args = parser.parse_args()
    if args.table:
        print(table(*read_baseline(args.baseline)))
        return 0

    meta, baseline = ({}, {}) if args.update else read_baseline(args.baseline)
    n = args.n if args.update else int(meta["n"])
    seed = 1 if args.update else int(meta["seed"])
    build_compiler = compiler(args.build)
    if not args.update and meta.get("compiler") != build_compiler:
        print(f"counts: warning: the baseline was counted from {meta.get('compiler')}, "
              f"this build from {build_compiler}")
    current, problems = measure(args.build, n, seed, args.jobs)
    for line in problems:
        print(f"counts: {line}")
    if args.update:
        write_baseline(args.baseline, {"n": n, "seed": seed, "build": os.path.basename(
            os.path.normpath(args.build)), "compiler": build_compiler,
            "valgrind": valgrind_version()}, current)
        print(f"counts: wrote {len(current)} cells, n = {n}, to {args.baseline}")
        return 1 if problems else 0
    moved, unmatched = compare(baseline, current)
    print(f"counts: {len(current)} cells at n = {n}, {len(moved)} moved")
    failed = report(moved, unmatched)
    if failed or problems:
        print("counts: FAILED (a rise that is meant is a commit of bench/counts.py --update "
              "that says why)")
        return 1
    if any(m[2] < m[1] for m in moved):
        print("counts: cells fell: bench/counts.py --update tightens the gate")
    return 0


if __name__ == "__main__":
    sys.exit(main())

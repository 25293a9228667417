#!/usr/bin/env python3
r"""Times runner-up beside `wc -l`, the floor and the iostream baseline on the same files.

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
program that many times in a row on a six-byte file ("1\n3 7\n"), then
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
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inputs  # noqa: E402  (beside this file: the shapes and the files)
import report  # noqa: E402  (the tables and the targets)
import timing  # noqa: E402  (the runs)


def arguments():
    """The parsed options, with runs_30 settled, and the parser for later errors."""
    parser = inputs.parser(__doc__, "bench", "where the programs are (default build/bench)")
    inputs.add_data(parser)
    parser.add_argument("--runs", type=int, default=11, metavar="RUNS",
                        help="alternated runs of each program on each input (default 11)")
    parser.add_argument("--sizes", type=inputs.sizes_list, metavar="N[,N]", default=None,
                        help="n for int32 inputs (default 20,24, none with --targets; "
                        "may be empty)")
    for flag, what in (("--elo", "inputs of ratings from 1000 to 3000"),
                       ("--digit", "inputs of one-digit ratings"),
                       ("--packed", "packed signed one-digit ratings (digit-packed: +3-5-7...)"),
                       ("--padded", "ratings from 1000 to 3000 with 40 leading zeros "
                        "(elo-padded)")):
        parser.add_argument(flag, type=inputs.sizes_list, metavar="N[,N]", default=[],
                            help=f"n for {what}")
    parser.add_argument("--shape", type=inputs.shape_sizes, action="append", default=[],
                        metavar="SHAPE:N[,N]", help="inputs of any shape (may be repeated)")
    parser.add_argument("--targets", action="store_true",
                        help="the inputs that the targets name: " +
                        ", ".join(f"{s} n={n}" for s, n in inputs.TARGET_INPUTS))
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
    parser.add_argument("--pipe-packed", type=inputs.sizes_list, metavar="N[,N]", default=[20],
                        help="n for packed signed int32 inputs (int32-packed) through a pipe "
                        "only (default 20; may be empty)")
    parser.add_argument("--startup", type=int, default=2000, metavar="RUNS",
                        help="runs in a row, each round, of the program, /bin/true and cat on a "
                        "six-byte file, for the start-up rows (default 2000; 0 leaves them out; "
                        "the rounds are --runs)")
    args = parser.parse_args()
    args.runs_30 = args.runs if args.runs_30 is None else args.runs_30
    if args.runs < 1 or args.runs_30 < 1:
        parser.error("the runs must be at least 1")
    if args.startup < 0:
        parser.error("--startup must be at least 0")
    return args, parser


def main():
    args, parser = arguments()
    tools = timing.programs(args.build)
    os.makedirs(args.data, exist_ok=True)
    kernels = timing.kernels(tools["with_kernel"])
    chosen, pipe_only = inputs.chosen(args)
    if not chosen and args.startup == 0:
        parser.error("no input chosen")

    cpu_name, cpu_short = timing.processor()
    cpu, cat_cpu, pinning = None, None, "not pinned (--no-pin)"
    if not args.no_pin:
        cpu, cat_cpu, pinning = timing.pin(args.pin, args.pin_cat)
    where = f"{cpu_short} #{cpu}" if cpu is not None else f"{cpu_short} unpinned"

    rows, verdicts = [], []
    for shape, rounds in chosen:
        got = timing.measure(tools, kernels, args, shape, rounds, (shape, rounds) in pipe_only,
                             cat_cpu)
        rows += report.rows(got)
        verdicts.append(report.verdict(got, kernels))
    startup = None
    if args.startup > 0:
        startup = timing.startup(tools["program"], args.data, args.startup, args.runs)

    runs_text = f"{args.runs} alternated runs each"
    if any(n == 30 for _, n in chosen) and args.runs_30 != args.runs:
        runs_text += f" ({args.runs_30} for n=30)"
    print(f"runner-up benchmark: {runs_text}, medians; {os.cpu_count()} CPUs, {pinning}; "
          f"Linux {os.uname().release}")
    print(f"processor: {cpu_name}; the program as shipped runs the {kernels[-1]} kernel")
    w = max(len("processor"), len(where))
    report.print_rows(rows, where, w)
    if startup is not None:
        report.print_startup(startup, args.startup, args.runs, kernels[-1], where, w)
    report.print_verdicts(verdicts, startup, kernels[-1], f"{cpu_short}, {pinning}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Times runner-up beside the iostream baseline and `wc -l` on the same files.

Runs the programs interleaved, checks that the baseline and runner-up print the
same answer, and prints median wall time, MB/s, ns per rating, peak memory and
the ratios. Build first: cmake --workflow --preset bench

  bench/run.py                 # n = 20 and 24, ratings over the whole int32 range
  bench/run.py --with-30       # and n = 30 with one-digit ratings (2 GiB of text)
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def generate(gen, data_dir, rounds, mode):
    path = os.path.join(data_dir, f"{mode}-{rounds}.txt")
    if not os.path.exists(path):
        print(f"generating {path}", file=sys.stderr)
        with open(path + ".tmp", "wb") as out:
            subprocess.run([gen, str(rounds), mode, "1"], stdout=out, check=True)
        os.rename(path + ".tmp", path)
    return path


TIME = "/usr/bin/time"


def run_once(argv, path, via_pipe):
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
            feeder = subprocess.Popen(["cat"], stdin=data, stdout=subprocess.PIPE)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "data"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="20,24", help="n for int32 inputs")
    parser.add_argument("--with-30", action="store_true",
                        help="also n = 30 with one-digit ratings (no baseline: it needs > 24 GiB)")
    parser.add_argument("--runs-30", type=int, default=3, help="runs for n = 30")
    args = parser.parse_args()

    program = os.path.join(args.build, "runner-up")
    baseline = os.path.join(args.build, "runner-up-baseline")
    gen = os.path.join(args.build, "runner-up-gen")
    for tool in (program, baseline, gen):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: run cmake --workflow --preset bench")
    os.makedirs(args.data, exist_ok=True)

    inputs = [(int(n), "int32") for n in args.sizes.split(",")]
    if args.with_30:
        inputs.append((30, "digit"))

    rows = []
    verdicts = []
    for rounds, mode in inputs:
        path = generate(gen, args.data, rounds, mode)
        size = os.path.getsize(path)
        ratings = 1 << rounds
        contenders = [("runner-up < file", [program], False),
                      ("runner-up via pipe", [program], True),
                      ("wc -l < file", ["wc", "-l"], False)]
        if rounds <= 26:
            contenders.append(("baseline < file", [baseline], False))
        times = {name: [] for name, _, _ in contenders}
        peaks = {name: 0 for name, _, _ in contenders}
        answers = {}
        runs = args.runs_30 if rounds == 30 else args.runs
        for run in range(runs):
            # Interleaved, and rotated so that no program always runs right
            # after the same one (a large process's exit leaves the next run
            # memory that the hypervisor must back again).
            shift = run % len(contenders)
            for name, argv, via_pipe in contenders[shift:] + contenders[:shift]:
                elapsed, peak, out = run_once(argv, path, via_pipe)
                times[name].append(elapsed)
                peaks[name] = max(peaks[name], peak)
                if not name.startswith("wc"):
                    answers.setdefault(name, set()).add(out)
        outs = set().union(*answers.values())
        if len(outs) != 1:
            sys.exit(f"the programs disagree on {path}: {answers}")
        answer = outs.pop().decode().strip()

        medians = {name: statistics.median(t) for name, t in times.items()}
        for name, _, _ in contenders:
            m = medians[name]
            rows.append({
                "input": f"n={rounds} {mode} ({size / 1e6:.0f} MB)",
                "program": name,
                "median_s": m,
                "mb_s": size / m / 1e6,
                "ns_rating": m / ratings * 1e9,
                "peak_mib": peaks[name] / 2**20,
                "bytes_per": peaks[name] / ratings,
                "vs_baseline": (medians["baseline < file"] / m) if "baseline < file" in medians else None,
                "vs_wc": m / medians["wc -l < file"],
            })
        main_time = medians["runner-up < file"]
        pipe_time = medians["runner-up via pipe"]
        budget = 8.5 * ratings + 8 * 2**20
        verdicts.append((rounds, mode, answer, main_time, pipe_time, medians.get("baseline < file"),
                         medians["wc -l < file"], peaks["runner-up < file"], budget))

    print(f"runner-up benchmark: {args.runs} interleaved runs each ({args.runs_30} for n=30), medians; "
          f"{os.cpu_count()} CPUs, {os.uname().release}")
    header = (f"{'input':<24} {'program':<20} {'median s':>9} {'MB/s':>8} {'ns/rating':>9} "
              f"{'peak MiB':>9} {'B/rating':>8} {'x baseline':>10} {'x wc -l':>8}")
    print(header)
    print("-" * len(header))
    for r in rows:
        vs_b = f"{r['vs_baseline']:.1f}" if r["vs_baseline"] is not None else "-"
        print(f"{r['input']:<24} {r['program']:<20} {r['median_s']:>9.4f} {r['mb_s']:>8.0f} "
              f"{r['ns_rating']:>9.2f} {r['peak_mib']:>9.1f} {r['bytes_per']:>8.2f} {vs_b:>10} "
              f"{r['vs_wc']:>8.2f}")
    print()
    for rounds, mode, answer, main_time, pipe_time, base, wc, peak, budget in verdicts:
        # The speed targets are set for n = 24 over the whole int32 range.
        targeted = rounds == 24 and mode == "int32"
        checks = []
        if base is not None:
            checks.append(f"speed-up over baseline {base / main_time:.1f}x"
                          + (" (target 25, stretch 40)" if targeted else ""))
        checks.append(f"time / wc -l {main_time / wc:.2f}"
                      + (" (target 10, stretch 6)" if targeted else ""))
        checks.append(f"pipe / file {pipe_time / main_time:.2f}")
        checks.append(f"peak {peak / 2**20:.1f} MiB of {budget / 2**20:.1f} MiB allowed")
        print(f"n={rounds} {mode}: answer {answer}; " + "; ".join(checks))


if __name__ == "__main__":
    main()

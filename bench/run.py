#!/usr/bin/env python3
"""Times runner-up beside the iostream baseline and `wc -l` on the same files.

Runs the programs interleaved, checks that every program prints the same
answer, and prints median wall time, MB/s, ns per rating, peak memory and the
ratios. Besides the program as shipped (which runs the fastest kernel this
processor has), every kernel this processor has gets a row of its own, run by
the benchmark-only runner-up-with. `wc -l` runs from the file and through
the same pipe (`cat` into it), which shows what the pipe alone costs.
Build first: cmake --workflow --preset bench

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


def processor():
    """The processor's model name and the SIMD sets that the kernels use."""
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
    return f"{name} ({', '.join(sets) if sets else 'no AVX2'})"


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
    parser.add_argument("--sizes", default="20,24", help="n for int32 inputs (may be empty)")
    parser.add_argument("--elo", default="", help="n for inputs of ratings from 1000 to 3000")
    parser.add_argument("--with-30", action="store_true",
                        help="also n = 30 with one-digit ratings (no baseline: it needs > 24 GiB)")
    parser.add_argument("--runs-30", type=int, default=3, help="runs for n = 30")
    args = parser.parse_args()

    program = os.path.join(args.build, "runner-up")
    baseline = os.path.join(args.build, "runner-up-baseline")
    gen = os.path.join(args.build, "runner-up-gen")
    with_kernel = os.path.join(args.build, "runner-up-with")
    for tool in (program, baseline, gen, with_kernel):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: run cmake --workflow --preset bench")
    os.makedirs(args.data, exist_ok=True)
    kernels = subprocess.run([with_kernel, "--list"], capture_output=True, text=True,
                             check=True).stdout.split()
    shipped = kernels[-1]

    inputs = [(int(n), "int32") for n in args.sizes.split(",") if n]
    inputs += [(int(n), "elo") for n in args.elo.split(",") if n]
    if args.with_30:
        inputs.append((30, "digit"))

    rows = []
    verdicts = []
    for rounds, mode in inputs:
        path = generate(gen, args.data, rounds, mode)
        size = os.path.getsize(path)
        ratings = 1 << rounds
        contenders = [("runner-up < file", [program], False, shipped),
                      ("runner-up via pipe", [program], True, shipped)]
        for k in kernels:
            contenders.append((f"{k} < file", [with_kernel, k], False, k))
            if k == "avx2":  # its targets hold through a pipe too
                contenders.append((f"{k} via pipe", [with_kernel, k], True, k))
        contenders.append(("wc -l < file", ["wc", "-l"], False, "-"))
        # The pipe's own cost, for the rows through a pipe: cat into wc -l.
        contenders.append(("wc -l via pipe", ["wc", "-l"], True, "-"))
        if rounds <= 26:
            contenders.append(("baseline < file", [baseline], False, "-"))
        times = {name: [] for name, _, _, _ in contenders}
        peaks = {name: 0 for name, _, _, _ in contenders}
        answers = {}
        runs = args.runs_30 if rounds == 30 else args.runs
        for run in range(runs):
            # Interleaved, and rotated so that no program always runs right
            # after the same one (a large process's exit leaves the next run
            # memory that the hypervisor must back again).
            shift = run % len(contenders)
            for name, argv, via_pipe, _ in contenders[shift:] + contenders[:shift]:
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
        for name, _, _, kernel in contenders:
            m = medians[name]
            rows.append({
                "input": f"n={rounds} {mode} ({size / 1e6:.0f} MB)",
                "program": name,
                "kernel": kernel,
                "median_s": m,
                "mb_s": size / m / 1e6,
                "ns_rating": m / ratings * 1e9,
                "peak_mib": peaks[name] / 2**20,
                "bytes_per": peaks[name] / ratings,
                "vs_baseline": (medians["baseline < file"] / m) if "baseline < file" in medians else None,
                "vs_wc": m / medians["wc -l < file"],
            })
        budget = 4.5 * ratings + 8 * 2**20
        base = medians.get("baseline < file")
        wc = medians["wc -l < file"]
        # The targets are set for the AVX2 kernel, and for the program as shipped.
        for label, file_row, pipe_row in (("runner-up", "runner-up < file", "runner-up via pipe"),
                                          ("avx2", "avx2 < file", "avx2 via pipe")):
            if file_row in medians:
                verdicts.append((rounds, mode, answer, label, medians[file_row], medians[pipe_row],
                                 base, wc, medians["wc -l via pipe"],
                                 max(peaks[file_row], peaks[pipe_row]), budget))

    print(f"runner-up benchmark: {args.runs} interleaved runs each ({args.runs_30} for n=30), medians; "
          f"{os.cpu_count()} CPUs, {os.uname().release}")
    print(f"processor: {processor()}; the program as shipped runs the {shipped} kernel")
    header = (f"{'input':<24} {'program':<20} {'kernel':<7} {'median s':>9} {'MB/s':>8} "
              f"{'ns/rating':>9} {'peak MiB':>9} {'B/rating':>8} {'x baseline':>10} {'x wc -l':>8}")
    print(header)
    print("-" * len(header))
    for r in rows:
        vs_b = f"{r['vs_baseline']:.1f}" if r["vs_baseline"] is not None else "-"
        print(f"{r['input']:<24} {r['program']:<20} {r['kernel']:<7} {r['median_s']:>9.4f} "
              f"{r['mb_s']:>8.0f} {r['ns_rating']:>9.2f} {r['peak_mib']:>9.1f} "
              f"{r['bytes_per']:>8.2f} {vs_b:>10} {r['vs_wc']:>8.2f}")
    print()
    for rounds, mode, answer, label, file_time, pipe_time, base, wc, wc_pipe, peak, budget in verdicts:
        # The speed targets are set for n = 24 over the whole int32 range and
        # for n = 30 with one-digit ratings.
        at_24 = rounds == 24 and mode == "int32"
        at_30 = rounds == 30 and mode == "digit"
        checks = []
        if base is not None:
            checks.append(f"x baseline {base / file_time:.1f} (file), {base / pipe_time:.1f} (pipe)"
                          + (" (target 50)" if at_24 else ""))
        checks.append(f"x wc -l {file_time / wc:.2f} (file), {pipe_time / wc:.2f} (pipe)"
                      + (" (target 4, stretch 3)" if at_24 else "")
                      + (" (target 25, stretch 15)" if at_30 else ""))
        checks.append(f"via pipe x wc -l via pipe {pipe_time / wc_pipe:.2f}")
        checks.append(f"peak {peak / 2**20:.1f} MiB of {budget / 2**20:.1f} MiB allowed")
        print(f"n={rounds} {mode}, {label}: answer {answer}; " + "; ".join(checks))


if __name__ == "__main__":
    main()

"""Running and timing for bench/run.py: the processor and the pinning, one
timed run, the contenders of an input run alternated, and the start-up rounds."""

import collections
import dataclasses
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import inputs

TIME = "/usr/bin/time"
PROGRAMS = {"program": "runner-up", "baseline": "runner-up-baseline", "gen": "runner-up-gen",
            "with_kernel": "runner-up-with", "floor": "runner-up-floor"}
# A row: its name, what runs, whether through a pipe, and the kernel it runs.
Contender = collections.namedtuple("Contender", "name argv via_pipe kernel")


def programs(build):
    """The paths of the programs the rows run, by PROGRAMS' keys; exits if one is missing."""
    found = {key: os.path.join(build, name) for key, name in PROGRAMS.items()}
    for tool in found.values():
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: run cmake --workflow --preset bench")
    return found


def kernels(with_kernel):
    """The kernels this processor has, the one the program as shipped runs last."""
    return subprocess.run([with_kernel, "--list"], capture_output=True, text=True,
                          check=True).stdout.split()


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


@dataclasses.dataclass
class Measured:
    """One input's runs: the medians and peaks by row name, and the answer."""
    shape: str
    rounds: int
    size: int
    contenders: list
    medians: dict
    peaks: dict
    answer: str
    only_pipe: bool

    @property
    def ratings(self):
        return 1 << self.rounds

    @property
    def label(self):
        return f"n={self.rounds} {self.shape}"

    @property
    def populate(self):
        """The name of the floor's populate row, by the width the values need."""
        return f"floor populate {inputs.WIDTH[inputs.parse_shape(self.shape)[0]]} B"

    def wc(self, via_pipe):
        return self.medians["cat | wc -l"] if via_pipe else self.medians.get("wc -l < file")

    def floor(self):
        """The floor's time (rows from a file), or None for pipe rows alone."""
        if self.only_pipe:
            return None
        return self.medians["floor read < file"] + self.medians[self.populate]


def contenders(tools, kernel_list, rounds, width, baseline, only_pipe):
    """The rows of one input: the program as shipped, each kernel, wc -l, the
    floor and (up to n = 26, if wanted) the baseline; through a pipe alone for
    pipe-only inputs."""
    program, with_kernel, floor = tools["program"], tools["with_kernel"], tools["floor"]
    populate = [floor, "populate", str(1 << rounds), str(width)]
    rows = [Contender("runner-up < file", [program], False, kernel_list[-1]),
            Contender("runner-up via pipe", [program], True, kernel_list[-1])]
    for k in kernel_list:
        rows.append(Contender(f"{k} < file", [with_kernel, k], False, k))
        if k == "avx2":  # its targets hold through a pipe too
            rows.append(Contender(f"{k} via pipe", [with_kernel, k], True, k))
    rows += [Contender("wc -l < file", ["wc", "-l"], False, "-"),
             Contender("cat | wc -l", ["wc", "-l"], True, "-"),
             Contender("floor read < file", [floor, "read"], False, "-"),
             Contender("floor read via pipe", [floor, "read"], True, "-"),
             Contender(f"floor populate {width} B", populate, False, "-")]
    if rounds <= 26 and baseline:
        rows.append(Contender("baseline < file", [tools["baseline"]], False, "-"))
    if only_pipe:
        rows = [c for c in rows if c.via_pipe and not c.name.startswith("floor")]
    return rows


def alternated(rows, path, runs, cat_cpu):
    """Every row's times and peak over `runs` rounds, and the programs' outputs."""
    size = os.path.getsize(path)
    times = {c.name: [] for c in rows}
    peaks = {c.name: 0 for c in rows}
    answers = {}
    for run in range(runs):
        # Alternated, and rotated so that no program always runs right
        # after the same one (a large process's exit leaves the next run
        # memory that the hypervisor must back again).
        shift = run % len(rows)
        for name, argv, via_pipe, _ in rows[shift:] + rows[:shift]:
            elapsed, peak, out = run_once(argv, path, via_pipe, cat_cpu)
            times[name].append(elapsed)
            peaks[name] = max(peaks[name], peak)
            if name.startswith("floor read") and int(out) != size:
                sys.exit(f"{name} read {int(out)} bytes of {size} in {path}")
            if not name.startswith(("wc", "cat", "floor")):
                answers.setdefault(name, set()).add(out)
    return times, peaks, answers


def measure(tools, kernel_list, args, shape, rounds, only_pipe, cat_cpu):
    """One input made, its rows run alternated, their answers held equal."""
    values, _ = inputs.parse_shape(shape)
    path = inputs.generate(tools["gen"], args.data, rounds, shape)
    rows = contenders(tools, kernel_list, rounds, inputs.WIDTH[values], not args.no_baseline,
                      only_pipe)
    runs = args.runs_30 if rounds == 30 else args.runs
    times, peaks, answers = alternated(rows, path, runs, cat_cpu)
    outs = set().union(*answers.values())
    if len(outs) != 1:
        sys.exit(f"the programs disagree on {path}: {answers}")
    return Measured(shape, rounds, os.path.getsize(path), rows,
                    {name: statistics.median(t) for name, t in times.items()}, peaks,
                    outs.pop().decode().strip(), only_pipe)


def startup_rounds(programs_run, path, runs, rounds):
    """Median seconds per run of each program, started `runs` times in a row
    with stdin from path and stdout to /dev/null, over `rounds` rounds in
    turn. posix_spawn and waitpid alone, so that as little as can be of the
    time is this process's own."""
    times = {name: [] for name, _ in programs_run}
    actions = [(os.POSIX_SPAWN_OPEN, 0, path, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    for r in range(rounds):
        shift = r % len(programs_run)
        for name, argv in programs_run[shift:] + programs_run[:shift]:
            start = time.perf_counter()
            for _ in range(runs):
                pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
                _, status = os.waitpid(pid, 0)
                if status != 0:
                    sys.exit(f"{argv} failed on {path} with status {status}")
            times[name].append((time.perf_counter() - start) / runs)
    return {name: statistics.median(t) for name, t in times.items()}


def startup(program, data_dir, runs, rounds):
    """The start-up rows: the program's answer on the six-byte input checked,
    then it, /bin/true and cat timed on it."""
    path = inputs.tiny(data_dir)
    with open(path, "rb") as f:
        answer = subprocess.run([program], stdin=f, capture_output=True, check=True).stdout
    if answer != b"1\n":
        sys.exit(f"{program} answers {answer!r} on {path}, not 1")
    true, cat = shutil.which("true") or "/bin/true", shutil.which("cat") or "/bin/cat"
    return startup_rounds([("runner-up < tiny", [program]), ("/bin/true < tiny", [true]),
                           ("cat < tiny", [cat])], path, runs, rounds)

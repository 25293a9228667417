"""The tables and the targets of bench/run.py: a row a program and input, the
start-up rows, and each input's ratios beside the targets set for them."""

from inputs import ONE_A_LINE, TINY, parse_shape

PORTABLE = "scalar"  # the kernel that every processor runs


def target(value, limit, stretch=None):
    """The value beside its target, and whether it is met."""
    text = f"{value:.2f} (target {limit:g}: {'met' if value <= limit else 'NOT met'}"
    if stretch is not None:
        text += f"; stretch {stretch:g}: {'met' if value <= stretch else 'not met'}"
    return text + ")"


def rows(got):
    """The table's rows of one measured input (timing.Measured)."""
    m, floor_time = got.medians, got.floor()
    made = []
    for name, _, via_pipe, kernel in got.contenders:
        made.append({
            "input": f"{got.label} ({got.size / 1e6:.0f} MB)",
            "program": name,
            "kernel": kernel,
            "median_s": m[name],
            "mb_s": got.size / m[name] / 1e6,
            "ns_rating": m[name] / got.ratings * 1e9,
            "peak_mib": got.peaks[name] / 2**20,
            "bytes_per": got.peaks[name] / got.ratings,
            "vs_baseline": m["baseline < file"] / m[name] if "baseline < file" in m else None,
            "vs_wc": m[name] / got.wc(via_pipe),
            "vs_floor": None if via_pipe else m[name] / floor_time,
        })
    return made


def wc_targets(values, form, rounds, who, file_x, pipe_x):
    """The ratios against wc -l from a file and through a pipe, each beside
    its target where the input has one."""
    if values == "int32" and form == "lines" and rounds == 24 and who == "avx2":
        # The goals are 4 and 0.8; 3.5 and 0.7 leave them a margin.
        return target(file_x, 3.5), target(pipe_x, 0.7)
    if values == "int32" and form == "lines" and rounds == 24:
        return target(file_x, 4, 3.5), target(pipe_x, 0.8)
    if form == "packed" and rounds == 24:
        return target(file_x, 4), target(pipe_x, 1.0) if who == "runner-up" else f"{pipe_x:.2f}"
    if values == "elo" and form in ONE_A_LINE and rounds == 24:
        return target(file_x, 3.5, 3), f"{pipe_x:.2f}"
    if values == "digit" and form == "lines" and rounds in (28, 30) and who == "avx2":
        return target(file_x, 4), f"{pipe_x:.2f}"
    return f"{file_x:.2f}", f"{pipe_x:.2f}"


def against_wc(got, shipped):
    """Every input: the program as shipped and avx2 against wc -l and the floor."""
    values, form = parse_shape(got.shape)
    m, floor_time = got.medians, got.floor()
    budget = 4.5 * got.ratings + 8 * 2**20
    lines = []
    for who, kernel in (("runner-up", shipped), ("avx2", "avx2")):
        if f"{who} < file" not in m:
            continue
        file_t, pipe_t = m[f"{who} < file"], m[f"{who} via pipe"]
        file_text, pipe_text = wc_targets(values, form, got.rounds, who, file_t / got.wc(False),
                                          pipe_t / got.wc(True))
        peak = max(got.peaks[f"{who} < file"], got.peaks[f"{who} via pipe"])
        lines.append(f"{who} ({kernel}): x wc -l {file_text}; via pipe x cat | wc -l "
                     f"{pipe_text}; x floor {file_t / floor_time:.2f}; "
                     f"peak {peak / 2**20:.1f} MiB of "
                     f"{budget / 2**20:.1f} MiB allowed")
    return lines


def portable_targets(got):
    """The portable kernel, where it has targets of its own."""
    values, form = parse_shape(got.shape)
    if f"{PORTABLE} < file" not in got.medians or form not in ONE_A_LINE:
        return []
    x = got.medians[f"{PORTABLE} < file"] / got.wc(False)
    if values == "elo" and got.rounds == 24:
        return [f"{PORTABLE}: x wc -l {target(x, 3.5)}"]
    if values == "int32" and got.rounds == 24:
        return [f"{PORTABLE}: x wc -l {target(x, 6)}"]
    if values == "digit" and got.rounds in (28, 30):
        return [f"{PORTABLE}: x wc -l {target(x, 8, 6)}"]
    return []


def against_portable(got, kernels):
    """Packed and zero-padded: no SIMD kernel slower than the portable one
    (at n = 22); SSE4.1 on any shape no slower than it beyond the noise."""
    if f"{PORTABLE} < file" not in got.medians:
        return []
    _, form = parse_shape(got.shape)
    portable = got.medians[f"{PORTABLE} < file"]
    lines = []
    for who in ["runner-up"] + [k for k in kernels if k != PORTABLE]:
        if form in ONE_A_LINE and who != "sse4.1":
            continue
        x = got.medians[f"{who} < file"] / portable
        kernel = kernels[-1] if who == "runner-up" else who
        if who == "sse4.1":
            text = target(x, 1.05)
        else:
            text = target(x, 1.0) if got.rounds == 22 else f"{x:.2f}"
        lines.append(f"{who} ({kernel}): x {PORTABLE} {text}")
    return lines


def pipe_verdict(got, shipped):
    """Pipe rows alone: the program as shipped and avx2 against cat | wc -l."""
    lines = []
    for who, kernel in (("runner-up", shipped), ("avx2", "avx2")):
        if f"{who} via pipe" in got.medians:
            x = got.medians[f"{who} via pipe"] / got.wc(True)
            text = target(x, 1.0) if who == "runner-up" and got.rounds == 24 else f"{x:.2f}"
            lines.append(f"{who} ({kernel}): via pipe x cat | wc -l {text}")
    return lines


def verdict(got, kernels):
    """One input's label, answer and lines of ratios and targets."""
    if got.only_pipe:
        return got.label, got.answer, pipe_verdict(got, kernels[-1])
    lines = against_wc(got, kernels[-1]) + portable_targets(got) + against_portable(got, kernels)
    return got.label, got.answer, lines


def print_rows(table, where, w):
    if table:
        print("x wc -l: rows from a file against wc -l < file, rows via pipe against "
              "cat file | wc -l; x floor (rows from a file): against floor read < file + "
              "floor populate")
        header = (f"{'input':<29} {'program':<20} {'processor':<{w}} {'kernel':<7} "
                  f"{'median s':>9} {'MB/s':>7} {'ns/rating':>9} {'peak MiB':>9} "
                  f"{'B/rating':>8} {'x baseline':>10} {'x wc -l':>8} {'x floor':>8}")
        print(header)
        print("-" * len(header))
    for r in table:
        vs_b = f"{r['vs_baseline']:.1f}" if r["vs_baseline"] is not None else "-"
        vs_f = f"{r['vs_floor']:.2f}" if r["vs_floor"] is not None else "-"
        print(f"{r['input']:<29} {r['program']:<20} {where:<{w}} {r['kernel']:<7} "
              f"{r['median_s']:>9.4f} {r['mb_s']:>7.0f} {r['ns_rating']:>9.2f} "
              f"{r['peak_mib']:>9.1f} {r['bytes_per']:>8.2f} {vs_b:>10} {r['vs_wc']:>8.2f} "
              f"{vs_f:>8}")


def print_startup(startup, runs, rounds, shipped, where, w):
    print()
    print(f"start-up: {runs} runs in a row on a {len(TINY)}-byte file, "
          f"{rounds} rounds in turn, medians of the time per run")
    header = (f"{'program':<20} {'processor':<{w}} {'kernel':<7} {'per run us':>10} "
              f"{'x /bin/true':>11}")
    print(header)
    print("-" * len(header))
    true_s = startup["/bin/true < tiny"]
    for name, per_run in startup.items():
        kernel = shipped if name.startswith("runner-up") else "-"
        print(f"{name:<20} {where:<{w}} {kernel:<7} {per_run * 1e6:>10.1f} "
              f"{per_run / true_s:>11.2f}")


def print_verdicts(verdicts, startup, shipped, where_said):
    """Each input's answer and ratios, then the start-up's, where it ran."""
    print()
    for label, answer, lines in verdicts:
        print(f"{label}: answer {answer}; {where_said}")
        for line in lines:
            print(f"  {line}")
    if startup is not None:
        x = startup["runner-up < tiny"] / startup["/bin/true < tiny"]
        print(f"start-up ({len(TINY)}-byte file): answer 1; {where_said}")
        print(f"  runner-up ({shipped}): x /bin/true {target(x, 1.3)}; x cat "
              f"{startup['runner-up < tiny'] / startup['cat < tiny']:.2f}")

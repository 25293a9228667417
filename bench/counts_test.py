#!/usr/bin/env python3
"""Tests of the shape matrix's generator, the shapes bench/run.py takes, the
reference comparison's rounds and the counts gate's verdicts.

  bench/counts_test.py --gen build/ci-gcc/runner-up-gen   (ctest runs it as BenchCounts)

The generator's output is read here independently: each layout's separators,
each padding's digits, each kind of values' range, and the same ratings under
every layout and padding of one seed.
"""

import contextlib
import io
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import counts  # noqa: E402  (beside this file)
import reference  # noqa: E402
import inputs  # noqa: E402  (the shapes bench/run.py takes)

GEN = None
N = 8  # 256 ratings: 16 full lines of 16
RANGES = {"int32": (-2**31, 2**31 - 1), "elo": (1000, 3000), "digit": (0, 9), "small": (-99, 99)}
SEPARATORS = {"lines": "\n", "spaced": " ", "tabs": "\t", "crlf": "\r\n"}


def gen(shape, seed=1, n=N):
    return subprocess.run([GEN, str(n), shape, str(seed)], capture_output=True,
                          check=True).stdout


def split(text):
    """The rounds, the number tokens and the separators between them (the
    last one included)."""
    body = text.split(b"\n", 1)[1].decode()
    tokens = re.findall(r"[+-]?\d+", body)
    gaps = re.split(r"[+-]?\d+", body)[1:]
    return int(text.split(b"\n")[0]), tokens, gaps


class Layouts(unittest.TestCase):
    def test_separators(self):
        for values in RANGES:
            for layout, sep in SEPARATORS.items():
                with self.subTest(values=values, layout=layout):
                    text = gen(f"{values}-{layout}")
                    rounds, tokens, gaps = split(text)
                    self.assertEqual((rounds, len(tokens)), (N, 2**N))
                    if layout in ("spaced", "tabs"):
                        want = ([sep] * 15 + ["\n"]) * (2**N // 16)
                    else:
                        want = [sep] * 2**N
                    self.assertEqual(gaps, want)
                    self.assertTrue(text.startswith(b"%d\r\n" % N if layout == "crlf"
                                                    else b"%d\n" % N))

    def test_mixed_runs(self):
        _, _, gaps = split(gen("int32-mixed"))
        self.assertTrue(gaps[-1].endswith("\n"))
        runs = [re.findall(r"\r\n| |\t|\n", g) for g in gaps[:-1]]
        self.assertEqual(["".join(r) for r in runs], gaps[:-1], "only spaces, tabs, \\n, \\r\\n")
        self.assertEqual({len(r) for r in runs}, set(range(1, 7)))
        self.assertEqual(set().union(*map(set, runs)), {" ", "\t", "\n", "\r\n"})

    def test_packed(self):
        for values in RANGES:
            with self.subTest(values=values):
                text = gen(f"{values}-packed")
                body = text.split(b"\n")[1].decode()
                self.assertTrue(text.endswith(b"\n") and text.count(b"\n") == 2)
                tokens = re.findall(r"[+-]\d+", body)
                self.assertEqual("".join(tokens), body)
                self.assertEqual(len(tokens), 2**N)
                self.assertEqual({t[0] for t in tokens}, {"+", "-"})


class Values(unittest.TestCase):
    def test_ranges(self):
        for values, (low, high) in RANGES.items():
            with self.subTest(values=values):
                numbers = [int(t) for t in split(gen(values))[1]]
                self.assertTrue(all(low <= v <= high for v in numbers))
                # Spread over the range, not stuck in a corner of it.
                self.assertLess(min(numbers), low + (high - low) // 4)
                self.assertGreater(max(numbers), high - (high - low) // 4)

    def test_padding(self):
        for shape, digits in (("int32-padded", None), ("elo-padded-spaced", None),
                              ("int32-pad12", 12), ("int32-pad12-crlf", 12)):
            with self.subTest(shape=shape):
                tokens = split(gen(shape))[1]
                for t in tokens:
                    magnitude = t.lstrip("+-")
                    if digits is None:
                        self.assertTrue(magnitude.startswith("0" * 40) and magnitude[40] != "0")
                    else:
                        self.assertEqual(len(magnitude), digits)
                self.assertTrue(any(t.startswith("-") for t in tokens) or "elo" in shape)

    def test_same_ratings_in_every_layout(self):
        for values in RANGES:
            with self.subTest(values=values):
                plain = [int(t) for t in split(gen(values))[1]]
                shapes = [f"{values}-{lay}" for lay in counts.LAYOUTS]
                shapes += [f"{values}-padded-spaced", f"{values}-pad12-mixed"]
                for shape in shapes:
                    numbers = [int(t) for t in split(gen(shape))[1]]
                    if shape.endswith("packed") and values in ("elo", "digit"):
                        numbers = [abs(v) for v in numbers]
                    self.assertEqual(numbers, plain, shape)

    def test_seeds(self):
        self.assertEqual(gen("elo-mixed", 5), gen("elo-mixed", 5))
        self.assertNotEqual(gen("elo-mixed", 5), gen("elo-mixed", 6))
        self.assertEqual(gen("int32"), gen("int32-lines", 1))
        self.assertEqual(gen("elo-padded"), gen("elo-padded-lines"))

    def test_old_shapes_unchanged(self):
        # As 72e51af's generator wrote them, which the earlier runs measured.
        zeros = b"0" * 40
        cases = [("int32", b"3\n-1861603860\n-1091859039\n-124542226\n1908508304\n"
                  b"1908102360\n-1018360833\n-526783380\n-2048410865\n"),
                 ("elo-crlf", b"3\r\n2363\r\n2504\r\n1900\r\n1527\r\n1786\r\n1979\r\n1766\r\n"
                  b"2715\r\n"),
                 ("digit-packed", b"3\n-6-7+0-4+0+3-6-1\n"),
                 ("elo-padded", b"3\n" + b"".join(zeros + v + b"\n" for v in (
                     b"2363", b"2504", b"1900", b"1527", b"1786", b"1979", b"1766", b"2715")))]
        for shape, text in cases:
            with self.subTest(shape=shape):
                self.assertEqual(gen(shape, 1, 3), text)

    def test_bad_shapes(self):
        for shape in ("float", "elo-comma", "elo-padded-comma", "elo-pad13", "-lines", "elo-"):
            with self.subTest(shape=shape):
                proc = subprocess.run([GEN, "4", shape], capture_output=True, check=False)
                self.assertEqual(proc.returncode, 2)


class BenchmarkShapes(unittest.TestCase):
    def test_run_py_reads_what_gen_takes(self):
        # shape, (values, form) as bench/run.py's targets see it, or None where both refuse it
        cases = [("int32", ("int32", "lines")), ("elo-crlf", ("elo", "crlf")),
                 ("elo-padded", ("elo", "padded")), ("int32-packed", ("int32", "packed")),
                 ("elo-padded-spaced", ("elo", "padded-spaced")),
                 ("int32-pad12", ("int32", "pad12-lines")), ("small-mixed", ("small", "mixed")),
                 ("elo-", None), ("elo-padded-", None), ("elo-comma", None), ("float", None),
                 ("elo-pad13", None)]
        for shape, want in cases:
            with self.subTest(shape=shape):
                try:
                    got = inputs.parse_shape(shape)
                except inputs.argparse.ArgumentTypeError:
                    got = None
                self.assertEqual(got, want)
                took = subprocess.run([GEN, "2", shape], capture_output=True, check=False)
                self.assertEqual(took.returncode, 2 if want is None else 0)


class Help(unittest.TestCase):
    def test_help_shows_escapes_as_written(self):
        # A docstring that is not raw prints "\r\n" as a line break.
        here = os.path.dirname(os.path.abspath(__file__))
        for script, shown in (("run.py", ['"\\r\\n"', '"1\\n3 7\\n"']),
                              ("counts.py", ['"\\r\\n"'])):
            with self.subTest(script=script):
                out = subprocess.run([sys.executable, os.path.join(here, script), "--help"],
                                     capture_output=True, text=True, check=True).stdout
                for text in shown:
                    self.assertIn(text, out)


class ReferenceSeries(unittest.TestCase):
    def test_alternated_and_answers_held(self):
        with tempfile.TemporaryDirectory() as work:
            log, data = os.path.join(work, "log"), os.path.join(work, "in")
            with open(data, "w") as f:
                f.write("1\n3 7\n")

            def side(name, answer, status=0):
                return ["sh", "-c", f"echo {name} >> {log}; echo {answer}; exit {status}"]
            got = reference.series(side("old", 1), side("new", 1), data, 4)
            self.assertEqual(len(got[2]), 4)
            with open(log) as f:
                self.assertEqual(f.read().split(), ["old", "new", "new", "old"] * 2)
            for old, new in ((side("old", 1), side("new", 2)),
                             (side("old", 1, 3), side("new", 1, 3))):
                with self.subTest(old=old, new=new):
                    self.assertIsNone(reference.series(old, new, data, 2))


class Gate(unittest.TestCase):
    def test_compare(self):
        # old, new, moved, failed
        cases = [(100.0, 100.0, False, False),
                 (100.0, 102.0, True, False),    # 2% is allowed
                 (100.0, 102.01, True, True),
                 (100.0, 90.0, True, False),     # a fall passes
                 (10.0, 10.5, True, False),      # few instructions: 0.5 allowed, not 2%
                 (10.0, 10.51, True, True),
                 (30.0, 30.0004, False, False),  # below the baseline's precision
                 (30.0, 30.6, True, False),     # 2% of 30 is more than 0.5
                 (30.0, 30.601, True, True)]
        for old, new, moved, failed in cases:
            with self.subTest(old=old, new=new):
                key = ("elo", "spaced", "sse4.1")
                got, unmatched = counts.compare({key: old}, {key: new})
                self.assertEqual(unmatched, [])
                self.assertEqual(got, [(key, old, new, failed)] if moved else [])
                with contextlib.redirect_stdout(io.StringIO()):
                    self.assertEqual(counts.report(got, []), failed)

    def test_cells_on_one_side_fail(self):
        a, b = ("elo", "lines", "avx2"), ("elo", "tabs", "avx2")
        moved, unmatched = counts.compare({a: 1.0}, {b: 1.0})
        self.assertEqual(moved, [])
        self.assertEqual(len(unmatched), 2)
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertTrue(counts.report(moved, unmatched))

    def test_disagreements(self):
        same = {"scalar": b"5\n", "avx2": b"5\n"}
        cases = [({("elo", "lines"): same, ("elo-padded", "spaced"): same}, 0),
                 ({("elo", "lines"): same, ("elo", "tabs"): {"scalar": b"5\n", "avx2": b"6\n"}},
                  1),
                 ({("elo", "lines"): same, ("elo", "tabs"): {"avx2": b"6\n"}}, 1),
                 ({("small", "lines"): same, ("small", "packed"): {"avx2": b"6\n"}}, 1),
                 # Packed elo and digit ratings are other ratings: no group with the rest.
                 ({("elo", "lines"): same, ("elo", "packed"): {"avx2": b"6\n"}}, 0),
                 ({("digit", "lines"): same, ("digit", "packed"): {"avx2": b"6\n"}}, 0),
                 ({("digit", "packed"): same, ("elo", "packed"): {"avx2": b"6\n"}}, 0)]
        for answers, problems in cases:
            with self.subTest(answers=answers):
                self.assertEqual(len(counts.disagreements(answers)), problems)

    def test_baseline_round_trip(self):
        rows = {("int32", "mixed", "scalar"): 139.084, ("digit", "lines", "avx2"): 5.907}
        meta = {"n": "18", "seed": "1", "compiler": "g++ (Debian 12.2.0-14) 12.2.0"}
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "counts.tsv")
            counts.write_baseline(path, meta, rows)
            self.assertEqual(counts.read_baseline(path), (meta, rows))


if __name__ == "__main__":
    if "--gen" in sys.argv:
        i = sys.argv.index("--gen")
        GEN = sys.argv[i + 1]
        del sys.argv[i:i + 2]
    if GEN is None or not os.access(GEN, os.X_OK):
        sys.exit("usage: counts_test.py --gen PATH/runner-up-gen [unittest arguments]")
    unittest.main()

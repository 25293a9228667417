"""The benchmarks' inputs: shapes as bench/gen.cpp takes them, the files it
writes, the six-byte input, and the command-line pieces the scripts share."""

import argparse
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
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
TINY = b"1\n3 7\n"  # the start-up input: its runner-up is participant 1


def parser(doc, build, build_help):
    """A parser that prints doc as written, with --build (default build/BUILD)."""
    made = argparse.ArgumentParser(description=doc,
                                   formatter_class=argparse.RawDescriptionHelpFormatter)
    made.add_argument("--build", default=os.path.join(ROOT, "build", build), help=build_help)
    return made


def add_data(to):
    to.add_argument("--data", default=os.path.join(ROOT, "bench", "data"),
                    help="where the inputs are made and kept (default bench/data)")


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


def write(gen, rounds, shape, seed, path):
    """The generator's text for shape at 2^rounds ratings, into path."""
    with open(path, "wb") as out:
        subprocess.run([gen, str(rounds), shape, str(seed)], stdout=out, check=True)


def generate(gen, data_dir, rounds, shape):
    """The input's path in data_dir (seed 1), written there once."""
    path = os.path.join(data_dir, f"{shape}-{rounds}.txt")
    if not os.path.exists(path):
        print(f"generating {path}", file=sys.stderr)
        write(gen, rounds, shape, 1, path + ".tmp")
        os.rename(path + ".tmp", path)
    return path


def tiny(data_dir):
    """The six-byte input's path in data_dir, written there once."""
    path = os.path.join(data_dir, "tiny.txt")
    if not os.path.exists(path):
        with open(path, "wb") as f:
            f.write(TINY)
    return path


def chosen(args):
    """The inputs that the options name, each once, in order, and those of
    them that have the pipe rows alone."""
    picked = [("elo", n) for n in args.elo] + [("digit", n) for n in args.digit]
    picked += [("digit-packed", n) for n in args.packed] + [("elo-padded", n) for n in args.padded]
    picked += [i for group in args.shape for i in group]
    if args.targets:
        picked += TARGET_INPUTS
    if args.with_30:
        picked.append(("digit", 30))
    sizes = args.sizes if args.sizes is not None else ([] if args.targets else [20, 24])
    inputs = []
    for i in [("int32", n) for n in sizes] + picked:
        if i not in inputs:
            inputs.append(i)
    # Inputs with the pipe rows only; one chosen otherwise has them already.
    pipe_only = [("int32-packed", n) for n in args.pipe_packed]
    pipe_only = [i for i in dict.fromkeys(pipe_only) if i not in inputs]
    return inputs + pipe_only, pipe_only

#!/usr/bin/env python3
"""Writes the seed corpus of the core fuzzer (tests/fuzz/corpus/): the models
of the golden analysis test (tests/analysis/golden_test.cpp) and of the Octave
tests, encoded in the byte format that core_fuzzer.cpp decodes, in both
calling forms, and a few calls that end in argument errors, in faults and in
the degenerate cases (no DOFs, no elements, neig = 0).

    python3 tests/fuzz/make_corpus.py [output folder]

The format is described at the top of core_fuzzer.cpp; keep the two in step.
"""
import math
import os
import struct
import sys

# The shapes that identify_element accepts, in ascending (ncoor, ndof,
# nenode, nepar): the decoder numbers them in this order.
SHAPES = [(1, 2, 2, 2), (1, 2, 2, 3), (1, 2, 2, 4), (2, 1, 6, 0), (2, 2, 2, 1), (2, 2, 3, 3),
          (2, 2, 8, 3), (2, 3, 2, 3), (2, 3, 2, 4), (3, 3, 2, 1), (3, 6, 2, 6)]
PALETTE = [0.0, 1.0, -1.0, 0.5, 2.95, 1e-300, 1e300, math.nan, math.inf, -math.inf, -0.0,
           2147483648.0, 4294967296.0, 1e-8, 2147483647.0]
PALETTE_FIRST = 240
OPTION_NAMES = ["report", "threads", "tol", "maxit", "normalise", "solver", "Report", "bogus",
                "renumber", ""]
OPTION_WORDS = ["length", "mass", "inverse", "LENGTH", "Mass", "", "lengthy", "inv", "lanczos",
                "LANCZOS"]
KIND = {"number": 0, "logical": 1, "text": 2, "other": 3}
LAYOUT = {"matrix": 0, "row": 1, "column": 2}
OP = {"state": 0, "reshape": 1, "value": 2, "transpose": 3, "nrhs": 4, "append": 5, "swap": 6,
      "huge": 7}


def same(a, b):
    return struct.pack("<d", a) == struct.pack("<d", b)


def special(v):
    """The palette byte or the raw form of v."""
    for i, p in enumerate(PALETTE):
        if same(v, p) or (math.isnan(v) and math.isnan(p)):
            return bytes([PALETTE_FIRST + i])
    return bytes([255]) + struct.pack("<d", v)


def real(v):
    q = v * 4
    if not same(v, -0.0) and 0 <= q < PALETTE_FIRST and q == int(q):
        return bytes([int(q)])
    return special(v)


def node(v, nnode):
    if v == int(v) and 1 <= v <= nnode:
        return bytes([int(v) - 1])
    return special(v)


def support(v):
    if same(v, 0.0):
        return bytes([0])
    if v == 1.0:
        return bytes([160])
    return special(v)


def kr_rows(codes, ndof):
    """kr, node by node, from the support codes of the golden test."""
    rows = []
    for code in codes:
        digits = {int(d) for d in str(code)} if code else set()
        rows += [1.0 if d + 1 in digits else 0.0 for d in range(ndof)]
    return rows


def shape_byte(rows, cols):
    if (rows, cols) == (1, 1):
        return 0
    return next(s for s in range(192, 256) if s % 3 == rows and (s // 3) % 3 == cols)


def option_bytes(fields):
    """fields: (name, kind, value); a number or logical value is a scalar, a
    text a word of OPTION_WORDS, other and empty values are [] (0 x 0)."""
    out = bytes([len(fields)])
    for name, kind, value in fields:
        out += bytes([OPTION_NAMES.index(name), KIND[kind]])
        if kind == "text":
            out += bytes([0, OPTION_WORDS.index(value)])
        elif value is None:
            out += bytes([shape_byte(0, 0)])
        else:
            out += bytes([0]) + real(value)
    return out


def change_bytes(changes):
    """changes: (op, input 0-based, parameter bytes...)."""
    out = b""
    for op, arg, *rest in changes:
        out += bytes([OP[op], arg])
        for r in rest:
            out += r if isinstance(r, bytes) else bytes([r])
    return out


def encode(m, nlhs=3, counts=False, layout=("matrix",) * 6, options=None, faults=None,
           rerun=False, changes=()):
    shape = m["shape"]
    ncoor, ndof, nenode, nepar = shape
    mk, sc = m.get("mk"), m.get("sc")
    if sc is not None and mk is None:
        mk = [0.0] * (m["nnode"] * ndof)
    h0 = (nlhs - 2) | (4 if counts else 0) | (8 if mk is not None else 0)
    h0 |= (16 if sc is not None else 0) | (32 if options is not None else 0)
    h0 |= (64 if faults is not None else 0) | (128 if rerun else 0)
    out = bytes([h0])
    if shape in SHAPES:
        out += bytes([SHAPES.index(shape)])
    else:
        out += bytes([len(SHAPES), ncoor, ndof, nenode, nepar])
    assert m["nnode"] <= 60 // max(ndof, 1) and m["nelem"] <= 40 and m["neig"] <= 16
    out += bytes([m["nnode"], m["nelem"], m["neig"]])
    bits = 0
    for i, name in enumerate(layout):
        bits |= LAYOUT[name] << (2 * i)
    out += struct.pack("<H", bits)
    out += b"".join(real(v) for v in m["xy"])
    out += b"".join(node(v, m["nnode"]) for v in m["km"])
    out += b"".join(real(v) for v in m["ep"])
    out += b"".join(support(v) for v in m["kr"])
    for extra in (mk, sc):
        if extra is not None:
            out += b"".join(real(v) for v in extra)
    if options is not None:
        out += option_bytes(options)
    if faults is not None:
        out += bytes(faults)
    return out + change_bytes(changes)


def model(shape, nnode, nelem, neig, xy, km, ep, codes, mk=None, sc=None):
    return {"shape": shape, "nnode": nnode, "nelem": nelem, "neig": neig, "xy": xy, "km": km,
            "ep": ep, "kr": kr_rows(codes, shape[1]), "mk": mk or None, "sc": sc or None}


# ---- the models of the golden test ------------------------------------
GOLDEN = {
    "plane_truss": model((2, 2, 2, 1), 4, 5, 2, [0.0, 0.0, 1.2, 0.0, 1.2, 0.9, 0.0, 0.9],
                         [1, 2, 2, 3, 3, 4, 4, 1, 1, 3], [100.0, 80.0, 120.0, 90.0, 70.0],
                         [12, 2, 0, 0], [1.0, 1.0, 1.5, 0.8, 0.7, 1.1, 1.3, 0.9]),
    "space_truss": model((3, 3, 2, 1), 5, 7, 3,
                         [0.0, 0.0, 0.0, 1.1, 0.0, 0.0, 0.4, 0.9, 0.0, 0.5, 0.3, 1.0, 0.6, 0.35,
                          1.8], [1, 4, 2, 4, 3, 4, 1, 5, 2, 5, 3, 5, 4, 5],
                         [50.0, 55.0, 60.0, 45.0, 48.0, 52.0, 70.0], [123, 123, 123, 0, 0],
                         [0.0] * 9 + [1.0, 1.2, 0.9, 0.6, 0.7, 0.8]),
    "beam": model((1, 2, 2, 3), 4, 3, 3, [0.0, 1.0, 2.5, 3.2], [1, 2, 2, 3, 3, 4],
                  [2.0, 1.0, -2.0, 2.5, 3.0, 0.5, 1.5, 0.0, 4.0], [12, 0, 0, 0],
                  [1.0, 0.1, 0.9, 0.02, 1.2, 0.03, 0.7, 0.01]),
    "foundation_beam": model((1, 2, 2, 4), 4, 3, 3, [0.0, 0.8, 1.9, 3.0], [1, 2, 2, 3, 3, 4],
                             [2.0, 1.0, 2.0, 20.0, 2.5, -1.0, 1.0, 35.0, 1.8, 0.0, 3.0, 50.0],
                             [0, 0, 0, 0], [0.5, 0.02, 1.0, 0.03, 1.1, 0.02, 0.6, 0.01]),
    "beam_mass": model((1, 2, 2, 2), 5, 4, 3, [0.0, 0.8, 1.7, 2.5, 3.0],
                       [1, 2, 2, 3, 3, 4, 4, 5], [2.0, 1.0, 2.2, 1.1, 2.0, 1.0, 1.6, 0.8],
                       [1, 0, 0, 0, 1]),
    "plane_frame": model((2, 3, 2, 4), 4, 3, 3, [0.0, 0.0, 0.0, 1.5, 0.2, 2.8, 1.6, 2.9],
                         [1, 2, 2, 3, 3, 4],
                         [3.0, 600.0, 2.0, -1.0, 3.0, 600.0, 1.0, 1.0, 2.0, 500.0, -3.0, 2.0],
                         [123, 0, 0, 0],
                         [0.0, 0.0, 0.0, 1.0, 1.1, 0.02, 0.9, 1.2, 0.03, 1.3, 0.8, 0.01],
                         [0.0] * 10 + [40.0, 0.0]),
    "plane_frame_mass": model((2, 3, 2, 3), 4, 3, 3, [0.0, 0.0, 0.0, 3.0, 4.0, 3.0, 4.0, 0.0],
                              [1, 2, 2, 3, 4, 3],
                              [2.0, 800.0, 1.0, 5.0, 1000.0, 1.5, 3.0, 900.0, 1.2],
                              [123, 0, 0, 123], [0.0] * 3 + [0.5, 0.5] + [0.0] * 7),
    "space_frame": model((3, 6, 2, 6), 3, 2, 3, [0.0, 0.0, 0.0, 0.2, 0.1, 1.5, 1.3, 0.4, 1.6],
                         [1, 2, 2, 3],
                         [100.0, 40.0, 0.02, 0.03, 0.04, 1.0, 110.0, 42.0, 0.025, 0.02, 0.03,
                          1.1], [123456, 0, 0],
                         [0.0] * 6 + [1.0, 1.1, 0.9, 0.01, 0.012, 0.014, 1.2, 0.8, 1.0, 0.011,
                                      0.013, 0.009],
                         [0.0] * 12 + [20.0, 30.0, 40.0, 2.0, 3.0, 4.0]),
    "triangles": model((2, 2, 3, 3), 6, 4, 3,
                       [0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0, 2.0, 0.0, 2.0, 1.1],
                       [1, 3, 4, 1, 4, 2, 3, 5, 6, 3, 4, 6],
                       [0.1, 1000.0, 0.3, 0.11, 1000.0, 0.3, 0.1, 1100.0, 0.25, 0.12, 900.0,
                        0.3], [12, 12, 0, 0, 0, 0],
                       [0.5, 0.6, 0.55, 0.62, 0.6, 0.64, 0.65, 0.66, 0.7, 0.68, 0.75, 0.7]),
    "six_node_triangles": model((2, 1, 6, 0), 9, 2, 2,
                                [0.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.0, 0.5, 1.0, 0.5, 2.0, 0.5,
                                 0.0, 1.0, 1.0, 1.0, 2.0, 1.05],
                                [1, 3, 9, 2, 6, 5, 1, 9, 7, 5, 8, 4], [],
                                [1, 0, 0, 1, 0, 0, 1, 0, 0],
                                [0.5, 0.6, 0.7, 0.55, 0.65, 0.75, 0.52, 0.62, 0.72]),
    "quad8": model((2, 2, 8, 3), 8, 1, 3,
                   [2.0, 1.1, 2.1, 0.0, 0.0, 1.0, 0.0, 0.0, 2.05, 0.55, 0.0, 0.5, 1.0, 1.08,
                    1.0, 0.0], [1, 2, 3, 4, 5, 6, 7, 8], [0.1, 1000.0, 0.25],
                   [0, 0, 12, 12, 0, 12, 0, 0],
                   [0.4, 0.5, 0.42, 0.51, 0.44, 0.52, 0.46, 0.53, 0.48, 0.54, 0.5, 0.55, 0.52,
                    0.56, 0.54, 0.57]),
    "mechanism": model((2, 2, 2, 1), 3, 3, 2, [0.0, 0.0, 1.0, 0.0, 0.5, 0.8], [1, 2, 2, 3, 3, 1],
                       [100.0, 100.0, 100.0], [0, 0, 0], [1.0] * 6),
    "more_pairs_than_dofs": model((2, 2, 2, 1), 3, 3, 4, [0.0, 0.0, 1.0, 0.0, 0.5, 0.8],
                                  [1, 2, 2, 3, 3, 1], [100.0, 90.0, 110.0], [12, 2, 0],
                                  [1.0, 1.0, 1.2, 0.9, 0.8, 1.1]),
}

# ---- small models of the Octave tests and the help text ----------------
# The bar of test_argument_errors.m: node 1 fixed, node 2 free in x.
BAR = model((2, 2, 2, 1), 2, 1, 1, [0.0, 0.0, 2.0, 0.0], [1, 2], [8.0], [12, 2],
            [0.0, 0.0, 0.5, 0.0])
# A mass of 2 on a spring of 8, one node, no elements: xy is 1 x 1.
SPRING = model((1, 1, 2, 0), 1, 0, 1, [0.0], [], [], [0], [2.0], [8.0])
# Every DOF supported.
ALL_SUPPORTED = model((2, 2, 2, 1), 2, 1, 1, [0.0, 0.0, 2.0, 0.0], [1, 2], [8.0], [12, 12],
                      [1.0] * 4)
# Three nodes without DOFs (kr 3 x 0): nothing to read from kr.
NO_DOFS = model((2, 0, 2, 1), 3, 2, 1, [0.0, 0.0, 1.0, 0.0, 1.0, 1.0], [1, 2, 2, 3],
                [5.0, 6.0], [0, 0, 0])

QUIET = [("report", "logical", 0.0)]
LANCZOS = [("report", "logical", 0.0), ("solver", "text", "lanczos")]
LANCZOS_MASS = LANCZOS + [("normalise", "text", "mass"), ("renumber", "logical", 1.0)]
MASS = [("report", "number", 0.0), ("normalise", "text", "mass"), ("maxit", "number", 80.0),
        ("tol", "number", 1e-8)]
VECTORS = ("row", "column", "row", "column", "row", "column")


def seeds():
    for name, m in GOLDEN.items():
        yield name + "-matrix", encode(m, nlhs=3)
        yield name + "-counts-info", encode(m, nlhs=4, counts=True, options=MASS, rerun=True)
    # the second solver, whose pairs the harness checks against its dense
    # reference as it does those of the first
    for name, m in GOLDEN.items():
        yield name + "-lanczos", encode(m, nlhs=4, options=LANCZOS)
    for name in ("plane_frame", "triangles", "quad8"):
        yield name + "-lanczos-mass-renumber", encode(GOLDEN[name], nlhs=3,
                                                      options=LANCZOS_MASS, rerun=True)
    for name in ("plane_truss", "beam", "six_node_triangles", "space_frame"):
        yield name + "-vectors", encode(GOLDEN[name], nlhs=4, counts=True, layout=VECTORS)
    yield "bar-matrix", encode(BAR, nlhs=4, options=QUIET)
    yield "spring-counts", encode(SPRING, nlhs=4, counts=True)
    yield "all-supported", encode(ALL_SUPPORTED, nlhs=4)
    yield "no-dofs-matrix", encode(NO_DOFS, nlhs=4)
    yield "no-dofs-neig0", encode(dict(NO_DOFS, neig=0), nlhs=4, counts=True)
    yield "bar-neig0", encode(dict(BAR, neig=0), nlhs=4)
    yield "bar-threads", encode(BAR, nlhs=3, options=[("threads", "number", 3.0)], rerun=True)
    # options refused or left at their defaults
    yield "option-unknown", encode(BAR, options=[("bogus", "number", 1.0)])
    yield "option-tol-zero", encode(BAR, options=[("tol", "number", 0.0)])
    yield "option-empty", encode(BAR, options=[("maxit", "other", None),
                                               ("solver", "text", "inverse")])
    # faults: a failing zero_alloc, a failing host callback, an interrupt
    for k in (1, 5, 9):
        yield "alloc-fail-%d" % k, encode(GOLDEN["plane_truss"], nlhs=4, faults=(k, 0, 0))
    for k in (3, 8):
        yield "host-fail-%d" % k, encode(GOLDEN["beam"], nlhs=4, faults=(0, k, 0))
    yield "interrupt", encode(GOLDEN["space_truss"], nlhs=4, faults=(0, 0, 2))
    # argument errors of test_argument_errors.m, as changes of the bar's call
    yield "error-nargin", encode(BAR, changes=[("nrhs", 0, 4)])
    yield "error-counts-nargin", encode(BAR, counts=True, changes=[("nrhs", 0, 10)])
    yield "error-not-numeric", encode(BAR, changes=[("state", 2, 1)])
    yield "error-no-memory", encode(BAR, changes=[("state", 3, 2)])
    yield "error-neig", encode(BAR, changes=[("value", 0, 0, 0, real(-1.0))])
    yield "error-count-inf", encode(BAR, counts=True, changes=[("value", 6, 0, 0, real(math.inf))])
    yield "error-node-number", encode(BAR, changes=[("value", 2, 1, 0, real(3.0))])
    yield "error-kr-rows", encode(BAR, changes=[("reshape", 4, 3, 2) + (real(0.0),) * 6])
    yield "error-huge-xy", encode(BAR, counts=True, changes=[("huge", 7, 4)])
    # values refused: complex, NaN or Inf in a model matrix; and a model whose
    # counts fit no element type (every element skipped)
    yield "error-complex", encode(BAR, changes=[("state", 1, 3)])
    yield "error-xy-nan", encode(BAR, changes=[("value", 1, 2, 0, real(math.nan))])
    yield "error-mk-inf", encode(BAR, changes=[("value", 5, 0, 0, real(math.inf))])
    yield "no-element-type", encode(dict(BAR, shape=(2, 2, 2, 0), ep=[]), nlhs=4)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                 "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

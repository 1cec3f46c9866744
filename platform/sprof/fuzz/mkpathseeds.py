#!/usr/bin/env python3
"""Writes the fast-road target's seeds (corpus/paths): ordinary and odd
profiles of each kind in the target's input form (fuzz_paths.cpp)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "paths")

DISPLAY, GREY, CMYK16, CMYKAB = 0, 1, 2, 3
LAB_PCS, OWN_WHITE, THREE_INPUTS, MATRIX = 0x10, 0x20, 0x40, 0x80


def u16(v):
    return struct.pack(">H", max(0, min(65535, int(round(v)))))


def s15(v):
    return struct.pack(">i", int(round(v * 65536)))


def identity():
    return bytes([0])


def gamma(g):
    return bytes([1]) + u16(g * 256)


def table(values):
    return bytes([2, len(values) - 2]) + b"".join(u16(v * 65535) for v in values)


def para(kind, params):
    return bytes([3 + kind]) + b"".join(s15(p) for p in params)


SRGB_TRC = para(3, [2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045])
SRGB_COLORANTS = [(0.4361, 0.2225, 0.0139), (0.3851, 0.7169, 0.0971), (0.1431, 0.0606, 0.7141)]


def display(what, trcs, colorants=SRGB_COLORANTS, white=None):
    out = bytes([DISPLAY | what | (OWN_WHITE if white else 0)])
    out += b"".join(trcs)
    for xyz in colorants:
        out += b"".join(struct.pack(">h", int(round(v * 16384))) for v in xyz)
    if white:
        out += b"".join(s15(w) for w in white)
    return out


def grid(inputs, outputs, points, f):
    """Points of a grid over inputs (the last fastest), f(coordinates) the
    outputs' values."""
    out = bytes([points - 2])
    total = points ** inputs
    for n in range(total):
        at, rest = [], n
        for _ in range(inputs):
            at.append((rest % points) / (points - 1))
            rest //= points
        at.reverse()
        out += b"".join(u16(v * 65535) for v in f(at))
    return out


def cmyk_to_lab(c):
    cy, m, y, k = c
    light = max(0.0, 1 - 0.3 * (cy + m + y) - 0.6 * k)
    return [light, 0.5 + 0.2 * (m - cy), 0.5 + 0.2 * (y - (cy + m) / 2)]


def lab_to_cmyk(c):
    light, a, b = c
    k = max(0.0, 0.8 - light)
    return [min(1, max(0, v)) for v in (1 - light - a / 4, 1 - light + a / 4, 1 - light + b / 4, k)]


def lut16(inputs, outputs, points, f, entries=2):
    out = grid(inputs, outputs, points, f) + bytes([entries - 2, entries - 2])
    ramp = b"".join(u16(i / (entries - 1) * 65535) for i in range(entries))
    return out + ramp * (inputs + outputs)


def modern(inputs, outputs, points, f, device_curve, pcs_curve):
    device, pcs = (inputs, outputs) if inputs == 4 else (outputs, inputs)
    return device_curve * device + grid(inputs, outputs, points, f) + pcs_curve * pcs


SEEDS = {
    "srgb": display(THREE_INPUTS, [SRGB_TRC] * 3),
    "gamma_lab": display(LAB_PCS | (1 << 2), [gamma(2.2)] * 3),
    "flat_top": display(0, [table([min(1.0, i / 230.0) for i in range(256)])] * 3),
    "type1_a_above_1": display(0, [para(1, [1.0, 1.5, 0.0])] * 3),
    "type3_jump": display(0, [para(3, [2.4, 1 / 1.055, 0.055 / 1.055, 0.2 / 12.92, 0.04045])] * 3),
    "negative_gamma_zero_white": display(3 << 2, [para(0, [-2.2])] * 3, white=(0, 0, 0)),
    "huge_type4": display(0, [para(4, [30000, 30000, 30000, 30000, 0.5, 30000, 30000])] * 3),
    "grey_gamma": bytes([GREY]) + gamma(2.2),
    "grey_table_lab": bytes([GREY | LAB_PCS]) + table([(i / 15) ** 1.8 for i in range(16)]),
    "cmyk_lut16": bytes([CMYK16 | LAB_PCS | THREE_INPUTS])
    + lut16(4, 3, 3, cmyk_to_lab)
    + lut16(3, 4, 5, lab_to_cmyk, entries=4),
    "cmyk_modern": bytes([CMYKAB | LAB_PCS])
    + modern(4, 3, 3, cmyk_to_lab, para(0, [1.2]), identity())
    + modern(3, 4, 3, lab_to_cmyk, identity(), gamma(1.0)),
}


def lab_to_faint_cmyk(c):
    """A separation whose black is two 16-bit steps at every other node and
    0 between: a cell's middle holds one step, whole; elsewhere fractions
    of a step, which steep output curves spread over many levels."""
    light, a, b = c
    odd = int(round((light + a + b) * 4)) % 2
    return [max(0.0, 0.9 - light), 0.5 + a / 4, 0.5 + b / 4, (0 if odd else 2) / 65535]


# Printers whose output curves after the table from L*a*b* are steep or
# stepped: one 16-bit step of the table's result is worth many levels there.
for g in (4, 8, 16):
    SEEDS["steep_output_gamma_1_%d" % g] = (
        bytes([CMYKAB | LAB_PCS])
        + modern(4, 3, 3, cmyk_to_lab, identity(), identity())
        + modern(3, 4, 5, lab_to_faint_cmyk, para(0, [1.0 / g]), identity())
    )
# A step from 0 to half way at one 16-bit step (type 3, no line below d).
SEEDS["stepped_output_curves"] = (
    bytes([CMYKAB | LAB_PCS | (1 << 2)])
    + modern(4, 3, 3, cmyk_to_lab, identity(), identity())
    + modern(3, 4, 5, lab_to_faint_cmyk, para(3, [1.0, 1.0, 0.5, 0.0, 1 / 65536]), identity())
)


def small(v):
    return struct.pack(">h", int(round(v * 16384)))


def m_and_matrix(m_curves, rows, offsets=(0.0, 0.0, 0.0)):
    """M curves, then a matrix (rows of three) and its offsets, as the
    target reads them after a lutAtoB's B curves."""
    return b"".join(m_curves) + b"".join(small(v) for row in rows for v in row) + b"".join(
        small(v) for v in offsets)


# The colorants of sRGB as rows over the XYZ encoding (1.0 at 0.5).
XYZ_ROWS = [[0.5 * SRGB_COLORANTS[c][r] for c in range(3)] for r in range(3)]


def rgb_table_display(what, m_curves, rows=XYZ_ROWS, offsets=(0.0, 0.0, 0.0)):
    """A display whose A2B0 is an RGB table of 5 nodes, M curves and a
    matrix into XYZ (identity A and B curves)."""
    return (display(MATRIX | what, [SRGB_TRC] * 3)
            + identity() * 3 + grid(3, 3, 5, lambda c: [v ** 1.5 for v in c]) + identity() * 3
            + m_and_matrix(m_curves, rows, offsets))


# Device tables whose M curves and matrix follow the table: a gentle curve,
# a steep one (gamma 1/8 near 0) and a step at one 16-bit value, so that the
# head's margin must leave those pixels to the stages.
SEEDS["rgb_matrix_head"] = rgb_table_display(0, [gamma(1.0 / 1.2)] * 3)
SEEDS["rgb_matrix_head_steep_m"] = rgb_table_display(0, [para(0, [1.0 / 8])] * 3)
SEEDS["rgb_matrix_head_stepped_m"] = rgb_table_display(
    1 << 2, [table([0.0] * 100 + [0.6] * 156)] * 3, offsets=(0.01, -0.01, 0.02))
SEEDS["cmyk_matrix_head"] = (
    bytes([CMYKAB | MATRIX])
    + modern(4, 3, 3, cmyk_to_lab, identity(), identity())
    + m_and_matrix([gamma(1.0)] * 3, XYZ_ROWS)
    + modern(3, 4, 3, lab_to_cmyk, identity(), gamma(1.0)))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, seed in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()

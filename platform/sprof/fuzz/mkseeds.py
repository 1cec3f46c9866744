#!/usr/bin/env python3
"""Writes the chain target's seeds: pairs of the engine's profile fixtures,
each behind the two choice bytes and the first profile's length."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures")
OUT = os.path.join(HERE, "corpus", "chain")

# (first profile, second profile, links byte, buffers byte): an input link
# into an output link, all four intents, packed and padded buffers, 8 and
# 16 bits; one CMYK output profile (the fixtures have no small one).
PAIRS = [
    ("sRGB2014.icc", "AdobeRGB.icc", (2 << 6) | (1 << 4), 0x00),
    ("sRGB_LUT.icc", "US_Web_Coated_SWOP_CMYK.icc", (2 << 6), 0x1B),
    ("Display_P3_parametric.icc", "sRGB_lcms.icc", 3 | (2 << 6) | (3 << 4), 0x03),
    ("Gray_Gamma_22.icc", "Dot_Gain_20_Grayscale.icc", (2 << 6), 0x0A),
    ("Lexmark_X110.icc", "sRGB_LUT.icc", (2 << 6) | (1 << 4), 0x25),
    ("Upper_Right.icc", "Display_P3_parametric.icc", 2 | (2 << 6) | (2 << 4), 0x41),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, (a, b, links, buffers) in enumerate(PAIRS):
        with open(os.path.join(FIXTURES, a), "rb") as f:
            first = f.read()
        with open(os.path.join(FIXTURES, b), "rb") as f:
            second = f.read()
        seed = bytes([links, buffers]) + struct.pack("<I", len(first)) + first + second
        with open(os.path.join(OUT, "pair%d" % i), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()

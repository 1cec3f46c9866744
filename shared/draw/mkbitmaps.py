#!/usr/bin/env python3
"""Writes the shared library's bitmaps: the menu check marks of the resource
library (scanner/sorvres/res) and the drawing tests' colour-table cases
(shared/tests/res). Run from the repository's root; the files are committed."""
import struct

def bmp(path, width, height, bits, table, rows, clr_used=0, size_image=None, cut=0):
    """rows: top row first, each a bytes object of packed pixels (padded here)."""
    stride = (width * bits + 31) // 32 * 4
    pixels = b"".join(r.ljust(stride, b"\0") for r in reversed(rows))  # bottom-up
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0,
                       len(pixels) if size_image is None else size_image, 2835, 2835, clr_used, 0)
    offset = 14 + len(info) + len(palette)
    body = info + palette + pixels
    if cut:
        body = body[:-cut]
    header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + body)

BLACK, DARK, LIGHT, WHITE = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)

def nibbles(values):
    values = list(values) + [0] * (len(values) % 2)
    return bytes((values[i] << 4) | values[i + 1] for i in range(0, len(values), 2))

def picture(lines, colours):
    return [nibbles([colours[c] for c in line]) for line in lines]

# Check mark and radio bullet: black on the light grey of the button face.
CHECK = [
    "............",
    "............",
    "..........#.",
    ".........##.",
    "..#.....###.",
    "..##...###..",
    "..###.###...",
    "...#####....",
    "....###.....",
    ".....#......",
    "............",
    "............",
]
RADIO = [
    "............",
    "............",
    "............",
    "....####....",
    "...######...",
    "...######...",
    "...######...",
    "...######...",
    "....####....",
    "............",
    "............",
    "............",
]
TABLE16 = [BLACK, DARK, LIGHT, WHITE] + [BLACK] * 12
ink = {".": 2, "#": 0}
bmp("scanner/sorvres/res/menucheck.bmp", 12, 12, 4, TABLE16, picture(CHECK, ink))
bmp("scanner/sorvres/res/menuradio.bmp", 12, 12, 4, TABLE16, picture(RADIO, ink))

# 1 bit, 32 x 2: each row's bytes are 0xC0, whose run of three would read as
# light grey were the pixels taken for colour entries.
bmp("shared/tests/res/bits1.bmp", 32, 2, 1, [BLACK, WHITE], [b"\xC0" * 4, b"\xC0" * 4])
# 4 bits with a short table of three entries: pixels 0 1 2 3 ... by column
# index modulo 3.
bmp("shared/tests/res/bits4short.bmp", 8, 2, 4, [BLACK, DARK, WHITE],
    [nibbles([x % 3 for x in range(8)])] * 2, clr_used=3)
# 8 bits, full table: entry 0 black, entry 1 light grey, entry 20 black
# again (past the first 16 entries, which alone are mapped); row 0 uses
# entries 0, 1, 20, 0.
TABLE256 = [BLACK, LIGHT] + [(10, 20, 30)] * 18 + [BLACK] + [(40, 50, 60)] * 235
bmp("shared/tests/res/bits8.bmp", 4, 1, 8, TABLE256, [bytes([0, 1, 20, 0])])
# 24 bits: no colour table; blue, green, red bytes per pixel.
bmp("shared/tests/res/bits24.bmp", 3, 1, 24, [], [bytes([0, 0, 0, 192, 192, 192, 30, 20, 10])])
# 24 bits whose pixels run short of the header's size.
bmp("shared/tests/res/bits24short.bmp", 16, 16, 24, [], [b"\x80" * 48] * 16, cut=100)
# A 16 x 16 face: a black square in the middle of light grey, white top row.
FACE = ["################"] + ["................"] * 3 + ["....########...."] * 8 + ["................"] * 4
face_ink = {".": 2, "#": 0}
rows = picture(FACE, face_ink)
rows[0] = nibbles([3] * 16)
bmp("shared/tests/res/face16.bmp", 16, 16, 4, TABLE16, rows)

#!/usr/bin/env python3
"""Writes the dial's pictures for the resource library (scanner/sorvres/res):
the three faces (a full circle, the upper half, the upper right quarter) in
the four greys the drawing kit maps to the system colours, and the two knob
icons, a knob centred 6 pixels in from the top-left corner of a 32 x 32
icon. Run from the repository's root; the files are committed."""
import math
import struct

BLACK, DARK, LIGHT, WHITE = 0, 1, 2, 3
TABLE16 = [(0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)] + [(0, 0, 0)] * 12
SIZE = 64


def bmp(path, pixels):
    """pixels: rows top first of palette indexes, 4 bits each."""
    width, height = len(pixels[0]), len(pixels)
    stride = (width * 4 + 31) // 32 * 4
    rows = []
    for row in reversed(pixels):
        packed = bytes((row[i] << 4) | row[i + 1] for i in range(0, width, 2))
        rows.append(packed.ljust(stride, b"\0"))
    data = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in TABLE16)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + palette + data)


def face(first, last):
    """A sunken ring from angle first to last (degrees, counter-clockwise from
    the right) with a black mark every 45 degrees, on the face grey."""
    c = (SIZE - 1) / 2
    out = [[LIGHT] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - c, c - y
            r = math.hypot(dx, dy)
            a = math.degrees(math.atan2(dy, dx)) % 360
            if not (first - 0.5 <= a <= last + 0.5 or (last == 360 and a < 0.5)):
                continue
            if 29.5 <= r < 31.5:
                # A sunken ring: its upper left half in shadow, the rest lit.
                out[y][x] = DARK if dy - dx > 0 else WHITE
            elif 24.5 <= r < 29.5 and min(a % 45, 45 - a % 45) < 2.5:
                out[y][x] = BLACK
    return out


def ico(path, knob, rim):
    """A 32 x 32 icon, 4 bits, transparent but for a knob of radius 5 around
    (6, 6)."""
    n = 32
    colour = [[0] * n for _ in range(n)]
    mask = [[1] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            r = math.hypot(x - 6, y - 6)
            if r <= 5.2:
                mask[y][x] = 0
                colour[y][x] = rim if r > 4.0 else knob
    colour[4][4] = 15  # a highlight
    palette = [(0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255), (192, 0, 0), (0, 0, 160)]
    palette += [(0, 0, 0)] * (15 - len(palette)) + [(255, 255, 255)]
    xor = b"".join(bytes((colour[y][x] << 4) | colour[y][x + 1] for x in range(0, n, 2)) for y in reversed(range(n)))
    andm = b""
    for y in reversed(range(n)):
        bits = 0
        for x in range(n):
            bits = (bits << 1) | mask[y][x]
        andm += struct.pack(">I", bits)
    info = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0, len(xor) + len(andm), 0, 0, 16, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    image = info + pal + xor + andm
    header = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", n, n, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as f:
        f.write(header + image)


bmp("scanner/sorvres/res/dialfull.bmp", face(0, 360))
bmp("scanner/sorvres/res/dialhalf.bmp", face(0, 180))
bmp("scanner/sorvres/res/dialquarter.bmp", face(0, 90))
ico("scanner/sorvres/res/dialknob.ico", 1, 0)   # dark grey, black rim
ico("scanner/sorvres/res/dialknob2.ico", 4, 0)  # red, black rim

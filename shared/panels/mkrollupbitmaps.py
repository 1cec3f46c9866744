#!/usr/bin/env python3
"""Writes the group windows' bitmaps of the resource library
(scanner/sorvres/res): the tree's three images and the caption buttons
(unroll, roll up, close, pin). Grey 192 is the button face, which loading maps
to the system colours. Run from the repository's root; the files are
committed."""
import struct

BLACK, DARK, LIGHT, WHITE = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)
YELLOW, BLUE = (255, 255, 0), (0, 0, 128)
TABLE16 = [BLACK, DARK, LIGHT, WHITE, YELLOW, BLUE] + [BLACK] * 10
INK = {".": 2, "#": 0, "-": 1, "o": 3, "y": 4, "b": 5}


def bmp(path, lines):
    """lines: top row first, one character a pixel (INK)."""
    width, height = len(lines[0]), len(lines)
    assert all(len(line) == width for line in lines), path
    stride = (width * 4 + 31) // 32 * 4
    rows = []
    for line in lines:
        values = [INK[c] for c in line] + [0] * (width % 2)
        packed = bytes((values[i] << 4) | values[i + 1] for i in range(0, len(values), 2))
        rows.append(packed.ljust(stride, b"\0"))
    pixels = b"".join(reversed(rows))  # bottom-up
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in TABLE16)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(palette) + len(pixels), 0, 0,
                         14 + len(info) + len(palette))
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def side_by_side(a, b):
    return [x + y for x, y in zip(a, b)]


# Caption buttons: 12 x 12 each, two images side by side (the second, of the
# unroll, roll-up and close bitmaps, is the same picture; the group takes the
# button width from half of the unroll bitmap).
DOWN = [
    "............",
    "............",
    "............",
    "............",
    "..########..",
    "...######...",
    "....####....",
    ".....##.....",
    "............",
    "............",
    "............",
    "............",
]
UP = list(reversed(DOWN))
CLOSE = [
    "............",
    "............",
    "..##....##..",
    "...##..##...",
    "....####....",
    ".....##.....",
    "....####....",
    "...##..##...",
    "..##....##..",
    "............",
    "............",
    "............",
]
UNPINNED = [
    "............",
    "............",
    "......#.....",
    "......##....",
    "......#o#...",
    "#######o#...",
    "......#-#...",
    "......##....",
    "......#.....",
    "............",
    "............",
    "............",
]
PINNED = [
    "............",
    "...#######..",
    "....#oo-#...",
    "....#o.-#...",
    "....#o.-#...",
    "...#######..",
    "......#.....",
    "......#.....",
    "......#.....",
    "......#.....",
    "............",
    "............",
]

# The tree's images, 16 x 16 each on white (the mask colour): the group,
# a roll-up, the selected roll-up.
GROUP = [
    "oooooooooooooooo",
    "oooooooooooooooo",
    "o##########ooooo",
    "o#bbbbbbbb#ooooo",
    "o##########ooooo",
    "o#........#ooooo",
    "o#..############",
    "o#..#bbbbbbbbbb#",
    "o#..############",
    "o#..#..........#",
    "o####..........#",
    "oooo#..........#",
    "oooo#..........#",
    "oooo############",
    "oooooooooooooooo",
    "oooooooooooooooo",
]
ROLLUP = [
    "oooooooooooooooo",
    "oooooooooooooooo",
    "oo############oo",
    "oo#bbbbbbbbbb#oo",
    "oo############oo",
    "oo#..........#oo",
    "oo#.------...#oo",
    "oo#..........#oo",
    "oo#.----.....#oo",
    "oo#..........#oo",
    "oo#.-------..#oo",
    "oo#..........#oo",
    "oo############oo",
    "oooooooooooooooo",
    "oooooooooooooooo",
    "oooooooooooooooo",
]
SELECTED = [line.replace(".", "y") for line in ROLLUP]

RES = "scanner/sorvres/res/"
bmp(RES + "grouptree.bmp", side_by_side(side_by_side(GROUP, ROLLUP), SELECTED))
bmp(RES + "groupunroll.bmp", side_by_side(DOWN, DOWN))
bmp(RES + "grouprollup.bmp", side_by_side(UP, UP))
bmp(RES + "groupclose.bmp", side_by_side(CLOSE, CLOSE))
bmp(RES + "grouppin.bmp", side_by_side(UNPINNED, PINNED))

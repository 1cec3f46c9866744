#!/usr/bin/env python3
"""Draws the wizard's side pictures (8-bit BMP files of 131 x 227 pixels), its
icon, and the small pictures that its tests load. Run by hand when a picture
changes; the outputs are committed:

    duplex/mkpictures.py            # writes duplex/res/ and duplex/tests/fixtures/
"""
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from mkres import ico  # noqa: E402

W, H = 131, 227

# Named colours first; the background gradient fills the entries after them.
COLOURS = {
    "black": (0, 0, 0),
    "white": (255, 255, 255),
    "paper": (252, 252, 246),
    "edge": (120, 120, 128),
    "shadow": (150, 160, 176),
    "body": (84, 88, 100),
    "bodylight": (150, 154, 166),
    "slot": (36, 38, 44),
    "navy": (0, 0, 128),
    "blue": (40, 90, 210),
    "sky": (170, 200, 240),
    "green": (30, 150, 60),
    "red": (200, 40, 40),
    "amber": (240, 180, 40),
    "ink": (40, 40, 48),
    "back": (200, 200, 192),
}
NAMES = list(COLOURS)
GRADIENT = 48  # entries of the background, top to bottom
PALETTE = [COLOURS[n] for n in NAMES] + [
    (int(214 + (248 - 214) * i / (GRADIENT - 1)), int(226 + (250 - 226) * i / (GRADIENT - 1)), 252)
    for i in range(GRADIENT)
]


def c(name):
    return NAMES.index(name)


# A 5 x 7 font for the few letters the pictures show.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "?": ["01110", "10001", "00001", "00010", "00100", "00000", "00100"],
}


class Canvas:
    def __init__(self, w=W, h=H):
        self.w, self.h = w, h
        base = len(NAMES)
        self.px = [[base + y * GRADIENT // h for _ in range(w)] for y in range(h)]

    def put(self, x, y, col):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = col

    def rect(self, x0, y0, x1, y1, col):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = col

    def frame(self, x0, y0, x1, y1, col):
        self.rect(x0, y0, x1, y0 + 1, col)
        self.rect(x0, y1 - 1, x1, y1, col)
        self.rect(x0, y0, x0 + 1, y1, col)
        self.rect(x1 - 1, y0, x1, y1, col)

    def dot(self, x, y, col, r):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= r * r + r:
                    self.put(x + dx, y + dy, col)

    def line(self, x0, y0, x1, y1, col, r=0):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            self.dot(x, y, col, r) if r else self.put(x, y, col)

    def poly(self, pts, col):
        ys = [p[1] for p in pts]
        for y in range(max(0, min(ys)), min(self.h, max(ys) + 1)):
            xs = []
            for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                if (ay <= y < by) or (by <= y < ay):
                    xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b)) + 1):
                    self.put(x, y, col)

    def text(self, x, y, s, col, scale=2):
        for ch in s:
            for gy, row in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, col)
            x += 6 * scale

    def arrow(self, x0, y0, x1, y1, col, r=1, head=6):
        """A line with a filled head at (x1, y1)."""
        self.line(x0, y0, x1, y1, col, r)
        dx, dy = x1 - x0, y1 - y0
        n = max((dx * dx + dy * dy) ** 0.5, 1)
        ux, uy = dx / n, dy / n
        bx, by = x1 - ux * head * 1.6, y1 - uy * head * 1.6
        self.poly([(x1, y1), (int(bx - uy * head), int(by + ux * head)), (int(bx + uy * head), int(by - ux * head))],
                  col)

    def arc_arrow(self, cx, cy, r, a0, a1, col, t=1):
        """A circular arc from angle a0 to a1 (degrees, y down) with a head at a1."""
        import math
        steps = 40
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            self.line(int(ax), int(ay), int(bx), int(by), col, t)
        (ax, ay), (bx, by) = pts[-3], pts[-1]
        self.arrow(int(ax), int(ay), int(bx), int(by), col, t, 5)

    def bmp(self):
        return bmp8(self.px, PALETTE)


# Pieces of the pictures.

def paper(cv, x, y, w, h, label=None, marks=False, face_down=False):
    """A sheet with a shadow and a folded corner; the test page's marks when asked."""
    cv.rect(x + 3, y + 3, x + w + 3, y + h + 3, c("shadow"))
    cv.rect(x, y, x + w, y + h, c("back") if face_down else c("paper"))
    cv.frame(x, y, x + w, y + h, c("edge"))
    fold = max(4, w // 6)
    cv.poly([(x + w - fold, y), (x + w, y + fold), (x + w - fold, y + fold)], c("bodylight"))
    if label:
        cv.text(x + 4, y + 4, label, c("ink"), 2 if w >= 36 else 1)
    if marks:
        mx, my = x + w // 2, y + h // 2
        cv.arrow(mx, y + h * 3 // 4, mx, y + h // 3, c("black"), 0, 3)
        cv.arrow(x + w * 3 // 4, my + h // 8, x + w // 4, my + h // 8, c("navy"), 0, 3)
        for i in range(2):
            cv.rect(x + 6, y + h - 8 - 4 * i, x + w - 6, y + h - 7 - 4 * i, c("edge"))


def printer(cv, x, y, w=96):
    """A desk printer: paper feed on top, output tray at the front."""
    h = w * 11 // 20
    cv.rect(x + w // 6, y - h // 4, x + w - w // 6, y + 2, c("bodylight"))
    cv.rect(x + w // 6 + 4, y - h // 4 + 3, x + w - w // 6 - 4, y - 2, c("paper"))
    cv.rect(x + 2, y + 2, x + w + 2, y + h + 2, c("shadow"))
    cv.rect(x, y, x + w, y + h, c("body"))
    cv.rect(x, y, x + w, y + 6, c("bodylight"))
    cv.rect(x + 10, y + h // 2, x + w - 10, y + h // 2 + 4, c("slot"))
    cv.rect(x + 8, y + h - 4, x + w - 8, y + h + 8, c("bodylight"))
    cv.dot(x + w - 10, y + 12, c("green"), 2)


def check(cv, x, y, s, col="green"):
    cv.line(x, y + s // 2, x + s // 3, y + s, c(col), 2)
    cv.line(x + s // 3, y + s, x + s, y, c(col), 2)


def cross(cv, x, y, s):
    cv.line(x, y, x + s, y + s, c("red"), 3)
    cv.line(x + s, y, x, y + s, c("red"), 3)


def pointer(cv, x, y):
    """A mouse pointer with its tip at (x, y)."""
    pts = [(x, y), (x, y + 16), (x + 4, y + 12), (x + 7, y + 19), (x + 10, y + 18), (x + 7, y + 11), (x + 12, y + 11)]
    cv.poly(pts, c("white"))
    for a, b in zip(pts, pts[1:] + pts[:1]):
        cv.line(a[0], a[1], b[0], b[1], c("black"))


# The pictures, one a page.

def welcome():
    cv = Canvas()
    paper(cv, 28, 24, 58, 80, "B1", face_down=True)
    paper(cv, 44, 40, 58, 80, "A1", marks=True)
    cv.arc_arrow(66, 118, 30, 200, 330, c("blue"), 1)
    printer(cv, 17, 170)
    return cv


def enable():
    cv = Canvas()
    printer(cv, 17, 120)
    paper(cv, 12, 24, 46, 62, "A1")
    check(cv, 20, 40, 26)
    paper(cv, 72, 24, 46, 62, "A1")
    cross(cv, 82, 42, 24)
    return cv


def remove():
    cv = Canvas()
    paper(cv, 30, 28, 56, 76, "A1", marks=True)
    paper(cv, 46, 42, 56, 76, "B1")
    cross(cv, 36, 52, 56)
    printer(cv, 17, 160)
    return cv


def add():
    cv = Canvas()
    cv.rect(12, 30, 119, 150, c("white"))
    cv.frame(12, 30, 119, 150, c("edge"))
    for i in range(3):
        y = 40 + i * 36
        if i == 1:
            cv.rect(14, y - 6, 117, y + 28, c("blue"))
        cv.rect(22, y + 6, 52, y + 22, c("body"))
        cv.rect(26, y, 48, y + 7, c("paper"))
        cv.rect(24, y + 18, 50, y + 24, c("bodylight"))
        for k in range(2):
            cv.rect(60, y + 6 + 8 * k, 108 - 16 * k, y + 9 + 8 * k, c("white") if i == 1 else c("edge"))
    pointer(cv, 92, 90)
    printer(cv, 29, 185, 72)
    return cv


def print_pages():
    cv = Canvas()
    printer(cv, 17, 60)
    paper(cv, 24, 110, 40, 56, "A1", marks=True)
    paper(cv, 70, 118, 40, 56, "A2", marks=True)
    cv.arrow(66, 180, 66, 212, c("blue"), 1, 6)
    return cv


def face_down():
    cv = Canvas()
    printer(cv, 17, 40)
    # The printout in the output tray, seen from the side: which way up?
    cv.rect(24, 110, 108, 116, c("back"))
    cv.frame(24, 110, 108, 116, c("edge"))
    paper(cv, 20, 140, 42, 58, face_down=True)
    paper(cv, 70, 140, 42, 58, "A1", marks=True)
    cv.text(53, 118, "?", c("blue"), 3)
    return cv


def flip():
    cv = Canvas()
    paper(cv, 12, 20, 44, 60, face_down=True)
    paper(cv, 76, 20, 44, 60, "A1", marks=True)
    cv.arc_arrow(66, 64, 28, 200, 340, c("blue"), 1)
    # Below: the stack face up, the first page out on top.
    paper(cv, 40, 120, 58, 80, "A2", marks=True)
    paper(cv, 30, 132, 58, 80, "A1", marks=True)
    return cv


def top_page():
    cv = Canvas()
    paper(cv, 46, 30, 62, 86, "A2", marks=True)
    paper(cv, 26, 50, 62, 86, "A1", marks=True)
    pointer(cv, 60, 100)
    cv.text(24, 170, "A1", c("blue"), 3)
    cv.text(76, 170, "?", c("blue"), 3)
    return cv


def reinsert():
    cv = Canvas()
    printer(cv, 17, 36)
    paper(cv, 30, 110, 70, 96, "A1", marks=True)
    for x in (40, 65, 90):
        cv.arrow(x, 104, x, 78, c("blue"), 1, 5)
    return cv


def both_sides():
    cv = Canvas()
    paper(cv, 20, 30, 66, 92, "A1", marks=True)
    # The sheet's corner turned up shows its back.
    cv.poly([(86, 96), (86, 122), (60, 122)], c("back"))
    cv.line(86, 96, 60, 122, c("edge"))
    cv.text(60, 140, "B", c("ink"), 3)
    cv.text(90, 140, "?", c("blue"), 3)
    paper(cv, 60, 170, 40, 46, "B1")
    return cv


def arrow_page():
    cv = Canvas()
    paper(cv, 34, 36, 64, 90, "A2", face_down=True)
    paper(cv, 26, 46, 64, 90, "A1", marks=True)
    cv.arrow(58, 200, 58, 150, c("blue"), 1, 6)
    return cv


def b_pages():
    cv = Canvas()
    paper(cv, 30, 30, 70, 96, "B2")
    cv.arrow(36, 150, 96, 150, c("blue"), 1, 6)
    cv.arrow(96, 150, 36, 150, c("blue"), 1, 6)
    paper(cv, 20, 170, 40, 48, "B1")
    paper(cv, 72, 170, 40, 48, "B2")
    return cv


def ab_pages():
    cv = Canvas()
    paper(cv, 10, 40, 52, 72, "A1", marks=True)
    paper(cv, 70, 40, 52, 72, "B1")
    cv.text(36, 130, "A", c("ink"), 3)
    cv.text(76, 130, "B", c("ink"), 3)
    paper(cv, 30, 162, 70, 50, face_down=True)
    return cv


def done():
    cv = Canvas()
    paper(cv, 40, 50, 62, 86, "B1")
    paper(cv, 28, 62, 62, 86, "A1", marks=True)
    check(cv, 38, 150, 56)
    return cv


PICTURES = {
    "welcome": welcome, "enable": enable, "remove": remove, "add": add, "print": print_pages,
    "facedown": face_down, "flip": flip, "toppage": top_page, "reinsert": reinsert,
    "bothsides": both_sides, "arrowpage": arrow_page, "bpages": b_pages, "abpages": ab_pages, "done": done,
}


def wizard_icon(x, y, n):
    """A printer with a sheet coming out of it."""
    s = n / 32.0
    if 9 * s <= x < 23 * s and 2 * s <= y < 14 * s:
        return (252, 252, 246, 255) if not (9 * s <= x < 10 * s or 22 * s <= x) else (120, 120, 128, 255)
    if 3 * s <= x < 29 * s and 12 * s <= y < 26 * s:
        if 7 * s <= x < 25 * s and 18 * s <= y < 20 * s:
            return (36, 38, 44, 255)
        return (84, 88, 100, 255)
    if 7 * s <= x < 25 * s and 26 * s <= y < 29 * s:
        return (40, 90, 210, 255)
    return (0, 0, 0, 0)


FOUR = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
FOUR_ROWS = [[0, 0, 0, 3], [1, 1, 1, 3], [2, 2, 2, 3]]  # red, green, blue rows, white last column
BI_RLE8, BI_RLE4, BI_BITFIELDS = 1, 2, 3


def fixture_8bit(height_sign=1):
    """4 x 3, four colours, rows top to bottom: red, green, blue (stored
    top-down with a negative height when height_sign is -1)."""
    return bmp8(FOUR_ROWS, FOUR, height_sign)


def bmp_file(header, table, bits):
    """A BMP file: the 14-byte file header, then the bitmap header, colour table and bits."""
    offset = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + header + table + bits


def info_header(w, h, bits, compression=0, size_image=0, colours=0):
    """A 40-byte info header."""
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, size_image, 0, 0, colours, 0)


def colour_table(palette):
    return b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)


def bmp8(rows, palette, height_sign=1):
    """An 8-bit BMP file: file header, 40-byte info header, colour table, rows
    bottom-up (top-down with a negative height when height_sign is -1)."""
    w, h = len(rows[0]), len(rows)
    stride = (w + 3) & ~3
    order = reversed(rows) if height_sign > 0 else rows
    bits = b"".join(bytes(r) + bytes(stride - w) for r in order)
    return bmp_file(info_header(w, h * height_sign, 8, 0, len(bits), len(palette)), colour_table(palette), bits)


def fixture_24bit():
    """2 x 2, no colour table: top row red, white; bottom row blue, black."""
    rows = [[(255, 0, 0), (255, 255, 255)], [(0, 0, 255), (0, 0, 0)]]
    stride = (2 * 3 + 3) & ~3
    bits = b"".join(b"".join(bytes((b, g, r)) for (r, g, b) in row) + bytes(stride - 6) for row in reversed(rows))
    return bmp_file(info_header(2, 2, 24, 0, len(bits)), b"", bits)


def fixture_core():
    """A core header (12 bytes), 2 x 1 at 8 bits with a full 256-entry table of 3-byte entries."""
    table = b"".join(bytes((i, i, 255 - i)) for i in range(256))
    bits = bytes((5, 250)) + bytes(2)
    core = struct.pack("<IHHHH", 12, 2, 1, 1, 8)
    return bmp_file(core, table, bits)


def fixture_truncated():
    """Claims 256 colours and 64 x 64 pixels but ends after a few table entries."""
    info = info_header(64, 64, 8, 0, 4096)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + 1024 + 4096, 0, 0, 14 + 40 + 1024) + info + bytes(40)


def rle_bits(rows, bits):
    """Rows (top to bottom) run-length coded bottom-up: a count and an index
    (two 4-bit indices at 4 bits) per run, an end of line after each row and an
    end of picture after the last."""
    out = b""
    order = list(reversed(rows))
    for i, row in enumerate(order):
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and row[x + n] == row[x]:
                n += 1
            v = row[x] if bits == 8 else (row[x] << 4) | row[x]
            out += bytes((n, v))
            x += n
        out += b"\0\1" if i == len(order) - 1 else b"\0\0"
    return out


def fixture_rle(bits, compression=None, size_image=None):
    """The 4 x 3 picture of fixture_8bit, run-length coded at 8 or 4 bits. The
    header's compression and compressed size can be set to lie."""
    data = rle_bits(FOUR_ROWS, bits)
    compression = compression if compression is not None else (BI_RLE8 if bits == 8 else BI_RLE4)
    size_image = size_image if size_image is not None else len(data)
    info = info_header(4, 3, bits, compression, size_image, len(FOUR))
    return bmp_file(info, colour_table(FOUR), data)


def fixture_bitfields():
    """2 x 2 at 16 bits with 5-6-5 masks: top row red, white; bottom row blue, black."""
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    bits = struct.pack("<HHHH", 0x001F, 0x0000, 0xF800, 0xFFFF)  # bottom row first
    return bmp_file(info_header(2, 2, 16, BI_BITFIELDS, len(bits)) + masks, b"", bits)


def fixture_huge():
    """2^31 - 1 pixels square at 32 bits with eight bytes of bits: its row size
    times its height wraps a signed 64-bit product to a negative number."""
    return bmp_file(info_header(0x7FFFFFFF, 0x7FFFFFFF, 32), b"", bytes(8))


def main():
    res = ROOT / "duplex/res"
    res.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        (res / f"{name}.bmp").write_bytes(draw().bmp())
    (res / "dupwizard.ico").write_bytes(ico([32, 16], wizard_icon))
    fixtures = ROOT / "duplex/tests/fixtures"
    fixtures.mkdir(parents=True, exist_ok=True)
    (fixtures / "eightbit.bmp").write_bytes(fixture_8bit())
    (fixtures / "topdown.bmp").write_bytes(fixture_8bit(-1))
    (fixtures / "truecolour.bmp").write_bytes(fixture_24bit())
    (fixtures / "core.bmp").write_bytes(fixture_core())
    (fixtures / "truncated.bmp").write_bytes(fixture_truncated())
    (fixtures / "rle8.bmp").write_bytes(fixture_rle(8))
    (fixtures / "rle4.bmp").write_bytes(fixture_rle(4))
    (fixtures / "bitfields.bmp").write_bytes(fixture_bitfields())
    # Hostile: each promises bits that the file does not hold.
    rle8 = fixture_rle(8)
    (fixtures / "rle8_oversize.bmp").write_bytes(fixture_rle(8, size_image=len(rle8) - 14 - 40 - 16 + 64))
    (fixtures / "rle8_nosize.bmp").write_bytes(fixture_rle(8, size_image=0))
    (fixtures / "rle4_eightbit.bmp").write_bytes(fixture_rle(8, compression=BI_RLE4))
    bitfields = fixture_bitfields()
    (fixtures / "bitfields_nomasks.bmp").write_bytes(bitfields[: 14 + 40 + 6])
    (fixtures / "bitfields_cut.bmp").write_bytes(bitfields[:-1])
    (fixtures / "huge.bmp").write_bytes(fixture_huge())


if __name__ == "__main__":
    main()

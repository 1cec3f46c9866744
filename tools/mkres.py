#!/usr/bin/env python3
"""Writes the binary resources that the programs carry: icons, cursors and the
status animation. Run by hand when a picture changes; the outputs are committed."""
import struct
import sys
from pathlib import Path


def ico(sizes, paint):
    """An .ico with one 32-bit image per size; paint(x, y, size) -> (r, g, b, a)."""
    images = []
    for n in sizes:
        rows = []
        for y in reversed(range(n)):  # bottom-up
            row = b""
            for x in range(n):
                r, g, b, a = paint(x, y, n)
                row += bytes((b, g, r, a))
            rows.append(row)
        xor = b"".join(rows)
        mask_stride = ((n + 31) // 32) * 4
        mask = bytes(mask_stride * n)  # alpha decides; AND mask all opaque
        header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append(header + xor + mask)
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def cur(hot, paint, n=32):
    """A monochrome 32 x 32 .cur; paint(x, y) -> 0 black, 1 white, None clear."""
    stride = ((n + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for y in reversed(range(n)):  # bottom-up
        xr, ar = bytearray(stride), bytearray(stride)
        for x in range(n):
            v = paint(x, y)
            if v is None:
                ar[x // 8] |= 0x80 >> (x % 8)
            elif v:
                xr[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xr))
        and_rows.append(bytes(ar))
    bits = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 1, 0, len(bits), 0, 0, 2, 0)
    image = header + struct.pack("<II", 0, 0xFFFFFF) + bits
    out = struct.pack("<HHH", 0, 2, 1)
    out += struct.pack("<BBBBHHII", n, n, 2, 0, hot[0], hot[1], len(image), 22)
    return out + image


def updown_cursor(x, y):
    """Two arrowheads, up and down, on a short bar: the numeric box's drag cursor."""
    c = 15
    for tip, step in ((3, 1), (27, -1)):
        for row in range(7):
            yy = tip + step * row
            if y == yy and abs(x - c) <= row:
                return 1 if abs(x - c) < row and row < 6 else 0
    if 10 <= y <= 20 and c - 1 <= x <= c + 1:
        return 1 if x == c else 0
    return None


def scanner_icon(x, y, n):
    """A flatbed scanner: grey body, blue glass, a light bar."""
    s = n / 32.0
    if 3 * s <= x < 29 * s and 9 * s <= y < 25 * s:
        if 6 * s <= x < 26 * s and 12 * s <= y < 19 * s:
            return (70, 120, 200, 255)
        if 6 * s <= x < 26 * s and 20 * s <= y < 22 * s:
            return (250, 240, 120, 255)
        return (150, 150, 160, 255)
    if 3 * s <= x < 29 * s and 6 * s <= y < 9 * s:
        return (90, 90, 100, 255)
    return (0, 0, 0, 0)


def avi(width, height, frames, paint, fps=8):
    """An uncompressed 8-bit AVI (no sound) that the animation control plays."""
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE) + bytes(4 * (256 - len(PALETTE)))
    stride = (width + 3) & ~3
    frame_data = []
    for f in range(frames):
        data = bytearray()
        for y in reversed(range(height)):
            row = bytes(paint(x, y, f) for x in range(width))
            data += row + bytes(stride - width)
        frame_data.append(bytes(data))

    def chunk(fourcc, data):
        pad = b"\0" if len(data) % 2 else b""
        return fourcc + struct.pack("<I", len(data)) + data + pad

    def lst(kind, data):
        return b"LIST" + struct.pack("<I", len(data) + 4) + kind + data

    size = stride * height
    avih = struct.pack("<IIIIIIIIIIIIII", 1000000 // fps, size * fps, 0, 0x10, frames, 0, 1, size,
                       width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, fps, 0, frames, size,
                       0xFFFFFFFF, 0, 0, 0, width, height)
    bih = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, size, 0, 0, 256, 256)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", bih + palette)))
    movi_body = b"".join(chunk(b"00db", d) for d in frame_data)
    movi = lst(b"movi", movi_body)
    index = b""
    offset = 4
    for d in frame_data:
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(d))
        offset += 8 + len(d) + (len(d) % 2)
    body = b"AVI " + hdrl + movi + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


PALETTE = [(192, 192, 192), (64, 64, 72), (70, 120, 200), (250, 240, 120), (255, 255, 255)]


def scanning(x, y, f, width=64, height=40, frames=8):
    """The scanner's light bar sweeping over the glass."""
    if 4 <= x < 60 and 8 <= y < 34:
        bar = 8 + (f * 26) // frames
        if bar <= y < bar + 3 and 6 <= x < 58:
            return 3
        if 6 <= x < 58 and 10 <= y < 32:
            return 2
        return 1
    return 0


def main(root):
    root = Path(root)
    (root / "scanner/res/sorvane.ico").write_bytes(ico([32, 16], scanner_icon))
    (root / "scanner/sorvres/res/numboxdrag.cur").write_bytes(cur((15, 15), updown_cursor))
    (root / "scanner/res/scanning.avi").write_bytes(avi(64, 40, 8, scanning))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)

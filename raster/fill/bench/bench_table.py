#!/usr/bin/env python3
"""Turns the JSON output of raster_fill_bench into the report's tables.

    raster_fill_bench --benchmark_out=out.json --benchmark_out_format=json
    bench_table.py out.json

One table per shape: megapixels per second of our RGB24 and CMYK32 fill
kernels, plain and with opacity 128, beside pixman's operator with a solid
source on r8g8b8 and on x8r8g8b8, and the ratios (RGB24 against r8g8b8,
CMYK32 against x8r8g8b8); each of ours as "before → ours", without and with
the wide paths. Above each table the bounds: memset, pixman's solid
fill, pixman_fill and its masked fills. With repetitions the medians are used.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from benchjson import cell, load, ratio  # noqa: E402


def main():
    rates = load(sys.argv[1])
    for shape in ("span1024", "image4M"):
        print("\n%s\n" % shape)
        print("| bound | r8g8b8 | x8r8g8b8 |")
        print("|---|---:|---:|")
        for name in ("memset", "pixman/SolidFill", "pixman/MaskA8", "pixman/Opacity128"):
            row = [rates.get("%s/%s/%s" % (name, f, shape)) for f in ("r8g8b8", "x8r8g8b8")]
            print("| %s | %s | %s |" % (name, cell(row[0]), cell(row[1])))
        print("| pixman_fill | | %s |" % cell(rates.get("pixman_fill/x8r8g8b8/%s" % shape)))
        modes = []
        for name in rates:
            parts = name.split("/")
            if parts[0] == "ours" and parts[-1] == shape and parts[1] not in modes:
                modes.append(parts[1])
        print()
        print("| mode | RGB24 plain | RGB24 opacity 128 | CMYK32 plain | CMYK32 opacity 128 "
              "| pixman r8g8b8 plain / opacity | pixman x8r8g8b8 plain / opacity "
              "| RGB24 : r8g8b8 | CMYK32 : x8r8g8b8 |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        for mode in modes:
            ours = {(t, w): rates.get("ours/%s/%s/%s/%s" % (mode, w, t, shape))
                    for t in ("RGB24", "CMYK32") for w in ("plain", "opacity128")}
            pix = {(f, w): rates.get("pixman/%s/%s/%s/%s" % (mode, w, f, shape))
                   for f in ("r8g8b8", "x8r8g8b8") for w in ("plain", "opacity128")}
            row = [mode]
            for t, f in (("RGB24", "r8g8b8"), ("CMYK32", "x8r8g8b8")):
                for w in ("plain", "opacity128"):
                    text = cell(ours[(t, w)])
                    before = rates.get("before/%s/%s/%s/%s" % (mode, w, t, shape))
                    if before:
                        text = "%s → %s" % (cell(before), text)
                    memset = rates.get("memset/%s/%s" % (f, shape))
                    if mode == "Copy" and w == "plain" and ours[(t, w)] and memset:
                        text += " (%.0f%% of memset)" % (100 * ours[(t, w)] / memset)
                    row.append(text)
            for f in ("r8g8b8", "x8r8g8b8"):
                row.append("%s / %s" % (cell(pix[(f, "plain")]), cell(pix[(f, "opacity128")])))
            for t, f in (("RGB24", "r8g8b8"), ("CMYK32", "x8r8g8b8")):
                row.append("%s / %s" % (ratio(ours[(t, "plain")], pix[(f, "plain")]),
                                        ratio(ours[(t, "opacity128")], pix[(f, "opacity128")])))
            print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()

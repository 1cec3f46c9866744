#!/usr/bin/env python3
"""Turns the JSON output of raster_merge_bench into the report's tables.

    raster_merge_bench --benchmark_out=out.json --benchmark_out_format=json --benchmark_repetitions=3
    bench_table.py out.json

One table per shape and weighting: megapixels per second of our kernel
before (without its wide paths) and after, of pixman's operator on r8g8b8 and
on x8r8g8b8, and the ratio of ours to pixman's faster format; the copy rows
also give the share of memcpy's pixel rate. Under each shape, our copy with
one and with two weight rows, and the CMYK32 copy and add beside pixman's
x8r8g8b8 and memcpy of 4-byte rows. With repetitions the medians are used.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from benchjson import cell, load, ratio  # noqa: E402


def main():
    rates = load(sys.argv[1])
    for shape in ("span1024", "image4M"):
        memcpy = rates.get("memcpy/" + shape)
        modes = []
        for name in rates:
            parts = name.split("/")
            if parts[0] == "ours" and parts[-1] == shape and parts[1] not in modes:
                modes.append(parts[1])
        print("\n%s (memcpy: %s MP/s)" % (shape, cell(memcpy)))
        for weighting in ("plain", "opacity128"):
            print("\n%s\n" % weighting)
            print("| mode | before | ours | pixman r8g8b8 | pixman x8r8g8b8 | ours / faster pixman |")
            print("|---|---:|---:|---:|---:|---:|")
            for mode in modes:
                key = "%s/%s/%s" % (mode, weighting, shape)
                before, ours = rates.get("before/" + key), rates.get("ours/" + key)
                if ours is None:
                    continue
                p24, p32 = rates.get("pixman/" + key), rates.get("pixman32/" + key)
                best = max([v for v in (p24, p32) if v is not None], default=None)
                text = cell(ours)
                if mode == "Copy" and memcpy:
                    text += " (%.0f%% of memcpy)" % (100 * ours / memcpy)
                print("| " + " | ".join([mode, cell(before), text, cell(p24), cell(p32), ratio(ours, best)]) + " |")
        for who in ("before", "ours"):
            weighted = [rates.get("%s/Copy/%s/%s" % (who, rows, shape)) for rows in ("row", "row2")]
            values = tuple(cell(v) for v in weighted)
            print("\n%s: copy with one weight row: %s MP/s; with two: %s MP/s" % ((who,) + values))
        memcpy32 = rates.get("memcpy32/" + shape)
        print("\nCMYK32 (memcpy of 4-byte rows: %s MP/s)\n" % cell(memcpy32))
        print("| mode | before | ours | pixman x8r8g8b8 | ours / pixman x8r8g8b8 |")
        print("|---|---:|---:|---:|---:|")
        for mode in ("Copy", "Add"):
            for weighting in ("plain", "opacity128"):
                key = "%s/%s/%s" % (mode, weighting, shape)
                ours = rates.get("cmyk32/ours/" + key)
                if ours is None:
                    continue
                p32 = rates.get("pixman32/" + key)
                text = cell(ours)
                if mode == "Copy" and memcpy32:
                    text += " (%.0f%% of memcpy)" % (100 * ours / memcpy32)
                print("| " + " | ".join([mode + " " + weighting, cell(rates.get("cmyk32/before/" + key)), text,
                                         cell(p32), ratio(ours, p32)]) + " |")


if __name__ == "__main__":
    main()

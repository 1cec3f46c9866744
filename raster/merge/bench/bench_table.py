#!/usr/bin/env python3
"""Turns the JSON output of raster_merge_bench into the report's tables.

    raster_merge_bench --benchmark_format=json --benchmark_repetitions=3 > out.json
    bench_table.py out.json

One table per shape: megapixels per second of our kernel and of pixman's
operator, plain and with opacity 128, and the ratio; the copy rows also give
the share of memcpy's pixel rate. Under each table, our copy with one and with
two weight rows. With repetitions the medians are used.
"""
import json
import sys
from collections import defaultdict


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs = defaultdict(list)
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        runs[name].append(b["MP/s"])
    return {name: sorted(values)[len(values) // 2] for name, values in runs.items()}


def cell(value):
    return "-" if value is None else "%.0f" % value


def ratio(a, b):
    return "-" if a is None or b is None else "%.1fx" % (a / b)


def main():
    rates = load(sys.argv[1])
    for shape in ("span1024", "image4M"):
        memcpy = rates.get("memcpy/" + shape)
        modes = []
        for name in rates:
            parts = name.split("/")
            if parts[0] == "ours" and parts[-1] == shape and parts[1] not in modes:
                modes.append(parts[1])
        print("\n%s (memcpy: %s MP/s)\n" % (shape, cell(memcpy)))
        print("| mode | ours plain | pixman plain | ratio | ours opacity 128 | pixman opacity 128 | ratio |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for mode in modes:
            row = [mode]
            for weighting in ("plain", "opacity128"):
                ours = rates.get("ours/%s/%s/%s" % (mode, weighting, shape))
                pixman = rates.get("pixman/%s/%s/%s" % (mode, weighting, shape))
                text = cell(ours)
                if mode == "Copy" and ours is not None and memcpy:
                    text += " (%.0f%% of memcpy)" % (100 * ours / memcpy)
                row += [text, cell(pixman), ratio(ours, pixman)]
            print("| " + " | ".join(row) + " |")
        weighted = [rates.get("ours/Copy/%s/%s" % (rows, shape)) for rows in ("row", "row2")]
        print("\ncopy with one weight row: %s MP/s; with two: %s MP/s" % tuple(cell(v) for v in weighted))


if __name__ == "__main__":
    main()

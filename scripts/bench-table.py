#!/usr/bin/env python3
"""Turns the output of several runs of bench_all into the figures table of docs/benchmarks.md.

Usage: scripts/bench-table.py RUN1.txt [RUN2.txt ...]

The first run gives the figures (ratio, both sides' time and peak memory); every run gives its
ratio to the last column, so that the table says how far the ratios moved between runs.
"""
import re
import sys

LINE = re.compile(r"^(?P<name>[a-z0-9-]+): ratio (?P<ratio>[0-9.]+) \(goal <= (?P<goal>[0-9.]+)\)(?:; (?P<details>.*))?$")
SIDES = re.compile(r"ours (?P<ours>[^;]+); (?:raw|[^;]*?) ?(?P<raw>[0-9.]+ (?:ms|s), [0-9]+ MB peak)")


def runs(paths):
    for path in paths:
        found = {}
        with open(path, encoding="utf-8") as text:
            for line in text:
                match = LINE.match(line.strip())
                if match:
                    found[match["name"]] = match
        yield found


def main(paths):
    results = list(runs(paths))
    if not results or not results[0]:
        sys.exit("no result lines in " + paths[0])
    first = results[0]
    print("| scenario | goal | ratio | ours | reference | ratios of the %d runs |" % len(results))
    print("|---|---|---|---|---|---|")
    for name, match in first.items():
        details = match["details"] or ""
        sides = SIDES.search(details)
        ours, reference = (sides["ours"], sides["raw"]) if sides else (details.split(";")[0], "")
        ratios = [run[name]["ratio"] if name in run else "-" for run in results]
        print("| `%s` | %s | %s | %s | %s | %s |" % (name, match["goal"], match["ratio"], ours.strip(),
                                                  reference.strip(), ", ".join(ratios)))


if __name__ == "__main__":
    main(sys.argv[1:])

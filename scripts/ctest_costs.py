#!/usr/bin/env python3
"""Writes tests/test_costs.cmake from the JUnit reports of CTest runs (ctest --output-junit FILE).

A parallel run starts its tests in descending COST: the long ones first, so that none of them
starts near the end and runs alone while the other cores idle. A test in several reports gets
its longest time (the sanitizer build is the slower one). Tests under the floor are left out,
and a test the list names but the tree no longer has is ignored by CTest.

    python3 scripts/ctest_costs.py [--floor SECONDS] [--keep] REPORT.xml...

With --keep, the tests the reports do not hold keep the cost the list gives them now (a run of
one build's sets leaves the other build's tests as they were).
"""
import argparse
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

HEADER = """\
# The seconds each long test took on a sanitizer and a release run at -j 8: CTest starts the
# costliest first. Written by scripts/ctest_costs.py from the runs' JUnit reports; rerun it when
# a test becomes much longer or shorter. Names of tests the tree no longer has are ignored.
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--floor", type=float, default=8.0, help="leave out tests shorter than this")
    parser.add_argument("--out", default=str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "test_costs.cmake"))
    parser.add_argument("--keep", action="store_true", help="keep the costs of tests the reports do not hold")
    parser.add_argument("reports", nargs="+")
    args = parser.parse_args()

    kept = {}
    if args.keep and pathlib.Path(args.out).exists():
        for m in re.finditer(r'^set_tests_properties\("([^"]+)" PROPERTIES COST (\d+)\)', pathlib.Path(args.out).read_text(), re.M):
            kept[m.group(1)] = float(m.group(2))
    seconds = {}
    for report in args.reports:
        try:
            root = ET.parse(report).getroot()
        except (OSError, ET.ParseError) as e:
            sys.exit(f"ctest_costs: {report}: {e}")
        for case in root.iter("testcase"):
            name, time = case.get("name"), case.get("time")
            if not name or time is None:
                continue
            try:
                t = float(time)
            except ValueError:
                continue
            seconds[name] = max(seconds.get(name, 0.0), t)

    for name, t in kept.items():
        seconds.setdefault(name, t)
    long_tests = sorted(((t, n) for n, t in seconds.items() if t >= args.floor), key=lambda x: (-x[0], x[1]))
    lines = [HEADER]
    for t, name in long_tests:
        if '"' in name or "\\" in name:
            continue  # never in a gtest name; a quote would end the argument
        lines.append(f'set_tests_properties("{name}" PROPERTIES COST {t:.0f})\n')
    pathlib.Path(args.out).write_text("".join(lines))
    print(f"{args.out}: {len(long_tests)} tests of {len(seconds)} at {args.floor:g} s or more")


if __name__ == "__main__":
    main()

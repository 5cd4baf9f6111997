#!/usr/bin/env python3
"""Runs two builds' block benchmarks side by side, alternating, and prints per
benchmark the fastest time per sample frame of each, the real-time factor at
48 kHz and the ratio. Usage: compare-benchmarks.py BEFORE_BINARY AFTER_BINARY [ROUNDS]"""

import json
import os
import subprocess
import sys
import tempfile

FILTER = os.environ.get("BENCHMARK_FILTER", "BM_ProcessBlock")
SAMPLE_RATE = 48000.0


def run(binary):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([binary, f"--benchmark_filter={FILTER}", f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json", "--benchmark_min_time=0.3"],
                       check=True, capture_output=True)
        report = json.load(open(out.name))
    times = {}
    for entry in report["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        frames = int(entry["name"].rsplit("/", 1)[1])
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[entry["time_unit"]]
        times[entry["name"]] = entry["real_time"] * scale / frames
    return times


def main():
    before, after = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    best = {before: {}, after: {}}
    for _ in range(rounds):
        for binary in (before, after):
            for name, ns in run(binary).items():
                best[binary][name] = min(ns, best[binary].get(name, ns))

    print(f"| benchmark | before ns/frame | before × RT | after ns/frame | after × RT | after / before |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for name in best[after]:
        new = best[after][name]
        old = best[before].get(name)
        realtime = lambda ns: 1e9 / SAMPLE_RATE / ns
        if old is None:
            print(f"| {name} | — | — | {new:.2f} | {realtime(new):,.0f} | — |")
        else:
            print(f"| {name} | {old:.2f} | {realtime(old):,.0f} | {new:.2f} | {realtime(new):,.0f} | {new / old:.2f} |")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Side-by-side frame cost of the survival bench and a reference program on the same work.

Runs every (size, mode) pair of both programs in interleaved rounds, pinned to one core,
and prints a Markdown table of the median `mean_us` (ours) against the median
`frame_us_mean` (the reference), with ratios, p99 and peak memory.

  bench/survival/compare.py --ours build/bench/survival/survival \\
      --reference ../floor-build/survival_floor [--core 3] [--rounds 3] [--n 10,50,200,500]
      [--baseline OTHER_BUILD/bench/survival/survival]

With --baseline, another build of the bench (say, before a change) runs in the same rounds
and gets a column of its own.

Modes: `crowd` (ours: default steering; reference: --mode=tovak-crowd) and `path`
(ours: --steer path; reference: --mode=path --goal=slots).
"""
import argparse
import json
import statistics
import subprocess
import sys

MODES = {
    "crowd": ([], ["--mode=tovak-crowd"]),
    "path": (["--steer", "path"], ["--mode=path", "--goal=slots"]),
}


def run(cmd):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ours", required=True)
    ap.add_argument("--reference", required=True)
    ap.add_argument("--core", default="3")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--n", default="10,50,200,500")
    ap.add_argument("--modes", default="crowd,path")
    ap.add_argument("--baseline")
    a = ap.parse_args()
    sizes = [int(x) for x in a.n.split(",")]
    modes = a.modes.split(",")
    pin = ["taskset", "-c", a.core]
    ours, ref, base = {}, {}, {}
    for r in range(a.rounds):
        for mode in modes:
            for n in sizes:
                o = run(pin + [a.ours, "--n", str(n)] + MODES[mode][0])
                f = run(pin + [a.reference, f"--n={n}"] + MODES[mode][1])
                ours.setdefault((mode, n), []).append(o)
                ref.setdefault((mode, n), []).append(f)
                line = f"round {r + 1} {mode} n={n}: ours {o['mean_us']:.1f} reference {f['frame_us_mean']:.1f}"
                if a.baseline:
                    b = run(pin + [a.baseline, "--n", str(n)] + MODES[mode][0])
                    base.setdefault((mode, n), []).append(b)
                    line += f" baseline {b['mean_us']:.1f}"
                print(line, file=sys.stderr)
    for mode in modes:
        print(f"\n{mode}\n")
        extra = " baseline mean µs | baseline ratio |" if a.baseline else ""
        print("| N | ours mean µs | reference mean µs | ratio | ours p99 µs | p99 / mean | ours peak RSS MiB |"
              " ours steady allocations a frame |" + extra)
        print("| ---: " * (8 + (2 if a.baseline else 0)) + "|")
        for n in sizes:
            o = ours[(mode, n)]
            m = statistics.median(x["mean_us"] for x in o)
            p99 = statistics.median(x["p99_us"] for x in o)
            fm = statistics.median(x["frame_us_mean"] for x in ref[(mode, n)])
            rss = max(x["rss_peak_kib"] for x in o) / 1024
            alloc = statistics.median(x["steady_allocations"]["per_frame"] for x in o)
            row = f"| {n} | {m:.0f} | {fm:.0f} | {m / fm:.2f} | {p99:.0f} | {p99 / m:.2f} | {rss:.1f} | {alloc:.2f} |"
            if a.baseline:
                bm = statistics.median(x["mean_us"] for x in base[(mode, n)])
                row += f" {bm:.0f} | {bm / fm:.2f} |"
            print(row)


if __name__ == "__main__":
    main()

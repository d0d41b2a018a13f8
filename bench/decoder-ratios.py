"""Our in-process decode time against the fastest other decoder of the same
run, per corpus file, with the goal each format has to meet.

usage: decoder-ratios.py RUN_DIR   (a run folder written by the shared compare.sh)

"lib" is the bare library; for formats no library in our stack reads it is the
floor (stream the file, write the pixels), which no decoder beats, so it is
shown apart and not counted as the fastest other; our own readers are also held
to 1.5 times that floor. JPEG 2000 lossless is held to 0.6 of the
single-threaded bare library: ours decodes on every core.
"""
import os
import statistics
import sys

OWN_FORMATS = (".bmp", ".tga", ".pcx", ".ppm", ".pnm", ".ras", ".pgx")
OTHERS = ("lib", "qt", "pil")
FLOOR_GOAL = 1.50


def goal_for(name):
    if "lossless" in name and name.endswith((".j2k", ".jp2")):
        return 0.60, ("lib",)
    return 1.00, OTHERS


def main(run):
    times = {}
    with open(os.path.join(run, "inproc.txt")) as f:
        for line in f:
            name, decoder, ms = line.split()
            times.setdefault((name, decoder), []).append(float(ms))
    median = {key: statistics.median(values) for key, values in times.items()}
    names = []
    for name, _ in times:
        if name not in names:
            names.append(name)
    meta = dict(line.rstrip("\n").split("=", 1) for line in open(os.path.join(run, "meta.txt")) if "=" in line)
    print(f"## ours ÷ fastest other, in-process decode (median of rounds); "
          f"load average {meta.get('loadavg_start', '?')} at start, {meta.get('loadavg_end', '?')} at end "
          f"(machine shared with other work: read the ratios, not the times)\n")
    print("| file | ours ms | fastest other | ratio | goal | met | ÷ floor |")
    print("|---|---|---|---|---|---|---|")
    for name in names:
        ours = median.get((name, "ours"))
        if ours is None:
            continue
        goal, against = goal_for(name)
        own = name.endswith(OWN_FORMATS)
        candidates = [(median[(name, d)], d) for d in against if (name, d) in median and not (own and d == "lib")]
        floor = median.get((name, "lib")) if own else None
        floor_ratio = ours / floor if floor else None
        floor_cell = f"{floor_ratio:.2f} (≤ {FLOOR_GOAL:.2f})" if floor_ratio is not None else ""
        floor_met = floor_ratio is None or floor_ratio <= FLOOR_GOAL
        if not candidates:
            print(f"| {name} | {ours:.3g} | n/a | | | {'yes' if floor_met else 'no'} | {floor_cell} |")
            continue
        best, who = min(candidates)
        ratio = ours / best
        met = ratio <= goal and floor_met
        print(f"| {name} | {ours:.3g} | {who} {best:.3g} | {ratio:.2f} | ≤ {goal:.2f} | "
              f"{'yes' if met else 'no'} | {floor_cell} |")


if __name__ == "__main__":
    main(sys.argv[1])

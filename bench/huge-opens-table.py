#!/usr/bin/env python3
"""The table of bench/huge-opens.sh --peers from the harness's results.tsv:
per file and viewer, the median time from the key (or the start) to the
picture on screen and the peak memory, and each viewer's time over the
fastest peer's (qimgv, nsxiv) in the same run.

usage: huge-opens-table.py RESULTS_TSV [--before]
  --before: the harness's "lumora-nothp" rows are another Lumora build.
"""
import csv
import statistics
import sys

PEERS = ("qimgv", "nsxiv")


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def main():
    rows = [r for r in csv.DictReader(open(sys.argv[1]), delimiter="\t") if r["series"] == "big"]
    name = {"lumora-nothp": "lumora-before"} if "--before" in sys.argv else {}
    for f in dict.fromkeys(r["action"] for r in rows):
        print("\n### %s\n" % f)
        print("| viewer | picture up, s (median) | rounds failed | peak MiB | over the fastest peer |")
        print("|---|---|---|---|---|")
        up, peak, failed = {}, {}, {}
        for r in rows:
            if r["action"] != f:
                continue
            v = name.get(r["viewer"], r["viewer"])
            ok = r["rc"] == "0"
            up.setdefault(v, []).append(number(r["expect_ms"]) if ok else None)
            peak.setdefault(v, []).append(number(r["VmHWM_kB"]))
            failed[v] = failed.get(v, 0) + (0 if ok else 1)
        fastest = min((m for m in (median(up.get(p, [])) for p in PEERS) if m is not None), default=None)
        for v in up:
            m = median(up[v])
            p = median(peak[v])
            print("| %s | %s | %d | %s | %s |" % (
                v, "%.2f" % (m / 1000) if m is not None else "-", failed[v],
                "%.0f" % (p / 1024) if p is not None else "-",
                "%.2f" % (m / fastest) if m is not None and fastest else "-"))


if __name__ == "__main__":
    main()

"""The picture view's repaint costs as ratios measured side by side in one run
of bench_view_repaint: full and client repaints against the solid fill of the
same window, a one-line scroll against the full and the client repaint of the
same view, with the goal of each.

usage: bench_view_repaint --benchmark_format=json [--benchmark_repetitions=N
       --benchmark_report_aggregates_only=true] | view-repaint-ratios.py

Wall time (real_time); with repetitions, the medians.
"""
import json
import sys

REPAINT_GOALS = {10: 3, 25: 8, 33: 8, 100: 3, 300: 3, 1000: 3}
SCROLL_GOAL = 0.1
# The one-line scrolls and the repaints they are held against: at 10 % the
# 6000 x 4000 picture fits the window, so that scroll runs over the tall one.
SCROLLS = {"10/1": "10 % (2000 x 12000)", "100/0": "100 %", "300/0": "300 %"}


def wall_times(report):
    rows = report["benchmarks"]
    medians = [r for r in rows if r.get("aggregate_name") == "median"]
    chosen = medians or [r for r in rows if r.get("run_type", "iteration") == "iteration"]
    return {r["run_name"]: r["real_time"] for r in chosen}


def main():
    times = wall_times(json.load(sys.stdin))
    fill = times["BM_SolidFill"]
    print(f"solid fill {fill:.0f} us; its one-line scroll {times['BM_SolidFillScroll'] / fill:.2f} x the fill; "
          f"Qt's two scroll bars alone {times['BM_ScrollBarsRepaint'] / fill:.2f} x the fill")
    print("zoom   full/fill  client/fill  goal")
    for zoom, goal in REPAINT_GOALS.items():
        full = times[f"BM_FullRepaint/{zoom}/0"] / fill
        client = times[f"BM_ClientRepaint/{zoom}/0"] / fill
        print(f"{zoom:>4} %  {full:9.2f}  {client:11.2f}  <= {goal}")
    print("scroll                scroll/full  scroll/client  goal")
    for args, what in SCROLLS.items():
        scroll = times[f"BM_OneLineScroll/{args}"]
        full = scroll / times[f"BM_FullRepaint/{args}"]
        client = scroll / times[f"BM_ClientRepaint/{args}"]
        print(f"{what:<21} {full:11.2f}  {client:13.2f}  <= {SCROLL_GOAL}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws pixel_bench's figures as one SVG chart: each path's time beside its peers, at the three
sizes, on a log scale, each bar the median of the rounds with its min-max as a whisker; with
--peers, bench/remap_peers.py's: each tool's files per second on the photographs at -j 1 and
at every core, for each palette, on a log scale.
Needs python3-matplotlib (Debian's). scripts/bench.sh runs it after the benchmark:

  bench/chart.py build/default/bench/pixel_bench.json docs/performance.svg
  bench/chart.py --peers build/default/bench/remap_peers.json docs/remap-peers.svg
"""
import json
import sys

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

SCALES = [1, 16, 256]
PANELS = [
    ("24 → 8 bits", [("the program (exact)", "BM_To8_Table"), ("Pillow quantize", "Pillow_quantize"),
                     ("Qt convertToFormat", "BM_To8_QtConvertToFormat"), ("memcpy (floor)", "BM_MemcpyFloor")]),
    ("8 → 24 bits", [("the program", "BM_To24_Palette"), ("Pillow convert", "Pillow_expand"),
                     ("Qt convertToFormat", "BM_To24_QtConvertToFormat"), ("memcpy (floor)", "BM_MemcpyFloor")]),
    ("fill, one call per pixel", [("the program at 24 bits", "BM_Fill24_Canvas"),
                                  ("the program at 8 bits", "BM_Fill8_Canvas"),
                                  ("plain stores (floor)", "BM_Fill24_PlainStores"),
                                  ("Qt setPixel", "BM_Fill24_QtSetPixel")]),
]
COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#7f7f7f"]


def peers(source, target):
    with open(source) as f:
        run = json.load(f)
    figures = run["figures"]
    labels = sorted({name.split("/")[1] for name in figures if name.startswith("files_per_s/")})
    fig, axes = plt.subplots(1, len(labels), figsize=(11, 4.2), sharey=True, squeeze=False)
    for ax, label in zip(axes[0], labels):
        tools = [name.split("/")[2] for name in figures if name.startswith(f"files_per_s/{label}/")
                 and name.endswith("/j1")]
        for k, (jobs, title) in enumerate((("j1", "-j 1"), ("jN", f"-j {run['cores']}"))):
            values = [figures[f"files_per_s/{label}/{tool}/{jobs}"] for tool in tools]
            medians = [sorted(v)[len(v) // 2] for v in values]
            low = [m - min(v) for m, v in zip(medians, values)]
            high = [max(v) - m for m, v in zip(medians, values)]
            ax.bar([i + (k - 0.5) * 0.38 for i in range(len(tools))], medians, 0.38, label=title, color=COLOURS[k],
                   yerr=[low, high], capsize=2, error_kw={"elinewidth": 0.8})
        ax.set_xticks(range(len(tools)))
        ax.set_xticklabels(tools, fontsize=8)
        ax.set_yscale("log")
        ax.set_title(f"{label} palette")
        ax.grid(axis="y", which="major", linewidth=0.4)
        ax.legend(fontsize=8)
    lowest = min(min(v) for name, v in figures.items() if name.startswith("files_per_s/"))
    axes[0][0].set_ylim(bottom=lowest / 2)
    axes[0][0].set_ylabel("photographs per second, whole process (log scale)")
    fig.suptitle(f"remap beside its peers: medians of {run['rounds']} interleaved rounds, whiskers min-max "
                 f"(load {run['load'][0]:.1f})", fontsize=10)
    fig.tight_layout()
    fig.savefig(target, metadata={"Date": None})
    print(f"chart written to {target}")


def main():
    if sys.argv[1] == "--peers":
        peers(sys.argv[2], sys.argv[3])
        return
    source, target = sys.argv[1], sys.argv[2]
    with open(source) as f:
        run = json.load(f)
    figures = run["figures"]
    fig, axes = plt.subplots(1, len(PANELS), figsize=(13, 4.6), sharey=True)
    width = 0.2
    drawn = []
    for ax, (title, series) in zip(axes, PANELS):
        for i, (label, name) in enumerate(series):
            xs, medians, low, high = [], [], [], []
            drawn.extend(figures.get(f"{name}/{scale}", {}).get("min", 0) for scale in SCALES)
            for j, scale in enumerate(SCALES):
                figure = figures.get(f"{name}/{scale}")
                if not figure:
                    continue
                xs.append(j + (i - 1.5) * width)
                medians.append(figure["median"] * 1e3)
                low.append((figure["median"] - figure["min"]) * 1e3)
                high.append((figure["max"] - figure["median"]) * 1e3)
            ax.bar(xs, medians, width, label=label, color=COLOURS[i], yerr=[low, high], capsize=2,
                   error_kw={"elinewidth": 0.8})
        ax.set_title(title)
        ax.set_yscale("log")
        ax.set_xticks(range(len(SCALES)))
        ax.set_xticklabels(["stored picture\n78,642 px", "16× its area\n1.26 M px", "256× its area\n20.1 M px"])
        ax.grid(axis="y", which="major", linewidth=0.4)
        ax.legend(fontsize=8, loc="upper left")
    axes[0].set_ylabel("time per operation, ms (log scale)")
    axes[0].set_ylim(bottom=min(v for v in drawn if v > 0) * 1e3 / 2)
    fig.suptitle(f"pixel_bench: medians of {run['rounds']} interleaved rounds, whiskers min-max "
                 f"(load {run['load']})", fontsize=10)
    fig.tight_layout()
    fig.savefig(target, metadata={"Date": None})
    print(f"chart written to {target}")


if __name__ == "__main__":
    main()

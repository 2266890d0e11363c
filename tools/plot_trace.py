#!/usr/bin/python3
"""Draws a shot trace over the table picture: the path of every ball that
moved, from where it lay (a ring) to where it stopped (a dot) or the pocket it
fell in (a cross), in the ball's colour.

  tools/plot_trace.py TRACE.json OUT.png [--build build] [--table 0] [--columns 3]

TRACE.json is what `pool --headless --simulate SHOT.json --trace TRACE.json`
writes (one shot), or what `pool --headless --autoplay --trace TRACE.json`
writes (every shot of the matches; each shot gets a panel of its own, with
its number, seat and pots). Needs python3-matplotlib (scripts/bootstrap).
"""

import argparse
import json
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.image as mpimg  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# ball colours as the ball pictures paint them (stripes drawn dashed)
COLOURS = {0: "#f4f4f0", 1: "#f2c21b", 2: "#1d4fc4", 3: "#d42a2a", 4: "#6a2a9c", 5: "#f07a1a",
           6: "#1c8a3c", 7: "#7a2018", 8: "#111111"}


def colour(n):
    return COLOURS[n if n <= 8 else n - 8]


def load_geometry():
    with open(os.path.join(ROOT, "assets", "data", "table_geometry.json")) as f:
        return json.load(f)


def shots_of(doc):
    if doc.get("format") == "pool-shot-trace":
        return [("", doc)]
    if doc.get("format") == "pool-match-trace":
        out = []
        for s in doc["shots"]:
            pots = [b for b in s.get("potted", [])]
            title = f"match {s['match']} shot {s['shot']}, seat {s['seat']}"
            if pots:
                title += ", potted " + " ".join(str(b) for b in pots)
            out.append((title, s["trace"]))
        return out
    raise SystemExit("plot_trace: not a shot trace (format must be pool-shot-trace or pool-match-trace)")


def draw_shot(ax, trace, picture, geometry, title):
    pic = geometry["picture"]
    cx, cy = geometry["center"]
    w, h = pic["widthUnits"], pic["heightUnits"]
    ax.imshow(picture, extent=(cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2), zorder=0)
    r = trace.get("ballRadius", geometry["ballRadius"])
    frames = trace["frames"]
    if not frames:
        return
    for n in range(16):
        on = [n in f["onTable"] for f in frames]
        if not on[0]:
            continue
        xs, ys = [], []
        for f, here in zip(frames, on):
            if not here:
                break
            b = f["balls"][n]
            xs.append(b[0])
            ys.append(b[1])
        moved = math.hypot(xs[-1] - xs[0], ys[-1] - ys[0]) > 1e-3 or len(set(zip(xs, ys))) > 2
        c = colour(n)
        edge = "#000000" if n != 8 else "#ffffff"
        style = "--" if n > 8 else "-"
        ax.add_patch(plt.Circle((xs[0], ys[0]), r, fill=False, ec=c, lw=1.6, zorder=3))
        if moved:
            ax.plot(xs, ys, style, color=c, lw=2.2, zorder=2, solid_capstyle="round")
            ax.plot(xs, ys, style, color=edge, lw=0.5, alpha=0.6, zorder=2)
        if all(on):
            ax.add_patch(plt.Circle((xs[-1], ys[-1]), r, color=c, ec=edge, lw=0.8, zorder=4))
            if n:
                ax.text(xs[-1], ys[-1], str(n), ha="center", va="center", fontsize=6,
                        color="#000000" if n in (1, 0) else "#ffffff", zorder=5)
        else:
            ax.plot([xs[-1]], [ys[-1]], "x", color=c, ms=9, mew=2.5, zorder=4)
    ax.set_xlim(cx - w / 2, cx + w / 2)
    ax.set_ylim(cy - h / 2, cy + h / 2)
    ax.set_aspect("equal")
    ax.axis("off")
    if title:
        ax.set_title(title, fontsize=9)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("trace")
    p.add_argument("out")
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--table", type=int, default=0, help="the table picture (0-3)")
    p.add_argument("--columns", type=int, default=3)
    args = p.parse_args()
    with open(args.trace) as f:
        doc = json.load(f)
    shots = shots_of(doc)
    geometry = load_geometry()
    picture_file = os.path.join(args.build, "assets", "textures", f"table_{args.table}.png")
    if not os.path.exists(picture_file):
        sys.exit(f"plot_trace: {picture_file} is missing (build the game first, or give --build)")
    picture = mpimg.imread(picture_file)
    cols = min(args.columns, len(shots))
    rows = (len(shots) + cols - 1) // cols
    fig, axes = plt.subplots(rows, cols, figsize=(5.2 * cols, 3.1 * rows), squeeze=False)
    for i, (title, trace) in enumerate(shots):
        draw_shot(axes[i // cols][i % cols], trace, picture, geometry, title)
    for j in range(len(shots), rows * cols):
        axes[j // cols][j % cols].axis("off")
    fig.tight_layout()
    fig.savefig(args.out, dpi=110)
    print(f"plot_trace: {len(shots)} shot(s) drawn to {args.out}")


if __name__ == "__main__":
    main()

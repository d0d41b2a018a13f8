#!/usr/bin/python3
"""Prints the centres (x y) of the toolbar's round button images in a
screenshot, left to right, with 'blue' or 'grey' for enabled or disabled.
Usage: find_buttons.py SHOT X Y WIDTH HEIGHT (the window's client area)."""
import sys
from PIL import Image

shot, x0, y0, w, h = sys.argv[1], *map(int, sys.argv[2:6])
img = Image.open(shot).convert("RGB")
# The toolbar sits in the top 90 pixels of the client area.
found = []
for y in range(y0, y0 + min(h, 90)):
    for x in range(x0, x0 + w):
        r, g, b = img.getpixel((x, y))
        blue = b > 150 and b > r + 60
        grey = 140 < r < 222 and abs(r - g) < 6 and abs(g - b) < 6
        if not (blue or grey):
            continue
        kind = "blue" if blue else "grey"
        for f in found:
            if abs(f[0] - x) < 14 and abs(f[1] - y) < 14 and f[2] == kind:
                f[3].append((x, y))
                break
        else:
            found.append([x, y, kind, [(x, y)]])
discs = []
for f in found:
    pts = f[3]
    if len(pts) < 150:  # a 21-pixel disc has about 350 such pixels
        continue
    cx = sum(p[0] for p in pts) // len(pts)
    cy = sum(p[1] for p in pts) // len(pts)
    discs.append((cx, cy, f[2]))
for cx, cy, kind in sorted(discs):
    print(cx, cy, kind)

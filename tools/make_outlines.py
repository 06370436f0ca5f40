#!/usr/bin/env python3
"""Writes the wall-weapon outline atlas, assets/textures/stations/gun_outlines.png.

One cell per gun, left to right (a gun data's "gunOutlineArrayIndex" picks its cell): 0 the rifle,
1 the shotgun. Each picture is a chalk line around a silhouette made of rectangles, on a transparent
background. Run it again after changing a silhouette: tools/make_outlines.py [output file]
"""
import os
import sys

from pngwrite import rgba_png

CELL_W, CELL_H = 128, 48
CHALK = (236, 234, 222, 255)
LINE = 2  # pixels

# (x0, y0, x1, y1) in cell pixels, y down, end exclusive.
RIFLE = [(6, 19, 32, 31), (32, 15, 86, 26), (86, 18, 122, 22), (54, 26, 64, 41), (38, 26, 46, 36), (62, 11, 72, 15)]
SHOTGUN = [(6, 19, 36, 31), (36, 16, 62, 26), (62, 16, 124, 20), (62, 21, 110, 25), (78, 20, 98, 27), (40, 26, 48, 36)]
GUNS = [RIFLE, SHOTGUN]


def silhouette(rects):
    inside = [[False] * CELL_W for _ in range(CELL_H)]
    for x0, y0, x1, y1 in rects:
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = True
    return inside


def outline(inside):
    """Pixels of the silhouette within LINE pixels of its edge."""
    def filled(x, y):
        return 0 <= x < CELL_W and 0 <= y < CELL_H and inside[y][x]
    out = [[False] * CELL_W for _ in range(CELL_H)]
    for y in range(CELL_H):
        for x in range(CELL_W):
            if inside[y][x] and any(not filled(x + dx, y + dy)
                                    for dx in range(-LINE, LINE + 1) for dy in range(-LINE, LINE + 1)):
                out[y][x] = True
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures", "stations", "gun_outlines.png")
    width = CELL_W * len(GUNS)
    rows = [[0] * (width * 4) for _ in range(CELL_H)]
    for i, gun in enumerate(GUNS):
        lines = outline(silhouette(gun))
        for y in range(CELL_H):
            for x in range(CELL_W):
                if lines[y][x]:
                    px = (i * CELL_W + x) * 4
                    rows[y][px:px + 4] = CHALK
    with open(target, "wb") as f:
        f.write(rgba_png(width, CELL_H, rows))


if __name__ == "__main__":
    main()

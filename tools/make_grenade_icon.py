#!/usr/bin/env python3
"""Draws the HUD's grenade icon (assets/textures/hud/grenade.png): an olive egg with a lever and a ring on top,
in the HUD icons' common look. Run it again after changing the drawing: tools/make_grenade_icon.py"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_icons import draw_icon  # noqa: E402
from pngwrite import save_rgba_png  # noqa: E402

SIZE = 64
OLIVE = [96, 112, 60]


def coverage(x, y):
    # The body: an ellipse in the lower part, with a soft edge; the cap: a small box above it.
    cx, cy = (SIZE - 1) / 2, SIZE * 0.6
    d = math.hypot((x - cx) / (SIZE * 0.3), (y - cy) / (SIZE * 0.36))
    body = max(0.0, min(1.0, (1.0 - d) * SIZE * 0.15))
    cap = 1.0 if abs(x - cx) < SIZE * 0.1 and SIZE * 0.12 < y < SIZE * 0.28 else 0.0
    ring = math.hypot(x - (cx + SIZE * 0.16), y - SIZE * 0.14)
    ring_a = 1.0 if abs(ring - SIZE * 0.07) < 1.5 else 0.0
    return max(body, cap, ring_a)


def sign(u, v):
    # Two grooves across the body and one down it.
    return (abs(v - 0.18) < 0.025 or abs(v - 0.42) < 0.025 or abs(u) < 0.025) and v > 0.05 and abs(u) < 0.3


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "hud"))
    path = os.path.join(root, "grenade.png")
    save_rgba_png(path, SIZE, SIZE, draw_icon(SIZE, coverage, OLIVE, sign))
    print(path)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the HUD icons of the shipped perks under assets/textures/perks/ (64 x 64 RGBA): a coloured
rounded tile with a white sign, one file per perk, so each can be named directly as a sprite.

Drawn from formulas here, so the project owns them outright (CC0, see assets/textures/perks/LICENSE.md).
Run it again after changing a formula: tools/make_perk_icons.py [output folder]
"""
import math
import os
import sys

from hud_icons import draw_icon
from pngwrite import save_rgba_png

SIZE = 64


def tile_alpha(x, y):
    """Coverage of a rounded square with a one-pixel soft edge."""
    c, half, radius = (SIZE - 1) / 2, SIZE / 2 - 2, 12
    qx, qy = max(abs(x - c) - (half - radius), 0), max(abs(y - c) - (half - radius), 0)
    d = math.hypot(qx, qy) - radius
    return max(0.0, min(1.0, 0.5 - d))


def cross(u, v):
    return (abs(u) < 0.12 and abs(v) < 0.42) or (abs(v) < 0.12 and abs(u) < 0.42)


def bolt(u, v):
    # Two slanted bars that overlap at the middle: a lightning bolt.
    upper = -0.45 < v < 0.08 and abs(u - (0.05 - 0.55 * v) + 0.12) < 0.11
    lower = -0.08 < v < 0.45 and abs(u - (-0.05 - 0.55 * v) - 0.12) < 0.11
    return upper or lower


def crosshair(u, v):
    r = math.hypot(u, v)
    ring = abs(r - 0.3) < 0.06
    ticks = (abs(u) < 0.05 and 0.18 < abs(v) < 0.46) or (abs(v) < 0.05 and 0.18 < abs(u) < 0.46)
    return ring or ticks or r < 0.07


def shield(u, v):
    # Flat top, sides that curve into a point at the bottom; hollow inside.
    def inside(u, v, s):
        if v < -0.38 * s or v > 0.45 * s:
            return False
        width = 0.36 * s if v < 0.05 * s else 0.36 * s * (1 - ((v - 0.05 * s) / (0.4 * s)) ** 2) ** 0.5
        return abs(u) < width
    return inside(u, v, 1) and not inside(u, v - 0.02, 0.62) or abs(u) < 0.05 and -0.2 < v < 0.25


ICONS = {
    "life_saver": ((190, 38, 44), cross),
    "streak_striker": ((232, 128, 24), bolt),
    "headshot_heratic": ((120, 52, 170), crosshair),
    "tough_hide": ((46, 140, 72), shield),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures", "perks")
    for name, (colour, sign) in ICONS.items():
        path = os.path.join(out, name + ".png")
        save_rgba_png(path, SIZE, SIZE, draw_icon(SIZE, tile_alpha, colour, sign))
        print(os.path.normpath(path))


if __name__ == "__main__":
    main()

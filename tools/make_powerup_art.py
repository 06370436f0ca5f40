#!/usr/bin/env python3
"""Writes the power-ups' HUD icons under assets/textures/powerups/ (64 x 64 RGBA: a coloured disc with a
white sign, one file per kind) and their pickup sound, assets/audio/powerups/powerup_pickup.wav.

Drawn and computed from formulas here, so the project owns them outright (CC0, see the LICENSE.md files
beside them). Run it again after changing a formula: tools/make_powerup_art.py [assets folder]
"""
import math
import os
import sys

from make_sounds import RATE, fade, write
from hud_icons import draw_icon
from pngwrite import save_rgba_png

SIZE = 64


def disc_alpha(x, y):
    """Coverage of a disc with a one-pixel soft edge."""
    c = (SIZE - 1) / 2
    d = math.hypot(x - c, y - c) - (SIZE / 2 - 2)
    return max(0.0, min(1.0, 0.5 - d))


def bullets(u, v):
    # Three upright rounds side by side: a pointed head over a straight case.
    for cx in (-0.22, 0.0, 0.22):
        du = abs(u - cx)
        if du < 0.07 and -0.1 < v < 0.36:
            return True
        if -0.34 < v <= -0.1 and du < 0.07 * (v + 0.34) / 0.24:
            return True
    return False


def two_x(u, v):
    # "x2": a diagonal cross on the left and a two made of strokes on the right.
    cross = -0.42 < u < -0.02 and abs(v) < 0.2 and (abs((u + 0.22) - v) < 0.06 or abs((u + 0.22) + v) < 0.06)
    top = 0.06 < u < 0.4 and -0.24 < v < -0.16
    right = 0.32 < u < 0.4 and -0.24 < v < 0.02
    middle = 0.06 < u < 0.4 and -0.04 < v < 0.04
    left = 0.06 < u < 0.14 and -0.04 < v < 0.24
    bottom = 0.06 < u < 0.4 and 0.16 < v < 0.24
    return cross or top or right or middle or left or bottom


def skull(u, v):
    # A round head with two eye holes over a square jaw.
    head = math.hypot(u, v + 0.06) < 0.3 and not (math.hypot(abs(u) - 0.12, v + 0.04) < 0.08)
    jaw = abs(u) < 0.16 and 0.16 < v < 0.34 and not (abs(u) < 0.03 and v > 0.22)
    return head or jaw


def planks(u, v):
    # Two boards crossed over a window frame.
    frame = (abs(u) < 0.38 and abs(v) < 0.38) and not (abs(u) < 0.3 and abs(v) < 0.3)
    board1 = abs(u - v) < 0.09 and abs(u) < 0.42
    board2 = abs(u + v) < 0.09 and abs(u) < 0.42
    return frame or board1 or board2


ICONS = {
    "max_ammo": ((200, 150, 30), bullets),
    "double_points": ((40, 150, 70), two_x),
    "kill_all": ((170, 40, 40), skull),
    "repair_all": ((60, 100, 190), planks),
}


def draw(colour, sign):
    return draw_icon(SIZE, disc_alpha, colour, sign)


def pickup():
    # A bright rising arpeggio over a soft shimmer: something good was picked up.
    n = int(0.7 * RATE)
    out = [0.0] * n
    for k, f in enumerate((523.25, 659.26, 783.99, 1046.5)):
        start = int(0.07 * k * RATE)
        for i in range(n - start):
            t = i / RATE
            env = math.exp(-t * 7)
            out[start + i] += 0.2 * env * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t))
    for i in range(n):
        t = i / RATE
        out[i] += 0.05 * math.exp(-t * 4) * math.sin(2 * math.pi * 2093 * t) * math.sin(2 * math.pi * 9 * t)
    return fade(out, 0.005)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    for name, (colour, sign) in ICONS.items():
        path = os.path.join(root, "textures", "powerups", name + ".png")
        save_rgba_png(path, SIZE, SIZE, draw(colour, sign))
        print(os.path.normpath(path))
    path = os.path.join(root, "audio", "powerups", "powerup_pickup.wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write(path, pickup())
    print(os.path.normpath(path))


if __name__ == "__main__":
    main()

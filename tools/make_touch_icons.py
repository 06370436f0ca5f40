#!/usr/bin/env python3
"""Writes the touch HUD's pictures under assets/textures/touch/ (RGBA): one round button per on-screen
button with a white sign on a dark, see-through disc, and the joystick's ring, knob and sprint marker.

Drawn from formulas here, so the project owns them outright (CC0, see assets/textures/touch/LICENSE.md).
Run it again after changing a formula: tools/make_touch_icons.py [output folder]
"""
import math
import os
import sys

from hud_icons import draw_icon
from pngwrite import save_rgba_png

SIZE = 96
DISC_RGB = (40, 44, 52)


def disc_alpha(x, y, size=SIZE, inner=0.0, alpha=0.85):
    """Coverage of a disc (or, with inner > 0, a ring) with a one-pixel soft edge."""
    c = (size - 1) / 2
    r = math.hypot(x - c, y - c)
    outer = size / 2 - 1.5
    a = max(0.0, min(1.0, outer - r + 0.5))
    if inner > 0:
        a *= max(0.0, min(1.0, r - inner * outer + 0.5))
    return a * alpha


# Signs: u, v centred, v grows downwards, about -0.6 to 0.6.
def bullet(u, v):
    body = abs(u) < 0.13 and -0.12 < v < 0.38
    tip = v <= -0.12 and math.hypot(u, v + 0.12) < 0.13 * (1 + (v + 0.12) / 0.3) + 0.0 and v > -0.40
    return body or tip or (abs(u) < 0.17 and 0.38 <= v < 0.44)


def crosshair(u, v):
    r = math.hypot(u, v)
    ticks = (abs(u) < 0.04 and 0.2 < abs(v) < 0.45) or (abs(v) < 0.04 and 0.2 < abs(u) < 0.45)
    return abs(r - 0.3) < 0.05 or ticks or r < 0.06


def circular_arrow(u, v):
    r = math.hypot(u, v)
    angle = math.atan2(v, u)
    arc = abs(r - 0.3) < 0.06 and not (-1.9 < angle < -0.9)
    # Arrow head at the end of the arc, pointing along it.
    hx, hy = u - 0.17, v + 0.28
    head = -0.02 < hy < 0.16 and abs(hx) < 0.16 - hy * 0.9 and hy > -0.02
    return arc or head


def hand_square(u, v):
    outline = max(abs(u), abs(v)) < 0.36 and max(abs(u), abs(v)) > 0.26
    return outline or math.hypot(u, v) < 0.12


def arrow(u, v, up=True):
    w = -v if up else v
    shaft = abs(u) < 0.09 and -0.4 < w < 0.1
    head = 0.05 <= w < 0.42 and abs(u) < (0.42 - w) * 0.9
    return shaft or head


def swap_arrows(u, v):
    def one(u, v):
        shaft = abs(v) < 0.06 and -0.3 < u < 0.2
        head = 0.15 <= u < 0.4 and abs(v) < (0.4 - u) * 0.8
        return shaft or head
    return one(u, v + 0.16) or one(-u, v - 0.16)


def blade(u, v):
    # A slanted knife: a thin blade and a short grip.
    s, t = (u + v) / math.sqrt(2), (v - u) / math.sqrt(2)
    edge = -0.42 < t < 0.12 and abs(s) < 0.09 * (0.12 - t) / 0.54 + 0.02
    grip = 0.16 < t < 0.4 and abs(s) < 0.07
    guard = 0.12 <= t <= 0.16 and abs(s) < 0.14
    return edge or grip or guard


def grenade(u, v):
    body = math.hypot(u, v - 0.08) < 0.27
    cap = abs(u) < 0.09 and -0.32 < v < -0.16
    lever = -0.3 < v < -0.24 and 0.0 < u < 0.24
    return body or cap or lever


def pause_bars(u, v):
    return abs(v) < 0.3 and 0.07 < abs(u) < 0.2


BUTTONS = {
    "fire": bullet,
    "aim": crosshair,
    "reload": circular_arrow,
    "interact": hand_square,
    "jump": lambda u, v: arrow(u, v, True),
    "crouch": lambda u, v: arrow(u, v, False),
    "switch": swap_arrows,
    "melee": blade,
    "grenade": grenade,
    "pause": pause_bars,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures", "touch")
    files = []
    for name, sign in BUTTONS.items():
        files.append((name, SIZE, draw_icon(SIZE, disc_alpha, DISC_RGB, sign)))
    nothing = lambda u, v: False
    files.append(("joystick_ring", 256, draw_icon(256, lambda x, y: disc_alpha(x, y, 256, 0.9, 0.7),
                                                  (230, 230, 225), nothing)))
    files.append(("joystick_knob", 112, draw_icon(112, lambda x, y: disc_alpha(x, y, 112, 0.0, 0.8),
                                                  (230, 230, 225), nothing)))
    files.append(("sprint_marker", 40, draw_icon(40, lambda x, y: disc_alpha(x, y, 40, 0.0, 0.9),
                                                 (250, 190, 60), nothing)))
    for name, size, rows in files:
        path = os.path.join(out, name + ".png")
        save_rgba_png(path, size, size, rows)
        print(os.path.normpath(path))


if __name__ == "__main__":
    main()

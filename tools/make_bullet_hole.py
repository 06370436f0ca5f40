#!/usr/bin/env python3
"""Writes the bullet-mark decal, assets/textures/effects/bullet_hole.png: a dark hole with a soft,
chipped rim that fades to transparent, so a mark reads on light and dark walls alike."""
import math
import os
import random
import sys

from pngwrite import save_rgba_png

SIZE = 32


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures", "effects",
                                                                  "bullet_hole.png")
    rng = random.Random(7)
    # A ragged rim: the radius wobbles with the angle.
    wobble = [1 + 0.18 * (rng.random() - 0.5) for _ in range(16)]
    rows = []
    c = (SIZE - 1) / 2
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx, dy = x - c, y - c
            angle = (math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 16
            i = int(angle) % 16
            t = angle - int(angle)
            rim = (wobble[i] * (1 - t) + wobble[(i + 1) % 16] * t) * SIZE * 0.42
            r = math.hypot(dx, dy) / rim
            if r < 0.5:
                rgb, a = (14, 12, 11), 250
            elif r < 1:
                k = (r - 0.5) / 0.5
                shade = int(14 + 40 * k)
                rgb, a = (shade, shade - 2, shade - 4), int(230 * (1 - k) ** 1.5)
            else:
                rgb, a = (0, 0, 0), 0
            row += [*rgb, a]
        rows.append(row)
    save_rgba_png(target, SIZE, SIZE, rows)


if __name__ == "__main__":
    main()

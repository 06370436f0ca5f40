#!/usr/bin/env python3
"""Writes the blood-splat decal, assets/textures/effects/blood_splat.png: an uneven dark-red pool with a
few droplets flung around it, opaque at the heart and soft at the rim, so a splat reads on any floor or
wall without a hard square edge."""
import math
import os
import random
import sys

from pngwrite import save_rgba_png

SIZE = 64


def coverage(x, y, blobs):
    """How far inside the splat a pixel is: above 1 is inside, 0 is far outside."""
    return max(r * r / max((x - bx) ** 2 + (y - by) ** 2, 1e-6) for bx, by, r in blobs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures", "effects",
                                                                  "blood_splat.png")
    rng = random.Random(12)
    c = SIZE / 2
    # The pool: overlapping discs around the centre; the droplets: small discs further out.
    blobs = [(c, c, SIZE * 0.2)]
    for _ in range(7):
        a, d = rng.uniform(0, 2 * math.pi), rng.uniform(0.05, 0.16) * SIZE
        blobs.append((c + d * math.cos(a), c + d * math.sin(a), rng.uniform(0.08, 0.14) * SIZE))
    for _ in range(9):
        a, d = rng.uniform(0, 2 * math.pi), rng.uniform(0.28, 0.44) * SIZE
        blobs.append((c + d * math.cos(a), c + d * math.sin(a), rng.uniform(0.015, 0.035) * SIZE))
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            k = coverage(x + 0.5, y + 0.5, blobs)
            # Fade over the last stretch outside each disc; clear well away from every disc.
            a = 0 if k < 0.55 else min(1.0, (k - 0.55) / 0.45)
            shade = 0.55 + 0.2 * min(1.0, k / 3)   # a little darker where the pool is deep
            row += [int(120 * shade), int(8 * shade), int(10 * shade), int(235 * a)]
        rows.append(row)
    save_rgba_png(target, SIZE, SIZE, rows)


if __name__ == "__main__":
    main()

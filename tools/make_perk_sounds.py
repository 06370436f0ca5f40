#!/usr/bin/env python3
"""Writes the perk sounds under assets/audio/perks/ (16-bit mono WAV, 48 kHz), with the helpers of
make_sounds.py: the jingle a perk plays when it lands, and the kill streak's music loop.

They are made from formulas here, so the project owns them outright (CC0, see assets/audio/perks/LICENSE.md).
Run it again after changing a formula: tools/make_perk_sounds.py [output folder]
"""
import math
import os
import sys

from make_sounds import RATE, _noise, fade, write


def perk_jingle():
    # A short hiss (the injection), then three rising bell notes and a held fifth: a perk lands.
    n = int(1.3 * RATE)
    out = [0.0] * n
    noise = _noise(41)
    for i in range(int(0.25 * RATE)):
        t = i / RATE
        out[i] += 0.18 * math.exp(-t * 14) * next(noise)
    for k, f in enumerate((659.26, 830.61, 987.77)):
        start = int((0.2 + 0.12 * k) * RATE)
        for i in range(n - start):
            t = i / RATE
            out[start + i] += 0.2 * math.exp(-t * 6) * (math.sin(2 * math.pi * f * t) + 0.25 * math.sin(4 * math.pi * f * t))
    start = int(0.56 * RATE)
    for i in range(n - start):
        t = i / RATE
        out[start + i] += 0.12 * math.exp(-t * 2.5) * (math.sin(2 * math.pi * 659.26 * t) + math.sin(2 * math.pi * 987.77 * t))
    return fade(out, 0.005)


def streak_music():
    # Two bars of 120 beats a minute (a beat is 0.5 s, the display's pulse): a kick on every beat, a
    # hat between them and a plucked bass line. Exactly 4 s and every note ends inside it, so it loops.
    beat = 0.5
    n = int(8 * beat * RATE)
    out = [0.0] * n
    noise = _noise(5)
    hat = [next(noise) for _ in range(int(0.05 * RATE))]
    bass = (55.0, 55.0, 65.41, 49.0)   # one note every two beats
    for b in range(8):
        start = int(b * beat * RATE)
        for i in range(int(0.3 * RATE)):
            t = i / RATE
            f = 50 + 90 * math.exp(-t * 30)
            out[start + i] += 0.5 * math.exp(-t * 9) * math.sin(2 * math.pi * f * t)
        mid = start + int(beat / 2 * RATE)
        for i, h in enumerate(hat):
            out[mid + i] += 0.12 * math.exp(-i / RATE * 70) * h
        f = bass[b // 2]
        for i in range(int(0.45 * RATE)):
            t = i / RATE
            out[start + i] += 0.22 * math.exp(-t * 5) * (math.sin(2 * math.pi * f * t) + 0.4 * math.sin(4 * math.pi * f * t))
    return [max(-1.0, min(1.0, s)) for s in out]


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio", "perks"))
    out = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out, exist_ok=True)
    for name, make in (("perk_jingle", perk_jingle), ("streak_music", streak_music)):
        path = os.path.join(out, name + ".wav")
        write(path, make())
        print(path)


if __name__ == "__main__":
    main()

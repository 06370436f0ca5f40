#!/usr/bin/env python3
"""Writes the small generated sounds under assets/audio/ (16-bit mono WAV, 48 kHz).

They are made from formulas here, so the project owns them outright (CC0, see assets/audio/LICENSE.md).
Run it again after changing a formula: tools/make_sounds.py [output folder]
"""
import math
import os
import struct
import sys
import wave

RATE = 48000


def fade(samples, seconds):
    """Short linear fades at both ends, so that a sound starts and stops without a click of its own."""
    n = min(int(seconds * RATE), len(samples) // 2)
    for i in range(n):
        g = i / n
        samples[i] *= g
        samples[-1 - i] *= g
    return samples


def click():
    # 6 ms of a 2.5 kHz tone under a fast exponential decay: a dry UI tick.
    n = int(0.006 * RATE)
    return [0.8 * math.exp(-i / (0.0012 * RATE)) * math.sin(2 * math.pi * 2500 * i / RATE) for i in range(n)]


def beep():
    n = int(0.25 * RATE)
    return fade([0.5 * math.sin(2 * math.pi * 880 * i / RATE) for i in range(n)], 0.005)


def sweep():
    # Exponential sine sweep from 100 Hz to 8 kHz over 2 s; the phase is the integral of the frequency.
    f0, f1, length = 100.0, 8000.0, 2.0
    n = int(length * RATE)
    k = math.log(f1 / f0)
    out = []
    for i in range(n):
        t = i / RATE
        phase = 2 * math.pi * f0 * length / k * (math.exp(t / length * k) - 1)
        out.append(0.5 * math.sin(phase))
    return fade(out, 0.01)


def sine440():
    # Exactly 440 cycles in one second, so that it loops without a seam.
    return [0.5 * math.sin(2 * math.pi * 440 * i / RATE) for i in range(RATE)]


def write(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767)))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio"))
    out = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out, exist_ok=True)
    for name, make in (("click", click), ("beep", beep), ("sweep", sweep), ("sine_440", sine440)):
        path = os.path.join(out, name + ".wav")
        write(path, make())
        print(path)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the music tracks (assets/audio/music/) and the ambient effects (assets/audio/ambience/).

Short, quiet, dark pieces for the menu and the level, and the level's wind, distant groans and creaks,
all 16-bit mono WAV at 22.05 kHz to keep them small. They are made from formulas and seeded random
numbers here, so every run writes the same files and the project owns them outright (CC0, see the
LICENSE.md beside them). Run it again after changing a formula: tools/make_music.py [assets folder]
"""
import array
import math
import os
import random
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def silence(seconds):
    return array.array("d", bytes(8 * int(seconds * RATE)))


def fade(samples, fade_in, fade_out):
    n_in = min(int(fade_in * RATE), len(samples))
    n_out = min(int(fade_out * RATE), len(samples))
    for i in range(n_in):
        samples[i] *= i / n_in
    for i in range(n_out):
        samples[-1 - i] *= i / n_out
    return samples


def normalize(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    g = peak / top
    for i in range(len(samples)):
        samples[i] *= g
    return samples


def add_tone(out, start, seconds, freq, amp, attack=0.4, release=1.0, detune=0.0, harmonics=(1.0,)):
    """A soft pad voice: a few harmonics, a slight detuned twin, a slow attack and release."""
    i0 = int(start * RATE)
    n = min(int(seconds * RATE), len(out) - i0)
    for k in range(n):
        t = k / RATE
        env = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        v = 0.0
        for h, a in enumerate(harmonics, 1):
            v += a * (math.sin(TAU * freq * h * t) + math.sin(TAU * freq * h * (1 + detune) * t))
        out[i0 + k] += amp * env * v


def lowpass_noise(n, rng, cutoff):
    """White noise through a one-pole low-pass whose cutoff (Hz) may change per sample (a function)."""
    out = array.array("d", bytes(8 * n))
    y = 0.0
    for i in range(n):
        a = 1 - math.exp(-TAU * cutoff(i / RATE) / RATE)
        y += a * (rng.uniform(-1, 1) - y)
        out[i] = y
    return out


def resonator(samples, freq, q):
    """A two-pole band-pass at freq: gives noise or clicks a pitch (wood, metal)."""
    r = math.exp(-math.pi * freq / (q * RATE))
    c = 2 * r * math.cos(TAU * freq / RATE)
    y1 = y2 = 0.0
    out = array.array("d", bytes(8 * len(samples)))
    for i, x in enumerate(samples):
        y = (1 - r) * x + c * y1 - r * r * y2
        out[i] = y
        y2, y1 = y1, y
    return out


# --- music -------------------------------------------------------------------------------------------

def pad_track(chords, seconds, seed, root_drone, pulse=0.0):
    """Chords laid over a low drone and a little wind-like noise; an optional slow heartbeat pulse."""
    rng = random.Random(seed)
    out = silence(seconds)
    step = seconds / len(chords)
    for ci, chord in enumerate(chords):
        for note in chord:
            add_tone(out, ci * step, step + 0.6 if ci < len(chords) - 1 else step, hz(note), 0.08,
                     attack=0.8, release=1.2, detune=0.003, harmonics=(1.0, 0.3, 0.1))
    add_tone(out, 0, seconds, hz(root_drone), 0.12, attack=1.5, release=1.5, detune=0.0015, harmonics=(1.0, 0.5))
    air = lowpass_noise(len(out), rng, lambda t: 300 + 200 * math.sin(TAU * t / seconds))
    for i in range(len(out)):
        t = i / RATE
        out[i] += 0.05 * air[i]
        if pulse:
            beat = (t * pulse) % 1.0   # a double thump per beat, low and short
            for offset in (0.0, 0.18):
                u = beat - offset
                if 0 <= u < 0.12:
                    out[i] += 0.35 * math.exp(-u / 0.03) * math.sin(TAU * 55 * u)
    return normalize(fade(out, 0.8, 1.5), 0.5)


def menu_dusk():
    # A minor, F, C, E: slow and a little hopeful.
    return pad_track([(57, 60, 64), (53, 57, 60), (55, 60, 64), (52, 56, 59)], 6.0, 1, 33)


def menu_static():
    # D minor with a suspended turn, over a D drone.
    return pad_track([(50, 57, 62, 65), (50, 55, 62, 64), (50, 57, 62, 65), (49, 55, 61, 64)], 6.0, 2, 26)


def outpost_drone():
    # Low clusters over a heartbeat: the siege.
    return pad_track([(45, 48, 52), (44, 48, 51), (45, 48, 53), (44, 47, 52)], 6.0, 3, 21, pulse=1.1)


def outpost_hollow():
    # Wide and empty: a lull between rounds; the menu plays it too.
    return pad_track([(38, 50, 57), (36, 50, 55), (38, 50, 57), (37, 49, 56)], 6.0, 5, 26)


# --- ambience ------------------------------------------------------------------------------------------

def wind(seed, seconds):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    gust = lambda t: 250 + 550 * math.sin(math.pi * t / seconds) ** 2
    out = lowpass_noise(n, rng, gust)
    howl = resonator(out, 420 + 60 * rng.random(), 6)
    for i in range(n):
        t = i / RATE
        env = math.sin(math.pi * t / seconds) ** 1.5
        out[i] = env * (out[i] + 0.6 * howl[i])
    return normalize(out, 0.6)


def groan(seed, seconds, base):
    """A distant low moan: a buzzy voice gliding down, through a vowel-like resonance and some air."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    raw = array.array("d", bytes(8 * n))
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = base * (1.15 - 0.3 * t / seconds) * (1 + 0.03 * math.sin(TAU * 5.5 * t)) * (1 + 0.01 * rng.uniform(-1, 1))
        phase += f / RATE
        raw[i] = (phase % 1.0) * 2 - 1   # a sawtooth: rich in harmonics for the formant
    voiced = resonator(raw, 520, 4)
    low = resonator(raw, 260, 3)
    air = lowpass_noise(n, rng, lambda t: 700)
    out = array.array("d", bytes(8 * n))
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.35) * min(1.0, (seconds - t) / 0.6)
        out[i] = env * (voiced[i] + 0.8 * low[i] + 0.15 * air[i])
    return normalize(out, 0.45)   # quiet: it is far away


def creak(seed, seconds, pitch):
    """Stick-slip of old wood: clicks at a wandering rate through a wooden resonance."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    clicks = array.array("d", bytes(8 * n))
    t = 0.0
    while t < seconds:
        i = int(t * RATE)
        if i < n:
            clicks[i] = rng.uniform(0.6, 1.0)
        rate = 60 + 90 * math.sin(math.pi * t / seconds) + rng.uniform(-10, 10)
        t += 1.0 / max(20.0, rate)
    body = resonator(clicks, pitch, 12)
    ring = resonator(clicks, pitch * 2.7, 18)
    out = array.array("d", bytes(8 * n))
    for i in range(n):
        u = i / RATE
        env = min(1.0, u / 0.05) * min(1.0, (seconds - u) / 0.15)
        out[i] = env * (body[i] + 0.5 * ring[i])
    return normalize(out, 0.55)


def write(path, samples):
    frames = array.array("h", (max(-32767, min(32767, round(s * 32767))) for s in samples))
    if sys.byteorder != "little":
        frames.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
    out = sys.argv[1] if len(sys.argv) > 1 else root
    made = {
        "audio/music": (("menu_dusk", menu_dusk), ("menu_static", menu_static), ("outpost_drone", outpost_drone),
                        ("outpost_hollow", outpost_hollow)),
        "audio/ambience": (("wind_1", lambda: wind(11, 3.0)), ("wind_2", lambda: wind(12, 2.4)),
                           ("groan_1", lambda: groan(21, 1.8, 82)), ("groan_2", lambda: groan(22, 1.4, 98)),
                           ("creak_1", lambda: creak(31, 0.7, 380)), ("creak_2", lambda: creak(32, 0.5, 520))),
    }
    for folder, sounds in made.items():
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for name, make in sounds:
            path = os.path.join(out, folder, name + ".wav")
            write(path, make())
            print(path)


if __name__ == "__main__":
    main()

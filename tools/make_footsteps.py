#!/usr/bin/env python3
"""Writes the footstep sounds under assets/audio/footsteps/ (16-bit mono WAV, 22.05 kHz).

Three floors (concrete, wood, metal), each with soft, medium and hard steps, scuffs, jumps and lands, a few
takes of each so that the shuffled lists do not repeat at once; plus the clothing rustle played with steps.
Every take is computed from a formula and a fixed seed, so the project owns them outright (CC0, see
assets/audio/footsteps/LICENSE.md). Run it again after changing a formula:
tools/make_footsteps.py [output folder]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050

# How each floor answers a foot: a noise band (low-passed white noise) for the scrape of the sole, and
# resonances (frequency Hz, decay s, level) for the body of the floor. Concrete is dull and short, wood a
# hollow knock, metal a bright ring.
FLOORS = {
    "concrete": {"cutoff": 1800.0, "noise": 0.9, "noise_decay": 0.035,
                 "modes": [(140.0, 0.03, 0.5), (420.0, 0.02, 0.25)]},
    "wood": {"cutoff": 1200.0, "noise": 0.5, "noise_decay": 0.03,
             "modes": [(190.0, 0.07, 0.8), (330.0, 0.05, 0.45), (610.0, 0.03, 0.2)]},
    "metal": {"cutoff": 3500.0, "noise": 0.5, "noise_decay": 0.025,
              "modes": [(520.0, 0.18, 0.35), (1310.0, 0.14, 0.25), (2470.0, 0.09, 0.15), (180.0, 0.05, 0.4)]},
}

# Strength of the foot: level, and how long the heel-to-toe gap is (a second smaller hit after it).
STEPS = {"soft": (0.35, 0.05), "medium": (0.6, 0.07), "hard": (0.9, 0.05)}
TAKES = 3


def lowpass(samples, cutoff):
    a = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def hit(floor, level, seconds, rng, rough=1.0):
    """One contact of a foot with the floor: a burst of filtered noise over the floor's resonances."""
    spec = FLOORS[floor]
    n = int(seconds * RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], spec["cutoff"])
    out = []
    phases = [rng.uniform(0, 2 * math.pi) for _ in spec["modes"]]
    detune = [rng.uniform(0.96, 1.04) for _ in spec["modes"]]
    for i in range(n):
        t = i / RATE
        v = spec["noise"] * rough * noise[i] * math.exp(-t / spec["noise_decay"])
        for (f, d, g), p, k in zip(spec["modes"], phases, detune):
            v += g * math.exp(-t / d) * math.sin(2 * math.pi * f * k * t + p)
        out.append(level * v)
    return out


def mix(base, other, offset):
    start = int(offset * RATE)
    need = start + len(other)
    if len(base) < need:
        base = base + [0.0] * (need - len(base))
    for i, s in enumerate(other):
        base[start + i] += s
    return base


def finish(samples, peak=0.9):
    """Normalised to a peak, with a 2 ms fade at both ends so that nothing clicks."""
    m = max(1e-9, max(abs(s) for s in samples))
    out = [s * peak / m for s in samples]
    n = min(int(0.002 * RATE), len(out) // 2)
    for i in range(n):
        g = i / n
        out[i] *= g
        out[-1 - i] *= g
    return out


def step(floor, strength, rng):
    level, gap = STEPS[strength]
    heel = hit(floor, level, 0.22, rng)
    toe = hit(floor, level * 0.45, 0.18, rng)
    return finish(mix(heel, toe, gap * rng.uniform(0.85, 1.15)), peak=0.3 + 0.6 * level)


def scuff(floor, rng):
    # A sole dragged across the floor: rough noise swelling and fading over 0.3 s, with a light knock at its end.
    n = int(0.3 * RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], FLOORS[floor]["cutoff"] * 1.5)
    drag = [noise[i] * math.sin(math.pi * i / n) ** 1.5 for i in range(n)]
    return finish(mix(drag, hit(floor, 0.4, 0.15, rng), 0.22), peak=0.6)


def jump(floor, rng):
    # Both feet push off: a short scrape and a light hit.
    push = hit(floor, 0.5, 0.18, rng, rough=1.6)
    return finish(mix(push, hit(floor, 0.3, 0.15, rng), 0.03), peak=0.55)


def land(floor, rng):
    # Both feet come down a few milliseconds apart, heavier than any step, with a low thump.
    n = int(0.25 * RATE)
    thump = [0.8 * math.exp(-i / (0.04 * RATE)) * math.sin(2 * math.pi * 70 * i / RATE) for i in range(n)]
    out = mix(thump, hit(floor, 1.0, 0.3, rng), 0.0)
    return finish(mix(out, hit(floor, 0.8, 0.3, rng), 0.018), peak=0.95)


def foley(rng):
    # Cloth and gear: quiet band-limited noise under a soft swell.
    n = int(0.25 * RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 2500.0)
    return finish([noise[i] * math.sin(math.pi * i / n) for i in range(n)], peak=0.4)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def sounds():
    """Every file name with its samples, each from its own seed so that one change moves nothing else."""
    seed = 1
    for floor in FLOORS:
        for strength in STEPS:
            for take in range(1, TAKES + 1):
                yield f"{floor}_{strength}_{take}.wav", step(floor, strength, random.Random(seed))
                seed += 1
        for kind, make in (("scuff", scuff), ("jump", jump), ("land", land)):
            for take in range(1, 3):
                yield f"{floor}_{kind}_{take}.wav", make(floor, random.Random(seed))
                seed += 1
    for take in range(1, 3):
        yield f"foley_{take}.wav", foley(random.Random(seed))
        seed += 1


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "audio", "footsteps")
    os.makedirs(out, exist_ok=True)
    for name, samples in sounds():
        write(os.path.join(out, name), samples)


if __name__ == "__main__":
    main()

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


def round_start():
    # Two low tones a few hertz apart, so that they beat, under a slow swell and decay: the round begins.
    n = int(1.6 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.15) * math.exp(-t / 0.7)
        out.append(0.45 * env * (math.sin(2 * math.pi * 98 * t) + 0.7 * math.sin(2 * math.pi * 103 * t)
                                 + 0.25 * math.sin(2 * math.pi * 196 * t)))
    return fade(out, 0.01)


def round_end():
    # Three falling notes (E, C, A below them), each a short decaying tone: the round is cleared.
    out = []
    for f in (330.0, 262.0, 220.0):
        n = int(0.32 * RATE)
        out.extend(0.5 * math.exp(-i / (0.12 * RATE)) * math.sin(2 * math.pi * f * i / RATE) for i in range(n))
    return fade(out, 0.01)


def _noise(seed):
    # A small deterministic generator, so the growls come out the same on every run.
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x3FFFFFFF - 1.0


def growl(seconds, f0, f1, rough, seed, swell=0.2):
    # A zombie voice: a buzzy low tone gliding from f0 to f1 with a wobbling pitch, roughened by low-passed
    # noise and shaped by a swell and a decay.
    n = int(seconds * RATE)
    noise = _noise(seed)
    low = 0.0
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        u = t / seconds
        f = (f0 + (f1 - f0) * u) * (1 + 0.06 * math.sin(2 * math.pi * 5.3 * t) + 0.03 * math.sin(2 * math.pi * 11.7 * t))
        phase += 2 * math.pi * f / RATE
        buzz = sum(math.sin(k * phase) / k for k in range(1, 7))
        low += 0.08 * (next(noise) - low)
        env = min(1.0, t / swell) * (1 - u) ** 0.6 * (0.75 + 0.25 * math.sin(2 * math.pi * 7.1 * t))
        out.append(0.32 * env * (buzz * (1 + rough * 3 * low) + rough * 4 * low))
    return fade(out, 0.01)


def zombie_idle_1():
    return growl(1.4, 85, 70, 0.4, 11)


def zombie_idle_2():
    return growl(1.1, 70, 95, 0.5, 23)


def zombie_alert():
    return growl(0.9, 120, 180, 0.6, 37, swell=0.05)


def zombie_attack():
    return growl(0.5, 150, 95, 0.8, 41, swell=0.02)


def zombie_death():
    return growl(1.6, 110, 45, 0.5, 53, swell=0.05)


def zombie_nearby():
    return growl(0.8, 95, 130, 0.7, 67, swell=0.08)


def game_won():
    # A rising major triad (C, E, G, high C), each note ringing into the next: the player escaped.
    out = []
    for f in (262.0, 330.0, 392.0, 523.0):
        n = int(0.28 * RATE)
        out.extend(0.45 * math.exp(-i / (0.2 * RATE)) * math.sin(2 * math.pi * f * i / RATE) for i in range(n))
    return fade(out, 0.01)


def game_over():
    # A slow glide down from A to the A an octave below, with its fifth under it, fading out: the run ended.
    n = int(2.2 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 220.0 * 2 ** (-t / 2.2)
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.05) * math.exp(-t / 0.9)
        out.append(0.45 * env * (math.sin(phase) + 0.5 * math.sin(phase * 1.5)))
    return fade(out, 0.01)


def ui_hover():
    # 40 ms of a soft 1.2 kHz tone falling a little, under a quick decay: the pointer reaches a menu control.
    n = int(0.04 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(0.3 * math.exp(-t / 0.012) * math.sin(2 * math.pi * (1200 - 2000 * t) * t))
    return fade(out, 0.002)


def ui_confirm():
    # Two short rising notes (A, then the E above it): a menu choice is taken.
    out = []
    for f in (440.0, 660.0):
        n = int(0.07 * RATE)
        out.extend(0.45 * math.exp(-i / (0.03 * RATE)) * (math.sin(2 * math.pi * f * i / RATE)
                                                           + 0.3 * math.sin(4 * math.pi * f * i / RATE)) for i in range(n))
    return fade(out, 0.003)


def plank_tear():
    # Wood giving way: a cracking burst of filtered noise over a low creak, then splinters ticking off.
    n = int(0.55 * RATE)
    noise = _noise(71)
    low = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        low += 0.25 * (next(noise) - low)
        crack = (1.0 if t < 0.12 else math.exp(-(t - 0.12) * 18)) * low * 2.2
        creak = 0.35 * math.exp(-t * 6) * math.sin(2 * math.pi * (140 - 90 * t) * t) * (1 + 0.5 * math.sin(2 * math.pi * 31 * t))
        ticks = 0.5 * low if (int(t * 37) % 3 == 0 and t > 0.2) else 0.0
        out.append(0.45 * (crack + creak + ticks * math.exp(-(t - 0.2) * 6)))
    return fade(out, 0.005)


def plank_nail():
    # A plank set back: a wooden knock and two hammer blows.
    out = []
    noise = _noise(83)
    for start, f, gain in ((0.0, 180, 0.7), (0.18, 900, 0.55), (0.32, 950, 0.6)):
        while len(out) < int(start * RATE):
            out.append(0.0)
        for i in range(int(0.12 * RATE)):
            t = i / RATE
            env = math.exp(-t * 40)
            v = gain * env * (math.sin(2 * math.pi * f * t) + 0.6 * next(noise))
            k = int(start * RATE) + i
            if k < len(out):
                out[k] += v
            else:
                out.append(v)
    return fade(out, 0.005)


def mystery_box():
    # A paid draw: the lid knocks open with a creak, a music-box tinkle plays one note every 0.25 s while the
    # guns flicker for 5 s, and a bright chord rings as the prize appears.
    n = int(6.2 * RATE)
    out = [0.0] * n
    noise = _noise(97)
    for i in range(int(0.45 * RATE)):
        t = i / RATE
        creak = 0.25 * math.exp(-t * 6) * math.sin(2 * math.pi * (140 + 90 * t) * t) * (1 + 0.5 * next(noise))
        knock = 0.6 * math.exp(-t * 45) * math.sin(2 * math.pi * 120 * t)
        out[i] += creak + knock
    scale = (523.25, 587.33, 659.26, 783.99, 880.0)
    for k in range(20):
        f = scale[(k * 3 + k // 4) % len(scale)]
        start = int((0.25 + 0.25 * k) * RATE)
        for i in range(int(0.22 * RATE)):
            t = i / RATE
            out[start + i] += 0.22 * math.exp(-t * 18) * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(6 * math.pi * f * t))
    start = int(5.0 * RATE)
    for j, f in enumerate((523.25, 659.26, 783.99, 1046.5)):
        begin = start + int(0.06 * j * RATE)
        for i in range(n - begin):
            t = i / RATE
            out[begin + i] += 0.16 * math.exp(-t * 2.2) * math.sin(2 * math.pi * f * t)
    return fade(out, 0.01)


def knife_swing(seconds, f0, f1, seed):
    # A blade through the air: noise through a resonance gliding from f0 to f1, swelling and dying quickly.
    n = int(seconds * RATE)
    noise = _noise(seed)
    y1 = y2 = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        u = t / seconds
        f = f0 + (f1 - f0) * u
        r = 0.985
        c = 2 * r * math.cos(2 * math.pi * f / RATE)
        y = next(noise) * (1 - r) + c * y1 - r * r * y2
        y2, y1 = y1, y
        env = math.sin(math.pi * u) ** 2
        out.append(1.6 * env * y)
    return fade(out, 0.004)


def knife_swing_1():
    return knife_swing(0.22, 900, 2600, 101)


def knife_swing_2():
    return knife_swing(0.26, 1200, 2100, 113)


def grenade_blast():
    # A grenade going off: a sharp crack, a low thump falling in pitch and a long rumble of low-passed noise.
    n = int(1.8 * RATE)
    noise = _noise(131)
    low = lower = 0.0
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        w = next(noise)
        low += 0.2 * (w - low)
        lower += 0.02 * (w - lower)
        phase += 2 * math.pi * (70 * math.exp(-t * 3) + 30) / RATE
        crack = w * math.exp(-t * 60)
        thump = math.sin(phase) * math.exp(-t * 5)
        rumble = lower * 6 * math.exp(-t * 1.8) + low * math.exp(-t * 8)
        out.append(0.5 * max(-1.5, min(1.5, crack + 0.9 * thump + rumble)))
    return fade(out, 0.01)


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
    for name, make in (("click", click), ("beep", beep), ("sweep", sweep), ("sine_440", sine440),
                       ("round_start", round_start), ("round_end", round_end),
                       ("zombie_idle_1", zombie_idle_1), ("zombie_idle_2", zombie_idle_2),
                       ("zombie_alert", zombie_alert), ("zombie_attack", zombie_attack),
                       ("zombie_death", zombie_death), ("zombie_nearby", zombie_nearby),
                       ("game_won", game_won), ("game_over", game_over),
                       ("ui_hover", ui_hover), ("ui_confirm", ui_confirm),
                       ("plank_tear", plank_tear), ("plank_nail", plank_nail),
                       ("mystery_box", mystery_box),
                       ("knife_swing_1", knife_swing_1), ("knife_swing_2", knife_swing_2),
                       ("grenade_blast", grenade_blast)):
        path = os.path.join(out, name + ".wav")
        write(path, make())
        print(path)


if __name__ == "__main__":
    main()

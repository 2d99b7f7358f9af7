"""Tiny sound synthesiser for the game's effects and music (standard library only).

A sound is a list of float samples in -1..1 at RATE. Everything is deterministic: noise
comes from a seeded generator, so a rebuild writes the same files.
"""
import math
import random
import struct
import wave

RATE = 44100


def silence(sec):
    return [0.0] * int(sec * RATE)


def length(sec):
    return int(sec * RATE)


def tone(freq, sec, wave_="sine", vol=1.0, freq_end=None, attack=0.005, decay=None, release=0.02):
    """One note. freq may glide to freq_end; decay (seconds) gives an exponential fade."""
    n = length(sec)
    out = [0.0] * n
    phase = 0.0
    f1 = freq_end if freq_end is not None else freq
    for i in range(n):
        t = i / RATE
        f = freq + (f1 - freq) * (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        if wave_ == "sine":
            v = math.sin(phase)
        elif wave_ == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
        elif wave_ == "saw":
            v = 2.0 * ((phase / (2 * math.pi)) % 1.0) - 1.0
        elif wave_ == "tri":
            x = (phase / (2 * math.pi)) % 1.0
            v = 4 * x - 1 if x < 0.5 else 3 - 4 * x
        else:
            raise ValueError("unknown wave " + wave_)
        env = 1.0
        if t < attack:
            env = t / attack
        if decay:
            env *= math.exp(-t / decay)
        rem = sec - t
        if rem < release:
            env *= max(0.0, rem / release)
        out[i] = v * env * vol
    return out


def noise(sec, vol=1.0, seed=1, attack=0.002, decay=None, release=0.01):
    rnd = random.Random(seed)
    n = length(sec)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack else 1.0
        if decay:
            env *= math.exp(-t / decay)
        rem = sec - t
        if rem < release:
            env *= max(0.0, rem / release)
        out[i] = (rnd.random() * 2 - 1) * env * vol
    return out


def lowpass(x, cutoff, cutoff_end=None):
    """One-pole low-pass; the cutoff may sweep to cutoff_end."""
    out = [0.0] * len(x)
    y = 0.0
    c1 = cutoff_end if cutoff_end is not None else cutoff
    n = max(1, len(x) - 1)
    for i, v in enumerate(x):
        c = cutoff + (c1 - cutoff) * (i / n)
        a = 1 - math.exp(-2 * math.pi * c / RATE)
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def mix(*parts):
    """Mix (offset_seconds, samples) pairs."""
    end = max(length(off) + len(s) for off, s in parts)
    out = [0.0] * end
    for off, s in parts:
        o = length(off)
        for i, v in enumerate(s):
            out[o + i] += v
    return out


def seq(*sounds):
    out = []
    for s in sounds:
        out.extend(s)
    return out


def gain(x, g):
    return [v * g for v in x]


def am(x, rate_hz, depth=1.0):
    return [v * (1 - depth * 0.5 * (1 - math.cos(2 * math.pi * rate_hz * i / RATE))) for i, v in enumerate(x)]


def bell(freq, sec, vol=1.0, partials=((1, 1.0), (2.76, 0.5), (5.4, 0.25), (8.9, 0.12)), decay=0.35):
    parts = [(0, tone(freq * r, sec, vol=vol * a, decay=decay / (1 + i * 0.6), attack=0.002))
             for i, (r, a) in enumerate(partials)]
    return mix(*parts)


def normalise(x, peak=0.89):
    m = max((abs(v) for v in x), default=0.0)
    if m <= 0:
        return x
    return [v * peak / m for v in x]


def fade_edges(x, sec=0.004):
    """Ramps both ends to zero so that no effect starts or stops with a click."""
    n = min(len(x) // 2, length(sec))
    y = list(x)
    for i in range(n):
        g = i / n
        y[i] *= g
        y[-1 - i] *= g
    return y


def write_wav(path, x, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in x))

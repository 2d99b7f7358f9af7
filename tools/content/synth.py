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


def loudness_db(x, sec=0.4):
    """How loud a sound is heard: the highest RMS over any `sec` of it (the whole sound when it
    is shorter; silence before and after does not count), in dB of full scale. A buzzer that holds its level for 0.4 s is heard louder
    than a click with the same peak, and this tells them apart."""
    quiet = 0.001  # -60 dB: the silence an encoder adds before and after is not the sound
    first = next((i for i, v in enumerate(x) if abs(v) > quiet), None)
    if first is None:
        return -120.0
    last = max(i for i, v in enumerate(x) if abs(v) > quiet)
    x = x[first:last + 1]
    n = min(len(x), max(1, length(sec)))
    acc = sum(v * v for v in x[:n])
    best = acc
    for i in range(n, len(x)):
        acc += x[i] * x[i] - x[i - n] * x[i - n]
        best = max(best, acc)
    return 10 * math.log10(best / n) if best > 0 else -120.0


def level(x, target_db, ceiling=0.56, knee=0.35):
    """Brings an effect to `target_db` (loudness_db) with its peaks held under `ceiling`.

    A sound whose peaks would rise above the ceiling at that loudness has them rounded off
    smoothly from `knee` up, so that it still reaches about the same loudness as the others and
    never clips, also after MP3 encoding (which lets peaks grow a little)."""
    now = loudness_db(x)
    if now <= -120.0:
        return x
    g = 10 ** ((target_db - now) / 20)
    span = ceiling - knee

    def limit(v):
        a = abs(v)
        if a <= knee:
            return v
        return math.copysign(knee + span * math.tanh((a - knee) / span), v)

    return [limit(v * g) for v in x]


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

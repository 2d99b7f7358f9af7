"""Recipes of every sound of the game: one function per file name (without .mp3).

Each returns samples in -1..1 (synth.RATE). Effects are short and each has its own
character: the buzzer is low and rough, the chimes bright, the clicks tiny. The builder
brings every effect to EFFECT_LOUDNESS_DB over its loudest 0.4 s, peaks held under full
scale, so none sounds much louder than another; MUSIC keeps its own level.
"""
from functools import lru_cache
import math

from synth import (RATE, tone, noise, lowpass, highpass, mix, seq, gain, am, bell,
                   silence, length)


EFFECT_LOUDNESS_DB = -17.0
MUSIC = ("bg",)


# ---- buttons ----------------------------------------------------------------
def btn():            # the common button click: a short round pop
    return mix((0, tone(880, 0.07, freq_end=520, decay=0.03)),
               (0, gain(lowpass(noise(0.02, seed=3), 3000), 0.3)))


def btn_click():      # the calendar's tiny tick on a date
    return tone(1900, 0.035, wave_="tri", decay=0.01, vol=0.7)


def date_locked():    # a date that cannot be played: two soft low wooden knocks
    return mix((0, tone(330, 0.06, wave_="tri", decay=0.03, vol=0.8)),
               (0.1, tone(247, 0.08, wave_="tri", decay=0.04, vol=0.8)))


def btn_play():       # the play button: a bright rising two-note "bling"
    return mix((0, bell(784, 0.25, decay=0.12)), (0.09, bell(1175, 0.35, decay=0.16)))


# ---- ingredients --------------------------------------------------------------
def burger():         # a bun lands: soft thump with a little squish
    return mix((0, tone(180, 0.16, freq_end=90, decay=0.06)),
               (0, gain(lowpass(noise(0.08, seed=5, decay=0.03), 1200), 0.6)))


def sauce_1():        # a squirt: noisy splat falling in pitch
    return mix((0, gain(lowpass(noise(0.22, seed=7, decay=0.08), 4000, 600), 0.9)),
               (0.03, tone(300, 0.12, freq_end=160, decay=0.05, vol=0.6)))


def cabbage():        # leafy crunch: three crackly bursts
    burst = lambda s: gain(highpass(noise(0.05, seed=s, decay=0.015), 1500), 0.9)
    return mix((0, burst(11)), (0.06, burst(12)), (0.12, burst(13)))


def cucumber():       # a crisp snap
    return mix((0, gain(highpass(noise(0.04, seed=17, decay=0.008), 2500), 1.0)),
               (0, tone(1400, 0.05, freq_end=900, decay=0.012, vol=0.5)))


def patties():        # the patty hits the grill: thump and sizzle
    sizzle = am(highpass(noise(0.5, seed=19, decay=0.25), 3500), 23, 0.5)
    return mix((0, tone(110, 0.2, freq_end=60, decay=0.07)), (0.02, gain(sizzle, 0.45)))


def cheese():         # a springy little "boing" as the slice flops on
    return tone(260, 0.22, freq_end=520, wave_="tri", decay=0.09, vol=0.9)


def meat():           # sizzle of fish and bacon
    return gain(am(highpass(noise(0.45, seed=23, decay=0.2), 3000), 31, 0.6), 0.9)


def onion():          # two quick pops, the rings
    return mix((0, tone(620, 0.06, freq_end=380, decay=0.02)), (0.08, tone(700, 0.06, freq_end=430, decay=0.02)))


def drink():          # bubbles: rising blips
    parts = [(0.05 * i, tone(500 + 140 * i, 0.05, freq_end=900 + 160 * i, decay=0.02, vol=0.7)) for i in range(7)]
    return mix(*parts)


def ice_cream():      # a sparkly upward swirl
    return mix((0, tone(700, 0.3, freq_end=1600, wave_="tri", decay=0.15, vol=0.6)),
               (0.05, bell(2093, 0.25, decay=0.08, vol=0.35)))


def french_fries():   # crispy shake in the carton
    shake = am(lowpass(highpass(noise(0.32, seed=29, decay=0.16), 1800), 7000), 18, 0.9)
    return gain(shake, 1.0)


# ---- kitchen ------------------------------------------------------------------
def wrong():          # buzzer: two detuned low square waves, rough and unmistakable
    b = mix((0, tone(110, 0.42, wave_="square", vol=0.5, release=0.04)),
            (0, tone(117, 0.42, wave_="saw", vol=0.5, release=0.04)))
    return lowpass(b, 1800)


def plate_out():      # whoosh as the tray slides away
    return gain(lowpass(noise(0.36, seed=31, attack=0.12, decay=0.2), 600, 3500), 1.0)


def score():          # a chime: two bright bell notes
    return mix((0, bell(1319, 0.45, decay=0.22)), (0.1, bell(1976, 0.5, decay=0.25)))


def timer_tick():     # a dry woodblock tick
    return mix((0, tone(1250, 0.03, decay=0.006)), (0, gain(highpass(noise(0.01, seed=37), 3000), 0.4)))


def timer_out():      # the shift is over: three alarm beeps
    beep = lambda: lowpass(tone(988, 0.12, wave_="square", vol=0.5, release=0.01), 3500)
    return seq(beep(), silence(0.05), beep(), silence(0.05), beep())


def service_bell():   # the desk bell: inharmonic ring
    return bell(1760, 0.9, decay=0.4, partials=((1, 1.0), (2.4, 0.45), (4.1, 0.3), (6.3, 0.15)))


# ---- results --------------------------------------------------------------------
def success():        # happy arpeggio fanfare
    notes = [523, 659, 784, 1047]
    parts = [(0.11 * i, bell(f, 0.4, decay=0.2, vol=0.8)) for i, f in enumerate(notes)]
    parts.append((0.44, mix((0, bell(1047, 0.8, decay=0.35)), (0, bell(1319, 0.8, decay=0.35, vol=0.6)))))
    return mix(*parts)


def fail():           # sad descending "wah wah"
    parts = []
    for i, f in enumerate([392, 370, 349]):
        parts.append((0.28 * i, lowpass(tone(f, 0.26, wave_="saw", vol=0.5, release=0.06), 1400)))
    parts.append((0.84, lowpass(am(tone(330, 0.6, wave_="saw", vol=0.5, release=0.2), 6, 0.5), 1200)))
    return mix(*parts)


# ---- music ------------------------------------------------------------------------
BPM = 120
BEAT = 60.0 / BPM
BARS = 16   # 32 s


def _hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


@lru_cache(maxsize=None)
def _marimba(midi, beats):
    f = _hz(midi)
    sec = beats * BEAT
    return tuple(mix((0, tone(f, sec, decay=0.18, vol=0.55, release=0.03)),
                     (0, tone(f * 4, sec, decay=0.03, vol=0.12, release=0.03))))


@lru_cache(maxsize=None)
def _pad(midi, beats):
    return tuple(lowpass(tone(_hz(midi), beats * BEAT, wave_="tri", vol=0.12, attack=0.05, release=0.15), 1500))


@lru_cache(maxsize=None)
def _bass(midi, beats):
    return tuple(tone(_hz(midi), beats * BEAT, wave_="tri", vol=0.4, decay=0.5, release=0.04))


@lru_cache(maxsize=None)
def _kick():
    return tuple(tone(120, 0.18, freq_end=45, decay=0.06, vol=0.7))


@lru_cache(maxsize=None)
def _hat(seed):
    return tuple(gain(highpass(noise(0.04, seed=seed, decay=0.012), 6000), 0.18))


def bg():
    """A bouncy 16-bar loop in C: C Am F G, the tune varying each four bars. Every
    note ends before the loop does, so the loop joins without a click."""
    total = length(BARS * 4 * BEAT)
    out = [0.0] * total

    def put(beat, samples):
        o = length(beat * BEAT)
        for i, v in enumerate(samples):
            if o + i < total:
                out[o + i] += v

    chords = [(48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (55, 59, 62))]
    tunes = [
        [(0, 72, 1), (1, 76, 1), (2, 79, 1.5), (3.5, 76, 0.5)],
        [(0, 76, 1), (1, 72, 0.5), (1.5, 74, 0.5), (2, 76, 2)],
        [(0, 77, 1), (1, 76, 0.5), (1.5, 74, 0.5), (2, 72, 1), (3, 69, 1)],
        [(0, 74, 1), (1, 71, 1), (2, 67, 1), (3, 71, 1)],
    ]
    answer = [(0, 79, 0.5), (0.5, 77, 0.5), (1, 76, 1), (2, 74, 0.5), (2.5, 72, 0.5), (3, 74, 1)]
    for bar in range(BARS):
        b0 = bar * 4
        root, triad = chords[bar % 4]
        last = bar == BARS - 1
        for beat in range(4):
            put(b0 + beat, _bass(root if beat % 2 == 0 else root + 7, 0.9))
            put(b0 + beat, _kick() if beat % 2 == 0 else ())
            put(b0 + beat + 0.5, _hat(bar * 8 + beat))
        for n in triad:
            put(b0, _pad(n, 3.8 if not last else 3.4))
        tune = tunes[bar % 4]
        if bar % 8 in (5, 6):
            tune = answer if bar % 8 == 5 else tunes[(bar + 1) % 4]
        for off, n, ln in tune:
            ln = min(ln, 4 - off - (0.2 if last else 0))
            put(b0 + off, _marimba(n + (12 if bar >= 8 and bar % 4 == 1 else 0), ln))
    return out


SOUNDS = {name: fn for name, fn in globals().items()
          if callable(fn) and not name.startswith("_") and fn.__module__ == __name__}

#!/usr/bin/env python3
"""Build one sound of the game: run its recipe, write a WAV, encode it with lame."""
import argparse
import importlib.util
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--recipes", required=True)
    ap.add_argument("--name", required=True, help="recipe name (the file name without .mp3)")
    ap.add_argument("--out", required=True)
    ap.add_argument("--bitrate", default="96")
    a = ap.parse_args()

    found = importlib.util.spec_from_file_location("recipes", a.recipes)
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    fn = mod.SOUNDS.get(a.name)
    if fn is None:
        sys.stderr.write("make_sound: %s has no recipe named %r (have: %s)\n"
                         % (a.recipes, a.name, ", ".join(sorted(mod.SOUNDS))))
        sys.exit(1)
    samples = fn()
    if not samples:
        sys.stderr.write("make_sound: recipe %r made no samples\n" % a.name)
        sys.exit(1)
    # Effects all sound about as loud as one another, with headroom; the music keeps its peak.
    # The edges are faded first, so that the level is that of what is heard.
    samples = synth.fade_edges(list(samples))
    if a.name in getattr(mod, "MUSIC", ()):
        samples = synth.normalise(samples)
    else:
        samples = synth.level(samples, mod.EFFECT_LOUDNESS_DB)

    out_dir = os.path.dirname(os.path.abspath(a.out))
    os.makedirs(out_dir, exist_ok=True)
    fd, wav = tempfile.mkstemp(suffix=".wav", dir=out_dir)
    os.close(fd)
    tmp_mp3 = wav[:-4] + ".mp3"
    try:
        synth.write_wav(wav, samples)
        r = subprocess.run(["lame", "--quiet", "--noreplaygain", "-b", a.bitrate, "--cbr", wav, tmp_mp3],
                           capture_output=True, text=True)
        if r.returncode != 0:
            sys.stderr.write("make_sound: lame failed for %s: %s\n" % (a.name, r.stderr.strip()))
            sys.exit(1)
        os.replace(tmp_mp3, a.out)
    finally:
        for p in (wav, tmp_mp3):
            if os.path.exists(p):
                os.remove(p)


if __name__ == "__main__":
    main()

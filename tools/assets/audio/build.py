#!/usr/bin/env python3
"""Generates the game's sounds, the falling-petal particle description and its texture.

    build.py [--out DIR]   write every file into DIR (default: the repo's resources/)
    build.py --list        print the names of every file this family writes, one per line
    build.py --only NAME   write just these files (repeatable; for quick listening)

Sources: scores/*.score (the three looping tunes), effects.txt (effect recipes),
yinghua.particle (the particle description, format in PARTICLES.md), petal.py (its texture).
Synthesis is pure Python at 22050 Hz mono; .mp3 files are encoded with Debian's `lame` at fixed
settings, which gives the same bytes on every run. The LAME info frame is kept on purpose: it
records the encoder delay and padding, so decoders that honour it loop the tunes gaplessly.
Run with Debian's /usr/bin/python3 (it has Pillow).
"""
import argparse
import array
import concurrent.futures
import glob
import io
import os
import shutil
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))

import effects  # noqa: E402
import particles  # noqa: E402
import petal  # noqa: E402
import score  # noqa: E402
import synth  # noqa: E402

PARTICLE_FILE = "yinghuaParticle.plist"
PARTICLE_SOURCE = os.path.join(HERE, "yinghua.particle")
TEXTURE_FILE = "yinghua.png"
EFFECTS_SOURCE = os.path.join(HERE, "effects.txt")
SCORE_GLOB = os.path.join(HERE, "scores", "*.score")
# the headroom every sound keeps before encoding; mp3 overshoot stays below full scale
MAX_PEAK_DBFS = -1.0
LAME_OPTIONS = ["--silent", "--noreplaygain", "-m", "m", "-b", "96", "-q", "2"]


class BuildError(Exception):
    pass


def sources():
    """name -> ('tune', path) / ('effect', Effect) / ('particle', None) / ('texture', None)."""
    table = {}
    for path in sorted(glob.glob(SCORE_GLOB)):
        sc = score.parse(path)
        table[sc.name] = ("tune", path)
    for eff in effects.parse(EFFECTS_SOURCE):
        if eff.name in table:
            raise BuildError(f"{eff.where}: {eff.name} is also a tune")
        table[eff.name] = ("effect", eff)
    table[PARTICLE_FILE] = ("particle", None)
    table[TEXTURE_FILE] = ("texture", None)
    for name in table:
        if not name.endswith((".mp3", ".wav", ".plist", ".png")):
            raise BuildError(f"{name}: sounds must be .mp3 or .wav")
    return table


def to_pcm16(signal):
    """Floats -> 16-bit little-endian bytes, refusing anything over the headroom."""
    top = 32767 * 10.0 ** (MAX_PEAK_DBFS / 20.0) + 0.5
    ints = [int(round(x * 32767.0)) for x in signal]
    worst = max(map(abs, ints), default=0)
    if worst > top:
        raise BuildError(f"peak {worst} exceeds the {MAX_PEAK_DBFS} dBFS headroom")
    data = array.array("h", ints)
    if sys.byteorder != "little":
        data.byteswap()
    return data.tobytes()


def wav_bytes(pcm):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(synth.SR)
        w.writeframes(pcm)
    return buf.getvalue()


def encode_mp3(wav, lame):
    with tempfile.TemporaryDirectory(prefix="audio-build-") as tmp:
        src, dst = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.mp3")
        with open(src, "wb") as fh:
            fh.write(wav)
        result = subprocess.run([lame, *LAME_OPTIONS, src, dst], capture_output=True, text=True)
        if result.returncode != 0 or not os.path.exists(dst):
            raise BuildError(f"lame failed: {result.stderr.strip() or result.returncode}")
        with open(dst, "rb") as fh:
            return fh.read()


def render_one(name, kind, what, lame):
    """Builds one file's bytes. Runs in a worker process."""
    if kind == "particle":
        return particles.to_plist(particles.parse(PARTICLE_SOURCE))
    if kind == "texture":
        buf = io.BytesIO()
        petal.draw().save(buf, "PNG", compress_level=9)   # no text chunks: same pixels, same bytes
        return buf.getvalue()
    signal = score.render(score.parse(what)) if kind == "tune" else effects.render(what)
    try:
        wav = wav_bytes(to_pcm16(signal))
    except BuildError as err:
        raise BuildError(f"{name}: {err}") from None
    return wav if name.endswith(".wav") else encode_mp3(wav, lame)


def find_lame():
    lame = shutil.which("lame")
    if lame is None:
        raise BuildError("the mp3 encoder `lame` is not installed (Debian package: lame)")
    return lame


def build(out_dir, names, jobs):
    table = sources()
    lame = find_lame()
    os.makedirs(out_dir, exist_ok=True)
    # the longest jobs first so the pool finishes together
    order = sorted(names, key=lambda n: (table[n][0] != "tune", n))
    if jobs <= 1:
        results = {n: render_one(n, *table[n], lame) for n in order}
    else:
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
            futures = {n: pool.submit(render_one, n, *table[n], lame) for n in order}
            results = {n: f.result() for n, f in futures.items()}
    for name in sorted(results):
        with open(os.path.join(out_dir, name), "wb") as fh:
            fh.write(results[name])


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPO, "resources"))
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args(argv)
    try:
        table = sources()
        if args.list:
            for name in sorted(table):
                print(name)
            return 0
        unknown = [n for n in args.only if n not in table]
        if unknown:
            print("audio: unknown file name(s): " + ", ".join(unknown), file=sys.stderr)
            return 2
        build(args.out, sorted(args.only or table), args.jobs)
    except (BuildError, score.ScoreError, effects.RecipeError, particles.ParticleError) as err:
        print(f"audio: {err}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

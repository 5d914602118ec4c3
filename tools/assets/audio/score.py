"""Text scores for the looping tunes, and their renderer.

A score file (scores/*.score) is a list of lines; '#' at the start or after a space starts a comment.

    name    bgmusic1.mp3     output file
    tempo   66               beats per minute
    beats   4                beats per bar
    bars    6                bars in the loop (the loop is exactly bars * beats beats long)
    peak    -3               normalised peak of the mix, dBFS
    reverb  0.8              level of the hall returned to the mix

    voice NAME INSTRUMENT key=value ...     then bar lines starting with '|'

Instruments: pluck (zither), flute (bamboo flute), pad (soft drone), drums.
Voice options: gain (linear), send (reverb send), ring (pluck ring-out seconds), bright (pluck
0..1), step (drums: beats per character).

Pitched bars hold tokens NOTE/DUR: `A4/1`, `F#5/0.5`, `D3+A3/2` (chord), `r/1` (rest), optional
`@0.6` velocity (`E5/1@0.6`); `~/DUR` holds the previous note or chord on, also across a bar line.
DUR is in beats, decimal or a fraction (`1/3`). Drum bars hold one character per step: a drum
letter (see synth.drum) or '.' for silence. A bar that is just `%` repeats the previous bar. Every bar must add up to exactly `beats` beats and every voice to
`bars` bars; anything else is a ScoreError naming the file and line.

The loop is rendered into a circular buffer: a note ringing past the end sounds at the start, so
the last sample runs straight into the first and the file loops without a seam.
"""
import os
import re
from fractions import Fraction

import synth

INSTRUMENTS = ("pluck", "flute", "pad", "drums")
# '#' after whitespace (or at the start) begins a comment; the sharp in F#4 does not
COMMENT = re.compile(r"(^|\s)#.*$")
HEADER_KEYS = ("name", "tempo", "beats", "bars", "peak", "reverb")


class ScoreError(Exception):
    pass


class Voice:
    def __init__(self, name, instrument, options, where):
        self.name = name
        self.instrument = instrument
        self.options = options
        self.where = where
        self.bar_count = 0
        self.last_bar = None   # text of the previous bar, for '%'
        self.events = []       # [start_beat, dur_beats, freqs or drum letter, velocity], absolute beats


class Score:
    def __init__(self, path):
        self.path = path
        self.header = {}
        self.voices = []

    @property
    def name(self):
        return self.header["name"]

    def loop_beats(self):
        return self.header["beats"] * self.header["bars"]

    def loop_seconds(self):
        return self.loop_beats() * 60.0 / self.header["tempo"]

    def loop_samples(self):
        return synth.samples(self.loop_seconds())


def _fraction(text, where):
    try:
        value = Fraction(text)
    except (ValueError, ZeroDivisionError):
        raise ScoreError(f"{where}: bad duration {text!r}") from None
    if value <= 0:
        raise ScoreError(f"{where}: duration must be positive, got {text!r}")
    return value


def _add_pitched_bar(voice, text, origin, where):
    """Appends the bar's notes at beat `origin`; returns the bar's length in beats."""
    pos = Fraction(0)
    for token in text.split():
        vel = 1.0
        if "@" in token:
            token, vtext = token.split("@", 1)
            try:
                vel = float(vtext)
            except ValueError:
                raise ScoreError(f"{where}: bad velocity in {token}@{vtext}") from None
            if not 0.0 < vel <= 2.0:
                raise ScoreError(f"{where}: velocity {vel} outside 0..2")
        if "/" not in token:
            raise ScoreError(f"{where}: note {token!r} needs a duration, e.g. {token}/1")
        pitch, dur_text = token.split("/", 1)
        dur = _fraction(dur_text, where)
        if pitch == "~":
            last = voice.events[-1] if voice.events else None
            if last is None or last[0] + last[1] != origin + pos:
                raise ScoreError(f"{where}: '~' must directly follow a note")
            # a chord is stored as one event, so the whole chord is held
            last[1] += dur
        elif pitch not in ("r", "-"):
            try:
                freqs = [synth.note_freq(p) for p in pitch.split("+")]
            except ValueError as err:
                raise ScoreError(f"{where}: {err}") from None
            voice.events.append([origin + pos, dur, freqs, vel])
        pos += dur
    return pos


def _add_drum_bar(voice, text, origin, where):
    step = voice.options["step"]
    chars = "".join(text.split())
    for i, ch in enumerate(chars):
        if ch == ".":
            continue
        if ch not in synth.DRUM_KINDS:
            raise ScoreError(f"{where}: unknown drum {ch!r} (use one of {synth.DRUM_KINDS} or '.')")
        voice.events.append([origin + step * i, step, ch, 1.0])
    return step * len(chars)


def parse(path):
    score = Score(path)
    voice = None
    try:
        with open(path, encoding="utf-8") as fh:
            lines = fh.read().split("\n")
    except OSError as err:
        raise ScoreError(f"{path}: cannot read ({err.strerror})") from None
    base = os.path.basename(path)
    for number, raw in enumerate(lines, 1):
        where = f"{base}:{number}"
        line = COMMENT.sub("", raw).strip()
        if not line:
            continue
        if line.startswith("|"):
            if voice is None:
                raise ScoreError(f"{where}: bar line before any 'voice'")
            beats = score.header["beats"]
            for bar_text in line.strip("|").split("|"):
                bar_text = bar_text.strip()
                if bar_text == "%":
                    if voice.last_bar is None:
                        raise ScoreError(f"{where}: '%' with no previous bar")
                    bar_text = voice.last_bar
                origin = voice.bar_count * beats
                add = _add_drum_bar if voice.instrument == "drums" else _add_pitched_bar
                length = add(voice, bar_text, origin, where)
                if length != beats:
                    raise ScoreError(f"{where}: bar {voice.bar_count + 1} of voice {voice.name} lasts "
                                     f"{length} beats, not {beats}")
                voice.bar_count += 1
                voice.last_bar = bar_text
            continue
        words = line.split()
        key = words[0]
        if key == "voice":
            if "beats" not in score.header:
                raise ScoreError(f"{where}: 'beats' must come before the first voice")
            if len(words) < 3 or words[2] not in INSTRUMENTS:
                raise ScoreError(f"{where}: expected 'voice NAME INSTRUMENT' with INSTRUMENT in {INSTRUMENTS}")
            options = {"gain": 1.0, "send": 0.3, "ring": 0.35, "bright": 0.6, "step": Fraction(1, 2)}
            for word in words[3:]:
                if "=" not in word:
                    raise ScoreError(f"{where}: option {word!r} is not key=value")
                k, v = word.split("=", 1)
                if k not in options:
                    raise ScoreError(f"{where}: unknown voice option {k!r}")
                options[k] = _fraction(v, where) if k == "step" else float(v)
            voice = Voice(words[1], words[2], options, where)
            score.voices.append(voice)
            continue
        if key not in HEADER_KEYS or len(words) != 2:
            raise ScoreError(f"{where}: unknown line {line!r}")
        value = words[1]
        try:
            score.header[key] = value if key == "name" else (
                int(value) if key in ("beats", "bars") else float(value))
        except ValueError:
            raise ScoreError(f"{where}: bad value for {key}: {value!r}") from None
    missing = [k for k in HEADER_KEYS if k not in score.header]
    if missing:
        raise ScoreError(f"{base}: missing header line(s): {', '.join(missing)}")
    if score.header["tempo"] <= 0 or score.header["beats"] <= 0 or score.header["bars"] <= 0:
        raise ScoreError(f"{base}: tempo, beats and bars must be positive")
    if score.header["peak"] > -1.0:
        raise ScoreError(f"{base}: peak {score.header['peak']} dBFS leaves less than 1 dB of headroom")
    if not score.voices:
        raise ScoreError(f"{base}: no voices")
    for v in score.voices:
        if v.bar_count != score.header["bars"]:
            raise ScoreError(f"{v.where}: voice {v.name} has {v.bar_count} bars, "
                             f"the loop has {score.header['bars']}")
    return score


def render(score):
    """One period of the loop as floats, normalised to the score's peak."""
    n = score.loop_samples()
    spb = 60.0 / score.header["tempo"]
    dry = synth.zeros(n)
    send = synth.zeros(n)
    cache = {}
    for voice in score.voices:
        opt = voice.options
        jitter = synth.Rng(sum(map(ord, voice.name)))
        bus = synth.zeros(n)
        for start, dur, what, vel in voice.events:
            s0 = synth.samples(float(start) * spb)
            length = float(dur) * spb
            if voice.instrument == "drums":
                key = ("drum", what)
                if key not in cache:
                    cache[key] = synth.drum(what)
                synth.add_into(bus, cache[key], s0, vel * (1.0 + 0.05 * jitter.uniform()), wrap=True)
                continue
            for freq in what:
                whole = voice.instrument == "pad" and start == 0 and dur == score.loop_beats()
                key = (voice.instrument, round(freq, 4), synth.samples(length), opt["ring"], opt["bright"], whole)
                if key not in cache:
                    if voice.instrument == "pluck":
                        cache[key] = synth.pluck(freq, length, opt["ring"], opt["bright"])
                    elif voice.instrument == "flute":
                        cache[key] = synth.flute(freq, length)
                    else:
                        cache[key] = synth.pad(freq, length, n if whole else None)
                human = 1.0 + (0.06 * jitter.uniform() if voice.instrument == "pluck" else 0.0)
                synth.add_into(bus, cache[key], s0, vel * human, wrap=True)
        synth.add_into(dry, bus, 0, opt["gain"])
        synth.add_into(send, bus, 0, opt["gain"] * opt["send"])
    wet = synth.reverb(send, looped=True)
    mix = [d + score.header["reverb"] * w for d, w in zip(dry, wet)]
    return synth.normalise(mix, score.header["peak"])

"""Sound-effect recipes (effects.txt) and their renderer.

    effect NAME length=SECONDS peak=DBFS [reverb=WET]
      LAYER key=value ...
      LAYER key=value ...

'#' after a space or at the start of a line begins a comment. Every layer accepts
    at      start time, s (0)          gain     linear level (1)
    attack  linear rise, s (0.001)     hold     flat part after the rise, s (0)
    decay   exponential time constant after the hold, s (0 = no decay)
    release cosine fade at the layer's end, s (0.005)   len  layer length, s (to the end)
and its own keys:
    tone   f f1 glide harm vib vibhz fm index indexdecay trem tremdepth
           f..f1 exponential glide over `glide` s; harm = harmonic levels "1,0.3";
           vib in semitones; fm = modulator/carrier ratio with `index` fading over `indexdecay`
    noise  mode(lp|bp|hp) f f1 sweep q wobble depth trem tremdepth
           filtered noise, cutoff gliding f..f1 over `sweep` s; wobble = rate (Hz) of a random
           loudness drift of the given depth (thunder rumble); trem = regular flutter
    crackle rate f     sparse random clicks (rate per second) through a band-pass at f
    bell   f           struck metal: inharmonic partials, `decay` is the fundamental's time constant
    pluck  f dur ring bright    one zither note (the tunes' instrument)
    drum   kind        a percussion letter of the tunes (T t k r c g G s)
    arp    instr(pluck|bell|flute) notes step dur fall bright
           notes "D5,E5,A5" (a '+' joins a chord), one every `step` s, each `dur` long,
           the level multiplied by `fall` from one note to the next
Frequencies may be given in Hz or as note names (A4, F#5).
The effect is mixed, given the hall (`reverb`), cut to `length`, eased out over its last 15 %
(at most 0.12 s) and normalised to `peak` dBFS. Bad lines raise RecipeError naming the file and line.
"""
import math
import operator
import os
import re

import synth

COMMON = {"at": 0.0, "gain": 1.0, "attack": 0.001, "hold": 0.0, "decay": 0.0, "release": 0.005, "len": None}
KINDS = {
    "tone": {"f": 440.0, "f1": None, "glide": None, "harm": "1", "vib": 0.0, "vibhz": 5.5, "fm": 0.0,
             "index": 0.0, "indexdecay": 0.0, "trem": 0.0, "tremdepth": 0.5},
    "noise": {"mode": "bp", "f": 1000.0, "f1": None, "sweep": None, "q": 0.8, "wobble": 0.0, "depth": 0.6,
              "trem": 0.0, "tremdepth": 0.5},
    "crackle": {"rate": 60.0, "f": 3000.0},
    "bell": {"f": 880.0},
    "pluck": {"f": 440.0, "dur": 0.3, "ring": 0.35, "bright": 0.6},
    "drum": {"kind": "T"},
    "arp": {"instr": "pluck", "notes": "A4", "step": 0.08, "dur": None, "fall": 1.0, "bright": 0.6},
}
TEXT_KEYS = {"harm", "mode", "kind", "instr", "notes"}
FREQ_KEYS = {"f", "f1"}
COMMENT = re.compile(r"(^|\s)#.*$")
MIN_LENGTH, MAX_LENGTH = 0.05, 3.0


class RecipeError(Exception):
    pass


class Effect:
    def __init__(self, name, length, peak, reverb, where):
        self.name = name
        self.length = length
        self.peak = peak
        self.reverb = reverb
        self.where = where
        self.layers = []   # (kind, params, where)


def _freq(text):
    try:
        return float(text)
    except ValueError:
        return synth.note_freq(text)


def _params(words, allowed, where):
    params = dict(allowed)
    for word in words:
        if "=" not in word:
            raise RecipeError(f"{where}: {word!r} is not key=value")
        key, value = word.split("=", 1)
        if key not in allowed:
            raise RecipeError(f"{where}: unknown key {key!r} (allowed: {', '.join(sorted(allowed))})")
        try:
            if key in TEXT_KEYS:
                params[key] = value
            elif key in FREQ_KEYS:
                params[key] = _freq(value)
            else:
                params[key] = float(value)
        except ValueError:
            raise RecipeError(f"{where}: bad value for {key}: {value!r}") from None
    return params


def parse(path):
    try:
        with open(path, encoding="utf-8") as fh:
            lines = fh.read().split("\n")
    except OSError as err:
        raise RecipeError(f"{path}: cannot read ({err.strerror})") from None
    base = os.path.basename(path)
    effects = []
    for number, raw in enumerate(lines, 1):
        where = f"{base}:{number}"
        line = COMMENT.sub("", raw).rstrip()
        if not line.strip():
            continue
        words = line.split()
        if not raw[:1].isspace():
            if words[0] != "effect" or len(words) < 2:
                raise RecipeError(f"{where}: expected 'effect NAME length=.. peak=..'")
            p = _params(words[2:], {"length": None, "peak": None, "reverb": 0.0}, where)
            if p["length"] is None or p["peak"] is None:
                raise RecipeError(f"{where}: effect {words[1]} needs length= and peak=")
            if not MIN_LENGTH <= p["length"] <= MAX_LENGTH:
                raise RecipeError(f"{where}: length {p['length']} outside {MIN_LENGTH}..{MAX_LENGTH} s")
            if p["peak"] > -1.0:
                raise RecipeError(f"{where}: peak {p['peak']} dBFS leaves less than 1 dB of headroom")
            if any(e.name == words[1] for e in effects):
                raise RecipeError(f"{where}: effect {words[1]} defined twice")
            effects.append(Effect(words[1], p["length"], p["peak"], p["reverb"], where))
            continue
        if not effects:
            raise RecipeError(f"{where}: layer before any 'effect' line")
        kind = words[0]
        if kind not in KINDS:
            raise RecipeError(f"{where}: unknown layer {kind!r} (one of {', '.join(sorted(KINDS))})")
        params = _params(words[1:], {**COMMON, **KINDS[kind]}, where)
        _check(kind, params, where)
        effects[-1].layers.append((kind, params, where))
    for e in effects:
        if not e.layers:
            raise RecipeError(f"{e.where}: effect {e.name} has no layers")
    return effects


def _check(kind, p, where):
    if kind == "noise" and p["mode"] not in ("lp", "bp", "hp"):
        raise RecipeError(f"{where}: noise mode must be lp, bp or hp")
    if kind == "drum" and (len(p["kind"]) != 1 or p["kind"] not in synth.DRUM_KINDS):
        raise RecipeError(f"{where}: drum kind must be one of {synth.DRUM_KINDS}")
    if kind == "arp":
        if p["instr"] not in ("pluck", "bell", "flute"):
            raise RecipeError(f"{where}: arp instr must be pluck, bell or flute")
        try:
            p["chords"] = [[_freq(x) for x in chord.split("+")] for chord in p["notes"].split(",")]
        except ValueError as err:
            raise RecipeError(f"{where}: {err}") from None
    if kind == "tone":
        try:
            p["harms"] = [float(x) for x in p["harm"].split(",")]
        except ValueError:
            raise RecipeError(f"{where}: harm must be numbers separated by commas") from None
    for key in ("at", "attack", "hold", "decay", "release"):
        if p[key] < 0:
            raise RecipeError(f"{where}: {key} must not be negative")


# ---------------------------------------------------------------- rendering

def _seed(*parts):
    return sum((i + 1) * ord(c) for i, c in enumerate("/".join(map(str, parts))))


def _wobble(rng, n, rate, depth):
    """Slow random loudness drift: random points `rate` times a second, joined linearly."""
    step = max(1, synth.samples(1.0 / rate))
    points = [1.0 - depth * abs(rng.uniform()) for _ in range(n // step + 2)]
    out = [0.0] * n
    for i in range(n):
        k, r = divmod(i, step)
        out[i] = points[k] + (points[k + 1] - points[k]) * r / step
    return out


def _tremolo(n, rate, depth):
    return [1.0 - depth * (0.5 + 0.5 * math.cos(synth.TWO_PI * rate * i / synth.SR)) for i in range(n)]


def _tone(p, n):
    f1 = p["f"] if p["f1"] is None else p["f1"]
    freqs = synth.glide(p["f"], f1, n, p["glide"])
    if p["vib"]:
        k = 2 ** (p["vib"] / 12.0) - 1.0
        freqs = [f * (1.0 + k * math.sin(synth.TWO_PI * p["vibhz"] * i / synth.SR)) for i, f in enumerate(freqs)]
    ph = synth.phase_track(freqs)
    if p["fm"]:
        idx = synth.envelope(n, decay=p["indexdecay"]) if p["indexdecay"] else [1.0] * n
        ratio, depth = p["fm"], p["index"]
        ph = [x + depth * e * math.sin(ratio * x) for x, e in zip(ph, idx)]
    out = synth.zeros(n)
    for k, a in enumerate(p["harms"], 1):
        if a:
            synth.add_into(out, list(map(math.sin, (k * x for x in ph))), 0, a)
    if p["trem"]:
        out = synth.multiply(out, _tremolo(n, p["trem"], p["tremdepth"]))
    return out


def _noise(p, n, rng):
    f1 = p["f"] if p["f1"] is None else p["f1"]
    cutoff = p["f"] if f1 == p["f"] else synth.glide(p["f"], f1, n, p["sweep"])
    out = synth.svf(rng.noise(n), cutoff, p["q"], p["mode"])
    if p["wobble"]:
        out = synth.multiply(out, _wobble(rng, n, p["wobble"], p["depth"]))
    if p["trem"]:
        out = synth.multiply(out, _tremolo(n, p["trem"], p["tremdepth"]))
    return out


def _crackle(p, n, rng):
    chance = p["rate"] / synth.SR
    clicks = [0.0] * n
    for i in range(n):
        if (rng.uniform() + 1.0) * 0.5 < chance:
            clicks[i] = rng.uniform()
    return synth.svf(clicks, p["f"], 0.7, "bp")


def _bell(f, decay, n):
    decay = decay or 0.6
    # upper partials roll off above ~5 kHz so high bells ring without a piercing edge
    parts = [(f * r, decay / (1.0 + 0.7 * k), a / (1.0 + (f * r / 5000.0) ** 2), 0.0)
             for k, (r, a) in enumerate(((1.0, 1.0), (2.0, 0.3), (2.76, 0.45), (5.4, 0.2), (8.93, 0.08)))]
    return synth.scale(synth.damped_partials(parts, n), 0.5)


def _arp(p, n):
    out = synth.zeros(n)
    dur = p["dur"] if p["dur"] is not None else 2 * p["step"]
    level = 1.0
    for i, chord in enumerate(p["chords"]):
        start = synth.samples(i * p["step"])
        if start >= n:
            break
        for f in chord:
            if p["instr"] == "pluck":
                note = synth.pluck(f, dur, 0.35, p["bright"])
            elif p["instr"] == "flute":
                note = synth.flute(f, dur)
            else:
                note = _bell(f, max(0.2, dur), synth.samples(dur + 0.6))
            synth.add_into(out, note, start, level / len(chord) ** 0.5)
        level *= p["fall"]
    return out


def _layer(effect, index, kind, p, total):
    start = synth.samples(p["at"])
    n = total - start if p["len"] is None else min(total - start, synth.samples(p["len"]))
    if n <= 0:
        return start, []
    rng = synth.Rng(_seed(effect.name, index, kind))
    if kind == "tone":
        sig = _tone(p, n)
    elif kind == "noise":
        sig = _noise(p, n, rng)
    elif kind == "crackle":
        sig = _crackle(p, n, rng)
    elif kind == "bell":
        sig = _bell(p["f"], p["decay"], n)
    elif kind == "pluck":
        sig = synth.pluck(p["f"], p["dur"], p["ring"], p["bright"])[:n]
    elif kind == "drum":
        sig = synth.drum(p["kind"])[:n]
    else:
        sig = _arp(p, n)
    if kind in ("tone", "noise", "crackle"):
        sig = synth.multiply(sig, synth.envelope(n, p["attack"], p["hold"], p["decay"], p["release"]))
    return start, sig


def render(effect):
    total = synth.samples(effect.length)
    mix = synth.zeros(total)
    for index, (kind, p, _where) in enumerate(effect.layers):
        start, sig = _layer(effect, index, kind, p, total)
        synth.add_into(mix, sig, start, p["gain"])
    if effect.reverb:
        wet = synth.reverb(mix)
        mix = list(map(operator.add, mix, synth.scale(wet, effect.reverb)))
    # a ringing tail is eased out rather than cut
    mix = synth.fade_edges(mix, 0.0005, min(0.12, 0.15 * effect.length))
    return synth.normalise(mix, effect.peak)

"""Small pure-Python synthesis kit: oscillators, envelopes, filters, noise, reverb, instruments.

Signals are plain lists of floats at SR samples per second, nominal range -1..1.
Hot loops go through C-level helpers (itertools.accumulate, map, comprehensions); only the
noise filters loop sample by sample in Python.
Nothing here reads the clock or the OS random source: same call, same samples.
"""
import cmath
import itertools
import math
import operator

SR = 22050
TWO_PI = 2.0 * math.pi

NOTE_OFFSETS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note_freq(name):
    """'A4' -> 440.0, 'F#3', 'Bb2'. Raises ValueError on anything else."""
    text = name.strip()
    if len(text) < 2 or text[0].upper() not in NOTE_OFFSETS:
        raise ValueError(f"bad note name {name!r}")
    semis = NOTE_OFFSETS[text[0].upper()]
    rest = text[1:]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    try:
        octave = int(rest)
    except ValueError:
        raise ValueError(f"bad note name {name!r}") from None
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


def samples(seconds):
    return max(0, int(round(seconds * SR)))


class Rng:
    """xorshift32 with a fixed seed: the only randomness the generator uses."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 0x9E3779B9

    def next_u32(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def uniform(self):
        """Uniform in [-1, 1)."""
        return self.next_u32() / 2147483648.0 - 1.0

    def noise(self, n):
        nxt = self.next_u32
        return [nxt() / 2147483648.0 - 1.0 for _ in range(n)]


# ---------------------------------------------------------------- elementary signals

def zeros(n):
    return [0.0] * n


def geometric(ratio, n, first=1.0):
    """first, first*ratio, first*ratio^2, ... (n values)."""
    if n <= 0:
        return []
    return list(itertools.accumulate(itertools.repeat(ratio, n - 1), operator.mul, initial=first))


def damped_partials(parts, n):
    """Sum of amp * exp(-t/tau) * sin(2 pi f t + phase) over parts = [(f, tau, amp, phase)];
    tau <= 0 means no decay. Summed as complex rotations, the imaginary part taken once."""
    total = None
    for freq, tau, amp, phase in parts:
        if n <= 0 or freq <= 0.0 or freq >= 0.48 * SR or amp == 0.0:
            continue
        m = n if tau <= 0 else min(n, samples(tau * 9.0))   # below -78 dB after 9 tau
        r = math.exp(-1.0 / (tau * SR)) if tau > 0 else 1.0
        seq = itertools.accumulate(itertools.repeat(cmath.rect(r, TWO_PI * freq / SR), m - 1), operator.mul,
                                   initial=cmath.rect(amp, phase))
        if total is None:
            total = list(seq) + [0j] * (n - m)
        else:
            total[:m] = map(operator.add, total[:m], seq)
    if total is None:
        return zeros(n)
    return list(map(_IMAG, total))


_IMAG = operator.attrgetter("imag")


def damped_partial(freq, tau, n, amp=1.0, phase=0.0):
    return damped_partials([(freq, tau, amp, phase)], n)


def phase_track(freqs):
    """Running phase (radians) of an oscillator following a per-sample frequency list."""
    k = TWO_PI / SR
    return list(itertools.accumulate((f * k for f in freqs), initial=0.0))[:-1]


def glide(f0, f1, n, time=None):
    """Exponential glide from f0 to f1 over `time` seconds (whole length if None), then hold."""
    m = n if time is None else min(n, samples(time))
    if m <= 1 or f0 == f1:
        return [float(f1 if m <= 1 else f0)] * n
    out = geometric((f1 / f0) ** (1.0 / (m - 1)), m, f0)
    return out + [float(f1)] * (n - m)


def envelope(n, attack=0.0, hold=0.0, decay=0.0, release=0.0):
    """Linear attack, flat hold, then exponential decay (time constant `decay`, 0 = stay at 1),
    and a final cosine release over the last `release` seconds so the sound ends at zero."""
    a = min(n, samples(attack))
    h = min(n - a, samples(hold))
    rest = n - a - h
    env = [(i + 1) / a for i in range(a)] + [1.0] * h
    if rest > 0:
        if decay > 0:
            env += geometric(math.exp(-1.0 / (decay * SR)), rest)
        else:
            env += [1.0] * rest
    r = min(n, samples(release))
    for i in range(r):
        env[n - r + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / r)
    return env


def multiply(a, b):
    return list(map(operator.mul, a, b))


def scale(a, g):
    return list(map(operator.mul, a, itertools.repeat(g, len(a))))


def _added(dst, src, gain):
    if gain == 1.0:
        return map(operator.add, dst, src)
    return map(operator.add, dst, map(operator.mul, src, itertools.repeat(gain, len(src))))


def add_into(buf, src, start=0, gain=1.0, wrap=False):
    """buf[start + i] += gain * src[i]; with wrap the buffer is circular (for loops)."""
    n = len(buf)
    if n == 0 or not src:
        return
    if not wrap:
        if start >= n or start + len(src) <= 0:
            return
        lo = max(0, -start)
        hi = min(len(src), n - start)
        s = start + lo
        buf[s:s + hi - lo] = _added(buf[s:s + hi - lo], src[lo:hi], gain)
        return
    pos = start % n
    i = 0
    while i < len(src):
        chunk = min(n - pos, len(src) - i)
        buf[pos:pos + chunk] = _added(buf[pos:pos + chunk], src[i:i + chunk], gain)
        i += chunk
        pos = 0


def peak(sig):
    return max(map(abs, sig), default=0.0)


def normalise(sig, peak_dbfs):
    p = peak(sig)
    if p <= 0.0:
        return list(sig)
    return scale(sig, 10.0 ** (peak_dbfs / 20.0) / p)


def fade_edges(sig, fade_in=0.0, fade_out=0.0):
    out = list(sig)
    a = min(len(out), samples(fade_in))
    for i in range(a):
        out[i] *= (i + 1) / (a + 1)
    b = min(len(out), samples(fade_out))
    for i in range(b):
        out[len(out) - b + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / b)
    return out


# ---------------------------------------------------------------- filters

def svf(sig, cutoff, q=0.7, mode="lp"):
    """Trapezoidal state-variable filter (stable at any cutoff); cutoff is a number or a
    per-sample list."""
    n = len(sig)
    k = 1.0 / max(q, 0.3)
    pick = {"lp": 0, "bp": 1, "hp": 2}[mode]

    def coeffs(fc):
        g = math.tan(math.pi * min(max(fc, 10.0), 0.45 * SR) / SR)
        a1 = 1.0 / (1.0 + g * (g + k))
        return a1, g * a1, g * g * a1

    if isinstance(cutoff, (int, float)):
        cs = itertools.repeat(coeffs(cutoff), n)
    else:
        cs = [coeffs(c) for c in cutoff]
    ic1 = ic2 = 0.0
    out = [0.0] * n
    for i, (x, (a1, a2, a3)) in enumerate(zip(sig, cs)):
        v3 = x - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        out[i] = v2 if pick == 0 else (v1 if pick == 1 else x - k * v1 - v2)
    return out


def _comb(x, delay, gain):
    y = [0.0] * len(x)
    for s in range(0, len(x), delay):
        e = min(len(x), s + delay)
        if s == 0:
            y[0:e] = x[0:e]
        else:
            y[s:e] = _added(x[s:e], y[s - delay:e - delay], gain)
    return y


def _allpass(x, delay, gain):
    y = [0.0] * len(x)
    for s in range(0, len(x), delay):
        e = min(len(x), s + delay)
        if s == 0:
            y[0:e] = [-gain * a for a in x[0:e]]
        else:
            # -g*x[n] + x[n-d] + g*y[n-d]
            y[s:e] = map(operator.add, x[s - delay:e - delay],
                         map(operator.mul, map(operator.sub, y[s - delay:e - delay], x[s:e]),
                             itertools.repeat(gain, e - s)))
    return y


# the hall is down more than 90 dB after this long, so a loop only needs this much of its end
REVERB_TAIL = 2.5
COMB_DELAYS = (557, 593, 641, 677)
ALLPASS_DELAYS = (223, 79)


def reverb(sig, size=0.78, looped=False):
    """Schroeder hall, wet signal only. Delays are block-processed (each block only needs the
    previous one), so no per-sample Python loop except the final tone filter.
    looped: the input is one period of a loop; the tail of the end is folded into the start
    by running the last seconds of the period first and dropping them, so the result loops too."""
    n = len(sig)
    if n == 0:
        return []
    lead = min(n, samples(REVERB_TAIL)) if looped else 0
    x = list(sig[n - lead:]) + list(sig)
    wet = [0.0] * len(x)
    for d in COMB_DELAYS:
        g = size * (0.97 + 0.03 * d / COMB_DELAYS[-1])
        wet = list(map(operator.add, wet, _comb(x, d, g)))
    for d in ALLPASS_DELAYS:
        wet = _allpass(wet, d, 0.6)
    # darken the tail: [1/4, 1/2, 1/4] smoothing, twice (about -6 dB at 5 kHz)
    for _ in range(2):
        wet = [0.25 * a + 0.5 * b + 0.25 * c for a, b, c in zip([0.0] + wet[:-1], wet, wet[1:] + [0.0])]
    wet = scale(wet, 0.25)
    return wet[lead:]


# ---------------------------------------------------------------- instruments

def pluck(freq, length, ring=None, bright=1.0):
    """Plucked zither string: decaying, slightly stretched partials, a brighter pick transient,
    a faint detuned twin for shimmer. `length` is the fingered duration; afterwards the string
    is damped over `ring` seconds."""
    ring = 0.35 if ring is None else ring
    n = samples(length + ring)
    base_tau = max(0.25, min(2.2, 1.3 * (220.0 / freq) ** 0.45))
    parts = [(freq * 1.0012, base_tau * 0.8, 0.22, 0.5)]
    for k in range(1, 11):
        fk = freq * k * math.sqrt(1.0 + 1.2e-4 * k * k)
        amp = abs(math.sin(math.pi * k * 0.21)) / k ** (1.15 - 0.25 * bright)
        parts.append((fk, base_tau / (1.0 + 0.55 * (k - 1)), amp, 0.0))
    out = damped_partials(parts, n)
    pick = Rng(int(freq * 10)).noise(samples(0.006))
    pick = svf(pick, min(6000.0, freq * 8), 1.0, "bp")
    add_into(out, pick, 0, 0.5 * bright)
    env = envelope(n, attack=0.0015)
    # finger damping after the written length
    k0 = samples(length)
    if k0 < n:
        damp = geometric(math.exp(-1.0 / (0.07 * SR)), n - k0)
        env[k0:] = [e * d for e, d in zip(env[k0:], damp)]
    env = fade_edges(env, 0.0, min(0.02, ring))
    return scale(multiply(out, env), 0.45)


_BREATH = {}


def _breath(n):
    """Band-passed breath noise, shared by every flute note of the same length."""
    if n not in _BREATH:
        _BREATH[n] = svf(Rng(n).noise(n), 2600.0, 0.7, "bp")
    return _BREATH[n]


def flute(freq, length):
    """Bamboo flute: near-sine tone with a few harmonics, a breathy onset scooping up to pitch,
    delayed vibrato, breath noise riding the tone."""
    n = samples(length + 0.12)
    # vibrato fades in after the first 0.22 s
    v0, v1 = min(n, samples(0.22)), min(n, samples(0.57))
    vib_on = [0.0] * v0 + [(i + 1) / (v1 - v0) for i in range(v1 - v0)] + [1.0] * (n - v1)
    lfo = damped_partial(5.3, 0, n, 0.0065)
    scoop = glide(freq * 2 ** (-28 / 1200.0), freq, n, 0.06)
    freqs = [f * (1.0 + v * m) for f, v, m in zip(scoop, vib_on, lfo)]
    ph = phase_track(freqs)
    # harmonics 1-4 at 1, 0.32, 0.11, 0.04 from sin/cos of the fundamental (no extra sin calls)
    sn = list(map(math.sin, ph))
    cs = list(map(math.cos, ph))
    tone = [x * (1.33 - 0.44 * x * x) + x * y * (0.80 - 0.32 * x * x) for x, y in zip(sn, cs)]
    env = envelope(n, attack=0.07, release=0.16)
    # gentle swell through a long note
    swell = max(0.3, length) * SR
    env = [e * (0.85 + 0.15 * min(1.0, i / swell)) for i, e in enumerate(env)]
    chiff = envelope(n, attack=0.004, decay=0.03)
    breath = [b * (0.10 * e + 0.55 * c) for b, e, c in zip(_breath(n), env, chiff)]
    return scale([x * e + b for x, e, b in zip(tone, env, breath)], 0.4)


def pad(freq, length, periodic_n=None):
    """Soft sustained drone (two detuned sines and a fifth-overtone). With periodic_n the note
    covers a whole loop of that many samples: frequencies snap to whole cycles per loop and
    there is no envelope, so the drone wraps without a seam."""
    if periodic_n:
        n = periodic_n

        def snap(f):
            return max(1, round(f * n / SR)) * SR / n
        parts = [(snap(freq), 1.0), (snap(freq * 1.003), 0.6), (snap(freq * 2.0), 0.18), (snap(freq * 3.0), 0.07)]
        lfo_hz = max(1, round(0.23 * n / SR)) * SR / n
        out = damped_partials([(f, 0, a, 0.0) for f, a in parts], n)
        lfo = damped_partial(lfo_hz, 0, n, 0.2 * 0.3)
        return list(map(operator.add, scale(out, 0.8 * 0.3), multiply(out, lfo)))
    n = samples(length + 0.9)
    out = damped_partials([(f, 0, a, 0.0) for f, a in
                           ((freq, 1.0), (freq * 1.003, 0.6), (freq * 2.0, 0.18), (freq * 3.0, 0.07))], n)
    env = envelope(n, attack=min(0.9, length / 2), release=0.9)
    return scale(multiply(out, env), 0.3)


def _drum_body(f0, f1, drop, tau, n, amp):
    ph = phase_track(glide(f0, f1, n, drop))
    env = geometric(math.exp(-1.0 / (tau * SR)), n)
    return [amp * math.sin(p) * e for p, e in zip(ph, env)]


def drum(kind):
    """Percussion by letter: T big taiko, t small taiko, k wood block, r rim, c small cymbal,
    g small gong, G big gong, s shaker."""
    rng = Rng(ord(kind) * 31 + 7)
    if kind in "Tt":
        big = kind == "T"
        n = samples(0.9 if big else 0.45)
        f0, f1 = (105.0, 54.0) if big else (160.0, 92.0)
        body = _drum_body(f0, f1, 0.05, 0.26 if big else 0.13, n, 1.0)
        add_into(body, _drum_body(f0 * 1.6, f1 * 1.55, 0.04, 0.09, n, 0.3))
        skin = svf(rng.noise(n), 900.0 if big else 1400.0, 0.8, "lp")
        add_into(body, multiply(skin, envelope(n, attack=0.001, decay=0.025)), 0, 0.9)
        return scale(fade_edges(body, 0.0005, 0.03), 0.9 if big else 0.55)
    if kind in "kr":
        n = samples(0.16)
        f = 820.0 if kind == "k" else 1900.0
        out = damped_partial(f, 0.035, n, 1.0)
        add_into(out, damped_partial(f * 2.37, 0.014, n, 0.45))
        tick = svf(rng.noise(n), 3500.0, 1.2, "bp")
        add_into(out, multiply(tick, envelope(n, decay=0.003)), 0, 0.6)
        return scale(fade_edges(out, 0.0005, 0.02), 0.35)
    if kind == "c":
        n = samples(0.7)
        hiss = svf(rng.noise(n), 7000.0, 0.7, "hp")
        out = multiply(hiss, envelope(n, attack=0.001, decay=0.16))
        for f, a in ((3170.0, 0.25), (4410.0, 0.18), (5230.0, 0.12)):
            add_into(out, damped_partial(f, 0.2, n, a))
        return scale(fade_edges(out, 0.0005, 0.05), 0.22)
    if kind in "gG":
        big = kind == "G"
        n = samples(2.6 if big else 1.4)
        base = 98.0 if big else 330.0
        out = damped_partials([(base * ratio, tau * (1.6 if big else 1.0), a, 0.0) for ratio, a, tau in
                               ((1.0, 1.0, 1.1), (1.52, 0.55, 0.8), (2.03, 0.4, 0.6), (2.74, 0.3, 0.45),
                                (3.61, 0.18, 0.3), (4.9, 0.1, 0.2))], n)
        strike = svf(rng.noise(n), 2500.0, 0.8, "lp")
        add_into(out, multiply(strike, envelope(n, decay=0.02)), 0, 0.4)
        env = envelope(n, attack=0.06 if big else 0.003, release=0.08)
        return scale(multiply(out, env), 0.35)
    if kind == "s":
        n = samples(0.09)
        out = svf(rng.noise(n), 6500.0, 1.0, "bp")
        return scale(multiply(out, envelope(n, attack=0.012, decay=0.02, release=0.01)), 0.25)
    raise ValueError(f"unknown drum {kind!r}")


DRUM_KINDS = "TtkrcgGs"

"""Particle descriptions: the key table of our format, the .particle source reader and the
property-list writer. PARTICLES.md is the format's reference; keep the two in step."""
import math
import os
import re
from xml.sax.saxutils import escape

# (key, type, lowest allowed value or None); every key is required in a file we write
SCHEMA = [
    ("maxParticles", int, 1),
    ("emissionRate", float, 0.0),
    ("duration", float, None),
    ("lifespan", float, 0.0),
    ("lifespanVariance", float, 0.0),
    ("sourceVarianceX", float, 0.0),
    ("sourceVarianceY", float, 0.0),
    ("angle", float, None),
    ("angleVariance", float, 0.0),
    ("speed", float, None),
    ("speedVariance", float, 0.0),
    ("gravityX", float, None),
    ("gravityY", float, None),
    ("startSize", float, 0.0),
    ("startSizeVariance", float, 0.0),
    ("endSize", float, 0.0),
    ("endSizeVariance", float, 0.0),
    ("spinStart", float, None),
    ("spinStartVariance", float, 0.0),
    ("spinPerSecond", float, None),
    ("spinPerSecondVariance", float, 0.0),
    ("startColorR", float, 0.0),
    ("startColorG", float, 0.0),
    ("startColorB", float, 0.0),
    ("startColorA", float, 0.0),
    ("endColorR", float, 0.0),
    ("endColorG", float, 0.0),
    ("endColorB", float, 0.0),
    ("endColorA", float, 0.0),
    ("textureFileName", str, None),
    ("blendAdditive", int, 0),
]
KIND_NAMES = {int: "an integer", float: "a number", str: "a name"}
TYPES = {key: kind for key, kind, _ in SCHEMA}
COLOUR = re.compile(r"^(start|end)Color[RGBA]$")
COMMENT = re.compile(r"(^|\s)#.*$")


class ParticleError(Exception):
    pass


def parse(path):
    """Reads `key value` lines into a dict checked against SCHEMA."""
    try:
        with open(path, encoding="utf-8") as fh:
            lines = fh.read().split("\n")
    except OSError as err:
        raise ParticleError(f"{path}: cannot read ({err.strerror})") from None
    base = os.path.basename(path)
    values = {}
    for number, raw in enumerate(lines, 1):
        where = f"{base}:{number}"
        line = COMMENT.sub("", raw).strip()
        if not line:
            continue
        words = line.split()
        if len(words) != 2:
            raise ParticleError(f"{where}: expected 'key value'")
        key, text = words
        if key not in TYPES:
            raise ParticleError(f"{where}: unknown key {key!r}")
        if key in values:
            raise ParticleError(f"{where}: {key} given twice")
        kind = TYPES[key]
        try:
            values[key] = kind(text) if kind is not float else float(text)
        except ValueError:
            raise ParticleError(f"{where}: {key} needs {KIND_NAMES[kind]}, got {text!r}") from None
        if kind is float and not math.isfinite(values[key]):
            raise ParticleError(f"{where}: {key} must be finite")
    check(values, base)
    return values


def check(values, where):
    missing = [key for key, _, _ in SCHEMA if key not in values]
    if missing:
        raise ParticleError(f"{where}: missing key(s): {', '.join(missing)}")
    for key, kind, low in SCHEMA:
        v = values[key]
        if low is not None and v < low:
            raise ParticleError(f"{where}: {key} = {v} is below {low}")
        if COLOUR.match(key) and v > 1.0:
            raise ParticleError(f"{where}: {key} = {v} is above 1")
    if values["blendAdditive"] not in (0, 1):
        raise ParticleError(f"{where}: blendAdditive must be 0 or 1")
    if values["duration"] != -1.0 and values["duration"] <= 0.0:
        raise ParticleError(f"{where}: duration must be -1 (endless) or positive")
    name = values["textureFileName"]
    if "/" in name or "\\" in name or name.startswith("."):
        raise ParticleError(f"{where}: textureFileName must be a plain name under the resource root")


def _real(v):
    # shortest round-trip form, always with a decimal point ("12.0", "-1.0", "0.93")
    return repr(float(v))


def to_plist(values):
    """XML property list, keys in SCHEMA order, LF line ends, no DOCTYPE line."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key, kind, _ in SCHEMA:
        v = values[key]
        lines.append(f"\t<key>{key}</key>")
        if kind is int:
            lines.append(f"\t<integer>{int(v)}</integer>")
        elif kind is float:
            lines.append(f"\t<real>{_real(v)}</real>")
        else:
            lines.append(f"\t<string>{escape(v)}</string>")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines).encode("utf-8")

#!/usr/bin/env python3
"""Contrast of every text the content build draws into a picture, against what is behind it.

    contrast.py [--lang zh|en] [--below RATIO]   print one line per text: ratio, picture, text

Every text painter of the pictures and animation families is run with its text call watched: the
pixels the call changes are the text (with its outline and shadow); the same pixels before the call
are its backdrop (their median colour; a backdrop that is mostly transparent is shown over whatever
the game puts under the picture, so it is reported as "open" and not rated). A text drawn with an
outline of at least one pixel is rated against its outline too, and the better of the two counts.
Ratios follow WCAG 2 (relative luminance); 4.5 is the least for normal text.
"""
import argparse
import inspect
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
MINIMUM = 4.5


def _channel(c):
    c = c / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = (_channel(v) for v in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def _median(values):
    values = sorted(values)
    return values[len(values) // 2]


def _backdrop(before, after):
    """The median colour under the changed pixels, or None when it is mostly transparent."""
    from PIL import ImageChops
    diff = ImageChops.difference(before, after).convert("L").point(lambda v: 255 if v else 0)
    box = diff.getbbox()
    if not box:
        return None
    mask = diff.crop(box).getdata()
    under = before.crop(box).getdata()
    opaque = [p for p, m in zip(under, mask) if m and p[3] >= 200]
    covered = sum(1 for m in mask if m)
    if covered == 0 or len(opaque) < covered * 0.7:
        return None
    return tuple(_median([p[i] for p in opaque]) for i in range(3))


def _watch(cls, ss_of, records, current):
    original = cls.text
    signature = inspect.signature(original)

    def watched(self, *args, **kwargs):
        bound = signature.bind(self, *args, **kwargs)
        bound.apply_defaults()
        a = bound.arguments
        before = self.img.copy()
        result = original(self, *args, **kwargs)
        if a["s"] and a["s"].strip():
            stroke = a.get("stroke") or 0
            outline = a.get("stroke_fill") if stroke * ss_of(self) >= ss_of(self) else None
            records.append((current[0], a["s"], tuple(a["fill"][:3]), _backdrop(before, self.img),
                            tuple(outline[:3]) if outline else None, id(self)))
        return result

    cls.text = watched


def measure():
    """[(picture, text, fill, backdrop or None, outline or None, canvas id)] for the build's language."""
    sys.path.insert(0, os.path.join(ASSETS, "pictures"))
    sys.path.insert(0, os.path.join(ASSETS, "anim"))
    import importlib.util
    import paint as picture_paint
    import textures
    loader_info = importlib.util.spec_from_file_location("pictures_build", os.path.join(ASSETS, "pictures", "build.py"))
    pictures_build = importlib.util.module_from_spec(loader_info)
    loader_info.loader.exec_module(pictures_build)
    from draw import paint as anim_paint
    records, current = [], [None]
    _watch(picture_paint.Pic, lambda pic: pic.ss, records, current)
    _watch(anim_paint.Canvas, lambda canvas: canvas.ss, records, current)
    for name, paint in sorted(pictures_build.registry().items()):
        current[0] = name
        paint()
    textures.load_all()
    for name in sorted(textures.BUILDERS):
        current[0] = name
        textures.build_texture(name)
    return records


def rated(records):
    """[(ratio or None, picture, text)]: the better of backdrop and outline contrast. A text drawn
    several times in a row at once (a glow, the outlined letters, a highlight over them) is one
    text, rated by its best layer: the highlight's backdrop is its own letters."""
    out = []
    last = None
    for picture, text, fill, backdrop, outline, canvas in records:
        candidates = [ratio(fill, c) for c in (backdrop, outline) if c is not None]
        value = max(candidates) if candidates else None
        if out and last == (picture, text, canvas):
            previous = out.pop()[0]
            known = [v for v in (previous, value) if v is not None]
            value = max(known) if known else None
        out.append((value, picture, text))
        last = (picture, text, canvas)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--lang", default=os.environ.get("SP_ASSET_LANG", "zh"))
    ap.add_argument("--below", type=float, default=None, help="print only texts under this ratio")
    args = ap.parse_args()
    os.environ["SP_ASSET_LANG"] = args.lang
    for value, picture, text in sorted(rated(measure()), key=lambda r: (r[0] is not None, r[0] or 0)):
        if args.below is not None and (value is None or value >= args.below):
            continue
        shown = "open" if value is None else f"{value:5.2f}"
        print(f"{shown:>6}  {picture:20} {text!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

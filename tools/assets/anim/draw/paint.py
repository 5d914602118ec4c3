"""Drawing helpers shared by every texture of the animation family.

Everything is drawn supersampled (SS x) and reduced at the end, which gives smooth edges without
any per-pixel Python. Coordinates are in final cell pixels, optionally through an origin and a
unit scale so figure code can work in "screen points" around a reference point.
"""
import math
import os
import random
import sys
from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "text"))
import lang  # noqa: E402

SS = 3
FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Shared palette (night compound, lantern amber, parchment, ink, seal red).
NIGHT = (27, 34, 51)
NIGHT2 = (42, 53, 80)
INK = (43, 33, 24)
OUTLINE = (14, 14, 22)
PARCH = (233, 216, 176)
PARCH2 = (216, 192, 138)
SEAL = (179, 38, 30)
AMBER = (242, 184, 75)
AMBER_LIGHT = (255, 226, 150)
STONE = (110, 114, 124)
STONE_DARK = (70, 74, 84)
STONE_LIGHT = (150, 154, 164)
WOOD = (122, 78, 44)
WOOD_DARK = (78, 48, 26)
WOOD_LIGHT = (165, 112, 66)
WHITE = (255, 255, 255)
STEEL = (150, 160, 172)
STEEL_LIGHT = (215, 222, 232)
BLOOD = (150, 16, 20)
BLOOD_LIGHT = (205, 40, 36)
CYAN = (110, 220, 255)
GOLD = (228, 180, 64)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a) if len(c) == 3 else c


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1[:3], c2[:3]))


def lighter(c, t=0.3):
    return mix(c, (255, 255, 255), t)


def darker(c, t=0.3):
    return mix(c, (0, 0, 0), t)


_fonts = {}


def font(size):
    size = int(round(size))
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_PATH, size)
    return _fonts[size]


class Canvas:
    """An RGBA drawing surface of w x h final pixels, drawn at SS x."""

    def __init__(self, w, h, origin=(0, 0), unit=1.0, ss=SS):
        self.w, self.h, self.ss = int(w), int(h), ss
        self.ox, self.oy = origin
        self.u = unit
        self.img = Image.new("RGBA", (self.w * ss, self.h * ss), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    # coordinate helpers -------------------------------------------------
    def P(self, x, y):
        return ((self.ox + x * self.u) * self.ss, (self.oy + y * self.u) * self.ss)

    def L(self, v):
        return v * self.u * self.ss

    def _box(self, cx, cy, rx, ry):
        x0, y0 = self.P(cx - rx, cy - ry)
        x1, y1 = self.P(cx + rx, cy + ry)
        return [min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)]

    # primitives -----------------------------------------------------------
    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1.0):
        if outline is not None and width > 0:
            self.d.ellipse(self._box(cx, cy, rx + width, ry + width), fill=rgba(outline))
        if fill is not None:
            self.d.ellipse(self._box(cx, cy, rx, ry), fill=rgba(fill))

    def ring(self, cx, cy, rx, ry, color, width):
        self.d.ellipse(self._box(cx, cy, rx, ry), outline=rgba(color), width=max(1, int(self.L(width))))

    def poly(self, pts, fill=None, outline=None, width=1.0):
        q = [self.P(x, y) for x, y in pts]
        if outline is not None and width > 0:
            self.d.polygon(q, fill=None, outline=rgba(outline), width=max(1, int(self.L(width) * 2)))
        if fill is not None:
            self.d.polygon(q, fill=rgba(fill))
        if outline is not None and width > 0:
            # a thin crisp edge on top keeps the shape readable when reduced
            self.d.polygon(q, fill=None, outline=rgba(outline), width=max(1, int(self.L(width))))

    def line(self, pts, color, width, round_caps=True):
        q = [self.P(x, y) for x, y in pts]
        wpx = max(1, int(self.L(width)))
        self.d.line(q, fill=rgba(color), width=wpx, joint="curve")
        if round_caps:
            r = wpx / 2.0
            for (x, y) in (q[0], q[-1]):
                self.d.ellipse([x - r, y - r, x + r, y + r], fill=rgba(color))

    def limb(self, pts, width, fill, outline=OUTLINE, ow=1.0, light=None):
        """A round-capped thick stroke with an outline and an optional highlight stripe."""
        if outline is not None:
            self.line(pts, outline, width + 2 * ow)
        self.line(pts, fill, width)
        if light is not None and width > 2.5:
            off = width * 0.18
            self.line([(x - off, y - off) for x, y in pts], light, width * 0.35)

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0, radius=0):
        a, b = self.P(x0, y0), self.P(x1, y1)
        box = [min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])]
        if outline is not None and width > 0 and fill is None:
            # stroke only
            self.d.rounded_rectangle(box, radius=self.L(radius), outline=rgba(outline),
                                     width=max(1, int(self.L(width))))
            return
        if outline is not None and width > 0:
            o = self.L(width)
            self.d.rounded_rectangle([box[0] - o, box[1] - o, box[2] + o, box[3] + o],
                                     radius=self.L(radius) + o, fill=rgba(outline))
        if fill is not None:
            self.d.rounded_rectangle(box, radius=self.L(radius), fill=rgba(fill))

    def text(self, x, y, s, size, fill, anchor="mm", stroke=0, stroke_fill=None, spacing=4, max_w=None):
        """max_w: the widest the text may be (points); a longer text is drawn smaller until it fits."""
        lang.check_drawn(s)
        if not s:
            return  # a seal without characters (the English pictures)
        if max_w is not None:
            while size > 6 and max(font(self.L(size)).getlength(line) for line in s.split("\n")) > self.L(max_w):
                size -= 1
        f = font(self.L(size))
        self.d.text(self.P(x, y), s, font=f, fill=rgba(fill), anchor=anchor,
                    stroke_width=int(self.L(stroke)) if stroke else 0,
                    stroke_fill=rgba(stroke_fill) if stroke_fill else None,
                    spacing=int(self.L(spacing)))

    def seal_mark(self, x, y, s, size, fill):
        """The characters of a seal; a seal without characters (the English pictures) carries the
        game's blossom instead, so it never reads as an empty box."""
        if s:
            self.text(x, y, s, size, fill)
            return
        r = size * 0.45
        for i in range(5):
            a = -math.pi / 2 + i * 2 * math.pi / 5
            self.ellipse(x + math.cos(a) * r * 0.55, y + math.sin(a) * r * 0.55, r * 0.48, r * 0.48, fill=fill)

    # layers ----------------------------------------------------------------
    def sub(self):
        """A blank canvas with the same geometry, to be composited back with `paste_layer`."""
        c = Canvas(self.w, self.h, (self.ox, self.oy), self.u, self.ss)
        return c

    def paste_layer(self, other, opacity=1.0, blur=0):
        layer = other.img
        if blur:
            layer = layer.filter(ImageFilter.GaussianBlur(blur * self.ss))
        if opacity < 1.0:
            a = layer.getchannel("A").point(lambda v: int(v * opacity))
            layer = layer.copy()
            layer.putalpha(a)
        self.img.alpha_composite(layer)

    def glow(self, draw_fn, radius, opacity=1.0):
        """Draws something blurred underneath as a soft glow."""
        g = self.sub()
        draw_fn(g)
        self.paste_layer(g, opacity, blur=radius)

    def clip_to(self, mask_canvas):
        """Keeps only what lies inside the alpha of another canvas."""
        a = ImageChops.multiply(self.img.getchannel("A"), mask_canvas.img.getchannel("A"))
        self.img.putalpha(a)

    def image(self):
        return self.img.resize((self.w, self.h), Image.Resampling.LANCZOS)


def new(w, h, origin=(0, 0), unit=1.0):
    return Canvas(w, h, origin, unit)


def rng(seed):
    return random.Random(seed)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc_points(cx, cy, rx, ry, a0, a1, steps=24):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def crescent(cx, cy, r, a0, a1, thick, steps=28):
    """A slash crescent: outer arc from a0 to a1, inner arc thinner at the ends."""
    outer = arc_points(cx, cy, r, r, a0, a1, steps)
    inner = []
    for i in range(steps, -1, -1):
        t = i / steps
        k = math.sin(math.pi * t)
        a = math.radians(a0 + (a1 - a0) * t)
        rr = r - thick * k
        inner.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return outer + inner


def lightning(r, x0, y0, x1, y1, jag, segs):
    pts = [(x0, y0)]
    for i in range(1, segs):
        t = i / segs
        pts.append((x0 + (x1 - x0) * t + r.uniform(-jag, jag), y0 + (y1 - y0) * t + r.uniform(-jag * 0.3, jag * 0.3)))
    pts.append((x1, y1))
    return pts


def wrap_text(s, size, max_w):
    """Greedy line wrap: by words for text with spaces and no CJK (English), else by characters
    (any character may end a line; punctuation stays attached)."""
    f = font(size)
    if " " in s and not lang._CJK.search(s):
        return _wrap_words(s, f, max_w)
    lines, cur = [], ""
    no_start = "，。！？、：；）》」"
    for ch in s:
        if ch == "\n":
            lines.append(cur)
            cur = ""
            continue
        trial = cur + ch
        if f.getlength(trial) > max_w and cur and ch not in no_start:
            lines.append(cur)
            cur = ch
        else:
            cur = trial
    if cur:
        lines.append(cur)
    return lines


def _wrap_words(s, f, max_w):
    lines = []
    for paragraph in s.split("\n"):
        cur = ""
        for word in paragraph.split(" "):
            trial = f"{cur} {word}" if cur else word
            if f.getlength(trial) > max_w and cur:
                lines.append(cur)
                cur = word
            else:
                cur = trial
        lines.append(cur)
    return lines


def flip(img):
    return img.transpose(Image.Transpose.FLIP_LEFT_RIGHT)

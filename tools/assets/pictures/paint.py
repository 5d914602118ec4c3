"""Drawing core shared by every picture: a supersampled canvas, palette, fonts and textures.

All coordinates are picture points with y downwards (Pillow's convention); the canvas draws
at SS times the size and shrinks once at the end, which gives smooth edges without an
anti-aliasing rasteriser. Randomness always comes from a seeded random.Random, so every run
writes the same bytes.
"""
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "text"))
import lang  # noqa: E402

FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# One palette for the whole game (art direction of the pipeline).
NIGHT = (27, 34, 51)
INDIGO = (42, 53, 80)
INDIGO_LIGHT = (70, 86, 124)
STONE = (112, 116, 122)
STONE_DARK = (70, 72, 78)
STONE_LIGHT = (150, 152, 156)
AMBER = (242, 184, 75)
AMBER_DARK = (190, 126, 40)
PARCHMENT = (233, 216, 176)
PARCHMENT_DARK = (216, 192, 138)
INK = (43, 33, 24)
SEAL = (179, 38, 30)
SEAL_DARK = (120, 22, 18)
GOLD = (226, 178, 72)
WHITE = (250, 246, 236)
GREY = (128, 124, 118)
GREY_DARK = (86, 82, 78)
BAMBOO = (74, 122, 70)
BAMBOO_DARK = (38, 72, 44)
SCARF = (196, 40, 36)
JADE = (84, 168, 150)
SKY_BLUE = (110, 170, 230)

_font_cache = {}


def font(size):
    """The CJK font at a pixel size (cached: loading a .ttc is the slowest step)."""
    size = max(1, int(round(size)))
    if size not in _font_cache:
        _font_cache[size] = ImageFont.truetype(FONT_PATH, size)
    return _font_cache[size]


def text_width(s, size):
    f = font(size)
    return max(f.getlength(line) for line in s.split("\n"))


def fitting_size(s, size, max_w):
    """SIZE, or the largest smaller size (in steps of 1) at which every line of S is at most MAX_W."""
    while size > 6 and text_width(s, size) > max_w:
        size -= 1
    return size


def rgba(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def mix(a, b, t):
    """Colour between a and b (t = 0 gives a)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def shade(colour, factor):
    """Darker (factor < 1) or lighter (factor > 1) version of a colour, alpha kept."""
    if factor >= 1:
        out = mix(colour[:3], (255, 255, 255), min(1.0, factor - 1))
    else:
        out = mix(colour[:3], (0, 0, 0), 1 - factor)
    return out + tuple(colour[3:])


class Pic:
    """A picture of w x h points drawn at ss x resolution."""

    def __init__(self, w, h, ss=4, background=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), background)

    # -- coordinates -------------------------------------------------------------------------
    def s(self, v):
        return int(round(v * self.ss))

    def box(self, b):
        x0, y0, x1, y1 = b
        return [self.s(x0), self.s(y0), self.s(x1) - 1, self.s(y1) - 1]

    def pts(self, points):
        return [(self.s(x), self.s(y)) for x, y in points]

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def over(self, layer):
        self.img = Image.alpha_composite(self.img, layer)

    def draw(self, layer=None):
        return ImageDraw.Draw(layer if layer is not None else self.img)

    # -- primitives (composited, so translucent fills blend instead of replacing) -----------
    # Each shape is drawn on a small layer covering only its own bounds, then blended in place:
    # full-canvas layers would make the large comic pages slow.
    def _blit(self, bounds, paint, blur=0, pad=0):
        x0, y0, x1, y1 = bounds
        m = int(pad + blur * self.ss * 3) + 2
        W, H = self.img.size
        ox, oy = max(0, int(x0) - m), max(0, int(y0) - m)
        ex, ey = min(W, int(x1) + m + 1), min(H, int(y1) + m + 1)
        if ex <= ox or ey <= oy:
            return
        lay = Image.new("RGBA", (ex - ox, ey - oy), (0, 0, 0, 0))
        paint(ImageDraw.Draw(lay), ox, oy)
        if blur:
            lay = soft(lay, blur * self.ss)
        self.img.alpha_composite(lay, dest=(ox, oy))

    @staticmethod
    def _shift(b, ox, oy):
        return [b[0] - ox, b[1] - oy, b[2] - ox, b[3] - oy]

    def _boxed(self, fn, b, blur, pad, **kw):
        bb = self.box(b)
        self._blit(bb, lambda d, ox, oy: getattr(d, fn)(self._shift(bb, ox, oy), **kw), blur, pad)

    def ellipse(self, b, fill=None, outline=None, width=0, blur=0):
        self._boxed("ellipse", b, blur, self.s(width), fill=fill, outline=outline, width=self.s(width))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0, blur=0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width, blur)

    def rect(self, b, fill=None, outline=None, width=0, blur=0):
        self._boxed("rectangle", b, blur, self.s(width), fill=fill, outline=outline, width=self.s(width))

    def rrect(self, b, radius, fill=None, outline=None, width=0, blur=0):
        self._boxed("rounded_rectangle", b, blur, self.s(width), radius=self.s(radius), fill=fill,
                    outline=outline, width=self.s(width))

    def arc(self, b, start, end, fill, width=1):
        bb = self.box(b)
        self._blit(bb, lambda d, ox, oy: d.arc(self._shift(bb, ox, oy), start, end, fill=fill,
                                              width=self.s(width)), 0, self.s(width))

    def pieslice(self, b, start, end, fill):
        bb = self.box(b)
        self._blit(bb, lambda d, ox, oy: d.pieslice(self._shift(bb, ox, oy), start, end, fill=fill), 0, 0)

    def poly(self, points, fill=None, outline=None, width=0, blur=0):
        p = self.pts(points)
        bounds = (min(x for x, _ in p), min(y for _, y in p), max(x for x, _ in p), max(y for _, y in p))

        def paint(d, ox, oy):
            q = [(x - ox, y - oy) for x, y in p]
            d.polygon(q, fill=fill)
            if outline is not None and width:
                d.line(q + [q[0]], fill=outline, width=self.s(width), joint="curve")
        self._blit(bounds, paint, blur, self.s(width))

    def line(self, points, fill, width=1, blur=0):
        p = self.pts(points)
        bounds = (min(x for x, _ in p), min(y for _, y in p), max(x for x, _ in p), max(y for _, y in p))
        w = max(1, self.s(width))
        r = self.s(width) / 2

        def paint(d, ox, oy):
            q = [(x - ox, y - oy) for x, y in p]
            d.line(q, fill=fill, width=w, joint="curve")
            for x, y in (q[0], q[-1]):
                d.ellipse([x - r, y - r, x + r, y + r], fill=fill)
        self._blit(bounds, paint, blur, w)

    def text(self, xy, s, size, fill, anchor="mm", stroke=0, stroke_fill=None, spacing=4, blur=0,
             shadow=None, max_w=None):
        """Text centred (by default) on xy; optional outline and drop shadow (dx, dy, colour).
        max_w: the widest the text may be; a longer text is drawn smaller until it fits."""
        lang.check_drawn(s)
        if max_w is not None:
            size = fitting_size(s, size, max_w)
        f = font(size * self.ss)
        x, y = self.s(xy[0]), self.s(xy[1])
        sw, sp = self.s(stroke), self.s(spacing)
        probe = ImageDraw.Draw(self.img)

        def put(px, py, colour, outline, extra_blur):
            bounds = probe.multiline_textbbox((px, py), s, font=f, anchor=anchor, align="center", spacing=sp,
                                              stroke_width=sw)
            self._blit(bounds, lambda d, ox, oy: d.multiline_text(
                (px - ox, py - oy), s, font=f, fill=colour, anchor=anchor, align="center", spacing=sp,
                stroke_width=sw, stroke_fill=outline), extra_blur, 0)

        if shadow is not None:
            dx, dy, col = shadow
            put(x + self.s(dx), y + self.s(dy), col, col, max(1, self.ss) / self.ss)
        put(x, y, fill, stroke_fill, blur)

    def paste(self, other, xy):
        """Composite another Pic (same ss) or a full-resolution image with its top-left at xy."""
        src = other.img if isinstance(other, Pic) else other
        x, y = self.s(xy[0]), self.s(xy[1])
        if x < 0 or y < 0:
            src = src.crop((max(0, -x), max(0, -y), src.width, src.height))
            x, y = max(0, x), max(0, y)
        if src.mode != "RGBA":
            src = src.convert("RGBA")
        if x >= self.img.width or y >= self.img.height or src.width == 0 or src.height == 0:
            return
        self.img.alpha_composite(src, dest=(x, y))

    def clip_to(self, mask_pic):
        """Keep only what lies inside mask_pic's alpha."""
        a = ImageChops.multiply(self.img.getchannel("A"), mask_pic.img.getchannel("A"))
        self.img.putalpha(a)

    def glow(self, radius, colour, strength=1.0):
        """A soft halo of the current shape behind it."""
        a = soft(self.img.getchannel("A"), radius * self.ss)
        if strength != 1.0:
            a = a.point(lambda v: min(255, int(v * strength)))
        halo = Image.new("RGBA", self.img.size, rgba(colour))
        halo.putalpha(a)
        self.img = Image.alpha_composite(halo, self.img)

    def drop_shadow(self, dx, dy, radius, alpha=140):
        a = soft(self.img.getchannel("A"), radius * self.ss)
        a = a.point(lambda v: v * alpha // 255)
        sh = Image.new("RGBA", self.img.size, (0, 0, 0, 255))
        sh.putalpha(a)
        moved = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        moved.paste(sh, (self.s(dx), self.s(dy)))
        self.img = Image.alpha_composite(moved, self.img)

    def final(self):
        # box averaging of ss x ss blocks: exact coverage anti-aliasing, and fast
        return self.img.reduce(self.ss) if self.ss != 1 else self.img.copy()


def soft(img, radius):
    """Gaussian blur; wide radii are blurred at quarter size (same look, a fraction of the time)."""
    if radius <= 6 or min(img.size) < 16:
        return img.filter(ImageFilter.GaussianBlur(radius))
    k = 4
    small = img.resize((max(1, img.width // k), max(1, img.height // k)), Image.BOX)
    small = small.filter(ImageFilter.GaussianBlur(radius / k))
    return small.resize(img.size, Image.BILINEAR)


# -- textures ------------------------------------------------------------------------------------

def noise(w, h, seed, blur=0.0):
    """Greyscale noise image (w x h, values 0..255), reproducible from its seed.

    Blurred noise is made at a coarser grid and scaled up, which smooths it the same way.
    """
    rng = random.Random(seed)
    k = max(1, int(blur))
    sw, sh = max(1, w // k), max(1, h // k)
    img = Image.frombytes("L", (sw, sh), rng.randbytes(sw * sh))
    if k > 1:
        img = img.resize((w, h), Image.BILINEAR)
    rest = blur / k if k > 1 else blur
    if rest > 0.3:
        img = img.filter(ImageFilter.GaussianBlur(rest))
    return img


def vertical_gradient(w, h, top, bottom):
    """RGBA image fading from colour top to colour bottom (alpha included if given)."""
    top, bottom = rgba(top, top[3] if len(top) > 3 else 255), rgba(bottom, bottom[3] if len(bottom) > 3 else 255)
    col = Image.new("RGBA", (1, h))
    for y in range(h):
        col.putpixel((0, y), mix(top, bottom, y / max(1, h - 1)))
    return col.resize((w, h))


def horizontal_gradient(w, h, left, right):
    left, right = rgba(left, left[3] if len(left) > 3 else 255), rgba(right, right[3] if len(right) > 3 else 255)
    row = Image.new("RGBA", (w, 1))
    for x in range(w):
        row.putpixel((x, 0), mix(left, right, x / max(1, w - 1)))
    return row.resize((w, h))


def radial_alpha(w, h, inner=1.0, outer=0.0, power=1.0):
    """L image: inner value at the centre fading to outer at the ellipse edge."""
    small = Image.new("L", (64, 64))
    for y in range(64):
        for x in range(64):
            d = math.hypot((x + 0.5 - 32) / 32, (y + 0.5 - 32) / 32)
            t = min(1.0, d) ** power
            small.putpixel((x, y), int(255 * (inner + (outer - inner) * t)))
    return small.resize((w, h), Image.BILINEAR)


def tint_with_noise(base, seed, amount=18, blur=1.2):
    """Add grain to an RGBA image (paper fibres, stone speckle) without touching its alpha."""
    w, h = base.size
    n = noise(w, h, seed, blur)
    grain = n.point(lambda v: 128 + (v - 128) * amount // 64)
    r, g, b, a = base.split()
    r, g, b = (ImageChops.add(c, grain, 1.0, -128) for c in (r, g, b))
    return Image.merge("RGBA", (r, g, b, a))


def fill_mask(size, mask, colour):
    """Solid colour image shaped by an L mask."""
    img = Image.new("RGBA", size, rgba(colour))
    if len(colour) > 3:
        mask = mask.point(lambda v: v * colour[3] // 255)
    img.putalpha(mask)
    return img

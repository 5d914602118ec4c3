"""The dangers and the way out read at a glance on the night floor, for every kind of colour vision.

Each figure is composited the way the game draws it (the pictures and the first or resting frame of
its animation, from resources/) over the compound's ordinary floor (the tiles most maps use on
plain floor), and compared with what it must stand out from:

- a guard's field of view against the floor, and against a camera's watched sector: the two fields
  must differ in lightness and in pattern (a hatched field against a plain one), not in hue alone;
- a lantern's glow against a guard's field (they must not look alike);
- the electric trap's sparks, the exit steps' rim and the ninja's rim against the floor.

Colours are compared as the WCAG contrast ratio of their relative luminances and as CIE 1976
delta-E in CIELAB (D65), for normal vision and for protanopia, deuteranopia and tritanopia
simulated with the severity-1.0 matrices of Machado, Oliveira and Fernandes (2009) on linear RGB.

    python3 test_danger_contrast.py [RESOURCES]   prints the table of figures
"""
import math
import os
import sys
import unittest
from collections import Counter

from PIL import Image, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools", "assets"))
sys.path.insert(0, os.path.join(REPO, "tools", "assets", "anim"))

import aniformat  # noqa: E402
from contact_sheet import _piece_image  # noqa: E402

RES = os.path.join(REPO, "resources")

MACHADO = {
    "normal": None,
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}
VISIONS = list(MACHADO)

# What each pair must reach in every vision: (minimum contrast ratio, minimum delta-E).
RIM = (3.0, 30.0)           # the silhouette of a figure the player must find (non-text 3:1)
FIELD = (1.5, 15.0)         # a translucent field over the floor
APART = (1.25, 15.0)        # two fields that must not be taken for one another
MIN_LIGHTNESS_APART = 10.0  # L* between the guard's and the camera's field
SEEN_ALPHA = 96             # pixels at least this opaque make up a figure's visible shape


# -- colour science -------------------------------------------------------------------------------

def to_linear(c):
    c = c / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(v):
    v = min(1.0, max(0.0, v))
    s = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return s * 255.0


def simulate(rgb, vision):
    m = MACHADO[vision]
    if m is None:
        return tuple(rgb)
    lin = [to_linear(c) for c in rgb]
    return tuple(to_srgb(sum(m[i][k] * lin[k] for k in range(3))) for i in range(3))


def luminance(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast_ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def lab(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e(a, b):
    return math.dist(lab(a), lab(b))


# -- the figures ------------------------------------------------------------------------------------

FRAME_BOX = 120  # every measured frame fits in a square of this size around its reference point


def render(ani, frame_index, textures):
    """One frame composited as the game draws it, its reference point at the centre of a
    FRAME_BOX square (so two frames of a figure line up pixel for pixel)."""
    canvas = Image.new("RGBA", (FRAME_BOX, FRAME_BOX))
    for p in ani.frames[frame_index].pieces:
        img, (ox, oy) = _piece_image(textures[p.image], ani.images[p.image][p.rect], p)
        canvas.alpha_composite(img, (int(FRAME_BOX / 2 + p.x + ox), int(FRAME_BOX / 2 + p.y + oy)))
    return canvas


def _tmx_floor_gids(res):
    """The floor-layer tiles under plain floor (no collision tile, no canopy) across all maps."""
    import xml.etree.ElementTree as ET
    counts = Counter()
    for name in sorted(os.listdir(res)):
        if not name.endswith(".tmx"):
            continue
        root = ET.parse(os.path.join(res, name)).getroot()
        layers = {}
        for layer in root.findall("layer"):
            data = layer.find("data")
            if data.get("encoding") != "csv":
                continue
            layers[layer.get("name")] = [int(v) for v in data.text.replace("\n", "").split(",") if v.strip()]
        if not {"floor", "canopy", "luoji"} <= set(layers):
            continue
        for floor, canopy, logic in zip(layers["floor"], layers["canopy"], layers["luoji"]):
            if canopy == 0 and logic == 0:
                counts[floor] += 1
    return counts


def _pixels(img):
    return [p for p in img.getdata()]


def mean_over(colour_img, floor, mask=None):
    """Mean colour of an RGBA picture composited over the floor colour, over its pixels with any
    alpha (or over `mask`'s non-zero pixels)."""
    px = _pixels(colour_img)
    m = _pixels(mask) if mask is not None else [p[3] for p in px]
    total, acc = 0, [0.0, 0.0, 0.0]
    for (r, g, b, a), w in zip(px, m):
        if w == 0:
            continue
        k = a / 255.0
        for i, c in enumerate((r, g, b)):
            acc[i] += c * k + floor[i] * (1 - k)
        total += 1
    return tuple(v / total for v in acc) if total else tuple(floor)


def rim_mask(img, width=2):
    """The outermost `width` pixels of a figure's silhouette (opaque enough to be seen)."""
    solid = img.getchannel("A").point(lambda a: 255 if a >= SEEN_ALPHA else 0)
    inner = solid.filter(ImageFilter.MinFilter(2 * width + 1))
    return Image.composite(solid, Image.new("L", solid.size, 0), inner.point(lambda v: 255 - v))


class Figures:
    """The colours of everything measured, from one resources folder."""

    def __init__(self, res=RES):
        self.res = res
        self.floor = self._floor()
        self.guard_field = mean_over(self._picture("shiyer.png"), self.floor)
        self.guard_texture = self._texture(self._picture("shiyer.png"))
        camera = self._frame("shexiangtou.ani", ["shexiangtou.png"], action=0, last=True)
        self.camera_field = mean_over(camera, self.floor)
        self.camera_texture = self._texture(camera)
        glow = self._glow_tile()
        self.lantern_glow = mean_over(glow, self.floor)
        self.glow_texture = self._texture(glow)
        sparks = self._sparks()
        self.sparks = mean_over(sparks, self.floor)
        door = self._frame("taijie.ani", ["taijie.png"], action=0)
        self.door_rim = mean_over(door, self.floor, rim_mask(door))
        ninja = self._frame("zhujiao.ani", ["zhujiao.png"], action=0)
        self.ninja_rim = mean_over(ninja, self.floor, rim_mask(ninja))

    def _picture(self, name):
        with Image.open(os.path.join(self.res, name)) as im:
            return im.convert("RGBA")

    def _ani(self, name):
        return aniformat.read_file(os.path.join(self.res, name))[0]

    def _frame(self, ani_name, textures, action, last=False, slot=None):
        ani = self._ani(ani_name)
        slots = ani.actions[action].slots
        frame = slots[-1 if last else (slot or 0)].frame
        return render(ani, frame, [self._picture(t) for t in textures])

    def _floor(self):
        tiles = self._picture("tiles_compound.png")
        columns = tiles.size[0] // 40
        acc, n = [0.0, 0.0, 0.0], 0
        for gid, _ in _tmx_floor_gids(self.res).most_common(4):
            i = gid - 1
            tile = tiles.crop((i % columns * 40, i // columns * 40, i % columns * 40 + 40, i // columns * 40 + 40))
            for r, g, b, a in _pixels(tile):
                acc[0] += r
                acc[1] += g
                acc[2] += b
                n += 1
        return tuple(v / n for v in acc)

    def _glow_tile(self):
        """The lantern's light as it falls on the tile beside it (the canopy tile 'glow')."""
        tiles = self._picture("tiles_compound.png")
        sys.path.insert(0, os.path.join(REPO, "tools", "assets", "maps"))
        import tileset
        i = tileset.TILE_ID["glow.W"]
        columns = tiles.size[0] // 40
        return tiles.crop((i % columns * 40, i // columns * 40, i % columns * 40 + 40, i // columns * 40 + 40))

    def _sparks(self):
        """The arcs of a charging emitter: the visible pixels its charge frame adds to its resting
        frame."""
        rest = self._frame("dianjiu.ani", ["dianliujg.png"], action=0)
        ani = self._ani("dianjiu.ani")
        b = render(ani, ani.actions[1].slots[len(ani.actions[1].slots) // 2].frame, [self._picture("dianliujg.png")])
        a, (w, h) = rest, rest.size
        added = Image.new("L", (w, h), 0)
        pa, pb = a.load(), b.load()
        ad = added.load()
        for y in range(h):
            for x in range(w):
                if pa[x, y][3] < 40 and pb[x, y][3] >= SEEN_ALPHA:
                    ad[x, y] = 255
        out = b.copy()
        out.putalpha(Image.composite(b.getchannel("A"), Image.new("L", (w, h), 0), added))
        return out

    @staticmethod
    def _texture(img):
        """How patterned a field is inside: the mean alpha step between neighbouring pixels of its
        translucent interior (its outline and anything opaque on it, like a camera's head, left
        out). A hatched field changes every few pixels; a plain or smoothly fading one hardly."""
        a = img.getchannel("A")
        inside = a.point(lambda v: 255 if 8 < v < 240 else 0).filter(ImageFilter.MinFilter(7))
        px, mask = a.load(), inside.load()
        w, h = a.size
        steps, n = 0, 0
        for y in range(h - 1):
            for x in range(w - 1):
                if mask[x, y] and mask[x + 1, y] and mask[x, y + 1]:
                    steps += abs(px[x, y] - px[x + 1, y]) + abs(px[x, y] - px[x, y + 1])
                    n += 1
        return steps / (2 * n) if n else 0.0

    def pairs(self):
        """(label, colour a, colour b, requirement)."""
        return [
            ("guard field vs floor", self.guard_field, self.floor, FIELD),
            ("camera field vs floor", self.camera_field, self.floor, FIELD),
            ("camera field vs guard field", self.camera_field, self.guard_field, APART),
            ("lantern glow vs guard field", self.lantern_glow, self.guard_field, APART),
            ("sparks vs floor", self.sparks, self.floor, RIM),
            ("exit door rim vs floor", self.door_rim, self.floor, RIM),
            ("ninja rim vs floor", self.ninja_rim, self.floor, RIM),
        ]


def table(fig):
    rows = []
    for label, a, b, _ in fig.pairs():
        cells = []
        for v in VISIONS:
            sa, sb = simulate(a, v), simulate(b, v)
            cells.append(f"{contrast_ratio(sa, sb):.2f}:1 / {delta_e(sa, sb):.1f}")
        rows.append(f"| {label} | " + " | ".join(cells) + " |")
    for label, colour in (("guard field", fig.guard_field), ("camera field", fig.camera_field)):
        rows.append(f"| {label} lightness L* | " + " | ".join(f"{lab(simulate(colour, v))[0]:.1f}" for v in VISIONS) + " |")
    rows.append(f"| alpha texture: guard field {fig.guard_texture:.1f}, camera field {fig.camera_texture:.1f}, "
                f"lantern glow {fig.glow_texture:.1f} |" + " |" * (len(VISIONS) - 1))
    head = "| pair (contrast ratio / delta-E) | " + " | ".join(VISIONS) + " |"
    return "\n".join([head, "|" + "---|" * (len(VISIONS) + 1)] + rows)


class DangerContrastTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fig = Figures()

    def test_simulation_matrices_keep_grey_grey(self):
        for v in VISIONS:
            for grey in (0, 60, 128, 255):
                for c in simulate((grey, grey, grey), v):
                    self.assertAlmostEqual(c, grey, delta=1.5, msg=f"{v} shifts grey {grey}")
        self.assertAlmostEqual(contrast_ratio((255, 255, 255), (0, 0, 0)), 21.0, places=3)

    def test_every_pair_stands_out_in_every_vision(self):
        for label, a, b, (ratio, de) in self.fig.pairs():
            for v in VISIONS:
                sa, sb = simulate(a, v), simulate(b, v)
                self.assertGreaterEqual(contrast_ratio(sa, sb), ratio, f"{label} ({v}): contrast ratio too low")
                self.assertGreaterEqual(delta_e(sa, sb), de, f"{label} ({v}): colour distance too small")

    def test_guard_and_camera_fields_differ_in_lightness_and_pattern(self):
        for v in VISIONS:
            lg = lab(simulate(self.fig.guard_field, v))[0]
            lc = lab(simulate(self.fig.camera_field, v))[0]
            self.assertGreaterEqual(abs(lg - lc), MIN_LIGHTNESS_APART, f"{v}: the fields' lightness is too close")
        # The guard's field is hatched; the camera's sector and the lantern's pool are plain.
        self.assertGreaterEqual(self.fig.guard_texture, 3 * max(self.fig.camera_texture, self.fig.glow_texture, 1.0))

if __name__ == "__main__":
    if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]):
        print(table(Figures(sys.argv[1])))
    else:
        unittest.main()

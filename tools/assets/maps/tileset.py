"""The compound tileset: every tile the level maps draw, painted with Pillow.

One picture of 40 x 40 tiles, 8 to a row. Tiles are addressed by key ("floor.stone.2",
"roof.13", "glow.NE", "logic.wall", ...); TILE_KEYS fixes their order, so a key's position is
its local tile id and never changes between runs. Everything is drawn at SS times the size and
shrunk once, and all variation comes from seeded random.Random instances.
"""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

TILE = 40
COLUMNS = 8
SS = 4
PICTURE = "tiles_compound.png"

# Palette shared with the other art families (night compound, lantern amber, bamboo greens).
NIGHT = (27, 34, 51)
INDIGO = (42, 53, 80)
STONE = (112, 116, 122)
STONE_DARK = (70, 72, 78)
AMBER = (242, 184, 75)
AMBER_DARK = (190, 126, 40)
LANTERN_LIGHT = (255, 236, 190)  # candle light: paler and yellower than the guards' red-orange fields
BAMBOO = (74, 122, 70)
BAMBOO_DARK = (38, 72, 44)
INK = (43, 33, 24)
SEAL = (179, 38, 30)
JADE = (84, 168, 150)

FLAG_N, FLAG_E, FLAG_S, FLAG_W = 1, 2, 4, 8
DIRECTIONS = ["N", "NE", "E", "SE", "S", "SW", "W", "NW"]
DIR_OFFSET = {"N": (0, -1), "NE": (1, -1), "E": (1, 0), "SE": (1, 1),
              "S": (0, 1), "SW": (-1, 1), "W": (-1, 0), "NW": (-1, -1)}

FLOOR_KINDS = {"stone": 4, "gravel": 2, "veranda": 2, "tatami": 2, "soil": 2, "mosaic": 1}


def _keys():
    keys = []
    for kind, count in FLOOR_KINDS.items():
        for v in range(count):
            keys.append(f"floor.{kind}.{v}")
            keys.append(f"floor.{kind}.{v}.shadow")
    keys += [f"roof.{m}" for m in range(16)]
    keys += [f"wall.{m}" for m in range(16)]
    keys += [f"pond.{m}" for m in range(16)]
    keys += ["lantern"]
    keys += [f"canopy.bamboo.{v}" for v in range(3)]
    keys += [f"canopy.shrub.{v}" for v in range(2)]
    keys += [f"glow.{d}" for d in DIRECTIONS]
    keys += ["logic.wall", "logic.cover", "logic.hideout", "logic.turn"]
    return keys


TILE_KEYS = _keys()
TILE_ID = {key: i for i, key in enumerate(TILE_KEYS)}
ROWS = (len(TILE_KEYS) + COLUMNS - 1) // COLUMNS

# Properties of the collision tiles (local id -> properties); every other tile has none.
LOGIC_PROPERTIES = {
    "logic.wall": {"isPeng": "true"},
    "logic.cover": {"isZhedang": "true"},
    "logic.hideout": {"isPeng": "true", "isZhedang": "true"},
    "logic.turn": {"isZhuan": "true"},
}


# -- small helpers -------------------------------------------------------------------------------

def _mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def _shade(c, f):
    return _mix(c, (255, 255, 255), f - 1) if f >= 1 else _mix(c, (0, 0, 0), 1 - f)


def _rgba(c, a=255):
    return (int(c[0]), int(c[1]), int(c[2]), int(a))


class Tile:
    """One tile drawn at SS x resolution; coordinates are tile points (0..40).

    Ground tiles are opaque: they are drawn on an RGB canvas where translucent ink blends (on an
    RGBA canvas Pillow would replace the alpha and punch holes into the floor). Canopy tiles are
    drawn on a transparent RGBA canvas.
    """

    def __init__(self, opaque=False):
        self.opaque = opaque
        if opaque:
            self.img = Image.new("RGB", (TILE * SS, TILE * SS), (0, 0, 0))
            self.d = ImageDraw.Draw(self.img, "RGBA")
        else:
            self.img = Image.new("RGBA", (TILE * SS, TILE * SS), (0, 0, 0, 0))
            self.d = ImageDraw.Draw(self.img)

    def s(self, v):
        return int(round(v * SS))

    def rect(self, x0, y0, x1, y1, fill, outline=None, width=1):
        self.d.rectangle([self.s(x0), self.s(y0), self.s(x1) - 1, self.s(y1) - 1], fill=fill,
                         outline=outline, width=self.s(width) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill, outline=None, width=1):
        self.d.ellipse([self.s(x0), self.s(y0), self.s(x1), self.s(y1)], fill=fill,
                       outline=outline, width=self.s(width) if outline else 0)

    def polygon(self, pts, fill, outline=None):
        self.d.polygon([(self.s(x), self.s(y)) for x, y in pts], fill=fill, outline=outline)

    def line(self, pts, fill, width=1):
        self.d.line([(self.s(x), self.s(y)) for x, y in pts], fill=fill, width=max(1, self.s(width)))

    def overlay(self, layer):
        if self.opaque:
            self.img = Image.alpha_composite(self.img.convert("RGBA"), layer).convert("RGB")
            self.d = ImageDraw.Draw(self.img, "RGBA")
        else:
            self.img = Image.alpha_composite(self.img, layer)
            self.d = ImageDraw.Draw(self.img)

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def finish(self):
        return self.img.resize((TILE, TILE), Image.LANCZOS).convert("RGBA")


def _noise_speckle(t, rng, base, count, spread, alpha=70):
    lay = t.layer()
    d = ImageDraw.Draw(lay)
    for _ in range(count):
        x, y = rng.uniform(0, TILE), rng.uniform(0, TILE)
        r = rng.uniform(0.3, 0.9)
        c = _shade(base, rng.uniform(1 - spread, 1 + spread))
        d.ellipse([t.s(x - r), t.s(y - r), t.s(x + r), t.s(y + r)], fill=_rgba(c, alpha))
    t.overlay(lay)


def _vertical_gradient(t, top_alpha, height, colour=(8, 10, 20)):
    """Moon shadow cast onto the floor by a wall or roof just north of the tile."""
    lay = t.layer()
    d = ImageDraw.Draw(lay)
    for i in range(t.s(height)):
        a = int(top_alpha * (1 - i / t.s(height)) ** 1.6)
        d.line([(0, i), (t.s(TILE), i)], fill=colour + (a,))
    t.overlay(lay)


# -- floors --------------------------------------------------------------------------------------

STONE_FLOOR = (62, 70, 88)
GROUT = (30, 35, 48)


def _floor_stone(t, rng):
    t.rect(0, 0, TILE, TILE, _rgba(GROUT))
    # Two rows of slabs of random widths, offset like laid flagstones.
    for row, (y0, y1) in enumerate([(0, 20), (20, 40)]):
        x = -rng.uniform(0, 12) if row else 0
        while x < TILE:
            w = rng.uniform(12, 22)
            c = _shade(STONE_FLOOR, rng.uniform(0.88, 1.12))
            t.rect(x + 0.8, y0 + 0.8, x + w - 0.8, y1 - 0.8, _rgba(c))
            # Moonlit upper edge, darker lower edge: a little relief on every slab.
            t.line([(x + 1.2, y0 + 1.3), (x + w - 1.2, y0 + 1.3)], _rgba(_shade(c, 1.18), 150), 0.7)
            t.line([(x + 1.2, y1 - 1.3), (x + w - 1.2, y1 - 1.3)], _rgba(_shade(c, 0.75), 160), 0.7)
            x += w
    _noise_speckle(t, rng, STONE_FLOOR, 90, 0.25)
    if rng.random() < 0.5:  # a hairline crack on some slabs
        x0, y0 = rng.uniform(6, 34), rng.uniform(4, 36)
        pts = [(x0, y0)]
        for _ in range(3):
            x0 += rng.uniform(-4, 4)
            y0 += rng.uniform(2, 5)
            pts.append((x0, y0))
        t.line(pts, _rgba(GROUT, 200), 0.5)


GRAVEL = (84, 92, 110)


def _floor_gravel(t, rng):
    t.rect(0, 0, TILE, TILE, _rgba(GRAVEL))
    _noise_speckle(t, rng, GRAVEL, 420, 0.3, 150)
    # Raked lines, horizontal, as in a dry garden.
    for i in range(5):
        y = 4 + i * 8 + rng.uniform(-0.4, 0.4)
        t.line([(0, y), (TILE, y)], _rgba(_shade(GRAVEL, 0.72), 170), 1.2)
        t.line([(0, y + 1.4), (TILE, y + 1.4)], _rgba(_shade(GRAVEL, 1.2), 120), 0.7)


WOOD = (78, 56, 40)


def _floor_veranda(t, rng):
    t.rect(0, 0, TILE, TILE, _rgba(_shade(WOOD, 0.6)))
    for i in range(4):
        y0 = i * 10
        c = _shade(WOOD, rng.uniform(0.9, 1.1))
        t.rect(0, y0 + 0.6, TILE, y0 + 9.4, _rgba(c))
        for _ in range(3):  # grain
            y = y0 + rng.uniform(2, 8)
            x = rng.uniform(-10, 30)
            t.line([(x, y), (x + rng.uniform(10, 25), y + rng.uniform(-0.5, 0.5))],
                   _rgba(_shade(c, 0.8), 150), 0.5)
        t.line([(0, y0 + 1), (TILE, y0 + 1)], _rgba(_shade(c, 1.2), 110), 0.5)
        xj = rng.uniform(5, 35)  # a board joint with two nails
        t.line([(xj, y0 + 0.6), (xj, y0 + 9.4)], _rgba(_shade(WOOD, 0.5)), 0.6)
        t.ellipse(xj - 2.2, y0 + 4.3, xj - 1.2, y0 + 5.3, _rgba((40, 38, 40)))


TATAMI = (96, 104, 70)


def _floor_tatami(t, rng, vertical):
    t.rect(0, 0, TILE, TILE, _rgba(_shade(TATAMI, 0.55)))
    c = _shade(TATAMI, rng.uniform(0.95, 1.05))
    t.rect(1, 1, TILE - 1, TILE - 1, _rgba(c))
    for i in range(1, 20):  # woven straw lines
        p = i * 2
        if vertical:
            t.line([(p, 1), (p, TILE - 1)], _rgba(_shade(c, 0.86), 120), 0.4)
        else:
            t.line([(1, p), (TILE - 1, p)], _rgba(_shade(c, 0.86), 120), 0.4)
    border = (36, 34, 44)
    if vertical:
        t.rect(1, 1, 4, TILE - 1, _rgba(border))
        t.rect(TILE - 4, 1, TILE - 1, TILE - 1, _rgba(border))
    else:
        t.rect(1, 1, TILE - 1, 4, _rgba(border))
        t.rect(1, TILE - 4, TILE - 1, TILE - 1, _rgba(border))


SOIL = (46, 44, 42)


def _floor_soil(t, rng):
    t.rect(0, 0, TILE, TILE, _rgba(SOIL))
    _noise_speckle(t, rng, SOIL, 260, 0.35, 160)
    lay = t.layer()
    d = ImageDraw.Draw(lay)
    for _ in range(9):  # moss patches
        x, y, r = rng.uniform(0, 40), rng.uniform(0, 40), rng.uniform(2, 5)
        d.ellipse([t.s(x - r), t.s(y - r), t.s(x + r), t.s(y + r)], fill=_rgba(BAMBOO_DARK, 110))
    t.overlay(lay.filter(ImageFilter.GaussianBlur(SS * 1.2)))


def _floor_mosaic(t, rng):
    _floor_stone(t, random.Random(4242))
    cx = cy = TILE / 2
    t.ellipse(3, 3, 37, 37, _rgba((48, 54, 70)), outline=_rgba((150, 140, 110)), width=1.2)
    for k in range(8):  # an eight-point compass rosette
        a = k * math.pi / 4
        r = 15 if k % 2 == 0 else 10
        col = AMBER_DARK if k % 2 == 0 else JADE
        p1 = (cx + math.cos(a) * r, cy + math.sin(a) * r)
        p2 = (cx + math.cos(a + 0.35) * 4, cy + math.sin(a + 0.35) * 4)
        p3 = (cx + math.cos(a - 0.35) * 4, cy + math.sin(a - 0.35) * 4)
        t.polygon([p1, p2, (cx, cy), p3], fill=_rgba(_shade(col, 0.8), 230))
    t.ellipse(cx - 3, cy - 3, cx + 3, cy + 3, _rgba(AMBER, 230))


def _floor(kind, v, shadow):
    rng = random.Random(f"floor-{kind}-{v}")
    t = Tile(opaque=True)
    if kind == "stone":
        _floor_stone(t, rng)
    elif kind == "gravel":
        _floor_gravel(t, rng)
    elif kind == "veranda":
        _floor_veranda(t, rng)
    elif kind == "tatami":
        _floor_tatami(t, rng, vertical=(v == 1))
    elif kind == "soil":
        _floor_soil(t, rng)
    else:
        _floor_mosaic(t, rng)
    if shadow:
        _vertical_gradient(t, 200, 22)
    return t.finish()


# -- walls, roofs, pond --------------------------------------------------------------------------

ROOF = (50, 60, 92)


def _roof(mask):
    """Glazed roof tiles in vertical ribs; eaves on every side without a roof neighbour."""
    rng = random.Random(f"roof-{mask}")
    t = Tile(opaque=True)
    t.rect(0, 0, TILE, TILE, _rgba(_shade(ROOF, 0.7)))
    for i in range(5):  # ribs of round tiles
        x0 = i * 8
        for j in range(6):
            y0 = j * 7 - 2
            c = _shade(ROOF, rng.uniform(0.92, 1.08))
            t.ellipse(x0 + 0.6, y0, x0 + 7.4, y0 + 8.5, _rgba(c))
            t.line([(x0 + 2.0, y0 + 1.6), (x0 + 5.0, y0 + 1.2)], _rgba(_shade(c, 1.35), 150), 0.6)
        t.line([(x0 + 0.3, 0), (x0 + 0.3, TILE)], _rgba(_shade(ROOF, 0.45)), 0.8)
    eave = _rgba(_shade(ROOF, 0.45))
    rim = _rgba((150, 160, 190), 200)
    if not mask & FLAG_N:
        t.rect(0, 0, TILE, 4, eave)
        t.line([(0, 4), (TILE, 4)], rim, 0.8)
    if not mask & FLAG_S:
        t.rect(0, TILE - 5, TILE, TILE, _rgba((20, 22, 34)))
        t.line([(0, TILE - 5), (TILE, TILE - 5)], _rgba(_shade(ROOF, 0.4)), 0.8)
    if not mask & FLAG_W:
        t.rect(0, 0, 4, TILE, eave)
        t.line([(4, 0), (4, TILE)], rim, 0.8)
    if not mask & FLAG_E:
        t.rect(TILE - 4, 0, TILE, TILE, _rgba((24, 27, 40)))
    return t.finish()


WALL_TOP = (60, 62, 72)
PLASTER = (176, 180, 190)


def _wall(mask):
    """The compound wall from above: a tiled coping with a ridge, white plaster showing at open sides."""
    rng = random.Random(f"wall-{mask}")
    t = Tile(opaque=True)
    t.rect(0, 0, TILE, TILE, _rgba(PLASTER))
    inset = {FLAG_N: 0, FLAG_E: 0, FLAG_S: 0, FLAG_W: 0}
    for f in inset:
        inset[f] = 0 if mask & f else 5
    x0, y0 = inset[FLAG_W], inset[FLAG_N]
    x1, y1 = TILE - inset[FLAG_E], TILE - inset[FLAG_S]
    t.rect(x0, y0, x1, y1, _rgba(WALL_TOP))
    # Coping tiles as small cross-hatched scales.
    for j in range(int(y0), int(y1), 5):
        for i in range(int(x0), int(x1), 6):
            c = _shade(WALL_TOP, rng.uniform(0.85, 1.15))
            t.ellipse(i + 0.5, j + 0.5, i + 5.5, j + 5.5, _rgba(c))
    # Ridge lines towards every connected side.
    ridge = _rgba((108, 112, 126))
    c = TILE / 2
    arms = [(FLAG_N, (c, 0)), (FLAG_S, (c, TILE)), (FLAG_W, (0, c)), (FLAG_E, (TILE, c))]
    connected = [p for f, p in arms if mask & f]
    if not connected:
        t.ellipse(c - 5, c - 5, c + 5, c + 5, ridge)
    for p in connected:
        t.line([(c, c), p], ridge, 3)
        t.line([(c, c), p], _rgba((150, 154, 168)), 1)
    # Plaster edge shading (the southern face is in moon shadow).
    if not mask & FLAG_S:
        t.rect(0, TILE - 5, TILE, TILE, _rgba(_shade(PLASTER, 0.55)))
    if not mask & FLAG_E:
        t.rect(TILE - 5, 0, TILE, TILE, _rgba(_shade(PLASTER, 0.75)))
    return t.finish()


WATER = (18, 34, 58)


def _pond(mask):
    rng = random.Random(f"pond-{mask}")
    t = Tile(opaque=True)
    t.rect(0, 0, TILE, TILE, _rgba(WATER))
    lay = t.layer()
    d = ImageDraw.Draw(lay)
    for _ in range(7):  # moonlit ripples
        x, y = rng.uniform(0, 40), rng.uniform(0, 40)
        w = rng.uniform(4, 10)
        d.arc([t.s(x - w), t.s(y - w / 3), t.s(x + w), t.s(y + w / 3)], 200, 340,
              fill=(120, 150, 200, 110), width=t.s(0.6))
    t.overlay(lay)
    edge = (96, 100, 110)
    for f, box in [(FLAG_N, (0, 0, TILE, 5)), (FLAG_S, (0, TILE - 5, TILE, TILE)),
                   (FLAG_W, (0, 0, 5, TILE)), (FLAG_E, (TILE - 5, 0, TILE, TILE))]:
        if not mask & f:
            x0, y0, x1, y1 = box
            t.rect(x0, y0, x1, y1, _rgba(edge))
            for k in range(0, TILE, 6):  # edging stones
                if x1 - x0 > y1 - y0:
                    t.rect(k + 0.5, y0 + 0.5, k + 5.5, y1 - 0.5, _rgba(_shade(edge, rng.uniform(0.85, 1.15))))
                else:
                    t.rect(x0 + 0.5, k + 0.5, x1 - 0.5, k + 5.5, _rgba(_shade(edge, rng.uniform(0.85, 1.15))))
    return t.finish()


def _lantern():
    t = Tile(opaque=True)
    _floor_stone(t, random.Random("lantern-floor"))
    glow = t.layer()
    d = ImageDraw.Draw(glow)
    for r in range(20, 0, -1):
        a = int(110 * (1 - r / 20) ** 1.3)
        d.ellipse([t.s(20 - r), t.s(20 - r), t.s(20 + r), t.s(20 + r)], fill=LANTERN_LIGHT + (a,))
    t.overlay(glow)
    # Stone lantern seen from above: square base, round hat with a lit window in the centre.
    t.rect(8, 8, 32, 32, _rgba((70, 72, 80)), outline=_rgba((30, 32, 40)), width=1)
    t.ellipse(10, 10, 30, 30, _rgba((104, 106, 114)), outline=_rgba((40, 42, 50)), width=1)
    t.ellipse(13, 13, 27, 27, _rgba((126, 126, 132)))
    t.ellipse(16.5, 16.5, 23.5, 23.5, _rgba(AMBER))
    t.ellipse(18.5, 18.5, 21.5, 21.5, _rgba((255, 236, 180)))
    t.line([(12, 14), (18, 11)], _rgba((170, 170, 176), 160), 0.7)
    return t.finish()


# -- canopy layer --------------------------------------------------------------------------------

def _leaf(t, d, x, y, angle, length, width, colour):
    ca, sa = math.cos(angle), math.sin(angle)
    tip = (x + ca * length, y + sa * length)
    mid = (x + ca * length * 0.45, y + sa * length * 0.45)
    left = (mid[0] - sa * width, mid[1] + ca * width)
    right = (mid[0] + sa * width, mid[1] - ca * width)
    d.polygon([(t.s(x), t.s(y)), (t.s(left[0]), t.s(left[1])), (t.s(tip[0]), t.s(tip[1])),
               (t.s(right[0]), t.s(right[1]))], fill=colour)


def _canopy_bamboo(v):
    rng = random.Random(f"bamboo-{v}")
    t = Tile()
    shadow = t.layer()
    ds = ImageDraw.Draw(shadow)
    ds.rectangle([t.s(1), t.s(1), t.s(39), t.s(39)], fill=(6, 14, 10, 150))
    t.overlay(shadow.filter(ImageFilter.GaussianBlur(SS * 1.5)))
    lay = t.layer()
    d = ImageDraw.Draw(lay)
    # Culms seen end-on, then sprays of narrow leaves over them.
    for _ in range(6):
        x, y = rng.uniform(5, 35), rng.uniform(5, 35)
        d.ellipse([t.s(x - 2.2), t.s(y - 2.2), t.s(x + 2.2), t.s(y + 2.2)], fill=_rgba((96, 132, 74)),
                  outline=_rgba((30, 52, 30)), width=t.s(0.6))
    for _ in range(70):
        x, y = rng.uniform(-2, 42), rng.uniform(-2, 42)
        c = _mix(BAMBOO_DARK, BAMBOO, rng.uniform(0, 1))
        _leaf(t, d, x, y, rng.uniform(0, 2 * math.pi), rng.uniform(7, 12), rng.uniform(1.0, 1.7),
              _rgba(c, 235))
    for _ in range(18):  # moonlit leaf tips
        x, y = rng.uniform(0, 40), rng.uniform(0, 40)
        _leaf(t, d, x, y, rng.uniform(-2.6, -0.6), rng.uniform(5, 8), 0.9, _rgba((140, 176, 150), 190))
    t.overlay(lay)
    return t.finish()


SHRUB = (52, 88, 60)


def _canopy_shrub(v):
    rng = random.Random(f"shrub-{v}")
    t = Tile()
    lay = t.layer()
    d = ImageDraw.Draw(lay)
    d.ellipse([t.s(3), t.s(6), t.s(39), t.s(40)], fill=(6, 12, 10, 140))
    t.overlay(lay.filter(ImageFilter.GaussianBlur(SS * 1.4)))
    lay = t.layer()
    d = ImageDraw.Draw(lay)
    blobs = [(20, 20, 15)] + [(rng.uniform(10, 30), rng.uniform(10, 30), rng.uniform(6, 10)) for _ in range(5)]
    for x, y, r in blobs:
        d.ellipse([t.s(x - r), t.s(y - r), t.s(x + r), t.s(y + r)], fill=_rgba(_shade(SHRUB, 0.8)))
    for _ in range(160):
        a = rng.uniform(0, 2 * math.pi)
        rr = rng.uniform(0, 15) ** 0.9
        x, y = 20 + math.cos(a) * rr, 20 + math.sin(a) * rr
        c = _shade(SHRUB, rng.uniform(0.8, 1.35 if y < 20 else 1.05))
        r = rng.uniform(1.0, 2.0)
        d.ellipse([t.s(x - r), t.s(y - r), t.s(x + r), t.s(y + r)], fill=_rgba(c))
    for _ in range(5):  # a few pale blossoms
        x, y = rng.uniform(10, 30), rng.uniform(8, 26)
        d.ellipse([t.s(x - 1), t.s(y - 1), t.s(x + 1), t.s(y + 1)], fill=(236, 200, 210, 230))
    t.overlay(lay)
    return t.finish()


def _glow(direction):
    """Lantern light spilling onto a neighbouring tile; the lantern lies in `direction`.

    A soft, round, pale pool that fades out smoothly, with a faint ring where the light thins:
    no edge and no pattern, so it never reads as a guard's hatched, edged field of view."""
    dx, dy = DIR_OFFSET[direction]
    cx, cy = 20 + dx * TILE, 20 + dy * TILE
    t = Tile()
    lay = t.layer()
    px = lay.load()
    n = TILE * SS
    for y in range(0, n):
        for x in range(0, n):
            dist = math.hypot(x / SS - cx, y / SS - cy)
            a = 1 - dist / 58.0
            if a > 0:
                ring = math.exp(-((dist - 40.0) / 5.0) ** 2)
                px[x, y] = LANTERN_LIGHT + (int(92 * a ** 1.8 + 26 * ring * a),)
    t.overlay(lay)
    return t.finish()


def _logic(key):
    """Editor-only markers of the hidden collision layer (never drawn in the game)."""
    colour, mark = {
        "logic.wall": (SEAL, "x"),
        "logic.cover": (BAMBOO, "o"),
        "logic.hideout": ((130, 80, 170), "xo"),
        "logic.turn": (AMBER, "+"),
    }[key]
    t = Tile()
    t.rect(1, 1, TILE - 1, TILE - 1, _rgba(colour, 110), outline=_rgba(colour, 230), width=1.5)
    if "x" in mark:
        t.line([(9, 9), (31, 31)], _rgba(colour, 240), 2)
        t.line([(31, 9), (9, 31)], _rgba(colour, 240), 2)
    if "o" in mark:
        t.ellipse(12, 12, 28, 28, None, outline=_rgba((220, 240, 220), 240), width=2)
    if "+" in mark:
        t.line([(20, 8), (20, 32)], _rgba(INK, 240), 2)
        t.line([(8, 20), (32, 20)], _rgba(INK, 240), 2)
    return t.finish()


def draw_tile(key):
    parts = key.split(".")
    if parts[0] == "floor":
        return _floor(parts[1], int(parts[2]), len(parts) > 3)
    if parts[0] == "roof":
        return _roof(int(parts[1]))
    if parts[0] == "wall":
        return _wall(int(parts[1]))
    if parts[0] == "pond":
        return _pond(int(parts[1]))
    if key == "lantern":
        return _lantern()
    if parts[0] == "canopy":
        return _canopy_bamboo(int(parts[2])) if parts[1] == "bamboo" else _canopy_shrub(int(parts[2]))
    if parts[0] == "glow":
        return _glow(parts[1])
    return _logic(key)


def build_picture():
    sheet = Image.new("RGBA", (COLUMNS * TILE, ROWS * TILE), (0, 0, 0, 0))
    for i, key in enumerate(TILE_KEYS):
        sheet.alpha_composite(draw_tile(key), ((i % COLUMNS) * TILE, (i // COLUMNS) * TILE))
    return sheet

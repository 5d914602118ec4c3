"""The 21 intro comic pages (800 x 480): a ninja slips into the tyrant's compound at night.

The page order and captions live in comic.txt; this file holds the scene painters and the
small toolkit they share (sky, roofs, walls, lanterns, bamboo, guards, the tyrant).
"""
import functools
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import icons
from paint import (AMBER, AMBER_DARK, BAMBOO, BAMBOO_DARK, GOLD, GREY, INDIGO, INDIGO_LIGHT, INK, JADE, NIGHT,
                   PARCHMENT, PARCHMENT_DARK, SCARF, SEAL, SEAL_DARK, STONE, STONE_DARK, STONE_LIGHT, WHITE, Pic,
                   mix, rgba, shade, vertical_gradient)
from lang import english, pick, T
from ui import fit_size, ink_border, parchment, seal

W, H = 800, 480
SS = 2
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "comic.txt")
# The skip button sits at (750, 430) of the screen: picture box (700, 20)-(800, 80), y down.
SKIP_BOX = (690, 0, 800, 100)

NINJA = (20, 20, 30)
GUARD = (70, 84, 104)
MOON = (246, 234, 200)


def read_script():
    pages = []
    with open(SCRIPT, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [part.strip() for part in line.split("|", 3)]
            if len(parts) != 4 or not parts[0].endswith(".png"):
                print(f"comic.txt: skipping malformed line: {line}", file=sys.stderr)
                continue
            name, scene, chinese, english_caption = parts
            pages.append((name, scene, pick(chinese, english_caption)))
    return pages


# -- toolkit ----------------------------------------------------------------------------------------

def sky(pic, seed, top=shade(NIGHT, 0.8), bottom=INDIGO_LIGHT, stars=70, horizon=H):
    pic.paste(vertical_gradient(pic.s(W), pic.s(horizon), top, bottom), (0, 0))
    rng = random.Random(seed)
    for _ in range(stars):
        x, y = rng.uniform(0, W), rng.uniform(0, horizon * 0.7)
        pic.circle(x, y, rng.uniform(0.6, 1.6), fill=(255, 250, 230, rng.randint(90, 230)))


def moon(pic, x, y, r):
    pic.circle(x, y, r * 1.9, fill=rgba(AMBER, 40), blur=r * 0.5)
    pic.circle(x, y, r * 1.25, fill=rgba(MOON, 60), blur=r * 0.2)
    pic.circle(x, y, r, fill=rgba(MOON))
    for dx, dy, k in ((-0.3, -0.2, 0.22), (0.25, 0.3, 0.15), (0.35, -0.35, 0.1)):
        pic.circle(x + dx * r, y + dy * r, r * k, fill=rgba(shade(MOON, 0.9)))


def clouds(pic, seed, n=5, y0=60, y1=200, alpha=50):
    rng = random.Random(seed)
    for _ in range(n):
        x, y = rng.uniform(-50, W - 150), rng.uniform(y0, y1)
        w = rng.uniform(120, 260)
        pic.ellipse((x, y, x + w, y + w * 0.16), fill=(200, 210, 235, alpha), blur=6)


def ridge(pic, seed, base, amp, colour, step=40):
    rng = random.Random(seed)
    pts = [(0, H)]
    x = 0
    while x <= W + step:
        pts.append((x, base - rng.uniform(0, amp)))
        x += step
    pts.append((W, H))
    pic.poly(pts, fill=rgba(colour))


def roof(pic, x, y, w, h, colour=shade(NIGHT, 0.75), lift=0.35, tiles=True):
    """Side view of a curved-eave roof: x..x+w is the eave line at height y, h its height."""
    over = w * 0.08
    pts = []
    # lower edge with upturned tips
    for i in range(21):
        t = i / 20
        px = x - over + (w + 2 * over) * t
        curve = (abs(t - 0.5) * 2) ** 3
        pts.append((px, y - curve * h * lift))
    top = []
    for i in range(21):
        t = 1 - i / 20
        px = x + w * 0.16 + w * 0.68 * t
        top.append((px, y - h))
    # concave slopes between eave tips and ridge
    left = [(x - over + (w * 0.16 + over) * (k / 8), y - h * lift - (h - h * lift) * (k / 8) ** 2)
            for k in range(9)]
    right = [(x + w + over - (w * 0.16 + over) * (k / 8), y - h * lift - (h - h * lift) * (k / 8) ** 2)
             for k in range(9)]
    outline = pts + right + top[1:-1] + left[::-1]
    pic.poly(outline, fill=rgba(colour))
    if tiles:
        n = max(4, int(w / 12))
        for i in range(1, n):
            t = i / n
            bx = x - over * 0.5 + (w + over) * t
            tx = x + w * 0.16 + w * 0.68 * t
            pic.line([(tx, y - h + 2), (bx, y - 3)], rgba(shade(colour, 1.35), 110), 1.2)
    pic.line([(x + w * 0.14, y - h), (x + w * 0.86, y - h)], rgba(shade(colour, 0.6)), max(2.0, h * 0.12))
    for ex in (x + w * 0.14, x + w * 0.86):
        pic.poly([(ex - 4, y - h), (ex, y - h - h * 0.35), (ex + 4, y - h)], fill=rgba(shade(colour, 0.6)))
    pic.line([(x - over, y), (x + w + over, y)], rgba(shade(colour, 1.6), 90), 1.4)


def hall(pic, x, ground, w, wall_h, roof_h, wall=shade(STONE_DARK, 0.7), roof_col=shade(NIGHT, 0.7),
         lit=True, seed=0):
    """A building: pillared wall with lit lattice windows under a curved roof."""
    top = ground - wall_h
    pic.rect((x, top, x + w, ground), fill=rgba(wall))
    pic.rect((x, ground - 6, x + w, ground), fill=rgba(shade(wall, 0.7)))
    n = max(2, int(w / 60))
    for i in range(n + 1):
        px = x + 4 + (w - 8) * i / n
        pic.rect((px - 3, top, px + 3, ground - 6), fill=rgba(shade(SEAL_DARK, 0.8)))
    for i in range(n):
        x0 = x + 4 + (w - 8) * i / n + 9
        x1 = x + 4 + (w - 8) * (i + 1) / n - 9
        y0, y1 = top + wall_h * 0.22, ground - wall_h * 0.3
        if x1 - x0 < 6:
            continue
        if lit:
            pic.rect((x0 - 4, y0 - 4, x1 + 4, y1 + 4), fill=rgba(AMBER, 60), blur=4)
            pic.rect((x0, y0, x1, y1), fill=rgba(shade(AMBER, 1.05)))
        else:
            pic.rect((x0, y0, x1, y1), fill=rgba(shade(NIGHT, 0.6)))
        lat = rgba(shade(SEAL_DARK, 0.6))
        for k in range(1, 4):
            xx = x0 + (x1 - x0) * k / 4
            pic.line([(xx, y0), (xx, y1)], lat, 1.2)
            yy = y0 + (y1 - y0) * k / 4
            pic.line([(x0, yy), (x1, yy)], lat, 1.2)
    roof(pic, x - 6, top + 2, w + 12, roof_h, roof_col)


def wall(pic, x0, x1, top, bottom, colour=(150, 150, 156)):
    """The compound's plastered wall with its dark tiled cap."""
    pic.rect((x0, top, x1, bottom), fill=rgba(colour))
    pic.rect((x0, bottom - 8, x1, bottom), fill=rgba(shade(colour, 0.7)))
    rng = random.Random(int(x0 * 7 + top))
    for _ in range(int((x1 - x0) / 30)):
        x = rng.uniform(x0, x1 - 20)
        y = rng.uniform(top + 10, bottom - 14)
        pic.line([(x, y), (x + rng.uniform(8, 20), y + rng.uniform(-2, 2))], rgba(shade(colour, 0.85)), 1)
    cap = shade(NIGHT, 0.7)
    pic.poly([(x0 - 6, top + 2), (x0, top - 10), (x1, top - 10), (x1 + 6, top + 2)], fill=rgba(cap))
    for x in range(int(x0), int(x1), 8):
        pic.line([(x + 2, top - 9), (x, top + 1)], rgba(shade(cap, 1.4), 120), 1)
    pic.rect((x0, top + 2, x1, top + 6), fill=(0, 0, 0, 60))


def lantern(pic, x, y, r, glow=True):
    pic.line([(x, y - r * 2.2), (x, y - r)], rgba(INK), 1.2)
    if glow:
        pic.circle(x, y, r * 3.2, fill=rgba(AMBER, 60), blur=r * 0.9)
    pic.ellipse((x - r, y - r * 1.05, x + r, y + r * 1.05), fill=rgba(shade(SEAL, 1.15)))
    pic.ellipse((x - r * 0.55, y - r * 0.8, x + r * 0.55, y + r * 0.8), fill=rgba((255, 150, 90), 150))
    for k in (-0.5, 0, 0.5):
        pic.arc((x - r * (1 - abs(k)) - 0.5, y - r, x + r * (1 - abs(k)) + 0.5, y + r), 270, 90,
                rgba(SEAL_DARK, 150), 1)
    pic.rect((x - r * 0.5, y - r * 1.15, x + r * 0.5, y - r * 0.9), fill=rgba(GOLD))
    pic.rect((x - r * 0.5, y + r * 0.9, x + r * 0.5, y + r * 1.15), fill=rgba(GOLD))
    pic.line([(x, y + r * 1.15), (x, y + r * 1.8)], rgba(SEAL), 1.5)


def bamboo(pic, x, ground, h, seed, n=4, spread=40, colour=BAMBOO):
    rng = random.Random(seed)
    for i in range(n):
        bx = x + rng.uniform(-spread / 2, spread / 2)
        top = ground - h * rng.uniform(0.75, 1.0)
        lean = rng.uniform(-12, 12)
        col = shade(colour, rng.uniform(0.6, 1.0))
        pic.line([(bx, ground), (bx + lean, top)], rgba(col), rng.uniform(4, 6.5))
        segs = int((ground - top) / 26)
        for k in range(1, segs + 1):
            t = k / (segs + 1)
            px, py = bx + lean * t, ground - (ground - top) * t
            pic.line([(px - 3.5, py), (px + 3.5, py)], rgba(shade(col, 0.6)), 1.4)
        for _ in range(7):
            t = rng.uniform(0.45, 1.0)
            px, py = bx + lean * t, ground - (ground - top) * t
            ang = rng.uniform(-2.6, -0.5) if rng.random() < 0.5 else rng.uniform(-2.6, -0.5) + math.pi
            ln = rng.uniform(14, 24)
            ex, ey = px + math.cos(ang) * ln, py + math.sin(ang) * ln * 0.45 + ln * 0.3
            nx, ny = -math.sin(ang) * 3, math.cos(ang) * 3
            pic.poly([(px, py), ((px + ex) / 2 + nx, (py + ey) / 2 + ny), (ex, ey), ((px + ex) / 2 - nx, (py + ey) / 2 - ny)],
                     fill=rgba(shade(BAMBOO_DARK, rng.uniform(0.8, 1.5))))


def guard(pic, x, y, h, flip=False, spear=True, pose="stand", torch=False):
    """A compound guard: blue-grey coat, wide straw hat, spear."""
    icons.figure(pic, x, y, h, pose, body=GUARD, scarf=shade(GUARD, 0.7), flip=flip)
    hx, hy = icons.joint(pose, "head", x, y, h, flip)
    pic.poly([(hx - h * 0.2, hy - h * 0.03), (hx, hy - h * 0.17), (hx + h * 0.2, hy - h * 0.03)],
             fill=rgba((150, 126, 80)))
    pic.line([(hx - h * 0.2, hy - h * 0.03), (hx + h * 0.2, hy - h * 0.03)], rgba((110, 90, 56)), h * 0.02)
    pic.rect((x - h * 0.09, y - h * 0.3, x + h * 0.09, y - h * 0.05), fill=rgba(shade(GUARD, 1.3)))
    if spear:
        sx = x + (-1 if flip else 1) * h * 0.2
        pic.line([(sx, y + h * 0.42), (sx, y - h * 0.85)], rgba((110, 80, 50)), max(1.2, h * 0.025))
        pic.poly([(sx - h * 0.03, y - h * 0.85), (sx, y - h * 0.98), (sx + h * 0.03, y - h * 0.85)],
                 fill=rgba(STONE_LIGHT))
    if torch:
        tx = x - (-1 if flip else 1) * h * 0.16
        ty = y - h * 0.2
        pic.circle(tx, ty - h * 0.22, h * 0.35, fill=rgba(AMBER, 70), blur=h * 0.08)
        pic.line([(tx, ty), (tx, ty - h * 0.18)], rgba((90, 60, 40)), h * 0.03)
        pic.poly([(tx - h * 0.04, ty - h * 0.18), (tx, ty - h * 0.34), (tx + h * 0.04, ty - h * 0.18)],
                 fill=rgba((255, 190, 90)))


def tyrant(pic, x, y, h, ring=False):
    """The tyrant seated: heavy gold robe, winged official hat, beard. (x, y) = seat centre."""
    if ring:
        pic.ellipse((x - h * 0.7, y + h * 0.25, x + h * 0.7, y + h * 0.5), outline=rgba(AMBER, 230), width=4)
        pic.ellipse((x - h * 0.7, y + h * 0.25, x + h * 0.7, y + h * 0.5), outline=rgba(AMBER, 120), width=10, blur=3)
    robe = (150, 100, 40)
    pic.poly([(x - h * 0.45, y + h * 0.42), (x - h * 0.3, y - h * 0.35), (x + h * 0.3, y - h * 0.35),
              (x + h * 0.45, y + h * 0.42)], fill=rgba(robe))
    pic.poly([(x - h * 0.08, y - h * 0.35), (x, y + h * 0.2), (x + h * 0.08, y - h * 0.35)], fill=rgba(shade(SEAL, 0.9)))
    pic.rect((x - h * 0.32, y + h * 0.02, x + h * 0.32, y + h * 0.08), fill=rgba(GOLD))
    for sx in (-1, 1):
        pic.line([(x + sx * h * 0.28, y - h * 0.3), (x + sx * h * 0.4, y), (x + sx * h * 0.2, y + h * 0.12)],
                 rgba(shade(robe, 0.85)), h * 0.13)
    hx, hy = x, y - h * 0.5
    pic.circle(hx, hy, h * 0.15, fill=rgba((220, 180, 140)))
    pic.poly([(hx - h * 0.1, hy + h * 0.05), (hx, hy + h * 0.26), (hx + h * 0.1, hy + h * 0.05)],
             fill=rgba((40, 34, 30)))
    pic.line([(hx - h * 0.08, hy - h * 0.02), (hx - h * 0.03, hy)], rgba(INK), 1.6)
    pic.line([(hx + h * 0.03, hy), (hx + h * 0.08, hy - h * 0.02)], rgba(INK), 1.6)
    pic.line([(hx - h * 0.1, hy - h * 0.07), (hx - h * 0.03, hy - h * 0.04)], rgba(INK), 2)
    pic.line([(hx + h * 0.03, hy - h * 0.04), (hx + h * 0.1, hy - h * 0.07)], rgba(INK), 2)
    pic.rrect((hx - h * 0.15, hy - h * 0.3, hx + h * 0.15, hy - h * 0.1), h * 0.05, fill=rgba(INK))
    for sx in (-1, 1):
        pic.ellipse((hx + sx * h * 0.14 - h * 0.09, hy - h * 0.2, hx + sx * h * 0.14 + h * 0.09 + sx * h * 0.06,
                     hy - h * 0.15), fill=rgba(INK))


def throne(pic, x, y, h):
    pic.rrect((x - h * 0.6, y - h * 0.85, x + h * 0.6, y + h * 0.45), h * 0.1, fill=rgba(SEAL_DARK))
    pic.rrect((x - h * 0.52, y - h * 0.78, x + h * 0.52, y + h * 0.4), h * 0.08, fill=rgba(SEAL))
    pic.circle(x, y - h * 0.7, h * 0.1, fill=rgba(GOLD))
    pic.rect((x - h * 0.7, y + h * 0.4, x + h * 0.7, y + h * 0.52), fill=rgba(GOLD))


def floor_top(pic, seed, box=(0, 0, W, H), tile=40, colour=STONE_DARK):
    rng = random.Random(seed)
    x0, y0, x1, y1 = box
    pic.rect(box, fill=rgba(shade(colour, 0.7)))
    y = y0
    row = 0
    while y < y1:
        x = x0 - (tile / 2 if row % 2 else 0)
        while x < x1:
            c = shade(colour, rng.uniform(0.82, 1.05))
            pic.rect((x + 1, y + 1, x + tile - 1, y + tile * 0.75 - 1), fill=rgba(c))
            x += tile
        y += tile * 0.75
        row += 1


def roof_top(pic, x0, y0, x1, y1, colour=shade(NIGHT, 0.9)):
    """A roof seen from above: tiled slopes meeting at a ridge (the level's look)."""
    pic.rect((x0 + 4, y0 + 6, x1 + 4, y1 + 6), fill=(0, 0, 0, 90), blur=3)
    pic.rect((x0, y0, x1, y1), fill=rgba(colour))
    mid = (y0 + y1) / 2
    pic.rect((x0, y0, x1, mid), fill=rgba(shade(colour, 1.25)))
    for x in range(int(x0) + 4, int(x1), 8):
        pic.line([(x, y0 + 2), (x, y1 - 2)], rgba(shade(colour, 0.75), 140), 1.4)
    pic.rect((x0, mid - 3, x1, mid + 3), fill=rgba(shade(colour, 0.55)))
    pic.rect((x0, y0, x1, y1), outline=rgba(shade(colour, 0.5)), width=2)


def cone_top(pic, x, y, direction, length, spread):
    """A guard's sight as the level draws it: an even warm tint."""
    dx, dy = direction
    if dx:
        box = (x, y - spread, x + dx * length, y + spread) if dx > 0 else (x - length, y - spread, x, y + spread)
    else:
        box = (x - spread, y, x + spread, y + dy * length) if dy > 0 else (x - spread, y - length, x + spread, y)
    pic.rect(box, fill=(255, 236, 160, 80))


def guard_top(pic, x, y, r=11):
    pic.circle(x + 2, y + 3, r, fill=(0, 0, 0, 90), blur=2)
    pic.circle(x, y, r, fill=rgba(GUARD))
    pic.circle(x, y, r * 0.7, fill=rgba((150, 126, 80)))
    pic.circle(x, y, r * 0.2, fill=rgba((110, 90, 56)))


def ninja_top(pic, x, y, r=9):
    pic.circle(x + 2, y + 3, r, fill=(0, 0, 0, 90), blur=2)
    pic.line([(x, y), (x - r * 1.4, y + r * 0.6), (x - r * 2.2, y + r * 0.2)], rgba(SCARF), r * 0.45)
    pic.circle(x, y, r, fill=rgba(NINJA))
    pic.circle(x + r * 0.2, y - r * 0.1, r * 0.55, fill=rgba(shade(NINJA, 1.6)))


@functools.lru_cache(maxsize=None)
def _vignette_mask(strength, size):
    small = Image.new("L", (80, 48))
    for yy in range(48):
        for xx in range(80):
            d = math.hypot((xx - 39.5) / 40, (yy - 23.5) / 24)
            small.putpixel((xx, yy), int(strength * max(0.0, d - 0.55) / 0.6))
    mask = small.resize(size, Image.BILINEAR)
    dark = Image.new("RGBA", size, (0, 0, 0, 255))
    dark.putalpha(mask)
    return dark


def vignette(pic, strength=150):
    pic.over(_vignette_mask(strength, pic.img.size))


def speed_lines(pic, seed, n, box, colour=(255, 255, 255), alpha=70):
    rng = random.Random(seed)
    x0, y0, x1, y1 = box
    for _ in range(n):
        y = rng.uniform(y0, y1)
        x = rng.uniform(x0, x1 - 60)
        pic.line([(x, y), (x + rng.uniform(40, 140), y)], rgba(colour, alpha), rng.uniform(1, 2.5))


# -- scenes ---------------------------------------------------------------------------------------

def city_night(pic):
    sky(pic, 1)
    moon(pic, 560, 150, 46)
    clouds(pic, 2)
    ridge(pic, 3, 300, 40, shade(INDIGO, 0.8), step=60)
    rng = random.Random(4)
    x = -20
    while x < W:
        w = rng.uniform(70, 130)
        ground = 390 + rng.uniform(-10, 10)
        hall(pic, x, ground, w, rng.uniform(40, 60), rng.uniform(22, 32), lit=rng.random() < 0.35,
             wall=shade(STONE_DARK, 0.5), roof_col=shade(NIGHT, 0.55))
        x += w + rng.uniform(10, 30)
    pic.rect((0, 395, W, H), fill=rgba(shade(NIGHT, 0.5)))
    for lx in (120, 380, 610):
        lantern(pic, lx, 300, 7)


def compound_hill(pic):
    sky(pic, 11, bottom=shade(INDIGO_LIGHT, 0.9))
    moon(pic, 150, 110, 40)
    clouds(pic, 12, n=4)
    ridge(pic, 13, 330, 60, shade(INDIGO, 0.75), step=80)
    pic.ellipse((120, 300, 760, 560), fill=rgba(shade(NIGHT, 0.6)))
    wall(pic, 220, 680, 290, 330, colour=(120, 122, 130))
    hall(pic, 300, 290, 300, 70, 46, seed=1)
    hall(pic, 250, 300, 80, 40, 26, lit=False)
    hall(pic, 570, 300, 90, 44, 28)
    for lx in (240, 330, 570, 660):
        lantern(pic, lx, 262, 6)
    pic.rect((0, 420, W, H), fill=rgba(shade(NIGHT, 0.4)))


def tyrant_throne(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), shade(SEAL_DARK, 0.45), shade(NIGHT, 0.6)), (0, 0))
    for x in (90, 250, 550, 710):
        pic.rect((x - 14, 0, x + 14, 420), fill=rgba(shade(SEAL_DARK, 0.7)))
        pic.rect((x - 14, 0, x - 6, 420), fill=rgba(shade(SEAL_DARK, 0.9)))
    for lx in (170, 630):
        lantern(pic, lx, 140, 14)
    pic.rect((0, 400, W, H), fill=rgba(shade(STONE_DARK, 0.6)))
    throne(pic, 400, 300, 170)
    tyrant(pic, 400, 290, 170)
    # heaps of taken gold
    rng = random.Random(21)
    for _ in range(40):
        x = rng.choice((rng.uniform(230, 310), rng.uniform(490, 570)))
        y = rng.uniform(392, 412)
        pic.ellipse((x - 8, y - 3, x + 8, y + 3), fill=rgba(shade(GOLD, rng.uniform(0.8, 1.2))))
    guard(pic, 170, 330, 120, spear=True)
    guard(pic, 630, 330, 120, flip=True, spear=True)


def peasants(pic):
    sky(pic, 31, top=shade(NIGHT, 0.7), bottom=shade(INDIGO, 1.1), stars=30)
    ridge(pic, 32, 300, 30, shade(INDIGO, 0.7))
    hall(pic, 40, 330, 180, 60, 34, lit=False, wall=(90, 80, 70), roof_col=(60, 56, 60))
    hall(pic, 560, 330, 200, 60, 34, lit=False, wall=(90, 80, 70), roof_col=(60, 56, 60))
    pic.rect((0, 330, W, H), fill=rgba((58, 52, 50)))
    for i, x in enumerate((250, 330, 410, 490)):
        icons.figure(pic, x, 372, 90, "crouch", body=(110, 90, 66), scarf=(140, 120, 90))
    guard(pic, 620, 340, 140, flip=True, torch=True)
    pic.rect((0, 0, W, H), fill=(20, 30, 60, 40))


def secret_letter(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), (36, 28, 24), (20, 16, 14)), (0, 0))
    pic.rect((0, 300, W, H), fill=rgba((70, 48, 32)))
    for y in range(310, 480, 14):
        pic.line([(0, y), (W, y + 4)], rgba((56, 38, 26), 160), 2)
    # candle
    pic.circle(610, 190, 140, fill=rgba(AMBER, 60), blur=40)
    pic.rect((596, 200, 624, 320), fill=rgba((236, 226, 200)))
    pic.ellipse((592, 310, 628, 326), fill=rgba((200, 190, 170)))
    pic.ellipse((601, 160, 619, 200), fill=rgba((255, 220, 140)))
    pic.ellipse((605, 172, 615, 198), fill=rgba(WHITE))
    # the letter
    paper = Pic(360, 230, SS)
    parchment(paper, (0, 0, 360, 230), 51, radius=4)
    letter_lines = [T(f"comic.letter.{n}") for n in range(1, 5)]
    if english():
        # read left to right, top to bottom
        for i, line in enumerate(letter_lines):
            paper.text((190, 40 + i * 36), line, 30 if i == 0 else 22, rgba(INK), max_w=300)
    else:
        # read top to bottom, right column first
        for i, line in enumerate(letter_lines):
            paper.text((300 - i * 62, 110), "\n".join(line), 30 if i == 0 else 24, rgba(INK), spacing=2)
    seal(paper, 60, 170, 56, T("comic.letter.seal"), 52)
    img = paper.img.rotate(-6, resample=Image.BICUBIC, expand=True)
    pic.paste(img, (130, 150))


def ninja_reads(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), (40, 32, 28), (14, 12, 12)), (0, 0))
    pic.circle(150, 160, 160, fill=rgba(AMBER, 50), blur=40)
    # her back and shoulders, big in the foreground
    pic.poly([(360, H), (390, 300), (450, 250), (560, 240), (660, 270), (720, 330), (760, H)], fill=rgba(NINJA))
    pic.circle(545, 200, 70, fill=rgba(NINJA))
    pic.poly([(470, 250), (620, 250), (640, 290), (460, 290)], fill=rgba(SCARF))
    pic.poly([(600, 270), (700, 330), (730, 420), (690, 420), (660, 340), (590, 290)], fill=rgba(shade(SCARF, 0.85)))
    pic.line([(490, 140), (600, 150)], rgba((60, 60, 76)), 5)
    # the letter in her hands
    paper = Pic(260, 170, SS)
    parchment(paper, (0, 0, 260, 170), 61, radius=3)
    paper.text((130, 60), T("comic.note.title"), 38, rgba(INK), max_w=220)
    paper.text((130, 112), T("comic.note.line"), 26, rgba(SEAL_DARK), max_w=170)  # clear of the seal
    seal(paper, 222, 138, 34, T("comic.seal"), 62)
    pic.paste(paper.img.rotate(8, resample=Image.BICUBIC, expand=True), (110, 150))
    for hx, hy in ((120, 300), (350, 270)):
        pic.ellipse((hx - 22, hy - 14, hx + 22, hy + 14), fill=rgba(shade(NINJA, 1.1)))
        pic.line([(hx - 14, hy - 6), (hx + 12, hy - 8)], rgba(shade(NINJA, 1.3)), 2)


def scarf_eyes(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), shade(NIGHT, 0.8), INDIGO), (0, 0))
    moon(pic, 130, 120, 60)
    # hood fills the frame, a band of face with the eyes
    pic.rect((160, 0, 800, H), fill=rgba(NINJA))
    pic.ellipse((180, -100, 780, 560), fill=rgba(shade(NINJA, 1.12)))
    pic.rrect((230, 170, 720, 280), 40, fill=rgba((214, 180, 150)))
    for ex in (360, 590):
        pic.poly([(ex - 70, 226), (ex - 30, 200), (ex + 40, 202), (ex + 72, 224), (ex + 30, 246), (ex - 40, 246)],
                 fill=rgba(WHITE))
        pic.circle(ex, 224, 22, fill=rgba((60, 40, 30)))
        pic.circle(ex, 224, 11, fill=rgba(INK))
        pic.circle(ex - 7, 216, 5, fill=rgba(WHITE))
        pic.line([(ex - 75, 196), (ex + 70, 186)], rgba(INK), 9)
    # the scarf being pulled tight
    pic.poly([(200, 285), (740, 270), (760, 350), (190, 370)], fill=rgba(SCARF))
    for k in range(4):
        pic.line([(230 + k * 40, 300 + k * 8), (720, 290 + k * 14)], rgba(shade(SCARF, 0.75)), 3)
    pic.poly([(120, 340), (200, 300), (210, 360), (90, 470), (40, 470)], fill=rgba(shade(SCARF, 0.9)))
    speed_lines(pic, 71, 10, (40, 300, 200, 460), colour=SCARF, alpha=120)


def rooftop_moon(pic):
    sky(pic, 81)
    moon(pic, 420, 200, 130)
    clouds(pic, 82, n=3, y0=80, y1=140, alpha=40)
    roof(pic, -40, 440, 520, 120, colour=shade(NIGHT, 0.5))
    pic.rect((0, 440, W, H), fill=rgba(shade(NIGHT, 0.4)))
    roof(pic, 520, 470, 340, 80, colour=shade(NIGHT, 0.45))
    icons.figure(pic, 420, 268, 120, "run", body=NINJA)
    rng = random.Random(83)
    for _ in range(12):
        icons.petal(pic, rng.uniform(100, 650), rng.uniform(120, 380), rng.uniform(3, 6), rgba((244, 176, 186), 220))


def _leap(pic, t, seed):
    """Three pages of one jump over the street: t = 0, 0.5, 1 along the arc."""
    sky(pic, seed, stars=50)
    moon(pic, 560, 120, 40)
    hall(pic, -30, 420, 240, 80, 40, roof_col=shade(NIGHT, 0.55), wall=shade(STONE_DARK, 0.5))
    hall(pic, 560, 420, 280, 80, 40, roof_col=shade(NIGHT, 0.55), wall=shade(STONE_DARK, 0.5))
    wall(pic, 540, 800, 380, 440, colour=(120, 122, 130))
    pic.rect((0, 440, W, H), fill=rgba(shade(NIGHT, 0.45)))
    for lx in (250, 330, 470):
        lantern(pic, lx, 390, 6)
    x = 160 + 440 * t
    y = 300 - math.sin(math.pi * t) * 170
    for k in ((3, 2, 1) if t > 0 else ()):
        tt = max(0.0, t - 0.06 * k)
        icons.figure(pic, 160 + 440 * tt, 300 - math.sin(math.pi * tt) * 170, 70, "leap", body=NINJA,
                     alpha=45 * (4 - k))
    icons.figure(pic, x, y, 70, "crouch" if t in (0.0, 1.0) else "leap", body=NINJA)
    pic.arc((160, 130, 600, 470), 180, 360, (255, 255, 255, 40), 2)


def leap_1(pic):
    _leap(pic, 0.0, 91)
    speed_lines(pic, 92, 6, (120, 260, 260, 330))


def leap_2(pic):
    _leap(pic, 0.5, 91)
    speed_lines(pic, 93, 14, (40, 100, 420, 220))


def leap_3(pic):
    _leap(pic, 1.0, 91)


def gate_guards(pic):
    sky(pic, 101, stars=40)
    wall(pic, 0, 800, 150, 420, colour=(128, 128, 136))
    pic.rect((300, 180, 500, 420), fill=rgba(shade(SEAL_DARK, 0.9)))
    pic.rect((304, 184, 398, 416), fill=rgba(SEAL_DARK))
    pic.rect((402, 184, 496, 416), fill=rgba(SEAL_DARK))
    for y in range(210, 410, 34):
        for x in (320, 350, 380, 420, 450, 480):
            pic.circle(x, y, 3.5, fill=rgba(GOLD))
    roof(pic, 280, 184, 240, 50)
    pic.rrect((356, 130, 444, 160), 3, fill=rgba(INK))
    pic.text((400, 145), T("comic.gate_sign"), 20, rgba(GOLD), max_w=80)
    for lx in (270, 530):
        lantern(pic, lx, 230, 14)
    pic.rect((0, 420, W, H), fill=rgba(shade(STONE_DARK, 0.6)))
    guard(pic, 220, 340, 150, torch=True)
    guard(pic, 580, 340, 150, flip=True, torch=True)


def over_wall(pic):
    sky(pic, 111)
    moon(pic, 180, 120, 36)
    wall(pic, 0, 800, 280, 440, colour=(118, 120, 128))
    pic.rect((0, 440, W, H), fill=rgba(shade(NIGHT, 0.45)))
    icons.figure(pic, 420, 255, 60, "crouch", body=NINJA)
    bamboo(pic, 90, 440, 200, 112, n=5)
    bamboo(pic, 690, 440, 170, 113, n=4)
    pic.line([(380, 270), (300, 250)], (255, 255, 255, 40), 2)


def courtyard_map(pic):
    floor_top(pic, 121)
    roof_top(pic, 0, 0, 260, 120)
    roof_top(pic, 330, 0, 620, 90)
    roof_top(pic, 520, 250, 800, 380)
    roof_top(pic, 0, 300, 180, 480)
    for cx, cy in ((300, 200), (250, 230), (700, 150), (740, 190)):
        pic.circle(cx, cy, 26, fill=rgba(shade(BAMBOO_DARK, 1.2)))
        pic.circle(cx - 6, cy - 6, 18, fill=rgba(BAMBOO))
    for lx, ly in ((270, 130), (480, 110), (500, 400)):
        pic.circle(lx, ly, 40, fill=rgba(AMBER, 60), blur=10)
        pic.circle(lx, ly, 7, fill=rgba(shade(SEAL, 1.2)))
    for gx, gy, d in ((420, 170, (1, 0)), (330, 330, (0, -1)), (620, 200, (-1, 0))):
        cone_top(pic, gx, gy, d, 120, 45)
        guard_top(pic, gx, gy)
    ninja_top(pic, 250, 210)


def bamboo_hide(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), shade(NIGHT, 0.9), shade(INDIGO, 1.05)), (0, 0))
    hall(pic, 300, 330, 420, 120, 50, roof_col=shade(NIGHT, 0.6))
    pic.rect((0, 330, W, H), fill=rgba(shade(STONE_DARK, 0.55)))
    lantern(pic, 520, 180, 9)
    guard(pic, 560, 350, 130, flip=True)
    pic.poly([(520, 330), (160, 240), (160, 420)], fill=(255, 236, 160, 50))
    bamboo(pic, 150, 470, 420, 131, n=9, spread=260)
    icons.figure(pic, 170, 380, 100, "crouch", body=NINJA)
    bamboo(pic, 120, 480, 300, 132, n=4, spread=200, colour=shade(BAMBOO, 0.7))


def spotted_risk(pic):
    floor_top(pic, 141, colour=shade(STONE_DARK, 0.9))
    roof_top(pic, 0, 0, 300, 110)
    roof_top(pic, 560, 320, 800, 480)
    cone_top(pic, 470, 240, (-1, 0), 240, 80)
    guard_top(pic, 470, 240, 18)
    ninja_top(pic, 300, 260, 13)
    # the alarm flashes round the edges of the page
    edge = Image.new("L", (80, 48))
    for yy in range(48):
        for xx in range(80):
            d = max(abs(xx - 39.5) / 40, abs(yy - 23.5) / 24)
            edge.putpixel((xx, yy), int(200 * max(0.0, d - 0.7) / 0.3))
    red = Image.new("RGBA", pic.img.size, rgba(SEAL))
    red.putalpha(edge.resize(pic.img.size, Image.BILINEAR))
    pic.over(red)
    pic.text((300, 200), "!", 70, rgba(shade(SEAL, 1.45)), stroke=3, stroke_fill=rgba(INK))


def corridor(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), shade(NIGHT, 0.7), shade(NIGHT, 1.2)), (0, 0))
    # a covered walkway in perspective
    pic.poly([(0, 480), (330, 250), (470, 250), (800, 480)], fill=rgba(shade(STONE_DARK, 0.6)))
    for k in range(8):
        t = k / 8
        y = 250 + 230 * t * t
        pic.line([(400 - 70 - 330 * t * t, y), (400 + 70 + 330 * t * t, y)], rgba(shade(STONE_DARK, 0.4)), 2)
    pic.poly([(0, 0), (330, 170), (470, 170), (800, 0)], fill=rgba(shade(SEAL_DARK, 0.5)))
    for k in range(7):
        t = k / 6
        xl = 330 - 330 * t
        yt = 170 - 170 * t
        yb = 250 + 230 * t
        pic.rect((xl - 4 - 14 * t, yt, xl + 4 + 14 * t, yb), fill=rgba(shade(SEAL_DARK, 0.9)))
        xr = 470 + 330 * t
        pic.rect((xr - 4 - 14 * t, yt, xr + 4 + 14 * t, yb), fill=rgba(shade(SEAL_DARK, 0.9)))
        if k in (2, 4):
            lantern(pic, xl + 30, yt + 40, 6 + 8 * t)
    icons.figure(pic, 250, 390, 120, "run", body=NINJA)


def hall_target(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), shade(SEAL_DARK, 0.35), shade(NIGHT, 0.5)), (0, 0))
    pic.rect((140, 60, 660, 400), fill=rgba(shade(AMBER_DARK, 0.5)))
    pic.rect((150, 70, 650, 390), fill=rgba(shade(AMBER, 0.75)))
    throne(pic, 400, 300, 140)
    tyrant(pic, 400, 290, 140, ring=True)
    guard(pic, 230, 330, 110)
    guard(pic, 570, 330, 110, flip=True)
    # lattice of the window she watches through
    lat = rgba(shade(SEAL_DARK, 0.45))
    for x in range(150, 660, 52):
        pic.line([(x, 70), (x, 390)], lat, 5)
    for y in range(70, 400, 52):
        pic.line([(150, y), (650, y)], lat, 5)
    pic.rect((0, 0, 150, H), fill=rgba(shade(SEAL_DARK, 0.4)))
    pic.rect((650, 0, W, H), fill=rgba(shade(SEAL_DARK, 0.4)))
    pic.rect((0, 390, W, H), fill=rgba(shade(SEAL_DARK, 0.4)))
    icons.figure(pic, 80, 420, 150, "crouch", body=NINJA)


def dart_ready(pic):
    pic.paste(vertical_gradient(pic.s(W), pic.s(H), shade(NIGHT, 0.6), INDIGO), (0, 0))
    moon(pic, 150, 110, 40)
    pic.poly([(430, H), (470, 300), (560, 230), (700, 220), (800, 260), (800, H)], fill=rgba(NINJA))
    pic.circle(640, 160, 80, fill=rgba(NINJA))
    pic.rrect((600, 140, 720, 170), 12, fill=rgba((214, 180, 150)))
    pic.poly([(604, 148), (640, 140), (660, 150), (640, 162)], fill=rgba(WHITE))
    pic.circle(640, 151, 7, fill=rgba(INK))
    pic.poly([(560, 220), (720, 205), (730, 250), (560, 262)], fill=rgba(SCARF))
    # the hand and the dart
    icons.dart(pic, 300, 300, 80, (210, 216, 228), angle=0.2)
    # gloved fist closing on the lower blade
    pic.rrect((318, 318, 420, 392), 30, fill=rgba(shade(NINJA, 1.05)))
    for k in range(3):
        pic.line([(330 + k * 26, 322), (330 + k * 26, 350)], rgba(shade(NINJA, 1.35)), 2)
    pic.poly([(400, 360), (470, 330), (560, 400), (470, 480), (400, 480)], fill=rgba(NINJA))
    pic.line([(240, 250), (330, 230)], (255, 255, 255, 200), 3)
    pic.circle(335, 228, 10, fill=(255, 255, 255, 200), blur=4)


def eyes_close(pic):
    pic.rect((0, 0, W, H), fill=rgba(shade(NIGHT, 0.5)))
    pic.rect((0, 150, W, 330), fill=rgba(NINJA))
    pic.rrect((60, 190, 740, 290), 30, fill=rgba((200, 166, 136)))
    for ex in (250, 550):
        pic.poly([(ex - 110, 245), (ex - 50, 215), (ex + 60, 218), (ex + 110, 240), (ex + 50, 262), (ex - 60, 262)],
                 fill=rgba(WHITE))
        pic.circle(ex, 240, 26, fill=rgba((150, 40, 34)))
        pic.circle(ex, 240, 13, fill=rgba(INK))
        pic.circle(ex - 8, 231, 5, fill=rgba(WHITE))
        pic.line([(ex - 120, 212), (ex + 110, 200)], rgba(INK), 12)
    pic.rect((0, 300, W, 330), fill=rgba(SCARF))
    rng = random.Random(201)
    for _ in range(10):
        icons.petal(pic, rng.uniform(40, 660), rng.choice((rng.uniform(60, 140), rng.uniform(350, 380))),
                    rng.uniform(4, 8), rgba((244, 176, 186), 200))


def mission_start(pic):
    pic.rect((0, 0, W, H), fill=rgba(shade(NIGHT, 0.6)))
    parchment(pic, (120, 110, 680, 360), 211, radius=10)
    ink_border(pic, (120, 110, 680, 360), 212, radius=10, width=4)
    pic.text((380, 215), T("comic.start.title"), 92, rgba(INK), stroke=2, stroke_fill=rgba(shade(INK, 1.5)),
             shadow=(3, 3, (0, 0, 0, 90)))
    pic.text((380, 310), T("comic.start.line"), 22, rgba(SEAL_DARK), max_w=520)
    seal(pic, 610, 175, 74, T("comic.seal"), 213)
    icons.figure(pic, 200, 430, 70, "run", body=NINJA)
    rng = random.Random(214)
    for _ in range(22):
        icons.petal(pic, rng.uniform(20, 680), rng.uniform(20, 460), rng.uniform(4, 9), rgba((244, 176, 186), 210))


def night_sky(pic):
    sky(pic, 1)
    moon(pic, 400, 180, 50)


SCENES = {fn.__name__: fn for fn in (night_sky, 
    city_night, compound_hill, tyrant_throne, peasants, secret_letter, ninja_reads, scarf_eyes, rooftop_moon,
    leap_1, leap_2, leap_3, gate_guards, over_wall, courtyard_map, bamboo_hide, spotted_risk, corridor,
    hall_target, dart_ready, eyes_close, mission_start)}


def caption_box(pic, text, seed):
    from paint import fitting_size, font
    fs = fitting_size(text, 24, W - 90)
    width = font(fs).getbbox(text)[2] + 44
    x0, y0 = 22, H - 76
    parchment(pic, (x0, y0, x0 + width, y0 + 50), seed, radius=6)
    ink_border(pic, (x0, y0, x0 + width, y0 + 50), seed + 1, radius=6, width=2.2)
    pic.rect((x0 + 8, y0 + 8, x0 + 12, y0 + 42), fill=rgba(SEAL))
    pic.text((x0 + 24, y0 + 25), text, fs, rgba(INK), anchor="lm")


def page(scene, caption, index):
    pic = Pic(W, H, SS, background=(0, 0, 0, 255))
    SCENES[scene](pic)
    vignette(pic, 120)
    if caption and scene != "mission_start":
        caption_box(pic, caption, 300 + index)
    ink_border(pic, (3, 3, W - 3, H - 3), 400 + index, radius=4, width=5, colour=(8, 8, 12, 255), dry=0.2)
    img = pic.final()
    img.putalpha(255)
    return img


def pictures():
    out = {}
    for index, (name, scene, caption) in enumerate(read_script()):
        if scene not in SCENES:
            # keep the page (the comic animation needs all of them) with a plain night backdrop
            print(f"comic.txt: {name} names an unknown scene '{scene}', drawing a plain night sky",
                  file=sys.stderr)
            scene = "night_sky"
        out[name] = (lambda s=scene, c=caption, i=index: page(s, c, i))
    return out

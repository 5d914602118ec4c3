"""Hazard and door sheets: laser and electric emitters, bolt, arrow launcher and arrow, bamboo
spikes, insect egg, surveillance camera, escape steps, teleport circle."""
import math
from PIL import Image

from textures import texture
from . import paint as P

TAU = math.pi * 2
METAL = (88, 94, 108)
METAL_D = (52, 56, 66)
METAL_L = (150, 158, 172)
BRONZE = (150, 104, 52)
BRONZE_L = (204, 160, 92)


def _cv(w, h, cx, cy, unit=1.0):
    return P.Canvas(int(round(w * unit)), int(round(h * unit)), origin=(cx * unit, cy * unit), unit=unit), (cx * unit, cy * unit)


# ----------------------------------------------------------------- laser emitter

@texture("jiguang.png")
def laser_emitter_sheet(sheet):
    c, a = _cv(44, 44, 22, 42)
    # bronze housing bolted to the wall; the nozzle opens 10 points above the point, facing down
    c.rect(-16, -38, 16, -20, fill=BRONZE, outline=P.OUTLINE, width=1.0, radius=4)
    c.rect(-14, -36, 2, -31, fill=BRONZE_L, radius=2)
    for x in (-11, 11):
        c.ellipse(x, -33, 1.8, 1.8, fill=METAL_D, outline=P.OUTLINE, width=0.5)
    c.poly([(-8, -20), (8, -20), (5, -11), (-5, -11)], fill=METAL, outline=P.OUTLINE, width=1.0)
    c.poly([(-6, -19), (-1, -19), (-2, -12), (-4, -12)], fill=METAL_L)
    sheet.add("housing", c.image(), a)
    for k in range(5):
        c, a = _cv(44, 30, 22, 12)
        glow = [0.15, 0.35, 0.6, 0.85, 1.0][k]
        col = P.mix((90, 20, 20), (255, 60, 50), glow)
        if k:
            c.glow(lambda g: g.ellipse(0, -10, 4 + 7 * glow, 3 + 5 * glow, fill=(255, 80, 60)), 2 + 3 * glow, glow)
        c.ellipse(0, -10, 3.6, 2.4, fill=col, outline=P.OUTLINE, width=0.6)
        c.ellipse(-1, -10.6, 1.2, 0.8, fill=P.lighter(col, 0.5))
        sheet.add(f"lens_{k}", c.image(), a)
    for k in range(3):
        c, a = _cv(44, 44, 22, 30)
        r = P.rng(200 + k)
        for _ in range(6):
            ang = r.uniform(0, TAU)
            d = r.uniform(7, 15)
            x, y = math.cos(ang) * d, -10 + math.sin(ang) * d * 0.7
            c.line([(x, y), (x * 0.6, -10 + (y + 10) * 0.6)], (255, 150, 120), 0.9)
        sheet.add(f"charge_{k}", c.image(), a)


# ----------------------------------------------------------------- electric emitter and bolt

SPARK_CORE = (255, 255, 255)
SPARK_HALO = (160, 238, 255)


@texture("dianliujg.png")
def electric_emitter_sheet(sheet):
    c, a = _cv(48, 60, 24, 36)
    c.rect(-12, -30, 12, -22, fill=METAL, outline=P.OUTLINE, width=1.0, radius=2)
    for i in range(5):
        y = -20 + i * 6
        c.ellipse(0, y, 9 - i * 0.8, 3.0, fill=BRONZE, outline=P.OUTLINE, width=0.8)
        c.ellipse(-2, y - 1, 4, 1, fill=BRONZE_L)
    c.limb([(0, -22), (0, 14)], 2.4, METAL_D, ow=0.7)
    c.ellipse(0, 16, 3.2, 3.2, fill=METAL_L, outline=P.OUTLINE, width=0.8)
    sheet.add("pylon", c.image(), a)
    for k in range(4):
        c, a = _cv(60, 60, 30, 36)
        r = P.rng(300 + k)
        strength = 0.3 + 0.23 * k
        # Thick white-hot arcs in a dense cyan halo: bright enough to read on the night floor.
        for _ in range(2 + k):
            y0 = r.uniform(-20, 4)
            side = r.choice((-1, 1))
            pts = P.lightning(r, 0, y0, side * r.uniform(9, 16), y0 + r.uniform(4, 12), 3, 4)
            c.glow(lambda g: g.line(pts, SPARK_HALO, 4), 1.0, 1.0)
            c.line(pts, SPARK_HALO, 3.6)
            c.line(pts, SPARK_CORE, 2.0)
        c.glow(lambda g: g.ellipse(0, 16, 4 + 4 * strength, 4 + 4 * strength, fill=(140, 210, 255)), 2.5, strength)
        sheet.add(f"arc_{k}", c.image(), a)


@texture("dianliu.png")
def bolt_sheet(sheet):
    for k in range(4):
        c, a = _cv(28, 40, 14, 20)
        r = P.rng(400 + k)
        main = P.lightning(r, r.uniform(-2, 2), -15, r.uniform(-2, 2), 15, 5, 6)
        side = P.lightning(r, r.uniform(-3, 3), -12, r.uniform(-4, 4), 13, 4, 5)
        c.glow(lambda g: g.line(main, (110, 190, 255), 7), 3, 1.0)
        c.line(side, (150, 210, 255), 1.0)
        c.line(main, (240, 252, 255), 2.0)
        sheet.add(f"bolt_{k}", c.image(), a)


# ----------------------------------------------------------------- arrow launcher and arrow

def _arrow(c, x, y0, y1):
    """An arrow pointing down from y0 (fletching) to y1 (tip)."""
    c.limb([(x, y0), (x, y1 - 5)], 1.6, (150, 110, 64), ow=0.5)
    c.poly([(x - 2.6, y1 - 6), (x + 2.6, y1 - 6), (x, y1)], fill=P.STEEL, outline=P.OUTLINE, width=0.5)
    for s in (-1, 1):
        c.poly([(x, y0 + 1), (x + s * 2.8, y0 - 1), (x + s * 2.8, y0 + 4), (x, y0 + 6)], fill=(230, 230, 220),
               outline=P.OUTLINE, width=0.4)


@texture("qiangbiao.png")
def launcher_sheet(sheet):
    # launcher: a wall crossbow pointing down along x = 7, where its arrow appears (45 below)
    for k in range(6):
        c, a = _cv(60, 60, 23, 26)
        pull = [1.0, 0.0, 0.0, 0.25, 0.6, 0.9][k]
        recoil = [0, -2.5, -1.5, -0.5, 0, 0][k]
        y = recoil
        c.rect(-3, -22 + y, 17, -14 + y, fill=P.WOOD_DARK, outline=P.OUTLINE, width=0.8, radius=2)
        c.rect(3, -16 + y, 11, 20 + y, fill=P.WOOD, outline=P.OUTLINE, width=0.8, radius=2)
        c.line([(5, -14 + y), (5, 18 + y)], P.WOOD_LIGHT, 1.0)
        bow_y = 14 + y
        # the limbs sweep back (up) from the stock, as on a crossbow shooting downwards
        arc = P.arc_points(7, bow_y - 10, 17, 10, 20, 160, 10)
        c.line(arc, P.OUTLINE, 3.4)
        c.line(arc, (96, 66, 40), 2.2)
        left, right = arc[-1], arc[0]
        string_y = left[1] - 7 * pull
        c.line([left, (7, string_y), right], (230, 226, 210), 0.7)
        if pull > 0.8:
            _arrow(c, 7, string_y - 1, bow_y + 14)
        if k == 1:
            c.glow(lambda g: g.ellipse(7, bow_y + 8, 6, 3, fill=(255, 240, 200)), 2, 0.7)
        sheet.add(f"launcher_{k}", c.image(), a)
    for k in range(2):
        c, a = _cv(16, 50, 8, 25, 1.25)     # the flying arrow, drawn at its 0.8 scale
        if k:
            tr = c.sub()
            tr.line([(-2, -24), (-2, -12)], (230, 235, 255), 0.6)
            tr.line([(2, -23), (2, -10)], (230, 235, 255), 0.6)
            c.paste_layer(tr, 0.6)
        _arrow(c, 0, -16, 16)
        sheet.add(f"arrow_{k}", c.image(), a)


# ----------------------------------------------------------------- bamboo spikes

@texture("zhuzi.png")
def spikes_sheet(sheet):
    stakes = [(-9, -8), (0, -9), (9, -8), (-9, 1), (0, 0), (9, 1), (-9, 10), (0, 9), (9, 10)]

    def base(c):
        c.rect(-16, -16, 16, 16, fill=(74, 58, 40), outline=P.OUTLINE, width=1.0, radius=2)
        c.rect(-14, -14, 14, 14, fill=(48, 38, 28))
        for x, y in stakes:
            c.ellipse(x, y + 2, 3.0, 2.0, fill=(20, 16, 12))
        for yy in (-5, 4):
            c.line([(-15, yy + 1), (15, yy + 1)], (96, 76, 52), 1.0)

    def stake(c, x, y, h):
        if h <= 0:
            return
        c.limb([(x, y + 2), (x, y + 2 - h)], 3.0, (170, 168, 96), ow=0.6)
        c.line([(x - 0.6, y + 1), (x - 0.6, y + 2 - h + 1)], (214, 212, 150), 0.7)
        if h > 6:
            c.line([(x - 1.5, y + 2 - h * 0.5), (x + 1.5, y + 2 - h * 0.5)], (110, 110, 60), 0.6)
        c.poly([(x - 1.6, y + 2 - h), (x + 1.6, y + 2 - h), (x, y - 2 - h)], fill=(230, 226, 190), outline=P.OUTLINE, width=0.4)

    for k, h in enumerate((0, 2.5, 7, 12, 15)):
        c, a = _cv(40, 60, 20, 40)
        base(c)
        for x, y in stakes:
            stake(c, x, y, h)
        sheet.add(f"spikes_{k}", c.image(), a)
    # warning: the grate shakes and dust puffs
    for k in range(2):
        c, a = _cv(40, 60, 20, 40)
        base(c)
        r = P.rng(500 + k)
        dust = c.sub()
        for _ in range(8):
            dust.ellipse(r.uniform(-14, 14), r.uniform(-12, 12), r.uniform(2, 4), r.uniform(1.5, 3), fill=(170, 150, 120))
        c.paste_layer(dust, 0.55)
        for x, y in stakes[k::2]:
            stake(c, x, y, 2.0)
        sheet.add(f"warn_{k}", c.image(), a)


# ----------------------------------------------------------------- insect egg

@texture("chongluan.png")
def egg_sheet(sheet):
    eggs = [(-5, 2, 6.5), (5, 3, 6.0), (0, -4, 6.8), (-1, 7, 4.5), (8, -4, 4.2)]
    for k in range(6):
        c, a = _cv(44, 44, 22, 22)
        pulse = 1.0 + 0.06 * math.sin(k * TAU / 6)
        c.ellipse(0, 6, 13, 5, fill=(40, 50, 30))
        for x, y, rr in eggs:
            r = rr * pulse
            c.ellipse(x, y, r * 0.85, r, fill=(150, 170, 90), outline=P.OUTLINE, width=0.7)
            c.ellipse(x - r * 0.25, y - r * 0.3, r * 0.35, r * 0.3, fill=(220, 236, 170))
            c.line([(x - r * 0.3, y + r * 0.2), (x + r * 0.2, y + r * 0.6)], (110, 60, 70), 0.5)
        glow = c.sub()
        glow.ellipse(0, 0, 14, 12, fill=(170, 255, 120))
        c.paste_layer(glow, 0.12 + 0.08 * math.sin(k * TAU / 6), blur=3)
        sheet.add(f"egg_{k}", c.image(), a)
    r = P.rng(600)
    bugs = [(r.uniform(0, TAU), r.uniform(8, 22)) for _ in range(7)]
    for k in range(7):
        c, a = _cv(70, 60, 35, 30)
        t = (k + 1) / 7
        c.ellipse(0, 6, 12 + 6 * t, 5 + 2 * t, fill=(96, 130, 50))
        for x, y, rr in eggs:
            rr2 = rr * (1 - 0.3 * t)
            c.poly([(x - rr2, y), (x - rr2 * 0.6, y - rr2 * 0.9), (x, y - rr2 * 0.4), (x + rr2 * 0.6, y - rr2),
                    (x + rr2, y), (x, y + rr2)], fill=(190, 196, 150), outline=P.OUTLINE, width=0.6)
        if k < 4:
            sp = c.sub()
            for j in range(10):
                ang = j * TAU / 10 + 0.2
                d = 6 + 22 * t
                sp.ellipse(math.cos(ang) * d, math.sin(ang) * d * 0.7, 2.2, 1.6, fill=(180, 230, 90))
            c.paste_layer(sp, 1.0 - 0.2 * k)
        for ang, dist in bugs:
            d = dist * t * 1.4
            x, y = math.cos(ang) * d, math.sin(ang) * d * 0.7
            c.ellipse(x, y, 1.6, 1.1, fill=(30, 26, 20), outline=(10, 10, 10), width=0.3)
            for s in (-1, 1):
                c.line([(x - 1, y + s * 0.8), (x - 2, y + s * 2)], (20, 20, 20), 0.35)
        sheet.add(f"burst_{k}", c.image(), a)


# ----------------------------------------------------------------- surveillance camera

CAM_SCALE = 0.8
SECTORS = {  # seen sector of each action's resting view, as (from, to) in degrees, 0 up, clockwise
    "up": (-26.4, 26.4), "downright": (92.2, 139.2), "downleft": (-139.2, -91.7), "down": (146.1, 213.9)}
CAMERA_FIELD = (70, 150, 255)
CAMERA_EDGE = (140, 190, 255)
HEADS = [0, 30, 60, 90, 115, 135, 160, 180, 200, 225, 245, 270, 300, 330]


@texture("shexiangtou.png")
def camera_sheet(sheet):
    u = 1.0 / CAM_SCALE
    # wall bracket
    c = P.Canvas(int(24 * u), int(24 * u), origin=(12 * u, 12 * u), unit=u)
    c.ellipse(0, 0, 7, 7, fill=METAL_D, outline=P.OUTLINE, width=0.9)
    c.ellipse(-1.5, -1.5, 3, 3, fill=METAL)
    sheet.add("mount", c.image(), (12 * u, 12 * u))
    # the camera head pointing at angle a (0 up, clockwise), drawn pointing up and turned
    base = P.Canvas(int(40 * u), int(40 * u), origin=(20 * u, 20 * u), unit=u)
    base.rect(-5, -10, 5, 5, fill=(210, 212, 216), outline=P.OUTLINE, width=0.9, radius=2)
    base.rect(-4, -9, -1, 4, fill=(240, 242, 246), radius=1)
    base.rect(-3.6, -15, 3.6, -9, fill=(60, 64, 74), outline=P.OUTLINE, width=0.8, radius=1)
    base.ellipse(0, -14.5, 2.8, 1.2, fill=(120, 200, 255), outline=P.OUTLINE, width=0.4)
    base.ellipse(2.5, 2, 1.0, 1.0, fill=(255, 60, 50))
    head = base.image()
    for ang in HEADS:
        rot = head.rotate(-ang, resample=Image.Resampling.BICUBIC, center=(20 * u, 20 * u))
        sheet.add(f"head_{ang}", rot, (20 * u, 20 * u))
    # the watched sectors, radius 130 points, as the distance-and-angle test sees them
    for name, (a0, a1) in SECTORS.items():
        R = 130
        cv = P.Canvas(int(2 * R * u + 8), int(2 * R * u + 8), origin=(R * u + 4, R * u + 4), unit=u)
        pts = [(0, 0)] + [(R * math.sin(math.radians(a0 + (a1 - a0) * i / 24)),
                           -R * math.cos(math.radians(a0 + (a1 - a0) * i / 24))) for i in range(25)]
        # A plain, cool, darker field with a solid edge: a guard's field is warm, lighter and
        # hatched, so the two stay apart in lightness and pattern, not only in hue.
        fill = cv.sub()
        fill.poly(pts, fill=CAMERA_FIELD)
        cv.paste_layer(fill, 0.27)
        edge = cv.sub()
        edge.line(pts + [(0, 0)], CAMERA_EDGE, 1.6)
        cv.paste_layer(edge, 0.9)
        sheet.add(f"sector_{name}", cv.image(), (R * u + 4, R * u + 4))


# ----------------------------------------------------------------- escape steps

DOOR_FRAME = (246, 226, 170)


@texture("taijie.png")
def steps_sheet(sheet):
    for k in range(8):
        c, a = _cv(56, 56, 28, 28)
        glow = 0.55 + 0.45 * math.sin(k * TAU / 8)
        c.glow(lambda g: g.rect(-22, -22, 22, 22, fill=DOOR_FRAME, radius=4), 3 + 2 * glow, 0.5 + 0.4 * glow)
        # A light stone frame round the dark pit: the door's outline shows on any floor.
        c.rect(-22.5, -22.5, 22.5, 22.5, fill=DOOR_FRAME, radius=4)
        c.rect(-19, -19, 19, 19, fill=P.STONE_DARK, outline=P.OUTLINE, width=1.0, radius=3)
        for i in range(5):
            y0 = -16 + i * 6.5
            w = 15 - i * 1.6
            shade = P.mix((150, 130, 96), (20, 18, 24), i / 4.5)
            c.rect(-w, y0, w, y0 + 6.5, fill=shade)
            c.line([(-w, y0), (w, y0)], P.lighter(shade, 0.25), 0.8)
        c.ring(0, 0, 19, 19, P.mix(P.AMBER, P.AMBER_LIGHT, glow), 1.2)
        for x, y in ((-17, -17), (17, -17), (-17, 17), (17, 17)):
            c.ellipse(x, y, 1.6, 1.6, fill=P.AMBER_LIGHT)
        sheet.add(f"steps_{k}", c.image(), a)


# ----------------------------------------------------------------- teleport circle

@texture("csz.png")
def teleport_sheet(sheet):
    for k in range(8):
        c, a = _cv(70, 46, 35, 23)
        ph = k * TAU / 8
        c.glow(lambda g: g.ellipse(0, 0, 27, 16, fill=(140, 100, 255)), 4, 0.5 + 0.2 * math.sin(ph))
        c.ellipse(0, 0, 25, 15, fill=(36, 24, 70), outline=(20, 12, 40), width=1.0)
        c.ring(0, 0, 24, 14.4, (190, 160, 255), 1.2)
        c.ring(0, 0, 16, 9.6, (170, 140, 250), 0.8)
        for j in range(8):
            ang = ph / 2 + j * TAU / 8
            x, y = math.cos(ang) * 20, math.sin(ang) * 12
            c.poly(P.star_points(x, y, 2.2, 0.8, 4), fill=(230, 220, 255))
        for j in range(3):
            ang = -ph + j * TAU / 3
            c.line([(math.cos(ang) * 14, math.sin(ang) * 8.4), (math.cos(ang + 2.1) * 14, math.sin(ang + 2.1) * 8.4)],
                   (150, 120, 240), 0.8)
        sw = c.sub()
        sw.ellipse(0, -1, 9 + 2 * math.sin(ph), 5, fill=(220, 200, 255))
        c.paste_layer(sw, 0.45, blur=2)
        sheet.add(f"circle_{k}", c.image(), a)

"""Effect sheets: dart, blood, skill flashes, thunder, slash, shield, stealth smoke, dragon,
stun stars, revive light and spirit, glow rings, arrow pointer, tap marker."""
import math
from PIL import Image, ImageFilter

from textures import texture
from . import paint as P

TAU = math.pi * 2


def _canvas(w, h, scale=1.0, cx=None, cy=None):
    """A canvas in points with the reference point at (cx, cy) points (default: centre)."""
    u = 1.0 / scale
    cx = w / 2 if cx is None else cx
    cy = h / 2 if cy is None else cy
    return P.Canvas(int(round(w * u)), int(round(h * u)), origin=(cx * u, cy * u), unit=u), (cx * u, cy * u)


def _fade(img, k):
    img = img.copy()
    img.putalpha(img.getchannel("A").point(lambda v: int(v * k)))
    return img


def _flat(sheet, name, color):
    """A flat 16-pixel wash cut from the middle of a larger block, so that stretching it over the
    whole screen keeps hard edges (no blend with the transparent padding)."""
    sheet.add(name + "_block", Image.new("RGBA", (32, 32), color), (0, 0), trim=False)
    sheet.alias(name, name + "_block", (8, 8, 16, 16), (0, 0))


# ----------------------------------------------------------------- dart

@texture("biao.png")
def dart_sheet(sheet):
    for k in range(2):
        c, anchor = _canvas(36, 16, 0.7)
        # motion trail behind the kunai
        tr = c.sub()
        for j in range(3):
            y = -2.5 + j * 2.5 + (0.6 if k else -0.6) * (j - 1)
            tr.line([(-17 + k * 2, y), (-5, y * 0.4)], (200, 230, 255), 0.9)
        c.paste_layer(tr, 0.55)
        c.poly([(-1, -2.2), (9.5, 0), (-1, 2.2), (1, 0)], fill=P.STEEL, outline=P.OUTLINE, width=0.5)
        c.poly([(0, -1.5), (9.0, 0), (1, 0)], fill=P.STEEL_LIGHT)
        c.limb([(-7.5, 0), (-1.5, 0)], 2.0, (110, 30, 30), ow=0.5)
        for x in (-6, -4.5, -3):
            c.line([(x, -1.0), (x + 0.6, 1.0)], (60, 16, 16), 0.4)
        c.ring(-9.3, 0, 1.6, 1.6, P.OUTLINE, 0.9)
        c.ring(-9.3, 0, 1.6, 1.6, P.STEEL, 0.5)
        img = c.image()
        sheet.add(f"fly_r_{k}", img, anchor)
        sheet.add(f"fly_l_{k}", P.flip(img), (img.size[0] - anchor[0], anchor[1]))
        down = img.transpose(Image.Transpose.ROTATE_270)
        sheet.add(f"fly_d_{k}", down, (img.size[1] - anchor[1], anchor[0]))
        up = img.transpose(Image.Transpose.ROTATE_90)
        sheet.add(f"fly_u_{k}", up, (anchor[1], img.size[0] - anchor[0]))


# ----------------------------------------------------------------- blood splash

@texture("jianxue.png")
def blood_sheet(sheet):
    r = P.rng(11)
    drops = [(r.uniform(-2.9, -0.25), r.uniform(18, 40), r.uniform(1.2, 3.0)) for _ in range(16)]
    for f in range(8):
        t = (f + 1) / 8.0
        c, anchor = _canvas(90, 70, 0.7, 45, 40)
        c.ellipse(0, 10, 6 + 14 * t, 2.5 + 5 * t, fill=P.darker(P.BLOOD, 0.15))
        for ang, speed, size in drops:
            d = speed * t
            x = math.cos(ang) * d
            y = -8 + math.sin(ang) * d * 0.8 + 30 * t * t
            landed = y > 8
            y = min(y, 8 + size)
            s = size * (1.0 - 0.35 * t) if not landed else size * 0.9
            c.ellipse(x, y, s * (1.6 if landed else 1.0), s * (0.7 if landed else 1.0),
                      fill=P.BLOOD if landed else P.BLOOD_LIGHT)
        if f < 3:
            burst = c.sub()
            burst.poly(P.star_points(0, -8, 10 + 8 * f, 3, 9), fill=P.BLOOD_LIGHT)
            c.paste_layer(burst, 0.9 - 0.25 * f)
        sheet.add(f"splash_{f}", c.image(), anchor)


# ----------------------------------------------------------------- skill announcement

def _brush_band(w, h, color, seed):
    r = P.rng(seed)
    c = P.Canvas(w, h)
    top = [(x, 10 + r.uniform(-6, 6)) for x in range(0, w + 1, 20)]
    bot = [(x, h - 10 + r.uniform(-6, 6)) for x in range(w, -1, -20)]
    c.poly(top + bot, fill=color)
    for _ in range(40):
        y = r.uniform(16, h - 16)
        x = r.uniform(0, w)
        c.line([(x, y), (x + r.uniform(40, 160), y + r.uniform(-2, 2))], P.lighter(color, 0.12), r.uniform(1, 3))
    c.line([(0, 20), (w, 18)], P.GOLD, 2)
    c.line([(0, h - 20), (w, h - 22)], P.GOLD, 2)
    return c.image()


@texture("jineng_1.png")
def skill_band_sheet(sheet):
    band = _brush_band(860, 150, (24, 22, 44), 3)
    sheet.add("band", band, (430, 75))
    # flashes of lightning that flicker over the band
    for k in range(3):
        c = P.Canvas(300, 150, origin=(150, 75))
        r = P.rng(30 + k)
        bolt = P.lightning(r, r.uniform(-120, -40), -70, r.uniform(40, 120), 70, 18, 9)
        c.glow(lambda g: g.line(bolt, (140, 200, 255), 6), 4, 0.9)
        c.line(bolt, (240, 250, 255), 2.2)
        sheet.add(f"spark_{k}", c.image(), (150, 75))


@texture("jineng_2.png")
def skill_title_sheet(sheet):
    c = P.Canvas(420, 190, origin=(210, 95))
    title = P.lang.T("effect.thunder")
    c.glow(lambda g: g.text(0, 0, title, 120, (255, 210, 90), max_w=390), 6, 0.8)
    c.text(0, 0, title, 120, P.GOLD, stroke=5, stroke_fill=P.INK, max_w=390)
    c.text(-3, -3, title, 120, (255, 236, 170), max_w=390)
    sheet.add("title", c.image(), (210, 95))
    s = P.Canvas(60, 60, origin=(30, 30))
    s.rect(-24, -24, 24, 24, fill=P.SEAL, outline=(120, 20, 16), width=2, radius=4)
    s.seal_mark(0, 1, P.lang.T("effect.thunder.seal"), 36, P.PARCH)
    sheet.add("seal", s.image(), (30, 30))


# ----------------------------------------------------------------- thunder (full screen)

@texture("leijie.png")
def thunder_sheet(sheet):
    # a flat translucent wash, cut from the middle of a larger block so scaling keeps clean edges
    _flat(sheet, "wash", (200, 225, 255, 150))
    _flat(sheet, "dark", (10, 14, 40, 120))
    for k in range(4):
        r = P.rng(50 + k)
        c = P.Canvas(260, 520, origin=(130, 0))
        main = P.lightning(r, r.uniform(-40, 40), 0, r.uniform(-60, 60), 500, 40, 12)
        branches = []
        for _ in range(3):
            i = r.randrange(2, 10)
            x, y = main[i]
            branches.append(P.lightning(r, x, y, x + r.uniform(-110, 110), y + r.uniform(80, 160), 20, 5))
        def paint(g, w):
            g.line(main, (150, 200, 255), w)
            for b in branches:
                g.line(b, (150, 200, 255), w * 0.5)
        c.glow(lambda g: paint(g, 14), 9, 0.9)
        c.line(main, (235, 245, 255), 5)
        for b in branches:
            c.line(b, (220, 235, 255), 2.5)
        sheet.add(f"bolt_{k}", c.image(), (130, 0))
    # storm cloud band along the top
    c = P.Canvas(900, 140, origin=(450, 0))
    r = P.rng(60)
    for _ in range(26):
        x, y = r.uniform(-450, 450), r.uniform(10, 70)
        rad = r.uniform(40, 80)
        c.ellipse(x, y, rad, rad * 0.55, fill=(40 + int(r.uniform(0, 20)), 44, 70, 255))
    img = c.image().filter(ImageFilter.GaussianBlur(3))
    sheet.add("cloud", _fade(img, 0.85), (450, 0))


# ----------------------------------------------------------------- assassination slash

@texture("cisha.png")
def slash_sheet(sheet):
    # authored at half size: the game shows it at scale 2
    _flat(sheet, "dark", (6, 4, 10, 170))
    for k in range(4):
        c = P.Canvas(440, 80, origin=(220, 40))
        L = 60 + k * 55
        c.glow(lambda g: g.poly([(-L, 2), (L, -4), (L - 10, 0), (-L, 4)], fill=(160, 220, 255)), 5, 0.9)
        c.poly([(-L, 1.5), (L, -3), (L - 12, 0), (-L, 3)], fill=(250, 252, 255))
        sheet.add(f"cut_{k}", c.image(), (220, 40))
    r = P.rng(70)
    blobs = [(r.uniform(-1, 1), r.uniform(-1, 1), r.uniform(6, 16)) for _ in range(22)]
    for k in range(4):
        c = P.Canvas(260, 200, origin=(130, 100))
        t = (k + 1) / 4
        for bx, by, rad in blobs:
            c.ellipse(bx * 100 * t, by * 60 * t, rad * (0.6 + 0.5 * t), rad * (0.5 + 0.4 * t), fill=P.BLOOD_LIGHT)
        c.ellipse(0, 0, 30 * t + 10, 18 * t + 8, fill=P.BLOOD)
        sheet.add(f"splat_{k}", c.image(), (130, 100))
    c = P.Canvas(150, 150, origin=(75, 75))
    word = P.lang.T("effect.kill")
    c.glow(lambda g: g.text(0, 0, word, 110, (255, 80, 60), max_w=136), 5, 0.7)
    c.text(0, 0, word, 110, (250, 244, 232), stroke=4, stroke_fill=(90, 10, 10), max_w=136)
    sheet.add("kanji", c.image(), (75, 75))


# ----------------------------------------------------------------- shield and revive flash

@texture("hudun.png")
def shield_sheet(sheet):
    u = 1.25  # child of the ninja: her 0.8 scale applies
    for k in range(8):
        c = P.Canvas(int(70 * u), int(80 * u), origin=(35 * u, 45 * u), unit=u)
        ph = k * TAU / 8
        body = c.sub()
        body.ellipse(0, -5, 28, 32, fill=(90, 190, 255))
        c.paste_layer(body, 0.22)
        rim = c.sub()
        rim.ring(0, -5, 28, 32, (170, 230, 255), 2.0)
        c.paste_layer(rim, 0.8, blur=0.4)
        hexes = c.sub()
        for i in range(-3, 4):
            for j in range(-3, 4):
                x = i * 9 + (4.5 if j % 2 else 0)
                y = -5 + j * 8
                if (x / 27) ** 2 + ((y + 5) / 31) ** 2 < 0.85:
                    pts = [(x + 4 * math.cos(a * TAU / 6), y + 4 * math.sin(a * TAU / 6)) for a in range(6)]
                    hexes.poly(pts, outline=(200, 240, 255), width=0.35)
        c.paste_layer(hexes, 0.35)
        shine = c.sub()
        a = ph
        shine.line(P.arc_points(0, -5, 24, 28, math.degrees(a) - 25, math.degrees(a) + 25, 10), (255, 255, 255), 2.2)
        c.paste_layer(shine, 0.75, blur=0.5)
        sheet.add(f"shield_{k}", c.image(), (35 * u, 45 * u))
    # revive flash at the lower-left corner of the screen: light gathering into a spirit
    for k in range(10):
        c = P.Canvas(140, 140, origin=(70, 70))
        t = k / 9
        r = P.rng(90)
        motes = []
        for j in range(12):
            a = j * TAU / 12 + r.uniform(-0.2, 0.2)
            d = 60 * (1 - t) + 8
            motes.append((math.cos(a) * d, math.sin(a) * d))
        c.glow(lambda g: [g.ellipse(x, y, 4, 4, fill=(255, 230, 150)) for x, y in motes], 3, 0.9)
        for x, y in motes:
            c.ellipse(x, y, 1.8, 1.8, fill=(255, 255, 240))
        core = 6 + 14 * t
        c.glow(lambda g: g.ellipse(0, 0, core * 1.4, core * 1.4, fill=(255, 210, 120)), 8, 0.9)
        c.ellipse(0, 0, core * 0.6, core * 0.6, fill=(255, 255, 235))
        sheet.add(f"gather_{k}", c.image(), (70, 70))


# ----------------------------------------------------------------- stealth smoke

@texture("yingshen.png")
def stealth_sheet(sheet):
    u = 1.25
    r = P.rng(101)
    puffs = [(r.uniform(-1, 1), r.uniform(-1, 0.6), r.uniform(6, 11)) for _ in range(14)]
    for k in range(10):
        t = k / 9
        c = P.Canvas(int(90 * u), int(90 * u), origin=(45 * u, 50 * u), unit=u)
        layer = c.sub()
        for px, py, rad in puffs:
            x = px * (10 + 24 * t)
            y = py * (12 + 20 * t) - 6 - 8 * t
            rr = rad * (0.6 + 0.7 * t)
            layer.ellipse(x, y, rr, rr * 0.85, fill=(150, 140, 190))
            layer.ellipse(x - rr * 0.3, y - rr * 0.3, rr * 0.5, rr * 0.4, fill=(200, 196, 230))
        c.paste_layer(layer, 0.85 * (1 - t) + 0.05, blur=0.8)
        if k < 4:
            sp = c.sub()
            for j in range(6):
                a = j * TAU / 6 + 0.3
                d = 6 + 10 * k
                sp.poly(P.star_points(math.cos(a) * d, math.sin(a) * d - 6, 3, 1, 4), fill=(230, 230, 255))
            c.paste_layer(sp, 0.9)
        sheet.add(f"smoke_{k}", c.image(), (45 * u, 50 * u))


# ----------------------------------------------------------------- dragon flourish

@texture("long.png")
def dragon_sheet(sheet):
    u = 1.25
    for k in range(10):
        t = k / 9
        c = P.Canvas(int(120 * u), int(120 * u), origin=(60 * u, 64 * u), unit=u)
        pts = []
        n = 40
        head_a = -math.pi / 2 + t * TAU * 0.9
        for i in range(n):
            a = head_a - i * 0.11
            rad = 30 - i * 0.25
            pts.append((math.cos(a) * rad, math.sin(a) * rad * 0.75 - 6 - i * 0.3))
        body = c.sub()
        for i in range(n - 1):
            w = 7.0 * (1 - i / n) + 1.5
            body.line([pts[i], pts[i + 1]], (60, 150, 120), w + 1.6)
        for i in range(n - 1):
            w = 7.0 * (1 - i / n) + 1.5
            body.line([pts[i], pts[i + 1]], (230, 190, 80) if i % 4 < 2 else (200, 150, 50), w)
        c.glow(lambda g: [g.line([pts[i], pts[i + 1]], (255, 220, 120), 9) for i in range(n - 1)], 4, 0.6)
        c.paste_layer(body)
        hx, hy = pts[0]
        a = head_a + math.pi / 2
        dx, dy = math.cos(a), math.sin(a)
        c.poly([(hx - dy * 5, hy + dx * 5), (hx + dx * 9, hy + dy * 9), (hx + dy * 5, hy - dx * 5)],
               fill=(240, 200, 90), outline=P.OUTLINE, width=0.6)
        c.ellipse(hx + dx * 3 - dy * 2, hy + dy * 3 + dx * 2, 1.2, 1.2, fill=P.SEAL)
        c.line([(hx, hy), (hx - dx * 6 + dy * 8, hy - dy * 6 - dx * 8)], (255, 240, 200), 0.8)
        c.line([(hx, hy), (hx - dx * 6 - dy * 8, hy - dy * 6 + dx * 8)], (255, 240, 200), 0.8)
        sheet.add(f"dragon_{k}", c.image(), (60 * u, 64 * u))


# ----------------------------------------------------------------- stun stars

@texture("yun.png")
def stun_sheet(sheet):
    # the game draws it at scale 0.5, so twice the size; stars circle above the point
    for k in range(8):
        c, anchor = _canvas(60, 40, 0.5, 30, 32)
        for j in range(3):
            a = k * TAU / 8 + j * TAU / 3
            x, y = math.cos(a) * 14, -12 + math.sin(a) * 4.5
            s = 4.6 + 1.2 * math.sin(a)
            c.poly(P.star_points(x, y, s, s * 0.45), fill=(255, 220, 70), outline=P.OUTLINE, width=0.6)
            c.ellipse(x - s * 0.2, y - s * 0.25, s * 0.25, s * 0.2, fill=(255, 250, 210))
        sheet.add(f"stars_{k}", c.image(), anchor)


# ----------------------------------------------------------------- revive on the ninja

@texture("fuhuo.png")
def revive_sheet(sheet):
    u = 1.25
    r = P.rng(120)
    motes = [(r.uniform(-20, 20), r.uniform(0, 1), r.uniform(1.2, 2.4)) for _ in range(18)]
    for k in range(10):
        t = k / 9
        c = P.Canvas(int(80 * u), int(110 * u), origin=(40 * u, 80 * u), unit=u)
        h = 70 * math.sin(min(1.0, t * 1.4) * math.pi / 2) * (1.0 - 0.5 * max(0, t - 0.7) / 0.3)
        col = c.sub()
        col.poly([(-16, 22), (16, 22), (11, 22 - h), (-11, 22 - h)], fill=(255, 226, 140))
        c.paste_layer(col, 0.45, blur=3)
        ring = c.sub()
        ring.ring(0, 20, 18 + 6 * t, 5 + 2 * t, (255, 236, 160), 1.6)
        c.paste_layer(ring, 0.9, blur=0.6)
        pts = [(mx * (1 - 0.3 * t), 20 - ((my + t) % 1.0) * 60, ms) for mx, my, ms in motes]
        c.glow(lambda g: [g.ellipse(x, y, s * 1.8, s * 1.8, fill=(255, 220, 130)) for x, y, s in pts], 1.5, 0.8)
        for x, y, s in pts:
            c.ellipse(x, y, s * 0.7, s * 0.7, fill=(255, 255, 230))
        sheet.add(f"light_{k}", c.image(), (40 * u, 80 * u))


@texture("fs.png")
def spirit_sheet(sheet):
    # drawn heading right (+x); the game turns it toward the ninja
    for k in range(4):
        c = P.Canvas(110, 44, origin=(80, 22))
        tail = [(-70 + 4 * math.sin(k + i), 9 * math.sin(i * 0.9 + k * 1.5) * (i / 6)) for i in range(7)]
        pts = [(6, 0)] + [(x, y) for x, y in reversed(tail)][:1]
        layer = c.sub()
        for i, (x, y) in enumerate(tail):
            rad = 9 - i * 1.2
            layer.ellipse(x * (i / 6), y, rad, rad * 0.8, fill=(255, 214, 120))
        c.paste_layer(layer, 0.6, blur=3)
        c.glow(lambda g: g.ellipse(0, 0, 14, 12, fill=(255, 220, 140)), 6, 1.0)
        c.ellipse(0, 0, 7, 6, fill=(255, 250, 225))
        c.ellipse(2, -1.5, 2.5, 2, fill=(255, 255, 255))
        sheet.add(f"spirit_{k}", c.image(), (80, 22))


# ----------------------------------------------------------------- glow rings

@texture("guangquan.png")
def ring_sheet(sheet):
    for name, color, inner in (("gold", (255, 214, 100), (255, 245, 200)), ("red", (255, 96, 70), (255, 210, 190))):
        for k in range(6):
            c = P.Canvas(120, 120, origin=(60, 60))
            pulse = 0.5 + 0.5 * math.sin(k * TAU / 6)
            rad = 40 + 4 * pulse
            c.glow(lambda g: g.ring(0, 0, rad, rad, color, 7), 5, 0.8)
            c.ring(0, 0, rad, rad, inner, 2.2)
            for j in range(8):
                a = j * TAU / 8 + k * 0.12
                x, y = math.cos(a) * rad, math.sin(a) * rad
                c.poly(P.star_points(x, y, 3.6, 1.2, 4, rot=math.degrees(a)), fill=inner)
            sheet.add(f"{name}_{k}", c.image(), (60, 60))
        # the ring appearing: grows from small
        for k in range(4):
            c = P.Canvas(120, 120, origin=(60, 60))
            rad = 12 + k * 8
            c.glow(lambda g: g.ring(0, 0, rad, rad, color, 6), 4, 0.9)
            c.ring(0, 0, rad, rad, inner, 2.0)
            sheet.add(f"{name}_in_{k}", c.image(), (60, 60))


# ----------------------------------------------------------------- arrow pointer

@texture("jiantou.png")
def pointer_sheet(sheet):
    # points down; the tip is the anchor so the reference point is what it points at
    c = P.Canvas(48, 64, origin=(24, 62))
    shaft = [(-8, -60), (8, -60), (8, -28), (20, -28), (0, -1), (-20, -28), (-8, -28)]
    c.glow(lambda g: g.poly(shaft, fill=(255, 200, 80)), 2.5, 0.8)
    c.poly(shaft, fill=P.SEAL, outline=P.INK, width=1.6)
    c.poly([(-6, -58), (-1, -58), (-1, -26), (-16, -26), (-4, -8)], fill=(224, 70, 52))
    c.line([(-6, -57), (-6, -30)], (255, 170, 150), 1.4)
    sheet.add("arrow", c.image(), (24, 62))


# ----------------------------------------------------------------- tap marker / pointer hand

def _hand(c, x, y, press):
    """A pointing hand seen from above; fingertip at (x, y)."""
    sk, sh = (250, 224, 196), (214, 176, 140)
    dy = 3 if press else 0
    palm = [(x - 9, y + 16), (x + 11, y + 14), (x + 14, y + 34), (x - 6, y + 38), (x - 12, y + 28)]
    c.poly([(px, py + dy) for px, py in palm], fill=sk, outline=P.INK, width=1.2)
    for i, (fx, fy) in enumerate(((3, 18), (7, 20), (11, 22))):
        c.ellipse(x + fx + 1, y + fy + dy + 2, 3.4, 4.5, fill=sh, outline=P.INK, width=0.9)
    c.limb([(x, y + 18 + dy), (x, y + 2 + dy * 0.3)], 7.0, sk, outline=P.INK, ow=1.2)
    c.ellipse(x - 1, y + 3 + dy * 0.3, 1.8, 1.4, fill=(255, 240, 230))
    c.limb([(x - 11, y + 27 + dy), (x - 15, y + 20 + dy)], 6.0, sk, outline=P.INK, ow=1.2)
    c.rect(x - 8, y + 36 + dy, x + 12, y + 46 + dy, fill=(60, 70, 110), outline=P.INK, width=1.0, radius=3)


@texture("zhishi.png")
def marker_sheet(sheet):
    for k in range(8):
        c = P.Canvas(100, 110, origin=(50, 40))
        t = k / 8
        for j in range(2):
            tt = (t + j * 0.5) % 1.0
            rad = 6 + 30 * tt
            layer = c.sub()
            layer.ring(0, 0, rad, rad * 0.6, (255, 230, 140), 2.4)
            c.paste_layer(layer, 1.0 - tt)
        c.ellipse(0, 0, 3.5, 2.2, fill=(255, 240, 170), outline=P.INK, width=0.6)
        press = k in (0, 1, 7)
        lift = 0 if press else 6 * math.sin((k - 1) / 6 * math.pi)
        _hand(c, 0, -lift, press)
        sheet.add(f"hand_{k}", c.image(), (50, 40))

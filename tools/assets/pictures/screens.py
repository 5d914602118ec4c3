"""Pictures of the screens around the levels: splash, settings, loading, level select, login,
success and lottery, shop."""
import math
import random

from PIL import Image

import icons
from paint import (AMBER, AMBER_DARK, BAMBOO, GOLD, GREY, GREY_DARK, INDIGO, INDIGO_LIGHT, INK, JADE, NIGHT,
                   PARCHMENT, PARCHMENT_DARK, SCARF, SEAL, SEAL_DARK, SKY_BLUE, STONE_DARK, WHITE, Pic, mix,
                   rgba, shade, vertical_gradient)
from lang import english, T
from ui import fit_size, ink_border, parchment, plaque, seal, title_banner


# -- start-up ---------------------------------------------------------------------------------------

def logo_studio():
    """logo1.png: shown at scale 1 on a white screen."""
    w, h = 360, 200
    pic = Pic(w, h)
    cx, cy = 180, 78
    # ink circle painted in one stroke, left open at the top right
    for i in range(40):
        a0 = -40 + i * 7.5
        width = 9 - abs(i - 18) * 0.18
        pic.arc((cx - 58, cy - 58, cx + 58, cy + 58), a0, a0 + 9, rgba(INK, 235 - i), max(2.5, width))
    icons.petal(pic, cx, cy, 30, rgba(SEAL))
    pic.text((cx, 160), T("splash.studio"), 30, rgba(INK), max_w=w - 20)
    if not english():  # the English name already says it
        # quieter than the name, still 4.5:1 or better on the logo's white page
        pic.text((cx, 188), "HUAYING STUDIO", 14, rgba(shade(INK, 1.35)))
    return pic.final()


def logo_title():
    """logo2.png: shown at scale 0.6, so drawn 1/0.6 times larger."""
    w, h = 640, 360
    pic = Pic(w, h, ss=2)
    sky = vertical_gradient(pic.s(w), pic.s(h), NIGHT, INDIGO)
    m = Image.new("L", sky.size, 0)
    from PIL import ImageDraw
    ImageDraw.Draw(m).rounded_rectangle([0, 0, sky.size[0] - 1, sky.size[1] - 1], radius=pic.s(28), fill=255)
    sky.putalpha(m)
    pic.paste(sky, (0, 0))
    pic.circle(470, 120, 86, fill=rgba(AMBER, 70), blur=20)
    pic.circle(470, 120, 70, fill=rgba((246, 232, 196)))
    pic.circle(450, 104, 16, fill=rgba((226, 210, 172)))
    pic.circle(492, 140, 10, fill=rgba((226, 210, 172)))
    # roof silhouette along the bottom
    roof = [(0, 300), (60, 282), (140, 276), (200, 262), (250, 276), (330, 280), (400, 266), (470, 250),
            (540, 266), (600, 276), (640, 270), (640, 360), (0, 360)]
    pic.poly(roof, fill=rgba(shade(NIGHT, 0.6)))
    icons.figure(pic, 470, 230, 110, "leap", body=(14, 14, 22), flip=True)
    rng = random.Random(77)
    for _ in range(16):
        x, y = rng.uniform(60, 600), rng.uniform(40, 300)
        icons.petal(pic, x, y, rng.uniform(4, 8), rgba((240, 170, 180), 200))
    pic.text((220, 150), T("title.name"), 84, rgba(PARCHMENT), stroke=3, stroke_fill=rgba(INK),
             shadow=(3, 4, (0, 0, 0, 160)), max_w=400)
    if not english():  # the English title already says it
        pic.text((220, 232), "SILENT  PETAL", 34, rgba(AMBER), stroke=1.5, stroke_fill=rgba(INK))
    seal(pic, 380, 232, 46, T("title.seal"), 5)
    return pic.final()


def cover_thumbnail():
    """fengmian.png (preloaded, shown nowhere): a small cover painting."""
    w, h = 240, 144
    pic = Pic(w, h, ss=2)
    pic.paste(vertical_gradient(pic.s(w), pic.s(h), NIGHT, INDIGO_LIGHT), (0, 0))
    pic.circle(180, 44, 26, fill=rgba((246, 232, 196)))
    pic.poly([(0, 118), (50, 104), (120, 108), (180, 96), (240, 106), (240, 144), (0, 144)],
             fill=rgba(shade(NIGHT, 0.6)))
    icons.figure(pic, 176, 92, 44, "leap", body=(14, 14, 22), flip=True)
    pic.text((72, 60), T("title.name"), 30, rgba(PARCHMENT), stroke=1.5, stroke_fill=rgba(INK), max_w=130)
    ink_border(pic, (1, 1, w - 1, h - 1), 4, radius=6, width=3)
    return pic.final()


def storehouse():
    """cangku.png (preloaded, shown nowhere): a lacquered storage chest."""
    pic = Pic(64, 64)
    pic.rrect((6, 18, 58, 58), 5, fill=rgba(INK))
    pic.rrect((8, 20, 56, 56), 4, fill=rgba(shade(SEAL, 0.8)))
    pic.rrect((4, 10, 60, 26), 5, fill=rgba(INK))
    pic.rrect((6, 12, 58, 24), 4, fill=rgba(SEAL))
    for x in (16, 48):
        pic.rect((x - 2, 12, x + 2, 56), fill=rgba(GOLD))
    pic.rrect((26, 22, 38, 34), 2, fill=rgba(GOLD))
    pic.circle(32, 29, 2, fill=rgba(INK))
    return pic.final()


def caption(text):
    """xuanze_1/2.png: red ribbon captions on the settings paper."""
    w, h = 220, 44
    pic = Pic(w, h)
    tail = [(0, 8), (24, 8), (24, 38), (0, 38), (9, 23)]
    pic.poly(tail, fill=rgba(SEAL_DARK))
    pic.poly([(w - x, y) for x, y in tail], fill=rgba(SEAL_DARK))
    pic.rrect((14, 2, w - 14, h - 6), 4, fill=rgba(SEAL))
    pic.rect((14, h - 10, w - 14, h - 6), fill=rgba(shade(SEAL, 0.8)))
    ink_border(pic, (14, 2, w - 14, h - 6), len(text), radius=4, width=1.8)
    pic.text((w / 2, (h - 4) / 2), text, 24, rgba(PARCHMENT), stroke=1, stroke_fill=rgba(SEAL_DARK), max_w=w - 44)
    return pic.final()


# -- loading -------------------------------------------------------------------------------------------

LOADING_FRAME = (412, 36)
LOADING_BAR = (384, 20)


def loading_frame():
    w, h = LOADING_FRAME
    pic = Pic(w, h)
    pic.rrect((0, 0, w, h), 12, fill=rgba(INK))
    pic.rrect((2, 2, w - 2, h - 2), 10, fill=rgba(GOLD))
    pic.rrect((4.5, 4.5, w - 4.5, h - 4.5), 8, fill=rgba(NIGHT))
    bw, bh = LOADING_BAR
    pic.rrect(((w - bw) / 2, (h - bh) / 2, (w + bw) / 2, (h + bh) / 2), 6, fill=rgba(shade(NIGHT, 0.6)))
    for x in (8, w - 8):
        icons.petal(pic, x, h / 2, 5, rgba(SEAL))
    return pic.final()


def loading_bar():
    w, h = LOADING_BAR
    pic = Pic(w, h)
    from paint import horizontal_gradient
    grad = horizontal_gradient(pic.s(w), pic.s(h), AMBER_DARK, shade(AMBER, 1.2))
    pic.paste(grad, (0, 0))
    pic.rect((0, 2, w, h * 0.42), fill=(255, 255, 255, 70))
    for x in range(0, w, 16):
        pic.line([(x + 4, h - 1), (x + 12, 1)], (255, 240, 200, 45), 3)
    a = pic.img.getchannel("A")
    m = Image.new("L", a.size, 0)
    from PIL import ImageDraw
    ImageDraw.Draw(m).rounded_rectangle([0, 0, a.size[0] - 1, a.size[1] - 1], radius=pic.s(6), fill=255)
    pic.img.putalpha(m)
    return pic.final()


# -- level select ---------------------------------------------------------------------------------

LEVEL_BUTTON = (60, 46)
LEVEL_STYLES = {
    "x01.png": (INDIGO_LIGHT, "gate"),
    "x02.png": (shade(JADE, 0.8), "bamboo"),
    "x03.png": (AMBER_DARK, "lantern"),
    "x04.png": (SEAL, "pagoda"),
}


def _emblem(pic, kind, cx, cy):
    if kind == "gate":
        pic.rect((cx - 10, cy - 6, cx - 7, cy + 9), fill=rgba(PARCHMENT))
        pic.rect((cx + 7, cy - 6, cx + 10, cy + 9), fill=rgba(PARCHMENT))
        pic.poly([(cx - 14, cy - 7), (cx, cy - 12), (cx + 14, cy - 7), (cx + 12, cy - 4), (cx - 12, cy - 4)],
                 fill=rgba(PARCHMENT))
        pic.rect((cx - 9, cy - 1, cx + 9, cy + 1), fill=rgba(PARCHMENT))
    elif kind == "bamboo":
        for dx, top in ((-6, -11), (1, -9), (8, -12)):
            pic.line([(cx + dx, cy + 10), (cx + dx, cy + top)], rgba(PARCHMENT), 3)
            for yy in (cy - 2, cy + 5):
                pic.line([(cx + dx - 2, yy), (cx + dx + 2, yy)], rgba(shade(JADE, 0.5)), 1)
        pic.poly([(cx + 1, cy - 6), (cx + 11, cy - 10), (cx + 4, cy - 3)], fill=rgba(PARCHMENT))
    elif kind == "lantern":
        pic.line([(cx, cy - 13), (cx, cy - 9)], rgba(PARCHMENT), 1.5)
        pic.ellipse((cx - 9, cy - 9, cx + 9, cy + 9), fill=rgba(shade(SEAL, 1.2)))
        pic.ellipse((cx - 5, cy - 6, cx + 5, cy + 6), fill=rgba(AMBER, 160))
        pic.rect((cx - 5, cy - 10, cx + 5, cy - 8), fill=rgba(INK))
        pic.rect((cx - 5, cy + 8, cx + 5, cy + 10), fill=rgba(INK))
    else:
        for i, (hw, y) in enumerate(((14, cy + 5), (11, cy - 2), (8, cy - 9))):
            pic.poly([(cx - hw, y), (cx, y - 5), (cx + hw, y), (cx + hw - 3, y + 2), (cx - hw + 3, y + 2)],
                     fill=rgba(PARCHMENT))
            pic.rect((cx - hw + 5, y + 2, cx + hw - 5, y + 5), fill=rgba(shade(PARCHMENT, 0.8)))
        pic.line([(cx, cy - 13), (cx, cy - 17)], rgba(PARCHMENT), 1.5)


def level_button(name):
    colour, kind = LEVEL_STYLES[name]
    w, h = LEVEL_BUTTON
    pic = Pic(w, h)
    pic.rrect((0, 0, w, h), 10, fill=rgba(INK))
    pic.rrect((1.5, 1.5, w - 1.5, h - 1.5), 9, fill=rgba(GOLD))
    face = vertical_gradient(pic.s(w - 7), pic.s(h - 7), shade(colour, 1.25), shade(colour, 0.6))
    m = Image.new("L", face.size, 0)
    from PIL import ImageDraw
    ImageDraw.Draw(m).rounded_rectangle([0, 0, face.size[0] - 1, face.size[1] - 1], radius=pic.s(7), fill=255)
    face.putalpha(m)
    pic.paste(face, (3.5, 3.5))
    pic.rrect((6, 5, w - 6, h * 0.42), 6, fill=(255, 255, 255, 40))
    _emblem(pic, kind, w / 2, h / 2 + 1)
    return pic.final()


def gate_lock(total):
    """suo%d.png: a lock showing the star total that opens the gate level.

    The lock is centred 55 (level 12: 50) points below the level's marker, whose button is 46
    tall: everything is drawn in the picture's top 41 rows so it covers the level's own platform
    and nothing of the row below; the bottom of the picture stays empty."""
    w, h = 60, 72
    pic = Pic(w, h)
    icons.lock(pic, w / 2, 18, 19)
    pic.rrect((5, 25, w - 5, 41), 7, fill=rgba(INK))
    pic.rrect((6.5, 26.5, w - 6.5, 39.5), 6, fill=rgba(NIGHT))
    icons.star(pic, 17, 33, 6, rgba(GOLD), outline=rgba(INK), width=0.8)
    pic.text((37, 33), str(total), 14, rgba(WHITE), stroke=1.2, stroke_fill=rgba(INK))
    return pic.final()


# -- daily login -------------------------------------------------------------------------------------

def collected_stamp():
    """ylq.png: a tilted round seal "已领取" stamped on a day cell."""
    d = 92
    pic = Pic(d, d)
    c = d / 2
    pic.circle(c, c, c - 1, outline=rgba(SEAL, 230), width=5)
    pic.circle(c, c, c - 9, outline=rgba(SEAL, 200), width=1.8)
    stamp = Pic(d, d)
    stamp.text((c, c), T("login.claimed"), 25, rgba(SEAL, 235), stroke=0.6, stroke_fill=rgba(SEAL, 235),
               max_w=d - 12)
    img = stamp.img.rotate(18, resample=Image.BICUBIC, center=(stamp.s(c), stamp.s(c)))
    pic.over(img)
    for k in range(6):
        a = math.pi * (0.25 + k * 0.3)
        icons.star(pic, c + math.cos(a) * (c - 5), c + math.sin(a) * (c - 5), 2.2, rgba(SEAL, 220))
    # worn ink: erase a few specks
    rng = random.Random(404)
    from PIL import ImageDraw
    a = pic.img.getchannel("A")
    dr = ImageDraw.Draw(a)
    for _ in range(60):
        x, y = rng.uniform(0, d), rng.uniform(0, d)
        r = rng.uniform(0.4, 1.3)
        dr.ellipse([pic.s(x - r), pic.s(y - r), pic.s(x + r), pic.s(y + r)], fill=0)
    pic.img.putalpha(a)
    return pic.final()


# -- success screen ----------------------------------------------------------------------------------

ACHIEVEMENTS = [
    ("chengjiu1.png", "chengjiu2.png", "goal.kill"),
    ("chengjiu3.png", "chengjiu4.png", "goal.unseen"),
    ("chengjiu5.png", "chengjiu6.png", "goal.fast"),
]
BANNER = (250, 42)


def achievement_banner(text, met):
    w, h = BANNER
    pic = Pic(w, h)
    light, dark = (PARCHMENT, PARCHMENT_DARK) if met else (shade(GREY, 1.5), GREY)
    tail = [(w - 30, 6), (w, 6), (w - 10, h / 2), (w, h - 6), (w - 30, h - 6)]
    pic.poly(tail, fill=rgba(SEAL_DARK if met else GREY_DARK))
    parchment(pic, (0, 2, w - 18, h - 2), len(text) + (0 if met else 50), radius=6, light=light, dark=dark)
    ink_border(pic, (0, 2, w - 18, h - 2), len(text) + 3, radius=6, width=2, colour=rgba(INK if met else GREY_DARK))
    if met:
        seal(pic, 22, h / 2, 28, T("goal.seal"), 12)
    else:
        pic.circle(22, h / 2, 13, outline=rgba(GREY_DARK), width=2)
        icons.cross(pic, 22, h / 2, 12, GREY_DARK, width=0.2)
    # a missed goal is greyed, yet dark enough to read on its grey paper (4.5:1 or better)
    pic.text((130, h / 2), text, 22, rgba(INK if met else shade(GREY_DARK, 0.45)), max_w=180)
    return pic.final()


def achievement_star(met):
    d = 40
    pic = Pic(d, d)
    if met:
        icons.star(pic, d / 2, d / 2 + 1, 19, rgba(AMBER, 150))
        pic.glow(2.5, AMBER, strength=0.9)
        icons.star(pic, d / 2, d / 2 + 1, 18, rgba(INK))
        icons.star(pic, d / 2, d / 2 + 1, 15.5, rgba(GOLD))
        icons.star(pic, d / 2 - 1.5, d / 2 - 1, 8, rgba(shade(GOLD, 1.35)))
    else:
        icons.star(pic, d / 2, d / 2 + 1, 18, rgba(GREY_DARK))
        icons.star(pic, d / 2, d / 2 + 1, 15, rgba(shade(GREY, 1.1)))
    return pic.final()


def prize_panel():
    """erji.png: plain paper; the game writes the greeting at (162, 150) and the prize in the middle."""
    w, h = 324, 184
    pic = Pic(w, h, ss=2)
    parchment(pic, (0, 0, w, h), 31, radius=10)
    ink_border(pic, (2, 2, w - 2, h - 2), 32, radius=9, width=3)
    ink_border(pic, (9, 9, w - 9, h - 9), 33, radius=6, width=1.2, dry=0.1, colour=rgba(SEAL, 200))
    for cx, cy in ((18, 18), (w - 18, 18), (18, h - 18), (w - 18, h - 18)):
        icons.petal(pic, cx, cy, 7, rgba(SEAL, 200))
    return pic.final()


PRIZES = [
    ("dc_24.png", "force", "100"),
    ("dc_25.png", "force", "50"),
    ("dc_26.png", "force", "10"),
    ("dc_27.png", "force", "5"),
    ("dc_28.png", "dart", "×3"),
    ("dc_29.png", "revive", "×1"),
    ("dc_44.png", "afterimage", "×1"),
    ("dc_45.png", "stealth", "×1"),
    ("dc_46.png", "shield", "×1"),
]


def prize_icon(kind, amount):
    d = 64
    pic = Pic(d, d)
    c = d / 2
    pic.rrect((0, 0, d, d), 12, fill=rgba(INK))
    pic.rrect((1.5, 1.5, d - 1.5, d - 1.5), 11, fill=rgba(GOLD))
    face = vertical_gradient(pic.s(d - 8), pic.s(d - 8), INDIGO_LIGHT, NIGHT)
    m = Image.new("L", face.size, 0)
    from PIL import ImageDraw
    ImageDraw.Draw(m).rounded_rectangle([0, 0, face.size[0] - 1, face.size[1] - 1], radius=pic.s(9), fill=255)
    face.putalpha(m)
    pic.paste(face, (4, 4))
    if kind == "force":
        icons.inner_force(pic, c, c - 6, 17)
    elif kind == "revive":
        icons.revive(pic, c, c - 6, 18)
    elif kind == "dart":
        icons.dart(pic, c - 9, c - 2, 11, (210, 216, 226))
        icons.dart(pic, c + 9, c - 2, 11, (210, 216, 226), angle=0.0)
        icons.dart(pic, c, c - 13, 11, (230, 234, 240), angle=0.5)
    else:
        icons.SKILLS[kind](pic, c, c - 6, 18, PARCHMENT)
    pic.text((c, d - 13), amount, 17 if len(amount) < 3 else 16, rgba(shade(AMBER, 1.3)), stroke=1.6,
             stroke_fill=rgba(INK))
    return pic.final()


def price_caption():
    """sl_14.png: the draw's price under the draw button."""
    w, h = 150, 30
    pic = Pic(w, h)
    pic.rrect((0, 0, w, h), 8, fill=rgba(INK, 220))  # dark enough under the pale price on any paper
    icons.inner_force(pic, 16, h / 2, 9)
    pic.text((w / 2 + 10, h / 2), T("shop.cost_10"), 17, rgba(PARCHMENT), max_w=w - 36)
    return pic.final()


# -- shop -----------------------------------------------------------------------------------------

def shop_background():
    """dc_9.png at (360, 190): the inset board the items and skill panels sit on."""
    w, h = 560, 300
    pic = Pic(w, h, ss=2)
    parchment(pic, (0, 0, w, h), 91, radius=12, light=shade(PARCHMENT_DARK, 1.05), dark=shade(PARCHMENT_DARK, 0.85))
    ink_border(pic, (2, 2, w - 2, h - 2), 92, radius=11, width=3.5)
    ink_border(pic, (10, 10, w - 10, h - 10), 93, radius=8, width=1.2, dry=0.05, colour=rgba(SEAL_DARK, 180))
    rng = random.Random(94)
    for _ in range(6):
        x = rng.uniform(30, w - 60)
        y = rng.uniform(30, h - 30)
        pic.line([(x, y), (x + rng.uniform(20, 50), y + rng.uniform(-3, 3))], rgba(INK, 20), 2)
    for cx, cy in ((22, 22), (w - 22, 22), (22, h - 22), (w - 22, h - 22)):
        icons.petal(pic, cx, cy, 8, rgba(SEAL, 180))
    return pic.final()


def inner_force_plate():
    """neili.png at scale 1.2: orb on the left, digit window in the middle (the amount is drawn at
    screen x 100, i.e. picture x 40..127), the word on the right."""
    w, h = 200, 44
    pic = Pic(w, h)
    pic.rrect((0, 0, w, h), 12, fill=rgba(INK))
    pic.rrect((1.5, 1.5, w - 1.5, h - 1.5), 11, fill=rgba(GOLD))
    pic.rrect((3.5, 3.5, w - 3.5, h - 3.5), 9, fill=rgba(NIGHT))
    pic.rrect((40, 8, 128, h - 6), 6, fill=rgba(shade(NIGHT, 0.6)))
    icons.inner_force(pic, 21, h / 2, 14)
    pic.text((163, h / 2), T("shop.chi"), 22, rgba(AMBER), stroke=1, stroke_fill=rgba(INK), max_w=60)
    return pic.final()


def darts_offer():
    """dc_2.png: four darts for 2500 inner force."""
    w, h = 140, 84
    pic = Pic(w, h)
    parchment(pic, (0, 0, w, h), 21, radius=8)
    ink_border(pic, (1, 1, w - 1, h - 1), 22, radius=8, width=2)
    for i, (x, y, a) in enumerate(((26, 26, 0.2), (50, 22, 0.6), (38, 44, 0.0), (62, 42, 0.4))):
        icons.dart(pic, x, y, 13, (196, 204, 216), angle=a)
    pic.text((104, 30), T("shop.darts_4"), 19, rgba(INK), max_w=66)
    icons.inner_force(pic, 30, 68, 8)
    pic.text((80, 68), T("shop.chi_2500"), 17, rgba(SEAL_DARK), max_w=100)
    return pic.final()


PANEL = (290, 96)
PIP_X0, PIP_DX, PIP_Y = 112, 36, 72   # pip centres in panel coordinates (y from the bottom)
SKILL_PANELS = [("dc_10.png", "afterimage"), ("dc_11.png", "stealth"), ("dc_12.png", "shield")]


def skill_panel(icon, label):
    """dc_10..12.png: icon left, five pip sockets along the top, the upgrade button sits over the
    lower middle (the game places it), the name at the lower right."""
    w, h = PANEL
    pic = Pic(w, h)
    parchment(pic, (0, 0, w, h), len(label) * 7 + len(icon), radius=10)
    ink_border(pic, (1, 1, w - 1, h - 1), len(icon), radius=10, width=2.4)
    pic.circle(32, 46, 27, fill=rgba(INK))
    pic.circle(32, 46, 25.5, fill=rgba(GOLD))
    pic.circle(32, 46, 23, fill=rgba(INDIGO))
    icons.SKILLS[icon](pic, 32, 46, 20, PARCHMENT)
    y = h - PIP_Y
    pic.rrect((PIP_X0 - 17, y - 15, PIP_X0 + 4 * PIP_DX + 17, y + 15), 14, fill=rgba(shade(PARCHMENT_DARK, 0.8)))
    for i in range(5):
        x = PIP_X0 + i * PIP_DX
        pic.circle(x, y, 12, fill=rgba(shade(PARCHMENT_DARK, 0.55)))
        pic.circle(x, y + 0.8, 10, fill=rgba(shade(PARCHMENT_DARK, 0.42)))
    pic.text((232, 64), label, 28, rgba(INK), shadow=(1, 1, (0, 0, 0, 60)), max_w=104)
    return pic.final()


PIP_COLOURS = [JADE, SKY_BLUE, AMBER, shade(SEAL, 1.2), GOLD]


def grade_pip(i):
    d = 26
    pic = Pic(d, d)
    c = d / 2
    col = PIP_COLOURS[i]
    pic.circle(c, c, c - 0.5, fill=rgba(INK))
    pic.circle(c, c, c - 2, fill=rgba(shade(col, 0.7)))
    pic.circle(c - 0.8, c - 0.8, c - 4.5, fill=rgba(col))
    icons.petal(pic, c, c, 6.5, rgba(shade(col, 1.5), 210))
    pic.ellipse((c - 6, 4, c + 3, 9), fill=(255, 255, 255, 120))
    return pic.final()


def pictures():
    out = {
        "logo1.png": logo_studio,
        "logo2.png": logo_title,
        "fengmian.png": cover_thumbnail,
        "cangku.png": storehouse,
        "xuanze_1.png": lambda: caption(T("settings.controls")),
        "xuanze_2.png": lambda: caption(T("settings.sound")),
        "loading_1.png": loading_frame,
        "loading_2.png": loading_bar,
        "ylq.png": collected_stamp,
        "shengli.png": lambda: title_banner(256, 72, T("banner.success"), 61, seal_text=T("banner.success.seal")),
        "tongguan.png": lambda: title_banner(256, 72, T("banner.all_clear"), 62, seal_text=T("banner.all_clear.seal")),
        "sl_14.png": price_caption,
        "wancheng.png": lambda: achievement_star(True),
        "weiwancheng.png": lambda: achievement_star(False),
        "erji.png": prize_panel,
        "dc_9.png": shop_background,
        "dc_1.png": lambda: title_banner(180, 64, T("shop.title"), 63, seal_text=T("shop.title.seal")),
        "neili.png": inner_force_plate,
        "dc_2.png": darts_offer,
    }
    for name in LEVEL_STYLES:
        out[name] = (lambda n=name: level_button(n))
    for total in (12, 28, 44, 63, 86):
        out[f"suo{total}.png"] = (lambda t=total: gate_lock(t))
    for met_name, missed_name, key in ACHIEVEMENTS:
        out[met_name] = (lambda k=key: achievement_banner(T(k), True))
        out[missed_name] = (lambda k=key: achievement_banner(T(k), False))
    for name, kind, amount in PRIZES:
        out[name] = (lambda k=kind, a=amount: prize_icon(k, a))
    for name, icon in SKILL_PANELS:
        out[name] = (lambda i=icon: skill_panel(i, T(f"shop.skill.{i}")))
    for i in range(5):
        out[f"dc_{13 + i}.png"] = (lambda i=i: grade_pip(i))
    return out

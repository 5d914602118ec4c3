"""Screen and menu sheets: main-menu cover and its bar, sword gleam, pop-up scroll, pause banner,
settings options, level-select map, star marks, login strip, fireworks, and the comic pages
(drawn by the pictures family, only cut here)."""
import math
import os
from PIL import Image, ImageFilter

from textures import texture, external
from . import paint as P
from . import figures as F

TAU = math.pi * 2
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _fade(img, k):
    img = img.copy()
    img.putalpha(img.getchannel("A").point(lambda v: int(v * k)))
    return img


def vertical_gradient(w, h, top, bottom):
    from PIL import ImageDraw
    img = Image.new("RGBA", (w, h))
    dr = ImageDraw.Draw(img)
    for y in range(h):
        dr.line([(0, y), (w, y)], fill=P.rgba(P.mix(top, bottom, y / max(1, h - 1))))
    return img


def parchment(w, h, seed, edge=True, base=P.PARCH, dark=P.PARCH2):
    """A parchment sheet with fibres and soft darker edges (no per-pixel loops)."""
    c = P.Canvas(w, h, ss=2)
    c.rect(0, 0, w, h, fill=base)
    r = P.rng(seed)
    fib = c.sub()
    for _ in range(int(w * h / 900)):
        x, y = r.uniform(0, w), r.uniform(0, h)
        L = r.uniform(6, 30)
        fib.line([(x, y), (x + L, y + r.uniform(-2, 2))], dark, r.uniform(0.5, 1.4))
    c.paste_layer(fib, 0.35)
    spots = c.sub()
    for _ in range(int(w * h / 6000) + 3):
        spots.ellipse(r.uniform(0, w), r.uniform(0, h), r.uniform(10, 40), r.uniform(8, 30), fill=dark)
    c.paste_layer(spots, 0.18, blur=10)
    img = c.image()
    if edge:
        shade = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        m = P.Canvas(w, h, ss=1)
        m.rect(0, 0, w, h, fill=(120, 84, 40))
        m.rect(10, 10, w - 10, h - 10, fill=(0, 0, 0, 0))
        shade = m.image().filter(ImageFilter.GaussianBlur(8))
        img.alpha_composite(_fade(shade, 0.45))
    return img


# ----------------------------------------------------------------- main-menu cover

SWORD_HAND = (575, 265)      # picture pixels (y down) of fm_2.png
SWORD_TIP = (450, 331)       # the blade passes (512, 298) = screen (512, 182), where the gleam plays


def _roof(c, x0, x1, y, depth, color, ridge):
    """A tiled roof with upturned eaves seen slightly from above."""
    w = x1 - x0
    pts = [(x0 - 18, y - 10), (x0 - 4, y), (x1 + 4, y), (x1 + 18, y - 10), (x1 - w * 0.12, y - depth),
           (x0 + w * 0.12, y - depth)]
    c.poly(pts, fill=color, outline=P.OUTLINE, width=1.2)
    for i in range(1, 12):
        t = i / 12
        xa = x0 + w * 0.12 + (w * 0.76) * t
        xb = x0 - 4 + (w + 8) * t
        c.line([(xa, y - depth + 2), (xb, y - 1)], P.darker(color, 0.25), 1.0)
    c.line([(x0 + w * 0.12, y - depth), (x1 - w * 0.12, y - depth)], ridge, 3.0)


@texture("fm_2.png", max_width=800)
def cover_background(sheet):
    W, H = 800, 480
    img = vertical_gradient(W, H, (14, 18, 34), (52, 60, 96))
    c = P.Canvas(W, H, ss=2)
    c.img.paste(img.resize((W * 2, H * 2)))
    r = P.rng(900)
    for _ in range(90):
        x, y = r.uniform(0, W), r.uniform(0, 260)
        s = r.uniform(0.5, 1.4)
        c.ellipse(x, y, s, s, fill=(230, 236, 255, 255))
    # moon
    c.glow(lambda g: g.ellipse(150, 110, 70, 70, fill=(255, 236, 190)), 30, 0.5)
    c.ellipse(150, 110, 52, 52, fill=(250, 240, 212))
    for x, y, rr in ((130, 95, 9), (170, 128, 12), (160, 84, 6)):
        c.ellipse(x, y, rr, rr, fill=(232, 222, 196))
    # distant hills
    hills = [(0, 330)] + [(x, 300 - 40 * math.sin(x / 130.0) - 20 * math.sin(x / 47.0)) for x in range(0, W + 1, 20)] + [(W, 330)]
    c.poly(hills + [(W, H), (0, H)], fill=(34, 42, 70))
    # compound: wall, roofs, lanterns
    c.rect(0, 360, W, H, fill=(40, 46, 66))
    c.rect(0, 352, W, 366, fill=(70, 74, 92), outline=P.OUTLINE, width=1)
    for x in range(0, W, 40):
        c.line([(x, 366), (x, H)], (34, 40, 58), 1)
    _roof(c, 40, 300, 300, 60, (48, 52, 74), (90, 96, 120))
    c.rect(70, 300, 270, 360, fill=(92, 66, 48), outline=P.OUTLINE, width=1)
    for x in range(90, 270, 36):
        c.rect(x, 312, x + 24, 350, fill=(240, 196, 110), outline=(60, 40, 26), width=1)
        c.line([(x + 12, 312), (x + 12, 350)], (150, 100, 50), 1)
    _roof(c, 470, 760, 350, 46, (44, 48, 70), (86, 92, 116))
    for lx in (95, 275, 500, 730):
        c.glow(lambda g: g.ellipse(lx, 380, 22, 22, fill=P.AMBER), 14, 0.6)
        c.line([(lx, 352), (lx, 368)], P.INK, 1.5)
        c.ellipse(lx, 380, 9, 12, fill=(232, 80, 50), outline=P.INK, width=1.2)
        c.ellipse(lx - 3, 376, 3, 5, fill=(255, 170, 110))
    # cherry branch from the upper right
    br = [(800, 40), (720, 70), (660, 60), (600, 95), (560, 90)]
    c.line(br, (40, 28, 30), 7)
    c.line([(720, 70), (700, 120), (680, 140)], (40, 28, 30), 4)
    c.line([(660, 60), (630, 30)], (40, 28, 30), 3)
    for _ in range(70):
        x, y = r.uniform(540, 800), r.uniform(20, 150)
        if min(math.hypot(x - px, y - py) for px, py in br + [(700, 120), (630, 30)]) < 40:
            rr = r.uniform(3, 6)
            c.poly(P.star_points(x, y, rr, rr * 0.55, 5, rot=r.uniform(0, 72)), fill=(250, 190, 210))
            c.ellipse(x, y, 1.2, 1.2, fill=(200, 80, 110))
    img = c.image()
    # the ninja on the roof, sword held low
    fig, anchor = F.render(F.NINJA, F.pose("d", None, scarf_wave=1.5, weapon_pose="none",
                                              arms={-1: (-6.0, -8.3), 1: (10.0, 2.0)}), 1.0 / 4.2)
    img.alpha_composite(fig, (int(600 - anchor[0]), int(300 - anchor[1])))
    s = P.Canvas(W, H)
    hx, hy = SWORD_HAND
    tx, ty = SWORD_TIP
    s.limb([(hx + 16, hy - 9), (hx, hy)], 6, (60, 30, 30), ow=1.5)
    s.ellipse(hx, hy, 7, 4, fill=(200, 160, 70), outline=P.OUTLINE, width=1.2)
    s.poly([(hx - 4, hy - 2), (tx, ty), (hx - 1, hy + 5)], fill=P.STEEL, outline=P.OUTLINE, width=1.2)
    s.line([(hx - 3, hy - 1), (tx + 2, ty - 1)], P.STEEL_LIGHT, 1.5)
    img.alpha_composite(s.image())
    sheet.add("cover", img, (400, 240), trim=False)


START_CENTRE = (403, 94)      # screen points of the start zone's centre
BAR_Y = 40                    # screen y of the bar's middle
HANDLE_X = (55, 320)          # the roller: open-bar zone when rolled in, close-bar zone when out


def _plaque(w, h, text, size, pressed=False):
    c = P.Canvas(w + 12, h + 12, origin=(6, 6))
    face = (170, 40, 32) if not pressed else (130, 28, 22)
    c.rect(0, 2 if pressed else 0, w, h, fill=face, outline=P.INK, width=2.5, radius=12)
    if not pressed:
        c.rect(4, 4, w - 4, h * 0.45, fill=P.lighter(face, 0.18), radius=9)
    c.rect(5, 5 + (2 if pressed else 0), w - 5, h - 5 + (2 if pressed else 0), outline=P.GOLD, width=1.2, radius=9)
    c.text(w / 2, h / 2 + (2 if pressed else 0), text, size, P.PARCH, stroke=1.5, stroke_fill=P.INK, max_w=w - 20)
    return c.image(), ((w + 12) / 2, (h + 12) / 2)


def _icon_button(label, icon, w=60, h=45):
    c = P.Canvas(w, h)
    c.rect(2, 2, w - 2, h - 2, fill=P.PARCH, outline=P.INK, width=1.5, radius=8)
    icon(c, w / 2, 17)
    c.text(w / 2, h - 9, label, 12, P.INK, max_w=w - 8)
    return c.image()


def _gear(c, x, y):
    c.poly(P.star_points(x, y, 10, 7.5, 8), fill=P.INK)
    c.ellipse(x, y, 3.5, 3.5, fill=P.PARCH)


def _info(c, x, y):
    c.ellipse(x, y, 9, 9, fill=P.INK)
    c.text(x, y + 1, "i", 13, P.PARCH)


def _question(c, x, y):
    c.ellipse(x, y, 9, 9, fill=P.SEAL)
    c.text(x, y + 1, "?", 13, P.PARCH)


@texture("fm_1.png")
def cover_parts(sheet):
    # title calligraphy
    c = P.Canvas(460, 170, origin=(230, 80))
    name = P.lang.T("title.name")
    c.glow(lambda g: g.text(0, -10, name, 88, (255, 200, 120), max_w=360), 8, 0.6)
    c.text(0, -10, name, 88, (250, 240, 220), stroke=5, stroke_fill=P.INK, max_w=360)
    c.rect(182, -62, 228, -16, fill=P.SEAL, radius=5)
    c.seal_mark(205, -39, P.lang.T("title.seal"), 32, P.PARCH)
    if not P.lang.english():  # the English title already says it
        c.text(0, 62, "S I L E N T   P E T A L", 22, P.AMBER_LIGHT, stroke=2, stroke_fill=P.INK)
    sheet.add("title", c.image(), (230, 80))
    img, a = _plaque(166, 56, P.lang.T("menu.start"), 30)
    sheet.add("start", img, a)
    img, a = _plaque(166, 56, P.lang.T("menu.start"), 30, pressed=True)
    sheet.add("start_down", img, a)
    # the bar: a wooden strip with three icons, rolled out from the roller on the left
    W, Hh = 350, 58
    c = P.Canvas(W, Hh + 4)
    c.rect(0, 2, W, Hh + 2, fill=P.WOOD, outline=P.INK, width=2, radius=6)
    c.rect(4, 6, W - 4, 18, fill=P.WOOD_LIGHT, radius=4)
    for x in range(20, W, 26):
        c.line([(x, 8), (x + 8, Hh - 4)], P.WOOD_DARK, 1)
    strip = c.image()
    # icon centres: the zones' centres in screen x minus the bar's left edge (20)
    # widths: the menu's touch zones
    for (key, icon, cx, w) in (("menu.settings", _gear, 56 - 20, 60), ("menu.about", _info, 148 - 20, 60),
                               ("menu.help", _question, 246 - 20, 70)):
        ic = _icon_button(P.lang.T(key), icon, w)
        strip.alpha_composite(ic, (int(cx - ic.size[0] / 2), int(Hh / 2 + 2 - ic.size[1] / 2 + 2)))
    sheet.add("bar", strip, (0, (Hh + 4) / 2), trim=False)
    steps = 8
    for i in range(steps):
        t = (i + 1) / steps
        w = max(8, int(round((HANDLE_X[1] - HANDLE_X[0]) * t)) + 35)
        sheet.alias(f"bar_{i}", "bar", (0, 0, w, Hh + 4), (0, (Hh + 4) / 2))
    # roller knob: "open" arrow and "close" arrow
    for name, arrow in (("roller_open", ">"), ("roller_close", "<")):
        c = P.Canvas(56, 56, origin=(28, 28))
        c.ellipse(0, 0, 24, 24, fill=P.WOOD_DARK, outline=P.INK, width=2)
        c.ellipse(0, 0, 18, 18, fill=P.GOLD, outline=P.INK, width=1.2)
        c.ellipse(-5, -6, 7, 5, fill=P.lighter(P.GOLD, 0.4))
        c.text(0, 1, arrow, 26, P.INK)
        sheet.add(name, c.image(), (28, 28))


@texture("daoguang.png")
def gleam_sheet(sheet):
    dx, dy = SWORD_TIP[0] - SWORD_HAND[0], SWORD_TIP[1] - SWORD_HAND[1]
    ang = math.degrees(math.atan2(dy, dx))
    c = P.Canvas(120, 40, origin=(60, 20))
    c.glow(lambda g: g.poly([(-40, 0), (0, -5), (40, 0), (0, 5)], fill=(200, 230, 255)), 4, 0.8)
    c.poly([(-36, 0), (0, -2.4), (36, 0), (0, 2.4)], fill=(255, 255, 255))
    streak = c.image().rotate(-ang, resample=Image.Resampling.BICUBIC, expand=True)
    sheet.add("streak", streak, (streak.size[0] / 2, streak.size[1] / 2))
    for k, s in enumerate((10, 16, 8)):
        c = P.Canvas(60, 60, origin=(30, 30))
        c.glow(lambda g: g.ellipse(0, 0, s * 0.8, s * 0.8, fill=(220, 240, 255)), 4, 0.8)
        c.poly(P.star_points(0, 0, s, s * 0.18, 4, rot=-90 + 20), fill=(255, 255, 255))
        sheet.add(f"star_{k}", c.image(), (30, 30))


# ----------------------------------------------------------------- pop-up scroll

# action: (paper width, paper height, paper centre y below the scroll's point), picture units
SCROLLS = {1: (700, 330, 10), 2: (460, 230, 10), 3: (600, 380, 0), 4: (480, 340, 10),
           5: (700, 340, 0), 7: (660, 320, 10), 8: (520, 380, 15)}
SCROLL_STEPS = 12
PAPER_W, PAPER_H = 720, 390
ROD_W = 26


def scroll_width(action, i):
    w, h, cy = SCROLLS[action]
    t = 1 - (1 - i / (SCROLL_STEPS - 1)) ** 2
    return int(round(24 + (w - 24) * t))


@texture("juanzhou.png")
def scroll_sheet(sheet):
    sheet.add("paper", parchment(PAPER_W, PAPER_H, 77), (0, 0), trim=False)
    c = P.Canvas(PAPER_W, 16)
    c.rect(0, 0, PAPER_W, 16, fill=(120, 40, 34))
    c.line([(0, 3), (PAPER_W, 3)], P.GOLD, 1.5)
    c.line([(0, 13), (PAPER_W, 13)], P.GOLD, 1.5)
    for x in range(0, PAPER_W, 24):
        c.poly([(x + 6, 8), (x + 12, 5), (x + 18, 8), (x + 12, 11)], fill=P.GOLD)
    sheet.add("border", c.image(), (0, 0), trim=False)
    c = P.Canvas(ROD_W, PAPER_H + 40)
    c.rect(2, 0, ROD_W - 2, PAPER_H + 40, fill=P.WOOD, outline=P.INK, width=1.5, radius=6)
    c.rect(5, 0, 11, PAPER_H + 40, fill=P.WOOD_LIGHT, radius=3)
    c.line([(ROD_W - 7, 0), (ROD_W - 7, PAPER_H + 40)], P.WOOD_DARK, 2)
    sheet.add("rod", c.image(), (0, 0), trim=False)
    c = P.Canvas(ROD_W + 14, 20, origin=((ROD_W + 14) / 2, 10))
    c.rect(-(ROD_W + 10) / 2, -8, (ROD_W + 10) / 2, 8, fill=P.INK, radius=5)
    c.rect(-(ROD_W + 6) / 2, -5, (ROD_W + 6) / 2, 5, fill=P.GOLD, radius=3)
    c.ellipse(-6, -2, 5, 1.5, fill=P.lighter(P.GOLD, 0.4))
    sheet.add("cap", c.image(), ((ROD_W + 14) / 2, 10))
    for action, (w, h, cy) in sorted(SCROLLS.items()):
        for i in range(SCROLL_STEPS):
            pw = scroll_width(action, i)
            x0 = (PAPER_W - pw) // 2
            y0 = (PAPER_H - h) // 2
            sheet.alias(f"paper_{action}_{i}", "paper", (x0, y0, pw, h), (pw / 2, h / 2))
            sheet.alias(f"border_{action}_{i}", "border", (x0, 0, pw, 16), (pw / 2, 8))
        sheet.alias(f"rod_{action}", "rod", (0, 0, ROD_W, h + 24), (ROD_W / 2, (h + 24) / 2))


# ----------------------------------------------------------------- pause banner

PAUSE_W, PAUSE_H, PAUSE_STEPS = 360, 96, 10


def pause_width(i):
    t = 1 - (1 - i / (PAUSE_STEPS - 1)) ** 2
    return int(round(20 + (PAUSE_W - 20) * t))


@texture("zanting.png")
def pause_sheet(sheet):
    c = P.Canvas(PAUSE_W, PAUSE_H)
    c.img.paste(parchment(PAUSE_W, PAUSE_H, 33, edge=False).resize((PAUSE_W * 3, PAUSE_H * 3)))
    c.rect(0, 0, PAUSE_W, 10, fill=(120, 40, 34))
    c.rect(0, PAUSE_H - 10, PAUSE_W, PAUSE_H, fill=(120, 40, 34))
    c.line([(0, 8), (PAUSE_W, 8)], P.GOLD, 1.5)
    c.line([(0, PAUSE_H - 8), (PAUSE_W, PAUSE_H - 8)], P.GOLD, 1.5)
    sheet.add("plank", c.image(), (0, 0), trim=False)
    for i in range(PAUSE_STEPS):
        w = pause_width(i)
        sheet.alias(f"plank_{i}", "plank", ((PAUSE_W - w) // 2, 0, w, PAUSE_H), (w / 2, PAUSE_H / 2))
    c = P.Canvas(22, PAUSE_H + 24, origin=(11, 0))
    c.rect(-9, 0, 9, PAUSE_H + 24, fill=P.WOOD, outline=P.INK, width=1.5, radius=5)
    c.rect(-6, 2, -2, PAUSE_H + 22, fill=P.WOOD_LIGHT, radius=2)
    c.rect(-11, 0, 11, 7, fill=P.GOLD, outline=P.INK, width=1, radius=3)
    c.rect(-11, PAUSE_H + 17, 11, PAUSE_H + 24, fill=P.GOLD, outline=P.INK, width=1, radius=3)
    sheet.add("roller", c.image(), (11, (PAUSE_H + 24) / 2))
    c = P.Canvas(220, 110, origin=(110, 55))
    title = P.lang.T("pause.title")
    c.glow(lambda g: g.text(0, 0, title, 72, (255, 220, 150), max_w=150), 6, 0.6)
    c.text(0, 0, title, 72, P.PARCH, stroke=4, stroke_fill=P.INK, max_w=150)
    c.rect(80, -30, 108, -2, fill=P.SEAL, radius=4)
    c.seal_mark(94, -16, P.lang.T("pause.seal"), 19, P.PARCH)
    sheet.add("title", c.image(), (110, 55))


# ----------------------------------------------------------------- settings options

OPTION_W, OPTION_H = 150, 100


def _icon_tap(c, x, y):
    c.ring(x + 2, y - 8, 9, 5, P.SEAL, 1.5)
    c.limb([(x + 2, y + 12), (x + 2, y - 6)], 6, (250, 224, 196), outline=P.INK, ow=1.2)
    c.poly([(x - 6, y + 6), (x + 10, y + 5), (x + 12, y + 18), (x - 5, y + 20)], fill=(250, 224, 196), outline=P.INK, width=1.2)


def _icon_stick(c, x, y):
    c.ellipse(x, y + 4, 17, 11, fill=(90, 96, 110), outline=P.INK, width=1.5)
    c.limb([(x, y + 4), (x + 5, y - 10)], 4, P.INK)
    c.ellipse(x + 5, y - 12, 6, 6, fill=P.SEAL, outline=P.INK, width=1.2)


def _speaker(c, x, y):
    c.poly([(x - 14, y - 5), (x - 7, y - 5), (x + 2, y - 13), (x + 2, y + 13), (x - 7, y + 5), (x - 14, y + 5)],
           fill=P.INK)


def _icon_on(c, x, y):
    _speaker(c, x - 4, y)
    for k in range(3):
        c.line(P.arc_points(x, y, 6 + k * 5, 6 + k * 5, -45, 45, 8), P.INK, 2)


def _icon_off(c, x, y):
    _speaker(c, x - 4, y)
    c.line([(x + 4, y - 8), (x + 16, y + 8)], P.SEAL, 3)
    c.line([(x + 16, y - 8), (x + 4, y + 8)], P.SEAL, 3)


def _option_sheet(sheet, label, icon):
    W, H = OPTION_W, OPTION_H
    for state in range(4):       # 0 not chosen; 1..3 chosen, glow rising and falling
        c = P.Canvas(W + 24, H + 24, origin=(12 + W / 2, 12 + H / 2))
        chosen = state > 0
        if chosen:
            k = (0.45, 0.75, 1.0)[state - 1]
            c.glow(lambda g: g.rect(-W / 2, -H / 2, W / 2, H / 2, fill=P.AMBER, radius=14), 6, k)
        c.rect(-W / 2 + 2, -H / 2 + 2, W / 2 - 2, H / 2 - 2, fill=P.PARCH if chosen else P.PARCH2,
               outline=P.SEAL if chosen else P.INK, width=3 if chosen else 2, radius=12)
        icon(c, -28, -4)
        # the option not chosen is quieter, yet still reads on its darker paper (4.5:1 or better)
        c.text(28, -4, label, 30, P.INK if chosen else (78, 64, 46), max_w=W / 2 - 14)  # clear of the icon
        if chosen:
            c.rect(W / 2 - 32, H / 2 - 32, W / 2 - 8, H / 2 - 8, fill=P.SEAL, radius=4)
            c.line([(W / 2 - 27, H / 2 - 20), (W / 2 - 21, H / 2 - 14), (W / 2 - 12, H / 2 - 27)], P.PARCH, 2.5)
        else:
            c.rect(W / 2 - 32, H / 2 - 32, W / 2 - 8, H / 2 - 8, outline=(100, 86, 66), width=1.5, radius=4)
        sheet.add(f"opt_{state}", c.image(), (12 + W / 2, 12 + H / 2))


for _name, _key, _icon in (("an_dianji.png", "option.tap", _icon_tap), ("an_yaogan.png", "option.joystick", _icon_stick),
                           ("an_kaiyin.png", "option.on", _icon_on), ("an_guanyin.png", "option.off", _icon_off)):
    texture(_name)(lambda sheet, k=_key, i=_icon: _option_sheet(sheet, P.lang.T(k), i))


# ----------------------------------------------------------------- level-select map

def level_markers():
    path = os.path.join(HERE, "level_markers.txt")
    pts = []
    with open(path, encoding="utf-8") as fh:
        for line in fh:
            line = line.strip()
            if line:
                x, y = line.split(",")
                pts.append((int(x), int(y)))
    if len(pts) != 30:
        raise ValueError(f"{path}: expected 30 marker points, got {len(pts)}")
    return pts


BUTTON = 60                                    # level buttons are about 60 points square


def marker_centre(n):
    """Picture pixels (y down) of the middle of level n's button on the 800 x 480 map."""
    x, y = level_markers()[n - 1]
    return (x + BUTTON / 2, 480 - y + BUTTON / 2)


ROWS = [range(1, 7), range(7, 13), range(13, 19), range(19, 25), range(25, 31)]


def _path_points(a, b):
    """A gently curving dotted road between two marker centres."""
    (x0, y0), (x1, y1) = a, b
    pts = []
    for i in range(41):
        t = i / 40
        # sag below the straight line (picture y grows downwards): the number plaques sit above
        # it at the upper left of each platform
        bend = math.sin(t * math.pi) * 10
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + bend
        # the road runs between the platforms, never over them
        if max(abs(x - x0), abs(y - y0)) > 35 and max(abs(x - x1), abs(y - y1)) > 35:
            pts.append((x, y))
    if len(pts) < 2:
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        pts = [(mx - 1, my), (mx + 1, my)]
    return pts


def _dashes(c, pts, color, width, every=3):
    for i in range(0, len(pts) - 1, every):
        c.line(pts[i:i + 2], color, width)


@texture("damap.png")
def map_sheet(sheet):
    W, H = 800, 480
    base = P.Canvas(W, H, ss=2)
    base.img.paste(parchment(W, H, 5).resize((W * 2, H * 2)))
    r = P.rng(321)
    # terrain in ink wash: mountains, river, forests, the walled compounds of each region
    ink = base.sub()
    for _ in range(14):
        x, y = r.uniform(0, W), r.uniform(0, H)
        ink.poly([(x - 40, y + 16), (x - 8, y - 30), (x + 4, y - 20), (x + 40, y + 16)], fill=(120, 100, 70))
    base.paste_layer(ink, 0.28, blur=2)
    river = [(0, 140), (120, 170), (260, 150), (400, 200), (560, 190), (700, 240), (800, 230)]
    base.line(river, (120, 150, 170), 14)
    base.line(river, (160, 190, 205), 6)
    for _ in range(60):
        x, y = r.uniform(0, W), r.uniform(0, H)
        base.ellipse(x, y, 6, 5, fill=(110, 126, 80))
        base.ellipse(x - 2, y - 2, 3, 2, fill=(140, 156, 100))
    # the whole road, unopened: faint ink dashes
    for n in range(1, 30):
        _dashes(base, _path_points(marker_centre(n), marker_centre(n + 1)), (150, 126, 92), 2.2)
    for n in range(1, 31):
        x, y = marker_centre(n)
        _number_plaque(base, x, y, n)
        base.rect(x - 32, y - 32, x + 32, y + 32, fill=(200, 180, 136), outline=(140, 112, 76), width=1.5, radius=10)
    base.rect(8, 8, W - 8, H - 8, outline=P.INK, width=2.5, radius=6)
    base.rect(14, 14, W - 14, H - 14, outline=P.SEAL, width=1.2, radius=4)
    sheet.add("map", base.image(), (400, 240), trim=False)
    # lit road segments (segment n joins level n to n + 1) and lit level platforms
    for n in range(1, 30):
        a, b = marker_centre(n), marker_centre(n + 1)
        pts = _path_points(a, b)
        x0 = int(min(p[0] for p in pts)) - 6
        y0 = int(min(p[1] for p in pts)) - 6
        w = int(max(p[0] for p in pts)) - x0 + 7
        h = int(max(p[1] for p in pts)) - y0 + 7
        bx, by = b
        x0, y0 = min(x0, int(bx) - 46), min(y0, int(by) - 46)
        w = max(x0 + w, int(bx) + 46) - x0
        h = max(y0 + h, int(by) + 46) - y0
        c = P.Canvas(w, h, origin=(-x0, -y0))
        c.glow(lambda g: g.line(pts, P.AMBER, 7), 2, 0.6)
        c.line(pts, P.SEAL, 3.2)
        _dashes(c, pts, P.AMBER_LIGHT, 1.2, 2)
        _lit_platform(c, bx, by, 0)
        sheet.add(f"road_{n}", c.image(), (-x0, -y0), trim=False)
        # partial roads, for the reveal: cropped from the start end
        for k in range(1, 6):
            t = k / 6
            (sx, sy), (ex, ey) = pts[0], pts[-1]
            cx = sx + (ex - sx) * t
            cy = sy + (ey - sy) * t
            bx0 = int(min(sx, cx)) - x0 - 6
            by0 = int(min(sy, cy)) - y0 - 16
            bx1 = int(max(sx, cx)) - x0 + 6
            by1 = int(max(sy, cy)) - y0 + 16
            bx0, by0 = max(0, bx0), max(0, by0)
            sheet.alias(f"road_{n}_{k}", f"road_{n}", (bx0, by0, max(1, bx1 - bx0), max(1, by1 - by0)),
                        (-x0 - bx0, -y0 - by0))
    for k in range(3):
        c = P.Canvas(100, 100, origin=(50, 50))
        _lit_platform(c, 0, 0, k)
        sheet.add(f"lit_{k}", c.image(), (50, 50))


PLAQUE_W, PLAQUE_H = 26, 24     # the part of the tab outside the platform


def _number_plaque(c, x, y, n):
    """The level's number on a seal-red tab fixed to the upper left of its platform (x, y its
    centre): outside the button, which covers the platform's top, and outside the lock and the
    stars, which hang over and below it, so every number reads on the map whatever is open."""
    right, top = x - 32, y - 32          # the platform's left edge and top
    c.rect(right - PLAQUE_W, top, right + 10, top + PLAQUE_H, fill=P.SEAL, outline=P.INK, width=1.5, radius=6)
    c.text(right - PLAQUE_W / 2, top + PLAQUE_H / 2, str(n), 17, (255, 246, 226), anchor="mm")


def _lit_platform(c, x, y, k):
    c.glow(lambda g: g.rect(x - 34, y - 34, x + 34, y + 34, fill=P.AMBER, radius=12), 3 + 3 * k, 0.45 + 0.2 * k)
    c.rect(x - 32, y - 32, x + 32, y + 32, fill=(236, 204, 140), outline=P.SEAL, width=2, radius=10)
    c.rect(x - 28, y - 28, x + 28, y + 28, outline=P.GOLD, width=1.2, radius=8)


# ----------------------------------------------------------------- star marks

@texture("xing.png")
def stars_sheet(sheet):
    def star(fill, outline, size, glow=0.0):
        c = P.Canvas(int(size * 3), int(size * 3), origin=(size * 1.5, size * 1.5))
        if glow:
            c.glow(lambda g: g.poly(P.star_points(0, 0, size * 1.2, size * 0.55), fill=(255, 220, 120)), size * 0.3, glow)
        c.poly(P.star_points(0, 0, size, size * 0.45), fill=fill, outline=outline, width=1.0)
        if fill != (0, 0, 0, 0):
            c.poly(P.star_points(-size * 0.12, -size * 0.12, size * 0.5, size * 0.22), fill=P.lighter(fill, 0.45))
        return c.image(), (size * 1.5, size * 1.5)
    img, a = star((96, 84, 70), (40, 32, 26), 8.0)
    sheet.add("empty", img, a)
    img, a = star((250, 196, 60), P.INK, 8.0)
    sheet.add("full", img, a)
    img, a = star((255, 220, 90), P.INK, 8.0, glow=0.9)
    sheet.add("flash", img, a)
    c = P.Canvas(40, 40, origin=(20, 20))
    c.poly(P.star_points(0, 0, 14, 2.5, 4), fill=(255, 255, 230))
    sheet.add("twinkle", c.image(), (20, 20))


# ----------------------------------------------------------------- daily login strip

DAY_X = (-210, -105, 0, 105, 210)
REWARDS = (50, 100, 200, 300, 500)


@texture("UI_denglu.png")
def login_sheet(sheet):
    W, H = 560, 170
    c = P.Canvas(W, H, origin=(W / 2, H / 2))
    c.rect(-W / 2 + 4, -H / 2 + 4, W / 2 - 4, H / 2 - 4, fill=(120, 40, 34), outline=P.INK, width=2.5, radius=14)
    c.rect(-W / 2 + 10, -H / 2 + 10, W / 2 - 10, H / 2 - 10, outline=P.GOLD, width=1.5, radius=10)
    for d, x in enumerate(DAY_X):
        c.rect(x - 46, -66, x + 46, 66, fill=P.PARCH, outline=P.INK, width=1.5, radius=8)
        c.rect(x - 46, -66, x + 46, -40, fill=P.PARCH2, radius=8)
        c.text(x, -52, P.lang.T("login.day", n=d + 1), 17, P.INK, max_w=88)
        for k in range(min(d + 1, 4)):
            cx, cy = x - 3 * k + 4, 6 - 5 * k
            c.ellipse(cx, cy, 15, 10, fill=P.GOLD, outline=P.INK, width=1.2)
            c.ellipse(cx, cy, 6, 4, fill=(200, 140, 40))
        c.text(x, 48, P.lang.T("login.chi", n=REWARDS[d]), 16, P.SEAL, max_w=88)
    sheet.add("strip", c.image(), (W / 2, H / 2))
    for k in range(3):
        c = P.Canvas(120, 160, origin=(60, 80))
        c.glow(lambda g: g.rect(-48, -68, 48, 68, outline=P.AMBER, width=6, radius=10), 4 + 2 * k, 0.6 + 0.2 * k)
        c.rect(-48, -68, 48, 68, outline=(255, 226, 120), width=3, radius=10)
        sheet.add(f"glow_{k}", c.image(), (60, 80))


# ----------------------------------------------------------------- fireworks

@texture("lihua.png")
def fireworks_sheet(sheet):
    colors = {"red": (255, 110, 90), "gold": (255, 214, 100), "blue": (140, 200, 255)}
    for name, col in colors.items():
        r = P.rng(len(name) * 7)
        rays = [(r.uniform(0, TAU), r.uniform(0.8, 1.0)) for _ in range(22)]
        for k in range(5):
            t = (k + 1) / 5
            c = P.Canvas(200, 200, origin=(100, 100))
            layer = c.sub()
            heads = []
            for a, sp in rays:
                d = 80 * sp * (1 - (1 - t) ** 2)
                x, y = math.cos(a) * d, math.sin(a) * d + 12 * t * t
                x2, y2 = math.cos(a) * d * 0.7, math.sin(a) * d * 0.7 + 10 * t * t
                layer.line([(x2, y2), (x, y)], col, 2.2 * (1.1 - t * 0.5))
                heads.append((x, y))
            c.paste_layer(layer, 1.0 - 0.55 * t)
            for x, y in heads:
                c.ellipse(x, y, 2.2 * (1 - 0.5 * t), 2.2 * (1 - 0.5 * t), fill=P.lighter(col, 0.5))
            if k == 0:
                c.glow(lambda g: g.ellipse(0, 0, 20, 20, fill=col), 8, 0.9)
            sheet.add(f"{name}_{k}", c.image(), (100, 100))
    c = P.Canvas(12, 40, origin=(6, 4))
    c.line([(0, 0), (0, 34)], (255, 230, 170), 2)
    sheet.add("trail", _fade(c.image(), 0.8), (6, 4))


# ----------------------------------------------------------------- comic pages (not drawn here)

external_pages = [(f"GS1_{i}.png", [("page", (0, 0, 800, 480), (400, 240))]) for i in range(1, 22)]
for _n, _cells in external_pages:
    external(_n, _cells)

"""Icon painters. Each takes (pic, cx, cy, r, colour) and paints inside the circle of radius r.

The five skills keep one symbol everywhere (HUD buttons, shop panels, prize icons):
afterimage = a running figure trailing copies, stealth = a figure fading into dots,
shield = a round shield with a petal boss, thunder strike = a forked bolt, dart = a
four-pointed throwing star.
"""
import math

from paint import (AMBER, GOLD, INK, NIGHT, PARCHMENT, SCARF, SEAL, SKY_BLUE, WHITE, JADE, mix, rgba, shade)


def _rot(points, cx, cy, angle):
    ca, sa = math.cos(angle), math.sin(angle)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in points]


# -- figures -----------------------------------------------------------------------------------------

POSES = {
    # joints relative to the hip, in body heights (y down): neck, head, hands, knees, feet
    "stand": dict(neck=(0, -0.42), head=(0, -0.55), lh=(-0.14, -0.12), rh=(0.14, -0.12),
                  le=(-0.1, -0.28), re=(0.1, -0.28), lk=(-0.06, 0.2), rk=(0.06, 0.2),
                  lf=(-0.08, 0.42), rf=(0.08, 0.42)),
    "run": dict(neck=(0.1, -0.4), head=(0.15, -0.52), le=(-0.12, -0.26), lh=(-0.24, -0.16),
                re=(0.22, -0.28), rh=(0.3, -0.38), lk=(0.2, 0.12), lf=(0.16, 0.36),
                rk=(-0.12, 0.16), rf=(-0.3, 0.28)),
    "crouch": dict(neck=(0.14, -0.3), head=(0.22, -0.4), le=(0.22, -0.14), lh=(0.3, -0.02),
                   re=(0.0, -0.14), rh=(-0.05, 0.02), lk=(0.22, 0.06), lf=(0.14, 0.2),
                   rk=(-0.18, 0.1), rf=(-0.26, 0.2)),
    "leap": dict(neck=(0.18, -0.36), head=(0.26, -0.46), le=(0.34, -0.32), lh=(0.46, -0.3),
                 re=(-0.02, -0.34), rh=(-0.16, -0.44), lk=(0.2, 0.08), lf=(0.0, 0.14),
                 rk=(-0.18, 0.12), rf=(-0.36, 0.06)),
    "strike": dict(neck=(0.12, -0.38), head=(0.18, -0.5), le=(0.28, -0.36), lh=(0.44, -0.48),
                   re=(-0.1, -0.3), rh=(-0.2, -0.2), lk=(0.2, 0.16), lf=(0.3, 0.4),
                   rk=(-0.14, 0.18), rf=(-0.26, 0.4)),
}


def joint(pose, key, x, y, height, flip=False):
    """Where a figure's joint lands (so callers can add hats, weapons, rings)."""
    dx, dy = POSES[pose][key]
    return (x + (-1 if flip else 1) * dx * height, y + dy * height)


def figure(pic, x, y, height, pose="stand", body=(24, 24, 34), scarf=SCARF, flip=False, alpha=255,
           blade=False, outline=None):
    """A slim ninja silhouette with a red scarf; (x, y) is the hip."""
    p = POSES[pose]
    sx = -1 if flip else 1

    def at(key):
        dx, dy = p[key]
        return (x + sx * dx * height, y + dy * height)

    col = rgba(body, alpha)
    limb = height * 0.075
    if outline is not None:
        for a, b, c in (("neck", "le", "lh"), ("neck", "re", "rh")):
            pic.line([at(a), at(b), at(c)], rgba(outline, alpha), limb + 2)
        pic.line([(x, y), at("lk"), at("lf")], rgba(outline, alpha), limb * 1.2 + 2)
        pic.line([(x, y), at("rk"), at("rf")], rgba(outline, alpha), limb * 1.2 + 2)
        pic.line([(x, y), at("neck")], rgba(outline, alpha), height * 0.16 + 2)
        hx, hy = at("head")
        pic.circle(hx, hy, height * 0.1 + 1, fill=rgba(outline, alpha))
    # back limbs slightly lighter for depth
    back = rgba(shade(body, 1.15), alpha)
    pic.line([at("neck"), at("re"), at("rh")], back, limb)
    pic.line([(x, y), at("rk"), at("rf")], back, limb * 1.2)
    if blade:
        hx, hy = at("lh")
        ang = math.atan2(at("lh")[1] - at("le")[1], at("lh")[0] - at("le")[0])
        tip = (hx + math.cos(ang) * height * 0.5, hy + math.sin(ang) * height * 0.5)
        pic.line([(hx, hy), tip], rgba((220, 228, 236), alpha), max(1.0, height * 0.025))
    # torso
    nx, ny = at("neck")
    pic.line([(x, y), (nx, ny)], col, height * 0.16)
    pic.line([(x, y), at("lk"), at("lf")], col, limb * 1.2)
    pic.line([at("neck"), at("le"), at("lh")], col, limb)
    hx, hy = at("head")
    pic.circle(hx, hy, height * 0.1, fill=col)
    # scarf: knot at the neck, two tails streaming back
    back_dir = -sx
    k = (nx + sx * height * 0.02, ny + height * 0.02)
    wave = height * 0.06
    tail1 = [k, (k[0] + back_dir * height * 0.18, k[1] - wave), (k[0] + back_dir * height * 0.34, k[1] + wave * 0.2),
             (k[0] + back_dir * height * 0.42, k[1] - wave * 0.6)]
    pic.line(tail1, rgba(scarf, alpha), height * 0.05)
    tail2 = [k, (k[0] + back_dir * height * 0.14, k[1] + wave * 0.8), (k[0] + back_dir * height * 0.28, k[1] + wave * 0.2)]
    pic.line(tail2, rgba(shade(scarf, 0.8), alpha), height * 0.04)
    pic.line([(hx - height * 0.09, hy + height * 0.06), (hx + height * 0.09, hy + height * 0.06)],
             rgba(scarf, alpha), height * 0.05)
    # eye slit
    pic.line([(hx + sx * height * 0.01, hy - height * 0.01), (hx + sx * height * 0.08, hy - height * 0.015)],
             rgba((236, 224, 200), alpha), max(0.6, height * 0.018))


# -- skills --------------------------------------------------------------------------------------

def afterimage(pic, cx, cy, r, col):
    for i, a in ((2, 70), (1, 130)):
        figure(pic, cx - r * 0.26 * i + r * 0.1, cy + r * 0.12, r * 1.25, "run", body=col, scarf=col, alpha=a)
    for i in range(3):
        yy = cy - r * 0.3 + i * r * 0.3
        pic.line([(cx - r * 0.95, yy), (cx - r * 0.55, yy)], rgba(col, 150), r * 0.07)
    figure(pic, cx + r * 0.12, cy + r * 0.12, r * 1.25, "run", body=col, scarf=SCARF)


def stealth(pic, cx, cy, r, col):
    # a hooded bust whose right side dissolves into drifting dots
    from paint import Pic as _Pic
    from PIL import Image, ImageChops
    bust = _Pic(pic.w, pic.h, pic.ss)
    bust.circle(cx - r * 0.12, cy - r * 0.3, r * 0.36, fill=rgba(col))
    bust.poly([(cx - r * 0.75, cy + r * 0.75), (cx - r * 0.62, cy + r * 0.12), (cx - r * 0.12, cy - r * 0.05),
               (cx + r * 0.38, cy + r * 0.12), (cx + r * 0.5, cy + r * 0.75)], fill=rgba(col))
    bust.rrect((cx - r * 0.4, cy - r * 0.4, cx + r * 0.16, cy - r * 0.22), r * 0.08, fill=rgba(NIGHT))
    bust.line([(cx - r * 0.3, cy - r * 0.31), (cx + r * 0.06, cy - r * 0.33)], rgba(SKY_BLUE), r * 0.08)
    bust.line([(cx - r * 0.45, cy - r * 0.02), (cx + r * 0.2, cy - r * 0.02)], rgba(SCARF), r * 0.12)
    x0, x1 = bust.s(cx - r * 0.5), bust.s(cx + r * 0.5)
    ramp = Image.new("L", bust.img.size, 255)
    px = ramp.load()
    for x in range(max(0, x0), bust.img.size[0]):
        v = 255 - int(215 * min(1.0, (x - x0) / max(1, x1 - x0)))
        for y in range(bust.img.size[1]):
            px[x, y] = v
    bust.img.putalpha(ImageChops.multiply(bust.img.getchannel("A"), ramp))
    pic.over(bust.img)
    for i, (dx, dy, rad) in enumerate(((0.45, -0.35, 0.08), (0.62, -0.1, 0.07), (0.55, 0.25, 0.075),
                                       (0.75, 0.42, 0.06), (0.8, -0.3, 0.05), (0.9, 0.1, 0.045))):
        pic.circle(cx + r * dx, cy + r * dy, r * rad, fill=rgba(col, 200 - i * 25))


def shield(pic, cx, cy, r, col):
    pts = [(cx, cy - r * 0.85), (cx + r * 0.7, cy - r * 0.55), (cx + r * 0.62, cy + r * 0.2),
           (cx, cy + r * 0.88), (cx - r * 0.62, cy + r * 0.2), (cx - r * 0.7, cy - r * 0.55)]
    pic.poly(pts, fill=rgba(col))
    inner = [(cx + (x - cx) * 0.72, cy + (y - cy) * 0.72) for x, y in pts]
    pic.poly(inner, fill=rgba(shade(JADE, 0.9)))
    pic.poly([(cx, cy - r * 0.61), (cx + r * 0.5, cy - r * 0.4), (cx + r * 0.45, cy + r * 0.14), (cx, cy + r * 0.63)],
             fill=rgba(shade(JADE, 0.7)))
    petal(pic, cx, cy - r * 0.02, r * 0.32, rgba(col))


def petal(pic, cx, cy, r, fill):
    """Five-petal blossom (the game's emblem)."""
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        px, py = cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.55
        pic.circle(px, py, r * 0.48, fill=fill)
    pic.circle(cx, cy, r * 0.28, fill=rgba(AMBER))


def thunder(pic, cx, cy, r, col):
    bolt = [(cx + r * 0.2, cy - r * 0.9), (cx - r * 0.42, cy + r * 0.08), (cx - r * 0.02, cy + r * 0.08),
            (cx - r * 0.25, cy + r * 0.92), (cx + r * 0.48, cy - r * 0.18), (cx + r * 0.06, cy - r * 0.18),
            (cx + r * 0.38, cy - r * 0.9)]
    pic.poly(bolt, fill=rgba(AMBER, 200), blur=r * 0.12)
    pic.poly(bolt, fill=rgba(col))
    inner = [(cx + (x - cx) * 0.55, cy + (y - cy) * 0.82) for x, y in bolt]
    pic.poly(inner, fill=rgba(WHITE))
    for a0 in (200, 330):
        pic.arc((cx - r * 0.85, cy - r * 0.85, cx + r * 0.85, cy + r * 0.85), a0, a0 + 30, rgba(AMBER, 200), r * 0.07)


def dart(pic, cx, cy, r, col, angle=0.3):
    pts = []
    for i in range(8):
        a = angle + i * math.pi / 4
        rad = r * (0.92 if i % 2 == 0 else 0.26)
        pts.append((cx + math.cos(a) * rad, cy + math.sin(a) * rad))
    pic.poly(pts, fill=rgba(shade(col, 0.6)))
    # bevel: lighter half of each blade
    for i in range(0, 8, 2):
        a = angle + i * math.pi / 4
        tip = (cx + math.cos(a) * r * 0.92, cy + math.sin(a) * r * 0.92)
        side = (cx + math.cos(a + math.pi / 4) * r * 0.26, cy + math.sin(a + math.pi / 4) * r * 0.26)
        pic.poly([(cx, cy), tip, side], fill=rgba(col))
    pic.circle(cx, cy, r * 0.15, fill=rgba(NIGHT))
    pic.circle(cx, cy, r * 0.15, outline=rgba(shade(col, 1.3)), width=r * 0.04)


SKILLS = {"afterimage": afterimage, "stealth": stealth, "shield": shield, "thunder": thunder, "dart": dart}


# -- other symbols ---------------------------------------------------------------------------------

def inner_force(pic, cx, cy, r, col=AMBER):
    """Inner force (neili): a glowing orb with a swirl."""
    pic.circle(cx, cy, r * 0.95, fill=rgba(col, 120), blur=r * 0.18)
    pic.circle(cx, cy, r * 0.78, fill=rgba(shade(col, 0.75)))
    pic.circle(cx - r * 0.1, cy - r * 0.1, r * 0.6, fill=rgba(col))
    pic.arc((cx - r * 0.5, cy - r * 0.5, cx + r * 0.5, cy + r * 0.5), 120, 300, rgba(WHITE, 220), r * 0.12)
    pic.arc((cx - r * 0.28, cy - r * 0.28, cx + r * 0.28, cy + r * 0.28), 300, 480, rgba(shade(col, 0.6)), r * 0.1)
    pic.circle(cx - r * 0.3, cy - r * 0.35, r * 0.12, fill=rgba(WHITE, 200))


def revive(pic, cx, cy, r, col=PARCHMENT):
    """Revive pack: a tied scroll of the rebirth technique with a jade swirl."""
    pic.rrect((cx - r * 0.75, cy - r * 0.5, cx + r * 0.75, cy + r * 0.5), r * 0.14, fill=rgba(col))
    pic.rrect((cx - r * 0.9, cy - r * 0.6, cx - r * 0.62, cy + r * 0.6), r * 0.1, fill=rgba(SEAL_DARK_()))
    pic.rrect((cx + r * 0.62, cy - r * 0.6, cx + r * 0.9, cy + r * 0.6), r * 0.1, fill=rgba(SEAL_DARK_()))
    pic.arc((cx - r * 0.36, cy - r * 0.36, cx + r * 0.36, cy + r * 0.36), 0, 300, rgba(JADE), r * 0.12)
    pic.arc((cx - r * 0.16, cy - r * 0.16, cx + r * 0.16, cy + r * 0.16), 100, 400, rgba(JADE), r * 0.1)
    pic.line([(cx + r * 0.36, cy), (cx + r * 0.5, cy - r * 0.14)], rgba(JADE), r * 0.1)


def SEAL_DARK_():
    return shade(SEAL, 0.7)


def star(pic, cx, cy, r, fill, outline=None, width=0):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rad = r if i % 2 == 0 else r * 0.45
        pts.append((cx + math.cos(a) * rad, cy + math.sin(a) * rad))
    pic.poly(pts, fill=fill, outline=outline, width=width)


def pause_bars(pic, cx, cy, r, col):
    pic.rrect((cx - r * 0.42, cy - r * 0.5, cx - r * 0.12, cy + r * 0.5), r * 0.08, fill=rgba(col))
    pic.rrect((cx + r * 0.12, cy - r * 0.5, cx + r * 0.42, cy + r * 0.5), r * 0.08, fill=rgba(col))


def play_arrow(pic, cx, cy, r, col):
    pic.poly([(cx - r * 0.32, cy - r * 0.5), (cx + r * 0.52, cy), (cx - r * 0.32, cy + r * 0.5)], fill=rgba(col))


def cross(pic, cx, cy, r, col, width=0.22):
    for a in (math.pi / 4, -math.pi / 4):
        dx, dy = math.cos(a) * r * 0.55, math.sin(a) * r * 0.55
        pic.line([(cx - dx, cy - dy), (cx + dx, cy + dy)], rgba(col), r * width)


def note(pic, cx, cy, r, col, crossed=False):
    """Music: a pair of beamed notes, struck through when off."""
    w = r * 0.1
    pic.line([(cx - r * 0.22, cy + r * 0.35), (cx - r * 0.22, cy - r * 0.42)], rgba(col), w)
    pic.line([(cx + r * 0.38, cy + r * 0.22), (cx + r * 0.38, cy - r * 0.55)], rgba(col), w)
    pic.poly([(cx - r * 0.27, cy - r * 0.46), (cx + r * 0.43, cy - r * 0.6), (cx + r * 0.43, cy - r * 0.4),
              (cx - r * 0.27, cy - r * 0.26)], fill=rgba(col))
    pic.ellipse((cx - r * 0.5, cy + r * 0.2, cx - r * 0.16, cy + r * 0.48), fill=rgba(col))
    pic.ellipse((cx + r * 0.1, cy + r * 0.07, cx + r * 0.44, cy + r * 0.35), fill=rgba(col))
    if crossed:
        pic.line([(cx - r * 0.62, cy - r * 0.62), (cx + r * 0.62, cy + r * 0.62)], rgba(SEAL), r * 0.16)


def speaker(pic, cx, cy, r, col, on=True):
    pic.poly([(cx - r * 0.6, cy - r * 0.2), (cx - r * 0.32, cy - r * 0.2), (cx, cy - r * 0.5),
              (cx, cy + r * 0.5), (cx - r * 0.32, cy + r * 0.2), (cx - r * 0.6, cy + r * 0.2)], fill=rgba(col))
    if on:
        for k in (0.35, 0.6):
            pic.arc((cx - r * k, cy - r * k, cx + r * k, cy + r * k), -50, 50, rgba(col), r * 0.1)
    else:
        cross(pic, cx + r * 0.38, cy, r * 0.55, SEAL, width=0.3)


def joystick(pic, cx, cy, r, col):
    pic.circle(cx, cy, r * 0.62, outline=rgba(col), width=r * 0.1)
    for a in range(4):
        ang = a * math.pi / 2
        tip = (cx + math.cos(ang) * r * 0.5, cy + math.sin(ang) * r * 0.5)
        base = [(cx + math.cos(ang) * r * 0.3 + math.cos(ang + math.pi / 2) * r * 0.12,
                 cy + math.sin(ang) * r * 0.3 + math.sin(ang + math.pi / 2) * r * 0.12),
                (cx + math.cos(ang) * r * 0.3 - math.cos(ang + math.pi / 2) * r * 0.12,
                 cy + math.sin(ang) * r * 0.3 - math.sin(ang + math.pi / 2) * r * 0.12)]
        pic.poly([tip] + base, fill=rgba(col))
    pic.circle(cx, cy, r * 0.2, fill=rgba(col))


def tap_hand(pic, cx, cy, r, col):
    """Tap-to-move: a pointing finger over a ripple."""
    pic.ellipse((cx - r * 0.55, cy + r * 0.35, cx + r * 0.15, cy + r * 0.65), outline=rgba(col, 160), width=r * 0.07)
    fx, fy = cx - r * 0.2, cy + r * 0.48
    pic.line([(fx, fy), (fx + r * 0.05, fy - r * 0.7)], rgba(col), r * 0.2)
    pic.rrect((fx - r * 0.05, fy - r * 0.45, fx + r * 0.62, fy + r * 0.18), r * 0.2, fill=rgba(col))
    for k in range(3):
        x = fx + r * 0.14 + k * r * 0.16
        pic.line([(x, fy - r * 0.42), (x, fy - r * 0.22)], rgba(shade(col, 0.75)), r * 0.04)


def door_out(pic, cx, cy, r, col):
    """Quit: an open gate with an arrow leaving it."""
    pic.rect((cx - r * 0.55, cy - r * 0.6, cx + r * 0.1, cy + r * 0.6), outline=rgba(col), width=r * 0.12)
    pic.poly([(cx - r * 0.45, cy - r * 0.5), (cx - r * 0.05, cy - r * 0.35), (cx - r * 0.05, cy + r * 0.65),
              (cx - r * 0.45, cy + r * 0.5)], fill=rgba(col))
    pic.line([(cx - r * 0.05, cy), (cx + r * 0.55, cy)], rgba(SEAL_LIGHT()), r * 0.14)
    pic.poly([(cx + r * 0.7, cy), (cx + r * 0.4, cy - r * 0.28), (cx + r * 0.4, cy + r * 0.28)], fill=rgba(SEAL_LIGHT()))


def SEAL_LIGHT():
    return shade(SEAL, 1.25)


def lock(pic, cx, cy, r, body=GOLD):
    pic.arc((cx - r * 0.42, cy - r * 0.95, cx + r * 0.42, cy - r * 0.1), 180, 360, rgba(shade(body, 0.55)), r * 0.2)
    pic.line([(cx - r * 0.42, cy - r * 0.52), (cx - r * 0.42, cy - r * 0.2)], rgba(shade(body, 0.55)), r * 0.2)
    pic.line([(cx + r * 0.42, cy - r * 0.52), (cx + r * 0.42, cy - r * 0.2)], rgba(shade(body, 0.55)), r * 0.2)
    pic.rrect((cx - r * 0.72, cy - r * 0.3, cx + r * 0.72, cy + r * 0.72), r * 0.16, fill=rgba(shade(body, 0.5)))
    pic.rrect((cx - r * 0.66, cy - r * 0.25, cx + r * 0.66, cy + r * 0.66), r * 0.13, fill=rgba(body))
    pic.rrect((cx - r * 0.6, cy - r * 0.2, cx + r * 0.6, cy + r * 0.05), r * 0.1, fill=rgba(shade(body, 1.25)))


def eye(pic, cx, cy, r, col, open_=True, pupil=INK):
    if open_:
        pic.poly([(cx - r, cy), (cx - r * 0.5, cy - r * 0.5), (cx + r * 0.5, cy - r * 0.5), (cx + r, cy),
                  (cx + r * 0.5, cy + r * 0.5), (cx - r * 0.5, cy + r * 0.5)], fill=rgba(col))
        pic.circle(cx, cy, r * 0.38, fill=rgba(pupil))
        pic.circle(cx - r * 0.12, cy - r * 0.12, r * 0.1, fill=rgba(WHITE))
    else:
        pic.arc((cx - r, cy - r * 0.9, cx + r, cy + r * 0.5), 20, 160, rgba(col), r * 0.18)
        for k in (-0.6, 0, 0.6):
            x = cx + k * r
            pic.line([(x, cy + r * 0.42 - abs(k) * r * 0.22), (x + k * r * 0.2, cy + r * 0.72 - abs(k) * r * 0.2)],
                     rgba(col), r * 0.12)

"""Sheets of the animated characters: ninja, guard, bosses, the loading runner, the afterimage."""
import math
from PIL import Image, ImageFilter

from textures import texture
from . import paint as P
from . import figures as F
from .figures import pose

TAU = math.pi * 2
NINJA_SCALE, GUARD_SCALE, BOSS_SCALE = 0.8, 0.7, 0.7


def _add(sheet, name, rendered, mirror_as=None):
    img, anchor = rendered
    sheet.add(name, img, anchor)
    if mirror_as:
        sheet.add(mirror_as, P.flip(img), (img.size[0] - anchor[0], anchor[1]))


# ----------------------------------------------------------------- ninja

def _blade(c, hand, direction, length=8.5):
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    tip = (hand[0] + dx * length, hand[1] + dy * length)
    c.limb([(hand[0] - dx * 2.2, hand[1] - dy * 2.2), hand], 1.8, (60, 40, 34), ow=0.5)
    c.limb([hand, tip], 1.5, P.STEEL, ow=0.5)
    c.line([hand, tip], P.STEEL_LIGHT, 0.5)


def _slash(c, cx, cy, r, a0, a1, thick, opacity=0.85):
    def arc(g):
        g.poly(P.crescent(cx, cy, r, a0, a1, thick), fill=(150, 230, 255))
    c.glow(arc, 1.6, 0.7)
    layer = c.sub()
    layer.poly(P.crescent(cx, cy, r, a0, a1, thick), fill=(236, 250, 255))
    c.paste_layer(layer, opacity)


def _strike_poses():
    """Four frames per view: ready, lunge with slash, follow-through, recover."""
    out = {}
    # profile, facing right
    def fx_r(k):
        def fx(c, fig):
            hand = fig.near_hand
            if k == 0:
                _blade(c, hand, (-0.4, -1))
            elif k == 1:
                _blade(c, hand, (1, -0.35))
                _slash(c, 6, -8, 17, -70, 40, 5.0)
            elif k == 2:
                _blade(c, hand, (1, 0.6))
                _slash(c, 6, -8, 19, -40, 75, 3.5, 0.55)
            else:
                _blade(c, hand, (0.6, 1))
        return fx
    out["r"] = [
        pose("r", None, lean=1.5, bob=1.5, arms={"near": (-3.0, -12.0), "far": (5.0, -2.0)},
             leg_angles=(-18, 16), fx=fx_r(0)),
        pose("r", None, lean=4.0, bob=0.5, arms={"near": (14.0, -8.0), "far": (-6.0, -1.0)},
             leg_angles=(-28, 26), fx=fx_r(1)),
        pose("r", None, lean=3.0, bob=1.0, arms={"near": (13.0, 3.0), "far": (-5.0, 0.0)},
             leg_angles=(-26, 24), fx=fx_r(2)),
        pose("r", None, lean=1.0, bob=0.5, arms={"near": (7.0, 2.0), "far": (-2.0, 2.0)},
             leg_angles=(-10, 10), fx=fx_r(3)),
    ]

    def fx_d(k):
        def fx(c, fig):
            hands = {0: (11.0, -8.0), 1: (4.0, 10.0), 2: (-8.0, 9.0), 3: (9.0, 5.0)}
            dirs = {0: (0.3, -1), 1: (0.2, 1), 2: (-1, 0.5), 3: (0.3, 1)}
            _blade(c, hands[k], dirs[k])
            if k == 1:
                _slash(c, 0, 2, 17, 10, 170, 5.0)
            elif k == 2:
                _slash(c, 0, 2, 18, 30, 190, 3.5, 0.55)
        return fx
    out["d"] = [
        pose("d", None, bob=1.5, arms={1: (11.0, -8.0)}, fx=fx_d(0)),
        pose("d", None, bob=0.5, arms={1: (4.0, 10.0), -1: (-9.0, -2.0)}, fx=fx_d(1)),
        pose("d", None, bob=1.0, arms={1: (-8.0, 9.0), -1: (-10.0, 0.0)}, fx=fx_d(2)),
        pose("d", None, bob=0.5, arms={1: (9.0, 5.0)}, fx=fx_d(3)),
    ]

    def fx_u(k):
        def fx(c, fig):
            hands = {0: (11.0, 2.0), 1: (5.0, -31.0), 2: (-9.0, -28.0), 3: (10.0, -12.0)}
            dirs = {0: (0.3, 1), 1: (0.2, -1), 2: (-1, -0.4), 3: (0.4, -1)}
            _blade(c, hands[k], dirs[k])
            if k == 1:
                _slash(c, 0, -22, 17, 190, 350, 5.0)
            elif k == 2:
                _slash(c, 0, -22, 18, 170, 330, 3.5, 0.55)
        return fx
    out["u"] = [
        pose("u", None, bob=1.5, arms={-1: (11.0, 2.0)}, fx=fx_u(0)),
        pose("u", None, bob=0.5, arms={-1: (5.0, -31.0)}, fx=fx_u(1)),
        pose("u", None, bob=1.0, arms={-1: (-9.0, -28.0)}, fx=fx_u(2)),
        pose("u", None, bob=0.5, arms={-1: (10.0, -12.0)}, fx=fx_u(3)),
    ]
    return out


def _dart_glint(c, at):
    def g(k):
        k.poly(P.star_points(at[0], at[1], 4.5, 1.2, 4, rot=-45), fill=(255, 255, 255))
    c.glow(g, 1.5, 0.8)
    layer = c.sub()
    g(layer)
    c.paste_layer(layer)


def _throw_poses():
    """Five frames: wind-up, cocked, RELEASE (third slot), follow-through, recover."""
    def rel(at):
        return lambda c, fig: _dart_glint(c, at)
    r = [
        pose("r", None, lean=-1.0, arms={"near": (-6.0, -8.0)}, leg_angles=(-14, 12)),
        pose("r", None, lean=-2.0, arms={"near": (-9.0, -17.0)}, leg_angles=(-20, 18)),
        pose("r", None, lean=3.0, arms={"near": (14.0, -10.0)}, leg_angles=(-24, 22), fx=rel((19.0, -11.0))),
        pose("r", None, lean=2.0, arms={"near": (11.0, 0.0)}, leg_angles=(-18, 16)),
        pose("r", None, lean=0.5, arms={"near": (3.0, 1.0)}, leg_angles=(-6, 6)),
    ]
    d = [
        pose("d", None, arms={1: (11.0, -6.0)}),
        pose("d", None, bob=-0.5, arms={1: (9.0, -18.0)}),
        pose("d", None, bob=0.5, arms={1: (4.0, 9.0)}, fx=rel((4.0, 14.0))),
        pose("d", None, bob=0.5, arms={1: (-3.0, 6.0)}),
        pose("d", None, arms={1: (8.0, 3.0)}),
    ]
    u = [
        pose("u", None, arms={-1: (11.0, 0.0)}),
        pose("u", None, bob=0.5, arms={-1: (10.0, -10.0)}),
        pose("u", None, bob=-0.5, arms={-1: (4.0, -31.0)}, fx=rel((4.0, -36.0))),
        pose("u", None, arms={-1: (-4.0, -24.0)}),
        pose("u", None, arms={-1: (9.0, -4.0)}),
    ]
    return {"r": r, "d": d, "u": u}


def _lying_set(style, scale):
    """Hit, kneel, falling, lying: shared by death (forwards) and revive (backwards)."""
    return [
        F.render(style, pose("d", None, bob=-1.0, eyes="closed", arms={-1: (-12.0, -4.0), 1: (12.0, -4.0)},
                             weapon_pose="none"), scale),
        F.render(style, pose("d", None, bob=4.5, eyes="closed", arms={-1: (-9.0, 8.0), 1: (9.0, 8.0)},
                             weapon_pose="none"), scale),
        F.lying(style, scale, 40),
        F.lying(style, scale, 78),
        F.lying(style, scale, 90),
    ]


def _views_with_mirror(sheet, prefix, poses_by_view, style, scale, rim=False):
    """Adds cells prefix_{d,u,r,l}_{i}; the left view is the mirrored profile."""
    for v in ("d", "u", "r"):
        for i, ps in enumerate(poses_by_view[v]):
            rendered = F.render(style, ps, scale)
            if rim:
                rendered = _rimmed(rendered)
            _add(sheet, f"{prefix}_{v}_{i}", rendered, mirror_as=f"{prefix}_l_{i}" if v == "r" else None)


NINJA_RIM = (214, 236, 255)


def _rimmed(rendered, width=1.6):
    """The figure with a pale rim round its silhouette: a dark-clad ninja on a dark floor would
    otherwise be a shadow among shadows."""
    img, (ax, ay) = rendered
    pad = 3
    big = Image.new("RGBA", (img.size[0] + 2 * pad, img.size[1] + 2 * pad))
    big.alpha_composite(img, (pad, pad))
    solid = big.getchannel("A").point(lambda a: 255 if a >= 64 else 0)
    grown = solid.filter(ImageFilter.GaussianBlur(width)).point(lambda a: min(255, a * 3))
    rim = Image.new("RGBA", big.size, NINJA_RIM + (0,))
    rim.putalpha(grown.point(lambda a: int(a * 0.92)))
    rim.alpha_composite(big)
    return rim, (ax + pad, ay + pad)


@texture("zhujiao.png")
def ninja_sheet(sheet):
    st, sc = F.NINJA, NINJA_SCALE
    stand = {v: [pose(v, None), pose(v, None, bob=0.5, scarf_wave=0.9)] for v in "dur"}
    walk = {v: [pose(v, i * TAU / 6) for i in range(6)] for v in "dur"}
    _views_with_mirror(sheet, "stand", stand, st, sc, rim=True)
    _views_with_mirror(sheet, "walk", walk, st, sc, rim=True)
    _views_with_mirror(sheet, "strike", _strike_poses(), st, sc, rim=True)
    _views_with_mirror(sheet, "throw", _throw_poses(), st, sc, rim=True)
    for i, r in enumerate(_lying_set(st, sc)):
        _add(sheet, f"down_{i}", _rimmed(r))


@texture("loading.png")
def runner_sheet(sheet):
    # the runner on the loading bar: a small ninja sprinting right
    for i in range(6):
        ph = i * TAU / 6
        ps = pose("r", ph, lean=2.5, scarf_wave=1.5,
                  leg_angles=(-34 * math.sin(ph), 34 * math.sin(ph)))
        _add(sheet, f"run_{i}", F.render(F.NINJA, ps, 1.15))


@texture("canying.png")
def afterimage_sheet(sheet):
    """Translucent blue echoes of the walking ninja, one set per direction."""
    for v in ("d", "u", "r"):
        for i in range(3):
            img, anchor = F.render(F.NINJA, pose(v, i * TAU / 3), NINJA_SCALE)
            ghost = _ghost(img)
            sheet.add(f"ghost_{v}_{i}", ghost, anchor)
            if v == "r":
                sheet.add(f"ghost_l_{i}", P.flip(ghost), (img.size[0] - anchor[0], anchor[1]))
    # speed streaks
    for i in range(3):
        u = 1.0 / NINJA_SCALE
        c = P.Canvas(int(40 * u), int(40 * u), origin=(20 * u, 20 * u), unit=u)
        r = P.rng(40 + i)
        for k in range(5):
            y = -14 + k * 7 + r.uniform(-1.5, 1.5)
            x0 = r.uniform(-16, -6)
            c.line([(x0, y), (x0 + r.uniform(14, 22), y)], (170, 235, 255, 255), 1.0)
        sheet.add(f"streak_h_{i}", _fade(c.image(), 0.7), (20 * u, 20 * u))
        rot = _fade(c.image(), 0.7).rotate(90, expand=True)
        sheet.add(f"streak_v_{i}", rot, (rot.size[0] / 2, rot.size[1] / 2))


def _fade(img, k):
    a = img.getchannel("A").point(lambda v: int(v * k))
    img = img.copy()
    img.putalpha(a)
    return img


def _ghost(img):
    """Tints a figure cyan and makes it see-through."""
    a = img.getchannel("A")
    lum = img.convert("L").point(lambda v: min(255, 90 + v))
    tint = Image.merge("RGBA", (lum.point(lambda v: int(v * 0.45)), lum.point(lambda v: int(v * 0.85)),
                                lum, a.point(lambda v: int(v * 0.5))))
    return tint


# ----------------------------------------------------------------- guard

@texture("baobiao.png")
def guard_sheet(sheet):
    st, sc = F.GUARD, GUARD_SCALE
    # normal walks: a slow stride with the head turning, so walking in place reads as looking round
    walk = {v: [pose(v, i * TAU / 8, look=(1.3 * math.sin(i * TAU / 8) if v != "r" else 0.0))
                for i in range(8)] for v in "dur"}
    # alert walks: rifle levelled; the second slot is the shot
    alert = {v: [pose(v, i * TAU / 8, weapon_pose=("shot" if i == 1 else "aim"),
                      arms=_aim_arms(v), bob=(0.6 if i == 2 else 0.0)) for i in range(8)] for v in "dur"}
    _views_with_mirror(sheet, "walk", walk, st, sc)
    _views_with_mirror(sheet, "alert", alert, st, sc)


def _aim_arms(v):
    if v == "d":
        return {-1: (-2.0, -3.0), 1: (3.5, 4.0)}
    if v == "u":
        return {-1: (2.5, -14.0), 1: (5.0, -9.0)}
    return {"near": (9.0, -7.5), "far": (2.0, -6.5)}


# ----------------------------------------------------------------- bosses

def _boss_sheet(sheet, kind):
    st, sc = F.BOSSES[kind], BOSS_SCALE
    walk = {v: [pose(v, i * TAU / 6) for i in range(6)] for v in "dur"}
    _views_with_mirror(sheet, "walk", walk, st, sc)
    for i, r in enumerate(_lying_set(st, sc)):
        _add(sheet, f"down_{i}", r)


for _k in (1, 2, 3, 4):
    texture(f"boss{_k}_1.png")(lambda sheet, k=_k: _boss_sheet(sheet, k))


@texture("boss1_2.png")
def boss_shared_sheet(sheet):
    """Shared by the four kinds: the spreading blood pool and the dust of the fall."""
    u = 1.0 / BOSS_SCALE
    for i, k in enumerate((0.35, 0.6, 0.85, 1.0)):
        c = P.Canvas(int(60 * u), int(30 * u), origin=(30 * u, 15 * u), unit=u)
        r = P.rng(7)
        c.ellipse(0, 0, 20 * k, 7 * k, fill=P.BLOOD)
        for _ in range(6):
            a = r.uniform(0, TAU)
            c.ellipse(math.cos(a) * 16 * k, math.sin(a) * 5.5 * k, r.uniform(3, 6) * k, r.uniform(1.5, 3) * k,
                      fill=P.BLOOD)
        c.ellipse(-5 * k, -2 * k, 7 * k, 2 * k, fill=P.BLOOD_LIGHT)
        sheet.add(f"pool_{i}", c.image(), (30 * u, 15 * u))
    for i in range(3):
        c = P.Canvas(int(64 * u), int(30 * u), origin=(32 * u, 20 * u), unit=u)
        r = P.rng(20 + i)
        for _ in range(7):
            x = r.uniform(-18, 18) * (0.6 + 0.3 * i)
            y = r.uniform(-4, 2)
            rad = r.uniform(2.5, 5) * (1 + 0.35 * i)
            c.ellipse(x, y - i * 1.5, rad, rad * 0.7, fill=(170, 160, 150, 255))
        sheet.add(f"dust_{i}", _fade(c.image(), 0.65 - 0.18 * i), (32 * u, 20 * u))

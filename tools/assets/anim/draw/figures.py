"""The character rig: ninja, guards and the four boss kinds.

Every figure is drawn in screen points around its reference point (y down), feet 20 below it and
the head top about 30 above it, then stored at 1 / scale pixels per point so the game's figure
scale brings it back to that size. Views: 'd' facing the camera, 'u' back view, 'r' profile
(left-facing cells are the mirrored profile). Styles are plain dicts so one rig dresses everyone.
"""
import math
from PIL import Image

from . import paint as P
from .paint import OUTLINE

CELL = 92          # canvas size in points (room for slash arcs and lying bodies)
ORIGIN = (46, 50)  # reference point inside the canvas, points


# ----------------------------------------------------------------- styles

NINJA = dict(
    cloth=(38, 42, 60), light=(70, 80, 112), dark=(22, 24, 34), skin=(236, 200, 166),
    leg=(34, 37, 52), foot=(26, 26, 32), head="hood", scarf=(198, 44, 38), belt=(60, 64, 84),
    build=1.0, robe=0.0, weapon="tanto", hand=(34, 36, 48))

GUARD = dict(
    cloth=(58, 104, 100), light=(96, 146, 138), dark=(34, 66, 64), skin=(222, 180, 140),
    leg=(92, 72, 52), foot=(40, 32, 26), head="kasa", hat=(196, 162, 92), hat_dark=(150, 118, 62),
    belt=(36, 30, 28), build=1.08, robe=0.0, weapon="gun", hand=(222, 180, 140), chest=(212, 196, 150))

BOSSES = {
    1: dict(  # the merchant lord: heavy, plum silk, gold trim, round cap
        cloth=(112, 42, 96), light=(156, 80, 140), dark=(72, 24, 60), skin=(238, 198, 160),
        leg=(60, 30, 50), foot=(30, 20, 24), head="cap", hat=(30, 28, 34), trim=(232, 184, 70),
        belt=(232, 184, 70), build=1.38, robe=0.9, weapon=None, hand=(238, 198, 160), mustache=True),
    2: dict(  # the general: crimson lacquer armour, iron helmet with a gold crest
        cloth=(150, 30, 30), light=(200, 70, 60), dark=(90, 16, 18), skin=(214, 170, 128),
        leg=(52, 54, 62), foot=(30, 30, 34), head="helmet", hat=(62, 66, 76), trim=(228, 180, 64),
        belt=(40, 40, 46), build=1.22, robe=0.0, weapon="katana", hand=(52, 54, 62), armour=True),
    3: dict(  # the court priest: pale robe, violet stole, tall black hat, fan
        cloth=(222, 218, 208), light=(250, 248, 240), dark=(170, 164, 152), skin=(240, 210, 180),
        leg=(120, 110, 100), foot=(40, 36, 40), head="tallhat", hat=(26, 26, 30), trim=(104, 64, 156),
        belt=(104, 64, 156), build=1.05, robe=1.0, weapon="fan", hand=(240, 210, 180), stole=True),
    4: dict(  # the old master: deep green robe, white hair and beard, cane
        cloth=(44, 90, 60), light=(80, 132, 92), dark=(24, 56, 36), skin=(226, 190, 156),
        leg=(40, 50, 40), foot=(30, 26, 24), head="elder", hat=(236, 236, 232), trim=(196, 170, 96),
        belt=(196, 170, 96), build=1.12, robe=0.85, weapon="cane", hand=(226, 190, 156), beard=True),
}


def pose(view, phase=None, **kw):
    p = dict(view=view, phase=phase, bob=0.0, lean=0.0, arms=None, fx=None, look=0.0,
             eyes="open", weapon_pose="carry", scarf_wave=0.0)
    p.update(kw)
    return p


# ----------------------------------------------------------------- drawing

def render(style, ps, scale):
    """Returns (RGBA image, anchor in pixels) of one pose."""
    u = 1.0 / scale
    size = int(round(CELL * u))
    c = P.Canvas(size, size, origin=(ORIGIN[0] * u, ORIGIN[1] * u), unit=u)
    _Figure(style, ps, c).draw()
    return c.image(), (ORIGIN[0] * u, ORIGIN[1] * u)


class _Figure:
    def __init__(self, st, ps, c):
        self.st, self.ps, self.c = st, ps, c
        self.b = st.get("build", 1.0)
        ph = ps["phase"]
        self.s = math.sin(ph) if ph is not None else 0.0
        self.co = math.cos(ph) if ph is not None else 1.0
        walking = ph is not None
        self.bob = ps["bob"] + (-0.9 + 0.9 * abs(self.s) if walking else 0.0)
        self.walking = walking

    # helpers ------------------------------------------------------------
    def y(self, v):
        return v + self.bob

    def draw(self):
        v = self.ps["view"]
        if not self.ps.get("no_shadow"):
            self.shadow()
        if self.ps.get("fx_under"):
            self.ps["fx_under"](self.c, self)
        if v == "d":
            self.scarf_tails("d")
            self.weapon("behind")
            self.legs_front()
            self.torso()
            self.arms_front()
            self.head_front()
            self.weapon("front")
        elif v == "u":
            self.weapon("behind")
            self.legs_front()
            self.arms_front()
            self.torso()
            self.head_back()
            self.scarf_tails("u")
            self.weapon("front")
        else:
            self.scarf_tails("r")
            self.arm_side(far=True)
            self.weapon("behind")
            self.leg_side(far=True)
            self.torso_side()
            self.leg_side(far=False)
            self.head_side()
            self.arm_side(far=False)
            self.weapon("front")
        if self.ps.get("fx"):
            self.ps["fx"](self.c, self)

    def shadow(self):
        sh = self.c.sub()
        sh.ellipse(0, 19.6, 10.5 * self.b, 3.4, fill=(0, 0, 0, 255))
        self.c.paste_layer(sh, 0.38)

    # legs ---------------------------------------------------------------
    def legs_front(self):
        st, c, b = self.st, self.c, self.b
        robe = st.get("robe", 0)
        for side in (-1, 1):
            lift = self.s * side
            fy = 18.6 + (1.4 * lift if self.walking else 0.0)
            up = max(0.0, -lift) * 2.2 if self.walking else 0.0
            hip = (side * 3.5 * b, self.y(4.0))
            foot = (side * 3.7 * b, fy - up)
            if robe <= 0:
                c.limb([hip, foot], 5.0 * min(b, 1.15), st["leg"], light=P.lighter(st["leg"], 0.15))
            c.ellipse(foot[0], foot[1] + 0.6, 2.7, 1.8, fill=st["foot"], outline=OUTLINE, width=0.6)

    def leg_side(self, far):
        st, c = self.st, self.c
        sgn = -1 if far else 1
        ang = (26.0 * self.s * sgn) if self.walking else (4.0 * sgn)
        if self.ps.get("leg_angles"):
            ang = self.ps["leg_angles"][0 if far else 1]
        a = math.radians(ang)
        hip = (0.5 - (0.6 if far else 0), self.y(4.0))
        length = 14.6
        knee_bend = max(0.0, -math.sin(a)) * 3.0
        knee = (hip[0] + math.sin(a) * length * 0.5 + knee_bend * 0.6, hip[1] + math.cos(a) * length * 0.5)
        foot = (hip[0] + math.sin(a) * length, min(19.0, hip[1] + math.cos(a) * length))
        col = P.darker(st["leg"], 0.25) if far else st["leg"]
        if st.get("robe", 0) <= 0:
            c.limb([hip, knee, foot], 5.0, col, light=None if far else P.lighter(col, 0.15))
        c.ellipse(foot[0] + 1.2, foot[1] + 0.4, 3.0, 1.7, fill=P.darker(st["foot"], 0.2) if far else st["foot"],
                  outline=OUTLINE, width=0.6)

    # torso --------------------------------------------------------------
    def torso(self):
        st, c, b = self.st, self.c, self.b
        y = self.y
        robe = st.get("robe", 0)
        sway = 0.8 * self.s if self.walking else 0.0
        sh, wa = 8.2 * b, 6.6 * b
        if robe > 0:
            hem = 5.0 + robe * 13.0
            hw = 9.5 * b
            pts = [(-sh, y(-11.5)), (sh, y(-11.5)), (wa + 0.5, y(2)), (hw + sway, hem), (0, hem + 0.8),
                   (-hw + sway, hem), (-wa - 0.5, y(2))]
        else:
            pts = [(-sh, y(-11.5)), (sh, y(-11.5)), (wa, y(2)), (wa * 1.02, y(6)), (-wa * 1.02, y(6)), (-wa, y(2))]
        c.poly(pts, fill=st["cloth"], outline=OUTLINE, width=0.8)
        # light from the upper left
        lp = [(-sh + 1.2, y(-10.6)), (-1.0, y(-10.6)), (-1.5, y(1)), (-wa + 1.2, y(1))]
        c.poly(lp, fill=st["light"])
        if robe > 0:
            c.poly([(-wa + 0.8, y(3)), (-2.0, y(3)), (-3 + sway, hem - 1), (-hw + 1.5 + sway, hem - 1)],
                   fill=P.mix(st["cloth"], st["light"], 0.5))
            if st.get("trim"):
                c.line([(-hw + sway + 0.5, hem - 0.6), (hw + sway - 0.5, hem - 0.6)], st["trim"], 1.2)
                c.line([(0, y(-7)), (0.3 * sway, hem)], st["trim"], 1.3)
        if st.get("armour"):
            for k in range(3):
                yy = y(-8 + k * 4.2)
                c.line([(-sh + 1.5 + k * 0.5, yy), (sh - 1.5 - k * 0.5, yy)], st["dark"], 0.9)
                for xx in (-4, 0, 4):
                    c.ellipse(xx * b, yy + 1.8, 0.6, 0.6, fill=st["trim"])
            for side in (-1, 1):
                c.ellipse(side * (sh + 0.5), y(-10), 3.8, 3.0, fill=st["cloth"], outline=OUTLINE, width=0.7)
                c.ellipse(side * (sh + 0.5) - 0.8, y(-10.8), 2.0, 1.2, fill=st["light"])
        # collar: crossed kimono fold or the guard's chest panel
        if st.get("chest"):
            c.poly([(-3.5, y(-11)), (3.5, y(-11)), (2.8, y(0)), (-2.8, y(0))], fill=st["chest"])
        if st.get("stole"):
            c.poly([(-sh + 1.5, y(-11)), (-sh + 4.5, y(-11.5)), (wa, y(3)), (wa - 3.5, y(4))], fill=st["trim"])
        if not st.get("armour") and not st.get("chest"):
            c.line([(-4.5, y(-11.5)), (0.5, y(-3.5))], st["dark"], 1.0)
            c.line([(4.5, y(-11.5)), (-0.5, y(-3.5))], P.lighter(st["dark"], 0.2), 1.0)
        c.rect(-wa - 0.2, y(1.2), wa + 0.2, y(3.6), fill=st["belt"], outline=OUTLINE, width=0.5)
        if st["head"] == "hood":
            c.ellipse(1.8, y(2.4), 1.4, 1.4, fill=st["scarf"])

    def torso_side(self):
        st, c, b = self.st, self.c, self.b
        y = self.y
        lean = self.ps["lean"]
        robe = st.get("robe", 0)
        f = 5.0 * b
        if robe > 0:
            hem = 5.0 + robe * 13.0
            sway = 1.0 * self.s if self.walking else 0
            pts = [(-f + lean, y(-11.5)), (f * 0.8 + lean, y(-11.5)), (f * 0.9, y(2)), (f * 1.35 + sway, hem),
                   (-f * 1.35 + sway, hem), (-f * 1.0, y(2))]
        else:
            pts = [(-f + lean, y(-11.5)), (f * 0.8 + lean, y(-11.5)), (f * 0.85, y(2)), (f * 0.9, y(6)),
                   (-f * 0.95, y(6)), (-f * 0.95, y(2))]
        c.poly(pts, fill=st["cloth"], outline=OUTLINE, width=0.8)
        c.poly([(-f + 1 + lean, y(-10.6)), (0 + lean, y(-10.6)), (-0.5, y(1)), (-f + 1.2, y(1))], fill=st["light"])
        if robe > 0 and st.get("trim"):
            sway = 1.0 * self.s if self.walking else 0
            c.line([(-f * 1.3 + sway, hem - 0.6), (f * 1.3 + sway, hem - 0.6)], st["trim"], 1.2)
        if st.get("armour"):
            for k in range(3):
                yy = y(-8 + k * 4.2)
                c.line([(-f + 1 + lean * 0.5, yy), (f * 0.8 - 0.5, yy)], st["dark"], 0.9)
            c.ellipse(lean - 0.5, y(-10), 4.0, 3.2, fill=st["cloth"], outline=OUTLINE, width=0.7)
            c.ellipse(lean - 1.3, y(-10.8), 2.0, 1.2, fill=st["light"])
        if st.get("stole"):
            c.poly([(-1 + lean, y(-11.5)), (2.5 + lean, y(-11.5)), (2.5, y(4)), (-1, y(4))], fill=st["trim"])
        c.rect(-f * 0.95 - 0.2, y(1.2), f * 0.9 + 0.2, y(3.6), fill=st["belt"], outline=OUTLINE, width=0.5)

    # arms ---------------------------------------------------------------
    def arms_front(self):
        st, c, b = self.st, self.c, self.b
        arms = self.ps["arms"] or {}
        for side in (-1, 1):
            sw = -self.s * side if self.walking else 0.0
            shoulder = (side * 8.0 * b, self.y(-9.5))
            hand = arms.get(side, (side * (9.2 * b + 0.4), self.y(3.0 + 2.4 * sw)))
            elbow = ((shoulder[0] + hand[0]) / 2 + side * 1.2, (shoulder[1] + hand[1]) / 2)
            width = 4.4 if st.get("robe", 0) <= 0 else 5.6
            c.limb([shoulder, elbow, hand], width * min(b, 1.2), st["cloth"], light=st["light"] if side < 0 else None)
            c.ellipse(hand[0], hand[1], 2.0, 2.0, fill=st["hand"], outline=OUTLINE, width=0.6)

    def arm_side(self, far):
        st, c = self.st, self.c
        arms = self.ps["arms"] or {}
        sgn = 1 if far else -1
        key = "far" if far else "near"
        shoulder = (self.ps["lean"] + (-1.0 if far else 0.2), self.y(-9.5))
        if key in arms:
            hand = arms[key]
        else:
            ang = math.radians((24.0 * self.s * sgn) if self.walking else (6.0 * sgn))
            hand = (shoulder[0] + math.sin(ang) * 12.0, shoulder[1] + math.cos(ang) * 12.0)
        elbow = ((shoulder[0] + hand[0]) / 2 - 1.0, (shoulder[1] + hand[1]) / 2 + 0.8)
        col = P.darker(st["cloth"], 0.25) if far else st["cloth"]
        width = 4.4 if st.get("robe", 0) <= 0 else 5.4
        c.limb([shoulder, elbow, hand], width, col, light=None if far else st["light"])
        c.ellipse(hand[0], hand[1], 2.0, 2.0, fill=P.darker(st["hand"], 0.2) if far else st["hand"],
                  outline=OUTLINE, width=0.6)
        if not far:
            self.near_hand = hand

    # heads --------------------------------------------------------------
    def head_front(self):
        st, c = self.st, self.c
        hx, hy = self.ps["look"], self.y(-20.5)
        kind = st["head"]
        eyes_y = hy + 0.5
        if kind == "kasa":
            c.ellipse(hx, hy + 1.5, 7.6, 7.6, fill=st["skin"], outline=OUTLINE, width=0.8)
            self.eyes(hx, eyes_y + 2.4, 2.8)
            c.poly([(hx - 14, hy - 1.5), (hx, hy - 9.5), (hx + 14, hy - 1.5), (hx, hy + 1.5)],
                   fill=st["hat"], outline=OUTLINE, width=0.8)
            c.poly([(hx - 13, hy - 1.6), (hx, hy - 9), (hx - 2, hy + 0.6)], fill=P.lighter(st["hat"], 0.18))
            c.line([(hx - 13.2, hy - 1.2), (hx, hy + 1.6), (hx + 13.2, hy - 1.2)], st["hat_dark"], 0.9)
            return
        if kind == "hood":
            c.ellipse(hx, hy, 9.0, 9.0, fill=st["cloth"], outline=OUTLINE, width=0.8)
            c.ellipse(hx - 2.6, hy - 3.2, 4.2, 3.2, fill=st["light"])
            c.ellipse(hx, eyes_y, 6.4, 2.7, fill=st["skin"])
            self.eyes(hx, eyes_y, 2.6, sharp=True)
            # headband knot peeking at the side, and the scarf round the neck
            c.line([(hx - 8.6, hy - 3.5), (hx + 8.6, hy - 3.5)], st["scarf"], 1.4)
            c.ellipse(0, self.y(-11.6), 7.4, 2.6, fill=st["scarf"], outline=OUTLINE, width=0.6)
            c.ellipse(-2.0, self.y(-12.2), 3.5, 1.1, fill=P.lighter(st["scarf"], 0.3))
            return
        # bare-faced heads
        c.ellipse(hx, hy, 8.6, 8.8, fill=st["skin"], outline=OUTLINE, width=0.8)
        c.ellipse(hx - 2.6, hy - 3.0, 3.4, 2.6, fill=P.lighter(st["skin"], 0.25))
        self.eyes(hx, eyes_y, 2.9)
        if st.get("mustache"):
            c.poly([(hx - 4, hy + 4.2), (hx, hy + 3.0), (hx + 4, hy + 4.2), (hx, hy + 4.0)], fill=(40, 30, 30))
        if st.get("beard"):
            c.poly([(hx - 5.5, hy + 3), (hx + 5.5, hy + 3), (hx + 2, hy + 13), (hx, hy + 14.5), (hx - 2, hy + 13)],
                   fill=st["hat"], outline=OUTLINE, width=0.6)
            c.ellipse(hx, hy - 7.0, 9.4, 4.6, fill=st["hat"], outline=OUTLINE, width=0.6)
            c.ellipse(hx, hy - 10.5, 3.0, 2.6, fill=st["hat"], outline=OUTLINE, width=0.6)
        if kind == "cap":
            c.ellipse(hx, hy - 5.5, 9.6, 5.2, fill=st["hat"], outline=OUTLINE, width=0.7)
            c.ellipse(hx - 2.4, hy - 7.4, 3.2, 1.5, fill=P.lighter(st["hat"], 0.3))
            c.rect(hx - 11.5, hy - 5.2, hx - 8.6, hy - 3.4, fill=st["hat"], outline=OUTLINE, width=0.5)
            c.rect(hx + 8.6, hy - 5.2, hx + 11.5, hy - 3.4, fill=st["hat"], outline=OUTLINE, width=0.5)
            c.ellipse(hx, hy - 6.4, 1.4, 1.2, fill=st["trim"])
        elif kind == "helmet":
            c.poly([(hx - 10.5, hy - 2), (hx - 9, hy - 8.5), (hx, hy - 11.5), (hx + 9, hy - 8.5), (hx + 10.5, hy - 2),
                    (hx + 7, hy - 4), (hx - 7, hy - 4)], fill=st["hat"], outline=OUTLINE, width=0.7)
            c.ellipse(hx - 3, hy - 8.5, 3.2, 1.6, fill=P.lighter(st["hat"], 0.3))
            c.poly([(hx - 1.2, hy - 7), (hx - 8, hy - 17), (hx - 3, hy - 10), (hx, hy - 9), (hx + 3, hy - 10),
                    (hx + 8, hy - 17), (hx + 1.2, hy - 7)], fill=st["trim"], outline=OUTLINE, width=0.6)
        elif kind == "tallhat":
            c.poly([(hx - 6.5, hy - 5), (hx - 5.5, hy - 19), (hx + 1, hy - 22), (hx + 5.5, hy - 18), (hx + 6.5, hy - 5)],
                   fill=st["hat"], outline=OUTLINE, width=0.7)
            c.line([(hx - 3.5, hy - 8), (hx - 3, hy - 17)], P.lighter(st["hat"], 0.25), 1.0)
            c.line([(hx - 6.4, hy - 5.5), (hx + 6.4, hy - 5.5)], st["trim"], 1.0)

    def eyes(self, x, y, gap, sharp=False):
        c = self.c
        if self.ps["eyes"] == "closed":
            for sx in (-1, 1):
                c.line([(x + sx * gap - 1.2, y), (x + sx * gap + 1.2, y + 0.3)], (40, 30, 30), 0.7)
            return
        for sx in (-1, 1):
            if sharp:
                c.poly([(x + sx * gap - 1.5, y - 0.4), (x + sx * gap + 1.5, y - 0.9 + (0.6 if sx > 0 else 0.2)),
                        (x + sx * gap + 1.0, y + 0.7), (x + sx * gap - 1.2, y + 0.6)], fill=(24, 20, 26))
                c.ellipse(x + sx * gap + 0.2, y - 0.1, 0.45, 0.45, fill=(255, 255, 255))
            else:
                c.ellipse(x + sx * gap, y, 0.95, 1.15, fill=(30, 24, 24))
                c.ellipse(x + sx * gap + 0.3, y - 0.4, 0.35, 0.35, fill=(255, 255, 255))

    def head_back(self):
        st, c = self.st, self.c
        hx, hy = self.ps["look"], self.y(-20.5)
        kind = st["head"]
        if kind == "kasa":
            c.ellipse(hx, hy + 1.5, 7.4, 7.4, fill=P.darker(st["skin"], 0.35), outline=OUTLINE, width=0.8)
            c.poly([(hx - 14, hy - 0.5), (hx, hy - 9.0), (hx + 14, hy - 0.5), (hx, hy + 3.5)],
                   fill=st["hat"], outline=OUTLINE, width=0.8)
            c.poly([(hx - 13, hy - 0.6), (hx, hy - 8.5), (hx - 1.5, hy + 2.6)], fill=P.lighter(st["hat"], 0.18))
            return
        if kind == "hood":
            c.ellipse(hx, hy, 9.0, 9.0, fill=st["cloth"], outline=OUTLINE, width=0.8)
            c.ellipse(hx - 2.6, hy - 3.2, 4.4, 3.6, fill=st["light"])
            c.line([(hx - 8.8, hy - 2.5), (hx + 8.8, hy - 2.5)], st["scarf"], 1.5)
            c.ellipse(hx + 1, hy - 2.3, 1.8, 1.4, fill=st["scarf"], outline=OUTLINE, width=0.4)
            c.ellipse(0, self.y(-11.4), 7.4, 2.6, fill=st["scarf"], outline=OUTLINE, width=0.6)
            return
        hair = (34, 28, 26) if kind != "elder" else st["hat"]
        c.ellipse(hx, hy, 8.6, 8.8, fill=hair, outline=OUTLINE, width=0.8)
        c.ellipse(hx - 2.6, hy - 3.0, 3.4, 2.6, fill=P.lighter(hair, 0.2))
        if kind == "cap":
            c.ellipse(hx, hy - 4.0, 9.6, 6.2, fill=st["hat"], outline=OUTLINE, width=0.7)
            c.ellipse(hx - 2.4, hy - 6.2, 3.2, 1.6, fill=P.lighter(st["hat"], 0.3))
            c.rect(hx - 11.5, hy - 4.2, hx - 8.6, hy - 2.4, fill=st["hat"], outline=OUTLINE, width=0.5)
            c.rect(hx + 8.6, hy - 4.2, hx + 11.5, hy - 2.4, fill=st["hat"], outline=OUTLINE, width=0.5)
        elif kind == "helmet":
            c.ellipse(hx, hy - 2.5, 10.4, 8.6, fill=st["hat"], outline=OUTLINE, width=0.7)
            c.ellipse(hx - 3, hy - 6, 3.4, 2.0, fill=P.lighter(st["hat"], 0.3))
            for k in range(3):
                c.line([(hx - 9.5, hy + 1.5 + k * 2.0), (hx + 9.5, hy + 1.5 + k * 2.0)], P.darker(st["hat"], 0.3), 0.8)
            c.poly([(hx - 8, hy - 16), (hx - 3, hy - 9), (hx + 3, hy - 9), (hx + 8, hy - 16), (hx, hy - 10.5)],
                   fill=st["trim"], outline=OUTLINE, width=0.5)
        elif kind == "tallhat":
            c.poly([(hx - 6.5, hy - 5), (hx - 5.5, hy - 19), (hx - 1, hy - 22), (hx + 5.5, hy - 18), (hx + 6.5, hy - 5)],
                   fill=st["hat"], outline=OUTLINE, width=0.7)
            c.line([(hx - 6.4, hy - 5.5), (hx + 6.4, hy - 5.5)], st["trim"], 1.0)
            c.line([(hx + 2, hy - 5), (hx + 3, hy + 6)], st["trim"], 0.8)
        elif kind == "elder":
            c.ellipse(hx, hy - 9.5, 3.4, 3.0, fill=hair, outline=OUTLINE, width=0.6)
            c.line([(hx - 1.5, hy - 10), (hx + 1.5, hy - 10)], st["trim"], 0.8)

    def head_side(self):
        st, c = self.st, self.c
        hx, hy = self.ps["lean"] * 1.1 + 0.8, self.y(-20.5)
        kind = st["head"]
        if kind == "kasa":
            c.ellipse(hx + 0.5, hy + 1.5, 7.2, 7.4, fill=st["skin"], outline=OUTLINE, width=0.8)
            c.ellipse(hx + 4.2, hy + 2.4, 0.9, 1.1, fill=(30, 24, 24))
            c.poly([(hx - 14, hy - 1), (hx - 1, hy - 9.5), (hx + 14, hy - 2), (hx, hy + 1.5)],
                   fill=st["hat"], outline=OUTLINE, width=0.8)
            c.poly([(hx - 13, hy - 1.2), (hx - 1, hy - 9), (hx - 2, hy + 0.6)], fill=P.lighter(st["hat"], 0.18))
            return
        if kind == "hood":
            c.ellipse(hx, hy, 8.8, 9.0, fill=st["cloth"], outline=OUTLINE, width=0.8)
            c.ellipse(hx - 2.8, hy - 3.0, 4.0, 3.4, fill=st["light"])
            c.ellipse(hx + 5.0, hy + 0.5, 3.8, 2.5, fill=st["skin"])
            if self.ps["eyes"] == "closed":
                c.line([(hx + 5.0, hy + 0.5), (hx + 7.2, hy + 0.8)], (30, 24, 24), 0.7)
            else:
                c.poly([(hx + 4.6, hy - 0.3), (hx + 7.6, hy - 0.5), (hx + 7.0, hy + 1.0), (hx + 4.8, hy + 0.9)],
                       fill=(24, 20, 26))
                c.ellipse(hx + 6.3, hy + 0.1, 0.4, 0.4, fill=(255, 255, 255))
            c.line([(hx - 8.6, hy - 3.5), (hx + 8.4, hy - 3.8)], st["scarf"], 1.4)
            c.ellipse(-0.2, self.y(-11.6), 5.0, 2.5, fill=st["scarf"], outline=OUTLINE, width=0.6)
            return
        skin = st["skin"]
        hair = (34, 28, 26) if kind != "elder" else st["hat"]
        c.ellipse(hx, hy, 8.4, 8.8, fill=skin, outline=OUTLINE, width=0.8)
        c.poly([(hx - 8.6, hy - 2), (hx - 6, hy - 8), (hx + 2, hy - 9), (hx + 1, hy - 3), (hx - 3, hy + 4), (hx - 8, hy + 3)],
               fill=hair)
        c.ellipse(hx + 4.6, hy + 0.2, 0.9, 1.1, fill=(30, 24, 24))
        c.ellipse(hx + 8.2, hy + 1.5, 1.2, 1.2, fill=P.darker(skin, 0.1))
        if st.get("mustache"):
            c.poly([(hx + 5, hy + 4.2), (hx + 8.5, hy + 3.2), (hx + 8.0, hy + 4.4)], fill=(40, 30, 30))
        if st.get("beard"):
            c.poly([(hx + 1, hy + 3), (hx + 8, hy + 3), (hx + 6, hy + 13), (hx + 3.5, hy + 14)],
                   fill=hair, outline=OUTLINE, width=0.6)
            c.ellipse(hx - 3.5, hy - 9.5, 3.2, 2.8, fill=hair, outline=OUTLINE, width=0.6)
        if kind == "cap":
            c.ellipse(hx - 0.5, hy - 5.2, 9.0, 5.0, fill=st["hat"], outline=OUTLINE, width=0.7)
            c.rect(hx - 11.5, hy - 5.0, hx - 8.0, hy - 3.2, fill=st["hat"], outline=OUTLINE, width=0.5)
        elif kind == "helmet":
            c.poly([(hx - 10.5, hy - 1), (hx - 8, hy - 8.5), (hx, hy - 11.0), (hx + 8, hy - 8.5), (hx + 9, hy - 4),
                    (hx + 3, hy - 4), (hx - 6, hy + 1)], fill=st["hat"], outline=OUTLINE, width=0.7)
            c.poly([(hx + 1, hy - 8), (hx + 7, hy - 17), (hx + 4, hy - 9.5)], fill=st["trim"], outline=OUTLINE, width=0.5)
        elif kind == "tallhat":
            c.poly([(hx - 6.5, hy - 5), (hx - 6, hy - 18), (hx - 1, hy - 22), (hx + 4, hy - 19), (hx + 6, hy - 5)],
                   fill=st["hat"], outline=OUTLINE, width=0.7)
            c.line([(hx - 6.4, hy - 5.5), (hx + 6, hy - 5.5)], st["trim"], 1.0)

    # scarf (ninja only) ------------------------------------------------
    def scarf_tails(self, view):
        st, c = self.st, self.c
        if st["head"] != "hood":
            return
        w = self.ps["scarf_wave"] + (self.s * 1.2 if self.walking else 0.0)
        col, dark = st["scarf"], P.darker(st["scarf"], 0.3)
        if view == "d":
            base = (5.5, self.y(-11.5))
            pts = [base, (10.5, self.y(-9 + w)), (13.5, self.y(-4 - w)), (12.2, self.y(-3.2 - w)), (9, self.y(-7.4 + w)), (4.6, self.y(-10))]
            c.poly(pts, fill=dark, outline=OUTLINE, width=0.5)
        elif view == "u":
            base = (2.0, self.y(-11.0))
            pts = [(-0.5, self.y(-11.0)), (3.5, self.y(-11.0)), (4.5 + w, self.y(-4)), (3.2 - w, self.y(2.5)),
                   (0.8 - w, self.y(2.0)), (1.6 + w, self.y(-4.5))]
            c.poly(pts, fill=col, outline=OUTLINE, width=0.5)
            c.line([(1.5, self.y(-10)), (2.5 + w * 0.6, self.y(-4))], P.lighter(col, 0.3), 0.7)
        else:
            y0 = self.y(-11.2)
            pts = [(-2.0, y0 - 1.2), (-8.0, y0 - 0.5 + w), (-15.0, y0 + 1.0 - w), (-14.0, y0 + 2.6 - w),
                   (-8.0, y0 + 2.2 + w), (-2.0, y0 + 1.4)]
            c.poly(pts, fill=col, outline=OUTLINE, width=0.5)
            c.line([(-3, y0), (-8, y0 + 0.6 + w), (-13, y0 + 1.6 - w)], P.lighter(col, 0.3), 0.6)

    # weapons ------------------------------------------------------------
    def weapon(self, layer):
        st, c = self.st, self.c
        kind = st.get("weapon")
        wp = self.ps["weapon_pose"]
        v = self.ps["view"]
        if kind is None or wp == "none":
            return
        if kind == "gun":
            self.gun(layer, wp, v)
        elif kind == "katana" and layer == "behind" and wp == "carry":
            if v == "d":
                c.limb([(-6.5 * self.b, self.y(1)), (-12.5, self.y(9))], 2.0, (30, 26, 30))
            elif v == "u":
                c.limb([(6.5 * self.b, self.y(1)), (12.5, self.y(9))], 2.0, (30, 26, 30))
            else:
                c.limb([(1, self.y(2.5)), (-11, self.y(5.5))], 2.0, (30, 26, 30))
                c.line([(1, self.y(2.5)), (4.5, self.y(1.5))], (190, 160, 80), 1.4)
        elif kind == "fan" and layer == "front":
            hand = self.hand_pos(v)
            if hand:
                hx, hy = hand
                pts = [(hx, hy)] + P.arc_points(hx, hy, 6, 6, 200, 340, 8)
                c.poly(pts, fill=st["trim"], outline=OUTLINE, width=0.5)
                c.poly([(hx, hy)] + P.arc_points(hx, hy, 5, 5, 210, 270, 5), fill=P.lighter(st["trim"], 0.35))
        elif kind == "cane" and layer == "front":
            hand = self.hand_pos(v)
            if hand:
                hx, hy = hand
                c.limb([(hx, hy - 3), (hx + (1.5 if v != "r" else 3), 19.5)], 1.6, (120, 84, 44), ow=0.6)
                c.ellipse(hx, hy - 3.5, 1.8, 1.6, fill=(150, 110, 60), outline=OUTLINE, width=0.5)
        elif kind == "tanto" and wp in ("strike", "slash") and layer == "front":
            pass  # drawn by the strike effect with the arm

    def hand_pos(self, v):
        if v == "r":
            return getattr(self, "near_hand", None)
        arms = self.ps["arms"] or {}
        side = 1 if v == "d" else -1
        sw = -self.s * side if self.walking else 0.0
        return arms.get(side, (side * (9.2 * self.b + 0.4), self.y(3.0 + 2.4 * sw)))

    def gun(self, layer, wp, v):
        c = self.c
        wood, metal = (112, 72, 40), (70, 74, 84)
        y = self.y
        if wp == "carry":
            if v == "d" and layer == "front":
                c.limb([(-7, y(4)), (6, y(-10))], 2.4, wood, ow=0.6)
                c.limb([(2, y(-4.5)), (9.5, y(-15.5))], 1.5, metal, ow=0.6)
            elif v == "u" and layer == "behind":
                c.limb([(-6, y(3)), (7, y(-12))], 2.4, wood, ow=0.6)
                c.limb([(3, y(-7.5)), (10, y(-17))], 1.5, metal, ow=0.6)
            elif v == "r" and layer == "front":
                hand = getattr(self, "near_hand", (2, y(2)))
                c.limb([(hand[0] - 5, hand[1] + 2), (hand[0] + 4, hand[1] - 3)], 2.4, wood, ow=0.6)
                c.limb([(hand[0] + 2, hand[1] - 2), (hand[0] + 9, y(-17))], 1.5, metal, ow=0.6)
            return
        # aiming in the facing direction; "shot" adds a muzzle flash
        if layer != "front":
            return
        if v == "d":
            c.limb([(1.5, y(-6)), (2.0, y(5))], 3.0, wood, ow=0.6)
            c.limb([(2.0, y(3)), (2.2, y(11.5))], 2.0, metal, ow=0.6)
            c.ellipse(2.2, y(12), 1.4, 1.0, fill=(20, 20, 24))
            muzzle = (2.2, y(13))
            dirv = (0, 1)
        elif v == "u":
            c.limb([(3.0, y(-8)), (3.6, y(-20))], 3.0, wood, ow=0.6)
            c.limb([(3.6, y(-18)), (4.0, y(-30))], 2.0, metal, ow=0.6)
            muzzle = (4.0, y(-31))
            dirv = (0, -1)
        else:
            c.limb([(0, y(-6.5)), (11, y(-7.5))], 2.8, wood, ow=0.6)
            c.limb([(8, y(-7.6)), (21, y(-8.4))], 1.8, metal, ow=0.6)
            muzzle = (22, y(-8.4))
            dirv = (1, 0)
        if wp == "shot":
            self.flash(muzzle, dirv)

    def flash(self, at, dirv):
        c = self.c
        x, y = at[0] + dirv[0] * 3, at[1] + dirv[1] * 3
        def burst(g, k=1.0):
            g.poly(P.star_points(x, y, 6.5 * k, 2.4 * k, 7, rot=-90 + 13), fill=(255, 210, 90))
            g.ellipse(x, y, 2.6 * k, 2.6 * k, fill=(255, 255, 230))
        c.glow(lambda g: burst(g, 1.5), 2.2, 0.9)
        layer = c.sub()
        burst(layer)
        c.paste_layer(layer)


# ----------------------------------------------------------------- poses

def lying(style, scale, view_angle, eyes="closed", extra=None):
    """A fallen figure: the front view turned about the middle of the body and laid on the floor."""
    img, anchor = render(style, pose("d", eyes=eyes, weapon_pose="none", fx=extra, no_shadow=True,
                                     arms={-1: (-10.0, 1.5), 1: (10.0, 1.5)}), scale)
    u = 1.0 / scale
    t = min(1.0, abs(view_angle) / 90.0)
    centre = (anchor[0], anchor[1] - 1.0 * u)
    rot = img.rotate(view_angle, resample=Image.Resampling.BICUBIC, center=centre)
    k = 1.0 - 0.22 * t                      # a body on the ground is seen at a slant
    w, h = rot.size
    squashed = rot.resize((w, max(1, int(h * k))), Image.Resampling.BICUBIC)
    out = P.Canvas(w, h)
    sh = out.sub()
    drop = 10.0 * u * t                     # it sinks from standing height to the floor
    cy = centre[1] + drop
    sh.d.ellipse([(anchor[0] - (10 + 14 * t) * u) * P.SS, (cy + (4 - 2 * t) * u) * P.SS,
                  (anchor[0] + (10 + 14 * t) * u) * P.SS, (cy + (10 - 2 * t) * u) * P.SS], fill=(0, 0, 0, 255))
    out.paste_layer(sh, 0.35)
    res = out.image()
    res.alpha_composite(squashed, (0, int(round(centre[1] - centre[1] * k + drop))))
    return res, anchor

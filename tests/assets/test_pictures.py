"""Checks the committed pictures of the pictures family against the manifest's rules.

Run from the repo root: /usr/bin/python3 -m unittest discover -s tests/assets
"""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESOURCES = os.path.join(REPO, "resources")
BUILD = os.path.join(REPO, "tools", "assets", "pictures", "build.py")

COMIC = [f"GS1_{i}.png" for i in range(1, 22)]
# Every picture this family owns: section 2 of the manifest minus the animation textures,
# map tilesets and the petal texture.
OWNED = sorted(COMIC + """
!hao.png 02.png 03.png 04.png 05.png 06.png 07.png 08.png 10.png 11.png 12.png 13.png 14.png 15.png
16.png 17.png 18.png 19.png 20.png 21.png 22.png 23.png 24.png 25.png cangku.png caozuo_1.png
caozuo_2.png cd_1.png cd_2.png chengjiu1.png chengjiu2.png chengjiu3.png chengjiu4.png chengjiu5.png
chengjiu6.png dc_1.png dc_10.png dc_11.png dc_12.png dc_13.png dc_14.png dc_15.png dc_16.png dc_17.png
dc_2.png dc_24.png dc_25.png dc_26.png dc_27.png dc_28.png dc_29.png dc_31.png dc_33.png dc_35.png
dc_36.png dc_37.png dc_38.png dc_39.png dc_40.png dc_41.png dc_42.png dc_44.png dc_45.png dc_46.png
dc_9.png dc_dj.png dc_dj_1.png dc_ks.png dc_sj.png dc_sj_1.png dlhuoqu_1.png dlhuoqu_2.png erji.png
fengmian.png fou_2.png fou_3.png huoqu_1.png huoqu_2.png jiguangx.png jixu.png jx.png jx_1.png
loading_1.png loading_2.png logo1.png logo2.png neili.png pause.png qd_1.png qx_1.png renshu.png
rocker.png shengli.png shi_1.png shi_2.png shiyed.png shiyel.png shiyer.png shiyeu.png shuzi_3.png
sl_12.png sl_13.png sl_14.png suo12.png suo28.png suo44.png suo63.png suo86.png tc.png tc_1.png
tiaoguo.png tiaoguo_2.png timer_1.png timer_2.png tongguan.png tuichu_1.png wancheng.png
weiwancheng.png x01.png x02.png x03.png x04.png xuanze_1.png xuanze_2.png xueshan.png
yinyue_off.png yinyue_on.png ylq.png yy_en.png yy_en_1.png yy_zh.png yy_zh_1.png
""".split())

# A normal picture and its replacement shown in place (pressed / selected): same size.
PAIRS = [
    ("tiaoguo.png", "tiaoguo_2.png"), ("tc.png", "tc_1.png"), ("yy_zh.png", "yy_zh_1.png"), ("yy_en.png", "yy_en_1.png"), ("dlhuoqu_1.png", "dlhuoqu_2.png"),
    ("huoqu_1.png", "huoqu_2.png"), ("jx.png", "jx_1.png"), ("sl_12.png", "sl_13.png"),
    ("shi_1.png", "shi_2.png"), ("fou_2.png", "fou_3.png"), ("dc_33.png", "dc_31.png"),
    ("dc_dj.png", "dc_dj_1.png"), ("dc_sj.png", "dc_sj_1.png"), ("dc_35.png", "dc_36.png"),
    ("dc_37.png", "dc_38.png"), ("dc_39.png", "dc_40.png"), ("dc_41.png", "dc_42.png"),
    ("14.png", "15.png"), ("18.png", "19.png"), ("16.png", "17.png"), ("12.png", "13.png"),
    ("20.png", "21.png"), ("22.png", "23.png"), ("yinyue_on.png", "yinyue_off.png"),
    ("caozuo_1.png", "caozuo_2.png"), ("chengjiu1.png", "chengjiu2.png"), ("chengjiu3.png", "chengjiu4.png"),
    ("chengjiu5.png", "chengjiu6.png"), ("wancheng.png", "weiwancheng.png"),
    # upgrade buttons replace each other on one sprite as the grade rises
    ("dc_35.png", "dc_37.png"), ("dc_35.png", "dc_39.png"), ("dc_35.png", "dc_41.png"),
    # the cooldown disc covers the skill buttons exactly
    ("14.png", "cd_1.png"),
]

# Exact sizes the game's numbers depend on.
EXACT = {
    "25.png": (286, 32), "shuzi_3.png": (231, 25),
    "shiyel.png": (130, 100), "shiyer.png": (130, 100), "shiyeu.png": (100, 130), "shiyed.png": (100, 130),
    "xueshan.png": (400, 240), "07.png": (80, 80),
    **{name: (800, 480) for name in COMIC},
}

# Upper bounds (width, height) from the button zones and neighbour spacing.
AT_MOST = {
    "14.png": (70, 112), "18.png": (70, 70), "16.png": (100, 100), "12.png": (100, 100), "20.png": (80, 70),
    "22.png": (100, 100), "02.png": (90, 70), "tc.png": (100, 100), "tiaoguo.png": (100, 100),
    "jixu.png": (78, 100), "yinyue_on.png": (78, 100), "yinyue_off.png": (78, 100),
    "caozuo_1.png": (78, 100), "caozuo_2.png": (78, 100), "tuichu_1.png": (78, 100),
    "chengjiu1.png": (260, 46), "chengjiu3.png": (260, 46), "chengjiu5.png": (260, 46),
    "wancheng.png": (40, 40), "06.png": (300, 40), "05.png": (300, 40),
    **{n: (75, 70) for n in ("dc_24.png", "dc_25.png", "dc_26.png", "dc_27.png", "dc_28.png", "dc_29.png",
                             "dc_44.png", "dc_45.png", "dc_46.png")},
    **{f"x0{i}.png": (70, 60) for i in range(1, 5)},
    **{f"dc_{13 + i}.png": (34, 34) for i in range(5)},
}

# Every button is hit-tested on its whole picture: no transparent margin around it.
BUTTONS = """
tiaoguo.png tiaoguo_2.png tc.png tc_1.png qd_1.png qx_1.png dlhuoqu_1.png dlhuoqu_2.png huoqu_1.png
huoqu_2.png jx.png jx_1.png sl_12.png sl_13.png shi_1.png shi_2.png fou_2.png fou_3.png dc_33.png dc_31.png
dc_ks.png dc_dj.png dc_dj_1.png dc_sj.png dc_sj_1.png dc_35.png dc_36.png dc_37.png dc_38.png dc_39.png
dc_40.png dc_41.png dc_42.png 02.png 12.png 13.png 14.png 15.png 16.png 17.png 18.png 19.png 20.png 21.png
22.png 23.png renshu.png jixu.png yinyue_on.png yinyue_off.png caozuo_1.png caozuo_2.png tuichu_1.png
x01.png x02.png x03.png x04.png
""".split()

# Where the game puts pictures side by side (centre in screen points, scale); none may overlap.
LAYOUTS = {
    "success": [("shengli.png", (400, 370), 1), ("jx.png", (580, 360), 1), ("chengjiu1.png", (380, 310), 1),
                ("chengjiu3.png", (380, 262), 1), ("chengjiu5.png", (380, 214), 1), ("huoqu_1.png", (535, 125), 1)],
    "failure": [("shi_1.png", (320, 96), 1), ("fou_2.png", (480, 96), 1)],
    "exit": [("qd_1.png", (310, 160), 1.2), ("qx_1.png", (490, 160), 1)],
    "pause": [("jixu.png", (280, 227), 1.2), ("yinyue_on.png", (361, 227), 1), ("caozuo_1.png", (441, 227), 1),
              ("tuichu_1.png", (519, 227), 1)],
    "joystick": [("14.png", (765, 144), 1), ("18.png", (680, 120), 1), ("16.png", (656, 50), 1),
                 ("12.png", (750, 50), 1), ("20.png", (360, 35), 1), ("renshu.png", (520, 35), 1.2),
                 ("22.png", (750, 430), 1), ("02.png", (45, 445), 1)],
    "tap": [("14.png", (160, 30), 1), ("18.png", (280, 30), 1), ("16.png", (520, 30), 1), ("12.png", (640, 30), 1),
            ("20.png", (400, 35), 1), ("renshu.png", (45, 35), 1.2)],
    "shop items": [("dc_dj.png", (685, 300), 1), ("dc_sj.png", (685, 250), 1), ("dc_2.png", (187, 280), 1),
                   ("dc_33.png", (317, 280), 0.8), ("dc_ks.png", (690, 80), 1.2), ("tc.png", (720, 400), 1),
                   ("neili.png", (120, 450), 1.2), ("dc_1.png", (380, 370), 1)],
    "shop upgrades": [("dc_dj.png", (685, 300), 1), ("dc_sj.png", (685, 250), 1), ("dc_ks.png", (690, 80), 1.2),
                      ("dc_35.png", (190, 270), 0.9), ("dc_35.png", (460, 270), 0.9), ("dc_35.png", (190, 180), 0.9),
                      ("neili.png", (120, 450), 1.2)],
    # the upgrade buttons sit on their panels by design; the panels themselves stay apart
    "shop panels": [("dc_10.png", (220, 280), 0.9), ("dc_11.png", (490, 280), 0.9), ("dc_12.png", (220, 190), 0.9),
                    ("dc_dj.png", (685, 300), 1), ("dc_sj.png", (685, 250), 1)],
    "settings": [("xuanze_1.png", (400, 330), 1), ("xuanze_2.png", (400, 185), 1)],
}
# Joystick mode: a button must lie inside its reserved zone (x0, y0, x1, y1), y up.
ZONES = [("14.png", (765, 144), (580, 0, 800, 200)), ("18.png", (680, 120), (580, 0, 800, 200)),
         ("16.png", (656, 50), (580, 0, 800, 200)), ("12.png", (750, 50), (580, 0, 800, 200)),
         ("20.png", (360, 35), (320, 0, 410, 80)), ("22.png", (750, 430), (695, 260, 800, 480)),
         ("02.png", (45, 445), (0, 290, 100, 480))]


def load(name):
    with Image.open(os.path.join(RESOURCES, name)) as img:
        img.load()
        return img.copy()


def alpha(img):
    return img.convert("RGBA").getchannel("A")


def screen_box(name, centre, scale=1):
    w, h = load(name).size
    return (centre[0] - w * scale / 2, centre[1] - h * scale / 2, centre[0] + w * scale / 2, centre[1] + h * scale / 2)


class Layout(unittest.TestCase):
    def test_pictures_shown_together_do_not_overlap(self):
        for screen, items in LAYOUTS.items():
            boxes = [(name, screen_box(name, c, k)) for name, c, k in items]
            for i, (a, ba) in enumerate(boxes):
                for b, bb in boxes[i + 1:]:
                    with self.subTest(screen=screen, a=a, b=b):
                        apart = ba[2] <= bb[0] or bb[2] <= ba[0] or ba[3] <= bb[1] or bb[3] <= ba[1]
                        self.assertTrue(apart, f"{a} {ba} overlaps {b} {bb}")

    def test_joystick_mode_buttons_inside_their_zones(self):
        for name, centre, (x0, y0, x1, y1) in ZONES:
            with self.subTest(name=name):
                b = screen_box(name, centre)
                self.assertTrue(x0 <= b[0] and b[2] <= x1 and y0 <= b[1] and b[3] <= y1, b)

    def test_shop_upgrade_buttons_meet_the_tutorial_tap_areas(self):
        for centre, (x0, x1, y0, y1) in (((190, 270), (150, 250, 250, 300)), ((460, 270), (420, 520, 250, 300)),
                                         ((190, 180), (150, 250, 160, 210))):
            b = screen_box("dc_35.png", centre, 0.9)
            self.assertTrue(x0 - 10 <= b[0] and b[2] <= x1 + 10 and y0 - 10 <= b[1] and b[3] <= y1 + 10, b)


class PicturesExist(unittest.TestCase):
    def test_every_owned_picture_is_committed_as_png(self):
        for name in OWNED:
            with self.subTest(name=name):
                path = os.path.join(RESOURCES, name)
                self.assertTrue(os.path.isfile(path), f"missing {name}")
                with Image.open(path) as img:
                    self.assertEqual(img.format, "PNG")

    def test_generator_lists_exactly_the_owned_pictures(self):
        out = subprocess.run([sys.executable, BUILD, "--list"], capture_output=True, text=True, check=True, cwd=REPO)
        self.assertEqual(sorted(out.stdout.split()), OWNED)

    def test_regenerated_pictures_match_the_committed_bytes(self):
        sample = ["25.png", "shiyer.png", "dc_42.png", "GS1_14.png", "xueshan.png"]
        with tempfile.TemporaryDirectory() as scratch:
            args = [sys.executable, BUILD, "--out", scratch]
            for name in sample:
                args += ["--only", name]
            subprocess.run(args, check=True, cwd=REPO)
            for name in sample:
                with self.subTest(name=name):
                    with open(os.path.join(scratch, name), "rb") as fresh, \
                            open(os.path.join(RESOURCES, name), "rb") as committed:
                        self.assertEqual(fresh.read(), committed.read(), f"{name} is out of date")


class Geometry(unittest.TestCase):
    def test_exact_sizes(self):
        for name, size in EXACT.items():
            with self.subTest(name=name):
                self.assertEqual(load(name).size, size)

    def test_upper_bounds(self):
        for name, (w, h) in AT_MOST.items():
            with self.subTest(name=name):
                iw, ih = load(name).size
                self.assertLessEqual(iw, w)
                self.assertLessEqual(ih, h)

    def test_replacement_pictures_keep_the_size(self):
        for a, b in PAIRS:
            with self.subTest(pair=(a, b)):
                self.assertEqual(load(a).size, load(b).size)

    def test_buttons_are_trimmed(self):
        for name in BUTTONS:
            with self.subTest(name=name):
                img = load(name)
                self.assertEqual(alpha(img).getbbox(), (0, 0) + img.size)

    def test_level_and_hud_constraints(self):
        laser = load("jiguangx.png")
        self.assertEqual(laser.width, 19)
        self.assertGreaterEqual(laser.height, 960)
        self.assertGreater(load("10.png").width, 80)
        bar, frame = load("loading_2.png").size, load("loading_1.png").size
        self.assertTrue(380 <= bar[0] <= 400, bar)
        self.assertTrue(frame[0] >= bar[0] and frame[1] >= bar[1])
        for inner, outer in (("06.png", "05.png"), ("timer_2.png", "timer_1.png")):
            self.assertLessEqual(load(inner).width, load(outer).width)
            self.assertLessEqual(load(inner).height, load(outer).height)
        w, h = load("erji.png").size
        self.assertTrue(310 <= w <= 340 and h > 150, (w, h))
        for panel in ("dc_10.png", "dc_11.png", "dc_12.png"):
            pw, ph = load(panel).size
            # fifth grade pip at (256, 72) from the bottom-left, pip row inside the panel
            self.assertGreaterEqual(pw, 275)
            self.assertGreaterEqual(ph, 86)

    def test_glyph_cells_each_hold_a_glyph(self):
        for name, cell, cells in (("25.png", (26, 32), 11), ("shuzi_3.png", (21, 25), 11)):
            a = alpha(load(name))
            for i in range(cells):
                with self.subTest(sheet=name, cell=i):
                    box = (i * cell[0], 0, (i + 1) * cell[0], cell[1])
                    self.assertIsNotNone(a.crop(box).point(lambda v: 255 if v > 128 else 0).getbbox())

    def test_cones_are_an_even_translucent_fill(self):
        for name in ("shiyel.png", "shiyer.png", "shiyeu.png", "shiyed.png"):
            with self.subTest(name=name):
                lo, hi = alpha(load(name)).getextrema()
                self.assertGreater(lo, 20)
                self.assertLess(hi, 200)

    def test_cones_have_the_guard_on_the_stated_edge(self):
        # stronger next to the guard, weaker at the far end
        near_far = {"shiyer.png": ((0, 50), (129, 50)), "shiyel.png": ((129, 50), (0, 50)),
                    "shiyeu.png": ((50, 129), (50, 0)), "shiyed.png": ((50, 0), (50, 129))}
        for name, (near, far) in near_far.items():
            with self.subTest(name=name):
                a = alpha(load(name))
                self.assertGreater(a.getpixel(near), a.getpixel(far))

    def test_laser_rows_are_uniform(self):
        laser = load("jiguangx.png").convert("RGBA")
        first = laser.crop((0, 0, 19, 1)).tobytes()
        for y in (1, 100, 480, laser.height - 1):
            self.assertEqual(laser.crop((0, y, 19, y + 1)).tobytes(), first)

    def test_warning_corner_fades_towards_lower_left(self):
        a = alpha(load("xueshan.png"))
        corner = sum(a.crop((360, 0, 400, 40)).getdata())
        opposite = sum(a.crop((0, 200, 40, 240)).getdata())
        self.assertGreater(corner, 0)
        self.assertEqual(opposite, 0)

    def test_comic_pages_are_opaque_and_distinct(self):
        seen = set()
        for name in COMIC:
            with self.subTest(name=name):
                img = load(name)
                self.assertEqual(alpha(img).getextrema(), (255, 255))
                digest = img.convert("RGB").tobytes()
                self.assertNotIn(digest, seen)
                seen.add(digest)


if __name__ == "__main__":
    unittest.main()

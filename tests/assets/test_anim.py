"""Checks of the generated animation files (resources/*.ani) against what the game relies on:
the file structure, texture counts, action numbering, body rectangles and timing rules."""
import os
import subprocess
import sys
import unittest

from PIL import Image

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(REPO, "resources")
ANIM = os.path.join(REPO, "tools", "assets", "anim")
sys.path.insert(0, ANIM)

import aniformat  # noqa: E402
import animdesc  # noqa: E402

COMIC = [f"GS1_{i}.png" for i in range(1, 22)]
# file -> (textures in image order, number of actions)
FILES = {
    "zhujiao.ani": (["zhujiao.png"], 25),
    "baobiao.ani": (["baobiao.png"], 13),
    "boss1.ani": (["boss1_1.png", "boss1_2.png"], 11),
    "boss2.ani": (["boss2_1.png", "boss1_2.png"], 11),
    "boss3.ani": (["boss3_1.png", "boss1_2.png"], 11),
    "boss4.ani": (["boss4_1.png", "boss1_2.png"], 11),
    "biao.ani": (["biao.png"], 4),
    "jianxue.ani": (["jianxue.png"], 1),
    "jiguang.ani": (["jiguang.png"], 2),
    "dianjiu.ani": (["dianliujg.png"], 2),
    "dianliu.ani": (["dianliu.png"], 1),
    "jiang.ani": (["qiangbiao.png"], 2),
    "qiang1.ani": (["qiangbiao.png"], 1),
    "zhuzi.ani": (["zhuzi.png"], 3),
    "chongluan.ani": (["chongluan.png"], 2),
    "shexiangtou.ani": (["shexiangtou.png"], 4),
    "taijie.ani": (["taijie.png"], 1),
    "csz.ani": (["csz.png"], 1),
    "jineng.ani": (["jineng_1.png", "jineng_2.png"], 1),
    "canying.ani": (["canying.png"], 7),
    "leijie.ani": (["leijie.png"], 1),
    "cisha.ani": (["cisha.png"], 1),
    "hudun.ani": (["hudun.png"], 2),
    "yingshen.ani": (["yingshen.png"], 1),
    "long.ani": (["long.png"], 1),
    "yun.ani": (["yun.png"], 1),
    "fuhuo.ani": (["fuhuo.png"], 1),
    "fs.ani": (["fs.png"], 1),
    "guangquan.ani": (["guangquan.png"], 2),
    "jiantou.ani": (["jiantou.png"], 1),
    "zhishi.ani": (["zhishi.png"], 1),
    "JX_nv.ani": (["JX_nv.png"], 14),
    "JX_nan.ani": (["JX_nan.png"], 19),
    "loading.ani": (["loading.png"], 1),
    "zanting.ani": (["zanting.png"], 1),
    "fm.ani": (["fm_2.png", "fm_1.png"], 6),
    "daoguang.ani": (["daoguang.png"], 1),
    "CG.ani": (COMIC, 3),
    "juanzhou.ani": (["juanzhou.png"], 9),
    "an_dianji.ani": (["an_dianji.png"], 2),
    "an_yaogan.ani": (["an_yaogan.png"], 2),
    "an_kaiyin.ani": (["an_kaiyin.png"], 2),
    "an_guanyin.ani": (["an_guanyin.png"], 2),
    "damap.ani": (["damap.png"], 30),
    "xing.ani": (["xing.png"], 7),
    "ui_denglu.ani": (["UI_denglu.png"], 5),
    "lihua.ani": (["lihua.png"], 1),
}
# file -> actions whose every frame needs a non-empty body rectangle (None = all actions)
BODIES = {
    "zhujiao.ani": None, "biao.ani": None, "taijie.ani": None, "dianliu.ani": None, "qiang1.ani": None,
    "boss1.ani": [0, 4, 7, 10], "boss2.ani": [0, 4, 7, 10], "boss3.ani": [0, 4, 7, 10], "boss4.ani": [0, 4, 7, 10],
    "zhuzi.ani": [2], "chongluan.ani": [0],
    "an_dianji.ani": None, "an_yaogan.ani": None, "an_kaiyin.ani": None, "an_guanyin.ani": None,
}

_cache = {}


def load(name):
    if name not in _cache:
        _cache[name] = aniformat.read_file(os.path.join(RES, name))
    return _cache[name][0]


def texture_size(name):
    path = os.path.join(RES, name)
    if not os.path.exists(path) and name in COMIC:
        return (800, 480)        # comic pages are drawn by the pictures family at 800 x 480
    with Image.open(path) as im:
        return im.size


def slots(ani, action):
    return [s.frame for s in ani.actions[action].slots]


def body(ani, frame):
    b = ani.frames[frame].body
    return b[0] if b else None


def piece_box(ani, piece):
    """Screen-space extent (x0, y0, x1, y1), y up, of a piece relative to the reference point."""
    r = ani.images[piece.image][piece.rect]
    w, h = r.w * piece.sx, r.h * piece.sy
    x0, x1 = sorted((piece.x, piece.x + w))
    top, bottom = sorted((piece.y, piece.y + h))
    return (x0, -bottom, x1, -top)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


class FormatTest(unittest.TestCase):
    def test_piece_record_layout(self):
        data = bytes.fromhex("00 0001 005A 3F800000 BF800000 FFF6 0014".replace(" ", ""))
        blob = b"\x01\x00\x02" + b"\x00" * 16 + b"\x00\x01" + b"\x00\x01" + data + b"\x00\x00" + b"\x00" * 8 \
            + b"\x00\x00\x00\x01\x00\x01" + b"\x00" * 9
        ani, used = aniformat.decode(blob)
        p = ani.frames[0].pieces[0]
        self.assertEqual((p.image, p.rect, p.rot, p.sx, p.sy, p.x, p.y), (0, 1, 90, 1.0, -1.0, -10, 20))
        self.assertEqual(used, len(blob))
        self.assertEqual(aniformat.encode(ani), blob)

    def test_truncated_data_is_an_error(self):
        blob = aniformat.encode(load("biao.ani"))
        for cut in (1, len(blob) // 2, len(blob) - 1):
            with self.assertRaises(aniformat.AniFormatError):
                aniformat.decode(blob[:cut])

    def test_brace_expansion(self):
        cases = [("a_{0..2}", ["a_0", "a_1", "a_2"]), ("x{2..0}", ["x2", "x1", "x0"]),
                 ("f{1,2} = c{a,b}", ["f1 = ca", "f2 = cb"]), ("plain", ["plain"])]
        for text, want in cases:
            self.assertEqual(animdesc.expand(text), want, text)
        with self.assertRaises(animdesc.DescError):
            animdesc.expand("{0..2}{a,b}")


class StructureTest(unittest.TestCase):
    def test_every_file_decodes_to_its_end(self):
        for name in FILES:
            with self.subTest(name):
                ani, used, size = aniformat.read_file(os.path.join(RES, name))
                self.assertEqual(used, size)

    def test_image_and_action_counts(self):
        for name, (texs, actions) in FILES.items():
            with self.subTest(name):
                ani = load(name)
                self.assertEqual(len(ani.images), len(texs))
                self.assertEqual(len(ani.actions), actions)

    def test_descriptions_name_the_same_textures(self):
        for name, (texs, _) in FILES.items():
            path = os.path.join(ANIM, "desc", os.path.splitext(name)[0] + ".anim")
            with open(path, encoding="utf-8") as fh:
                listed = [l.split()[1] for l in fh if l.startswith("texture ")]
            self.assertEqual(listed, texs, name)

    def test_indices_in_range_and_rectangles_inside_textures(self):
        for name, (texs, _) in FILES.items():
            with self.subTest(name):
                ani = load(name)
                for i, rects in enumerate(ani.images):
                    w, h = texture_size(texs[i])
                    for r in rects:
                        self.assertTrue(0 <= r.x and 0 <= r.y and r.w > 0 and r.h > 0
                                        and r.x + r.w <= w and r.y + r.h <= h, (texs[i], r))
                for f in ani.frames:
                    for p in f.pieces:
                        self.assertLess(p.image, len(ani.images))
                        self.assertLess(p.rect, len(ani.images[p.image]))
                for n, a in enumerate(ani.actions):
                    self.assertGreaterEqual(len(a.slots), 1, f"action {n}")
                    for s in a.slots:
                        self.assertLess(s.frame, len(ani.frames))

    def test_every_texture_is_used(self):
        for name, (texs, _) in FILES.items():
            ani = load(name)
            used = {p.image for f in ani.frames for p in f.pieces}
            self.assertEqual(used, set(range(len(texs))), name)

    def test_body_rectangles_where_the_game_tests_them(self):
        for name, actions in BODIES.items():
            ani = load(name)
            for n in (range(len(ani.actions)) if actions is None else actions):
                for f in slots(ani, n):
                    b = body(ani, f)
                    self.assertTrue(b is not None and b.w > 0 and b.h > 0, f"{name} action {n} frame {f}")

    def test_build_lists_what_resources_holds(self):
        out = subprocess.run([sys.executable, os.path.join(ANIM, "build.py"), "--list"], check=True,
                             capture_output=True, text=True).stdout.split()
        self.assertTrue(set(FILES) <= set(out))
        self.assertFalse(set(COMIC) & set(out), "comic pages belong to the pictures family")
        for name in out:
            self.assertTrue(os.path.exists(os.path.join(RES, name)), name)


class RulesTest(unittest.TestCase):
    def test_throws_and_alert_walks(self):
        ninja, guard = load("zhujiao.ani"), load("baobiao.ani")
        for n in (4, 10, 15, 20):
            s = slots(ninja, n)
            self.assertGreaterEqual(len(s), 3, n)
            self.assertNotEqual(s[2], s[1], f"throw {n}: the release pose is the third slot")
        for n in (2, 6, 9, 12):
            s = slots(guard, n)
            self.assertGreaterEqual(len(s), 2, n)
            self.assertNotEqual(s[1], s[0], f"alert walk {n}: the shot is the second slot")
            self.assertNotIn(s[1], s[:1] + s[2:], f"alert walk {n}: only one shot per cycle")

    def test_dart_and_boss_boxes_cannot_miss(self):
        dart = load("biao.ani")
        dart_boxes = [body(dart, f) for a in range(4) for f in slots(dart, a)]
        for k in (1, 2, 3, 4):
            boss = load(f"boss{k}.ani")
            for a in (0, 4, 7, 10):
                for f in slots(boss, a):
                    b = body(boss, f)
                    for d in dart_boxes:
                        self.assertGreaterEqual((b.w + d.w) * 0.7, 26)
                        self.assertGreaterEqual((b.h + d.h) * 0.7, 26)

    def test_durations(self):
        def secs(name, action, interval):
            return len(slots(load(name), action)) * interval
        self.assertGreater(2 * len(slots(load("leijie.ani"), 0)), len(slots(load("jineng.ani"), 0)))
        self.assertLess(secs("daoguang.ani", 0, 0.03), 3.5)
        self.assertTrue(1.7 <= secs("cisha.ani", 0, 0.05) <= 2.5)
        self.assertLessEqual(len(slots(load("jiguang.ani"), 0)), 30)
        self.assertLessEqual(len(slots(load("jiguang.ani"), 1)), 7)
        self.assertLessEqual(len(slots(load("dianjiu.ani"), 1)), 10)
        self.assertLess(3 * secs("zhuzi.ani", 1, 0.05) + secs("zhuzi.ani", 2, 0.05), 2.5)
        self.assertLess(secs("jiang.ani", 1, 0.05), 4.0)
        self.assertLessEqual(secs("zanting.ani", 0, 0.04), 1.0)
        self.assertLessEqual(secs("zhujiao.ani", 24, 0.08), 1.5)
        self.assertAlmostEqual(secs("zhujiao.ani", 23, 0.08), secs("fuhuo.ani", 0, 0.03), delta=0.15)
        self.assertAlmostEqual(secs("long.ani", 0, 0.03), 0.6, delta=0.1)
        for a in (0, 1):
            self.assertAlmostEqual(secs("guangquan.ani", a, 0.05), 1.0, delta=0.25)
        for a in (1, 2, 3, 4, 5, 7, 8):
            self.assertAlmostEqual(secs("juanzhou.ani", a, 0.03), 0.5, delta=0.2)
        for a in range(30):
            self.assertLessEqual(secs("damap.ani", a, 0.03), 1.5)

    def test_last_frames(self):
        stars = load("xing.ani")
        for s in (1, 2, 3):
            self.assertEqual(slots(stars, s)[-1], slots(stars, s + 3)[-1], f"xing {s}")
        self.assertEqual(len({slots(stars, s)[-1] for s in (0, 4, 5, 6)}), 4)
        cover = load("fm.ani")
        rolled_in = {slots(cover, a)[-1] for a in (0, 1, 4)}
        self.assertEqual(len(rolled_in), 1)
        self.assertEqual(slots(cover, 2)[-1], slots(cover, 3)[-1])
        self.assertNotIn(slots(cover, 2)[-1], rolled_in)
        self.assertNotIn(slots(cover, 5)[-1], {slots(cover, 2)[-1]})
        cam = load("shexiangtou.ani")
        ends = [slots(cam, a)[-1] for a in range(4)]
        self.assertEqual(len(set(ends)), 4)
        for a in range(4):   # the resting view shows its watched sector (a piece of its own)
            self.assertGreater(len(cam.frames[ends[a]].pieces), len(cam.frames[slots(cam, a)[0]].pieces))

    def test_comic_uses_every_page(self):
        comic = load("CG.ani")
        used = {p.image for a in range(3) for f in slots(comic, a) for p in comic.frames[f].pieces}
        self.assertEqual(used, set(range(21)))

    def test_portraits_rise_from_their_point_and_leave_the_shop_buttons_free(self):
        for name in ("JX_nv.ani", "JX_nan.ani"):
            ani = load(name)
            for f in ani.frames:
                for p in f.pieces:
                    self.assertGreaterEqual(piece_box(ani, p)[1], -0.01, name)
        buttons = [(140, 245, 240, 295), (410, 245, 510, 295), (140, 155, 240, 205)]
        for name, ref, action in (("JX_nan.ani", (100, 0), 17), ("JX_nv.ani", (700, 0), 0)):
            ani = load(name)
            for f in set(slots(ani, action)):
                for p in ani.frames[f].pieces:
                    x0, y0, x1, y1 = piece_box(ani, p)
                    box = (x0 + ref[0], y0 + ref[1], x1 + ref[0], y1 + ref[1])
                    for b in buttons:
                        self.assertFalse(overlaps(box, b), f"{name} {action} covers {b}")

    def test_level_markers_fit_the_level_select(self):
        with open(os.path.join(ANIM, "level_markers.txt"), encoding="utf-8") as fh:
            pts = [tuple(int(v) for v in line.split(",")) for line in fh if line.strip()]
        self.assertEqual(len(pts), 30)
        boxes = [(x, y - 60, x + 60, y) for x, y in pts]           # buttons hang below the point
        fixed = [(700, 380, 800, 480), (0, 380, 100, 480)]           # exit and shop buttons
        for i, b in enumerate(boxes):
            self.assertTrue(0 <= b[0] and b[2] <= 800 and 0 <= b[1] and b[3] <= 480 - 40, pts[i])
            for other in boxes[i + 1:] + fixed:
                self.assertFalse(overlaps(b, other), (pts[i], other))


if __name__ == "__main__":
    unittest.main()

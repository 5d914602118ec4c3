"""Every level on the level-select map reads on its own: its button, its number, its stars, its
lock and the arrow over the newest level never cover another level's, nor the screen's buttons.

Boxes are in screen points (y up) around the marker points of chooseMap.csv, from the pictures
and animation frames in resources/ placed where the level select puts them: the button hangs from
the marker by its top-left corner, the star mark sits at (x + 30, y - 50), a gate's lock centred
at (x + 30, y - 55) (level 12: y - 50), the arrow at (x + 30, y), and the number plaque the map
picture draws at the upper left of the level's platform.
"""
import os
import sys
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools", "assets", "anim"))

from test_anim import load, piece_box  # noqa: E402
from test_maps import RES, table_rows  # noqa: E402
from draw.screens import PLAQUE_H, PLAQUE_W  # noqa: E402

GATES = {6: ("suo12.png", 55), 12: ("suo28.png", 50), 18: ("suo44.png", 55), 24: ("suo63.png", 55),
         30: ("suo86.png", 55)}
BUTTON_W, BUTTON_H = 60, 46
ARROW_SCALE = 0.5               # ChooseG::kArrowScale
REST_ACTIONS = [0, 4, 5, 6]     # the star marks at rest (1-3 play once, with their sparkle, after a win)
SCREEN_BUTTONS = [("shop", "22.png", (50, 430)), ("exit", "tc.png", (750, 430))]


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def ani_box(name, actions, at, scale=1.0):
    """Union of the pieces of every frame the actions show, placed at `at` (y up)."""
    ani = load(name)
    boxes = [piece_box(ani, p) for a in actions for s in ani.actions[a].slots for p in ani.frames[s.frame].pieces]
    x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
    x1, y1 = max(b[2] for b in boxes), max(b[3] for b in boxes)
    return (at[0] + x0 * scale, at[1] + y0 * scale, at[0] + x1 * scale, at[1] + y1 * scale)


def picture_box(name, centre):
    """The visible pixels of a picture centred at `centre` (y up)."""
    with Image.open(os.path.join(RES, name)) as im:
        w, h = im.size
        x0, top, x1, bottom = im.getchannel("A").getbbox()
    cx, cy = centre
    return (cx - w / 2 + x0, cy + h / 2 - bottom, cx - w / 2 + x1, cy + h / 2 - top)


def markers():
    rows = table_rows("chooseMap.csv")
    return {n: (int(rows[0][n]), int(rows[1][n])) for n in range(1, 31)}


def level_parts(n, x, y):
    """(what, box) of everything level n shows."""
    parts = [("button", (x, y - BUTTON_H, x + BUTTON_W, y)),
             ("number", (x - 2 - PLAQUE_W, y + 2 - PLAQUE_H, x - 2, y + 2))]
    if n in GATES:
        picture, drop = GATES[n]
        parts.append(("lock", picture_box(picture, (x + 30, y - drop))))
    parts.append(("stars", ani_box("xing.ani", REST_ACTIONS, (x + 30, y - 50))))
    return parts


class LevelSelectTest(unittest.TestCase):
    def test_no_level_covers_another(self):
        pts = markers()
        parts = {n: level_parts(n, *pts[n]) for n in pts}
        fixed = [(what, picture_box(p, c)) for what, p, c in SCREEN_BUTTONS]
        for n in pts:
            for what, box in parts[n]:
                self.assertTrue(0 <= box[0] and box[2] <= 800 and 0 <= box[1] and box[3] <= 480,
                                f"level {n}: its {what} leaves the screen at {box}")
                for other, obox in fixed:
                    self.assertFalse(overlaps(box, obox), f"level {n}: its {what} lies under the {other} button")
                for m in pts:
                    if m == n:
                        continue
                    for owhat, obox in parts[m]:
                        self.assertFalse(overlaps(box, obox), f"level {n}'s {what} overlaps level {m}'s {owhat}")

    def test_a_level_keeps_its_own_number_clear(self):
        pts = markers()
        for n, (x, y) in pts.items():
            parts = dict(level_parts(n, x, y))
            for what in ("button", "lock", "stars"):
                if what in parts:
                    self.assertFalse(overlaps(parts["number"], parts[what]), f"level {n}: its {what} covers its number")

    def test_the_arrow_over_the_newest_level_covers_no_other(self):
        pts = markers()
        for n, (x, y) in pts.items():
            arrow = ani_box("jiantou.ani", [0], (x + 30, y), ARROW_SCALE)
            for m, (mx, my) in pts.items():
                if m == n:
                    continue
                for what, box in level_parts(m, mx, my):
                    self.assertFalse(overlaps(arrow, box), f"the arrow over level {n} covers level {m}'s {what}")


if __name__ == "__main__":
    unittest.main()

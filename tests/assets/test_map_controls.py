"""Nothing the player has to see or tap lies under the level's controls.

The buttons, the joystick and the HUD are drawn over the map, and taps in the top and bottom bands
of the screen never reach it (tap-to-move). An exit, a patrol point or a tile a boss can walk onto
that ends up under one of them is hidden or cannot be tapped. Each such place is checked as the
screen shows it when the ninja stands there (the camera centred on it, clamped at the map's edges;
maps are one screen wide, so only the height scrolls), against the rectangles below in both control
modes: the door picture or the 40-point tile it occupies against the pictures, the tile (where a tap
lands) against the tap bands. The rectangles are the pictures' sizes from resources/
around the centres the level code places them at (XControlLayer.cpp, GameConstruction.cpp,
HRocker's resting point, the tap bands in GameMove.cpp).
"""
import os
import struct
import unittest
from collections import deque

from test_anim import load, piece_box
from test_maps import RES, SCREEN_H, SCREEN_W, LevelInfo, first_screen, load_tables

W, H = SCREEN_W, SCREEN_H
BOTH, JOYSTICK, TAP = ("joystick", "tap"), ("joystick",), ("tap",)

# (what, picture, centre, modes, also in the tutorial)
PICTURES = [
    ("the pause button", "02.png", (45, H - 35), BOTH, True),
    ("the shop button", "22.png", (W - 50, H - 50), BOTH, False),
    ("the level clock", "08.png", (0.7 * W, H - 40), BOTH, False),
    ("the alert bar", "05.png", (0.45 * W, H - 30), BOTH, True),
    ("the alert icon", "03.png", (0.2 * W, H - 30), BOTH, True),
    ("the afterimage button", "14.png", (W - 35, 0.3 * H), JOYSTICK, True),
    ("the stealth button", "18.png", (W - 120, 0.25 * H), JOYSTICK, True),
    ("the shield button", "16.png", (0.82 * W, 50), JOYSTICK, True),
    ("the dart button", "12.png", (W - 50, 50), JOYSTICK, True),
    ("the thunder button", "20.png", (0.45 * W, 35), JOYSTICK, True),
    ("the revive-pack button", "renshu.png", (0.65 * W, 35), JOYSTICK, True),
    ("the afterimage button", "14.png", (0.2 * W, 30), TAP, True),
    ("the stealth button", "18.png", (0.35 * W, 30), TAP, True),
    ("the shield button", "16.png", (0.65 * W, 30), TAP, True),
    ("the dart button", "12.png", (0.8 * W, 30), TAP, True),
    ("the thunder button", "20.png", (0.5 * W, 35), TAP, True),
    ("the revive-pack button", "renshu.png", (45, 35), TAP, True),
]
# Tap-to-move ignores touches in these bands (x, y, w, h): the HUD's and the buttons' rows.
BANDS = [
    ("the bottom band where taps are ignored", (0, 0, W, 75), TAP),
    ("the top band where taps are ignored", (0, 420, W, 70), TAP),
]
TILE = 40
# The joystick's base rests here until the first touch, then shows only under the steering finger:
# it covers what the first screen shows there (the exit only opens later).
RESTING_JOYSTICK = ("the resting joystick", "10.png", (110, 100))


def png_size(name):
    with open(os.path.join(RES, name), "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def control_rects(tutorial):
    """(what, mode, (x0, y0, x1, y1)) of everything drawn over the map or swallowing taps."""
    rects = []
    for what, picture, (cx, cy), modes, in_tutorial in PICTURES:
        if tutorial and not in_tutorial:
            continue
        w, h = png_size(picture)
        for mode in modes:
            rects.append((what, mode, (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)))
    for what, (x, y, w, h), modes in BANDS:
        for mode in modes:
            rects.append((what, mode, (x, y, x + w, y + h)))
    return rects


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def screen_tile(m, x, y, size=TILE):
    """The square of `size` around map point (x, y) as the screen shows it with the camera
    centred there."""
    cy = min(int(max(y, H / 2)), m.H - H / 2)
    sy = y - (cy - H / 2)
    return (x - size / 2, sy - size / 2, x + size / 2, sy + size / 2)


def door_size():
    """The escape steps as drawn: the widest extent of "taijie.ani" around its point."""
    ani = load("taijie.ani")
    boxes = [piece_box(ani, p) for s in ani.actions[0].slots for p in ani.frames[s.frame].pieces]
    return max(max(b[2] for b in boxes) - min(b[0] for b in boxes), max(b[3] for b in boxes) - min(b[1] for b in boxes))


def boss_passable(m, col, row):
    """The boss's own tile rule; turning tiles count as closed (it turns back on them)."""
    if not m.inside(col, row):
        return False
    if m.flag(col, row, "isZhedang"):
        return True
    return not (m.flag(col, row, "isPeng") or m.flag(col, row, "isZhuan"))


def boss_route(m, start, stage):
    """Every tile a boss starting at `start` can walk onto (four-way, its tile rule, the tutorial
    stages' limits: stage 2 keeps it above y 320, stage 3 below y 200)."""
    def allowed(col, row):
        _, y = m.centre(col, row)
        if stage == 2 and y < 320 or stage == 3 and y > 200:
            return False
        return boss_passable(m, col, row)

    first = m.tile_of(*start)
    seen, queue = {first}, deque([first])
    while queue:
        c, r = queue.popleft()
        for n in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
            if n not in seen and allowed(*n):
                seen.add(n)
                queue.append(n)
    return seen


def places(info, m):
    """(label, map point, footprint) of every exit, patrol point and boss tile of a map. An exit
    keeps the whole door picture clear and a patrol point its tile; a boss, which wanders, keeps
    the centre of every tile it can walk onto clear (footprint None: it turns back a few points
    into a closed tile)."""
    out = []
    door = door_size()
    for n in (1, 2):
        out.append((f"exit jing{n}", m.objects[f"jing{n}"], door))
    for n in range(1, info.patrol + 1):
        out.append((f"patrol point ai{n}", m.objects[f"ai{n}"], TILE))
    bosses = ["boss1", "boss2"] if info.bosses == 2 else ["boss"]
    for name in bosses:
        for col, row in sorted(boss_route(m, m.objects[name], info.stage)):
            out.append((f"{name}'s route at tile ({col}, {row})", m.centre(col, row), None))
    return out


def covers(rect, tile, whole):
    """Whether `rect` covers the footprint `tile` (whole) or the footprint's centre."""
    if whole:
        return overlaps(tile, rect)
    x, y = (tile[0] + tile[2]) / 2, (tile[1] + tile[3]) / 2
    return rect[0] <= x <= rect[2] and rect[1] <= y <= rect[3]


def resting_joystick_rect():
    what, picture, (cx, cy) = RESTING_JOYSTICK
    w, h = png_size(picture)
    return what, (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)


def problems(info, m):
    rects = control_rects(tutorial=info.stage is not None)
    joystick, resting = resting_joystick_rect()
    left, bottom = first_screen(m)
    found = []
    bands = {what for what, _, _ in BANDS}
    for label, (x, y), size in places(info, m):
        whole = size is not None
        size = size or TILE
        # What must be seen keeps its picture clear of the pictures over it; what must be tapped
        # keeps its tile clear of the bands where taps are ignored.
        tile = screen_tile(m, x, y, size)
        tap_tile = screen_tile(m, x, y, TILE)
        hits = [(what, mode) for what, mode, rect in rects
                if covers(rect, tap_tile if what in bands else tile, whole)]
        first = (x - size / 2 - left, y - size / 2 - bottom, x + size / 2 - left, y + size / 2 - bottom)
        if not label.startswith("exit") and covers(resting, first, whole):
            hits.append((joystick, "joystick"))
        if hits:
            what, mode = hits[0]
            found.append(f"{info.label}: {label} (map {x:g}, {y:g}) lies under {what} ({mode} mode)")
    return found


class MapControlsTest(unittest.TestCase):
    def test_control_rects_come_from_the_pictures(self):
        rects = control_rects(tutorial=False)
        pause = [r for what, _, r in rects if what == "the pause button"][0]
        self.assertEqual(pause, (15, 415, 75, 475))
        self.assertEqual(len(control_rects(tutorial=True)), len(rects) - 4)  # no shop button, no clock

    def test_screen_tile_follows_the_clamped_camera(self):
        class Tall:
            H = 960
        self.assertEqual(screen_tile(Tall, 60, 900), (40, 400, 80, 440))    # top screen
        self.assertEqual(screen_tile(Tall, 60, 500), (40, 220, 80, 260))    # centred
        self.assertEqual(screen_tile(Tall, 60, 60), (40, 40, 80, 80))       # bottom screen

    def test_nothing_to_see_or_tap_lies_under_the_controls(self):
        rows, _ = load_tables()
        infos = [LevelInfo(rows, level=n) for n in range(1, 31)] + [LevelInfo(rows, stage=n) for n in range(1, 4)]
        found = []
        for info in infos:
            self.assertIsNotNone(info.map, f"{info.label}: map file missing from resources/")
            found += problems(info, info.map)
        self.assertEqual(found, [], "\n" + "\n".join(found))


if __name__ == "__main__":
    unittest.main()

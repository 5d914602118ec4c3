"""Static checks of the level maps and the two level tables in resources/.

The maps are read here with the standard library only (xml, base64, zlib), independently of the
map compiler, and checked against the rules the game relies on: table layout and dialect, object
lists the table counts ask for, walkable placements, hazard placement, the intro camera pan, the
two halves of two-boss maps, the tutorial stages' fixed points, a start the player can see and
tap on the first screen (clear of the controls of both modes, out of sight of guards and cameras),
and routes that the ninja (joystick rules and the four-way path-finder) and the guards
(path-finder) can actually walk, within the three-star time budget. Every failure names the map
and the problem.
"""
import base64
import gzip
import math
import os
import unittest
import xml.etree.ElementTree as ET
import zlib
from collections import deque

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(REPO, "resources")

SCREEN_W, SCREEN_H = 800, 480
JOYSTICK_STEP = 6.5           # points per main tick
JOYSTICK_SPEED = 325.0        # points per second at 50 ticks a second
KILL_SECONDS = 2.5            # the assassination effect, generous end
TELEPORT_SECONDS = 0.6
ROUTE_BUDGET = 20.0           # of the 30.25 s three-star clock; the rest is waiting for patrols
HAZARD_LISTS = {9: "shexiangtou", 10: "dianliu", 11: "zhuqian", 12: "jiguang", 13: "chongluan", 14: "jian"}
# Level -> (table row, minimum) of the hazard introductions.
INTRO_MINIMUM = {3: (9, 1), 4: (13, 2), 8: (14, 1), 10: (11, 1), 13: (10, 1), 15: (12, 2)}
# Levels whose introduced hazard is ringed without a pan: (object) must be on the first screen.
RINGED_ON_FIRST_SCREEN = {3: "shexiangtou1", 4: "chongluan2", 10: "zhuqian1", 15: "jiguang2"}
# Levels whose introduction pans to the top of the map: (object) must be in the top screen.
PANNED_TO_TOP = {8: "jian1", 13: "dianliu1"}
PATROL_HALVES = {6: (4, 6), 7: (2, 2)}  # level -> (points in the lower half, in the upper half)

# Where the ninja may not stand on the first screen (screen points): she is the first thing the
# player taps, so the controls of either mode must not cover her. Her head is 30 above her point.
START_KEEP_OUT = [
    ("under the joystick (base at (110, 100), radius 80)", lambda x, y: x < 200 and y < 200),
    ("under the joystick-mode skill buttons", lambda x, y: x > 540 and y < 150),
    ("in the joystick's reserved zone of the skill buttons", lambda x, y: x >= 580 and y <= 200),
    ("in the joystick's reserved zone of the pause button", lambda x, y: x <= 100 and y >= 290),
    ("in the joystick's reserved zone of the shop button", lambda x, y: x >= 695 and y >= 260),
    ("in the bottom band of the tap-mode buttons, where taps are ignored", lambda x, y: y <= 75),
    ("with her head in the top band of the clock, shop and pause buttons", lambda x, y: y + 30 >= 380),
]
# The tutorial stages open with a dialogue that points at her: the portraits stand in the bottom
# corners (about 230 x 280 each, at (100, 0) and (700, 0)).
TUTORIAL_START_KEEP_OUT = [
    ("behind the man's dialogue portrait", lambda x, y: x < 230 and y < 300),
    ("behind the woman's dialogue portrait", lambda x, y: x > 570 and y < 300),
]
CONE_DEPTH, CONE_SIDE = 130, 50
FACINGS = {(0, -1): "down", (-1, 0): "left", (0, 1): "up", (1, 0): "right"}
CAMERA_RANGE = 130
CAMERA_SECTORS = [lambda a: abs(a) < 0.46, lambda a: 1.61 < a < 2.43,
                  lambda a: -2.43 < a < -1.6, lambda a: abs(a) > 2.55]


def read_bytes(name):
    with open(os.path.join(RES, name), "rb") as f:
        return f.read()


def table_rows(name):
    """Rows of a level table as the game's reader sees them (LF split, blank lines skipped)."""
    text = read_bytes(name).decode("utf-8")
    return [line.split(",") for line in text.split("\n") if line != ""]


def leading_int(text):
    text = text.lstrip(" ")
    sign, i = 1, 0
    if text[:1] in "+-":
        sign, i = (-1 if text[0] == "-" else 1), 1
    j = i
    while j < len(text) and text[j].isdigit():
        j += 1
    return sign * int(text[i:j]) if j > i else 0


def leading_float(text):
    text = text.lstrip(" ")
    best = 0.0
    for end in range(1, len(text) + 1):
        try:
            best = float(text[:end])
        except ValueError:
            if end > 1 and text[end - 1] not in ".eE+-":
                break
    return best


class TmxMap:
    """The parts of a TMX map the game reads."""

    def __init__(self, name):
        self.name = name
        root = ET.fromstring(read_bytes(name))
        self.root = root
        self.orientation = root.get("orientation")
        self.width, self.height = int(root.get("width")), int(root.get("height"))
        self.tw, self.th = int(root.get("tilewidth")), int(root.get("tileheight"))
        self.W, self.H = self.width * self.tw, self.height * self.th
        self.props = {}
        self.images = []
        self.tilesets = root.findall("tileset")
        for ts in self.tilesets:
            first = int(ts.get("firstgid"))
            image = ts.find("image")
            if image is not None:
                self.images.append(image.get("source"))
            for tile in ts.findall("tile"):
                p = {pr.get("name"): pr.get("value", pr.text or "") for pr in tile.iter("property")}
                if p:
                    self.props[first + int(tile.get("id"))] = p
        self.layers = []
        for layer in root.findall("layer"):
            self.layers.append((layer.get("name"), layer.get("visible", "1") != "0", self.decode(layer)))
        self.groups = root.findall("objectgroup")
        self.objects = {}
        self.point_objects = True
        for group in self.groups:
            for obj in group.findall("object"):
                if obj.find("point") is None and float(obj.get("height", "0")) != 0:
                    self.point_objects = False
                self.objects.setdefault(obj.get("name"), (
                    float(obj.get("x")), self.H - float(obj.get("y")) - float(obj.get("height", "0"))))

    def decode(self, layer):
        data = layer.find("data")
        enc, comp = data.get("encoding"), data.get("compression")
        if enc == "csv":
            gids = [int(v) for v in data.text.replace("\n", "").split(",") if v.strip()]
        elif enc == "base64":
            raw = base64.b64decode(data.text.strip())
            if comp == "zlib":
                raw = zlib.decompress(raw)
            elif comp == "gzip":
                raw = gzip.decompress(raw)
            gids = [int.from_bytes(raw[i:i + 4], "little") for i in range(0, len(raw), 4)]
        else:
            gids = [int(t.get("gid", "0")) for t in data.findall("tile")]
        return [g & 0x0FFFFFFF for g in gids]

    def layer(self, name):
        for lname, visible, gids in self.layers:
            if lname == name:
                return gids
        return None

    # -- the game's conversions and tile rules --------------------------------------------------
    def tile_of(self, x, y):
        return int(x // self.tw), int((self.H - y) // self.th)

    def centre(self, col, row):
        return int(col * self.tw + self.tw * 0.5), int(self.H - row * self.th - self.th * 0.5)

    def inside(self, col, row):
        return 0 <= col < self.width and 0 <= row < self.height

    def tile_props(self, col, row):
        if not self.inside(col, row):
            return None
        gid = self.layer("luoji")[row * self.width + col]
        return self.props.get(gid) if gid else None

    def flag(self, col, row, key):
        p = self.tile_props(col, row)
        return bool(p) and p.get(key) == "true"

    def joystick_ok(self, col, row):
        if not self.inside(col, row):
            return False
        return self.flag(col, row, "isZhedang") or not self.flag(col, row, "isPeng")

    def astar_ok(self, col, row):
        return self.inside(col, row) and not self.flag(col, row, "isPeng")

    def point_ok(self, x, y, rule):
        return rule(*self.tile_of(x, y))

    # -- searches -------------------------------------------------------------------------------
    def distances(self, start, rule, blocked_rows=None):
        """Four-way breadth-first tile distances from a tile under a walkability rule."""
        dist = {start: 0}
        queue = deque([start])
        while queue:
            c, r = queue.popleft()
            for dc, dr in ((0, -1), (-1, 0), (0, 1), (1, 0)):
                n = (c + dc, r + dr)
                if n not in dist and rule(*n):
                    dist[n] = dist[(c, r)] + 1
                    queue.append(n)
        return dist

    def path(self, start, goal, rule):
        prev = {start: None}
        queue = deque([start])
        while queue:
            cur = queue.popleft()
            if cur == goal:
                break
            c, r = cur
            for dc, dr in ((0, -1), (-1, 0), (0, 1), (1, 0)):
                n = (c + dc, r + dr)
                if n not in prev and rule(*n):
                    prev[n] = cur
                    queue.append(n)
        if goal not in prev:
            return None
        out, cur = [], goal
        while cur is not None:
            out.append(cur)
            cur = prev[cur]
        return out[::-1]

    def joystick_walk(self, start_point, tiles):
        """Walks a tile path with the joystick's straight moves and probes; None if it gets stuck."""
        x, y = start_point
        s = JOYSTICK_STEP
        for col, row in tiles[1:]:
            tx, ty = self.centre(col, row)
            for axis in (0, 1):
                while True:
                    gap = (tx - x) if axis == 0 else (ty - y)
                    if abs(gap) <= s / 2:
                        break
                    if axis == 0 and gap > 0:
                        n = (x + s, y)
                        ok = n[0] > 0 and n[1] > 0 and n[0] < self.W - 15 and n[1] < self.H
                        probes = [(n[0] + 15, n[1]), n]
                    elif axis == 0:
                        n = (x - s, y)
                        ok = n[0] > 15 and n[1] > 0 and n[0] < self.W and n[1] < self.H
                        probes = [(n[0] - 15, n[1]), n]
                    elif gap > 0:
                        n = (x, y + s)
                        ok = n[0] > 0 and n[1] > 0 and n[0] < self.W and n[1] < self.H - 15
                        probes = [(n[0], n[1] + 15)]
                    else:
                        n = (x, y - s)
                        ok = n[0] > 0 and n[1] > 15 and n[0] < self.W and n[1] < self.H
                        probes = [(n[0], n[1] - 15)]
                    if not ok or not all(self.point_ok(px, py, self.joystick_ok) for px, py in probes):
                        return None
                    x, y = n
        return x, y


def load_tables():
    return table_rows("GameData.csv"), table_rows("chooseMap.csv")


class LevelInfo:
    """One level's or tutorial stage's table values and its map."""

    def __init__(self, rows, level=None, stage=None):
        self.level, self.stage = level, stage
        if level is not None:
            col = level
            self.label = f"level {level} ({rows[0][col]}.tmx)"
            self.map_name = rows[0][col] + ".tmx"
            self.guards = leading_int(rows[1][col])
            self.patrol = leading_int(rows[2][col])
            self.bosses = leading_int(rows[15][col])
            self.hazards = {r: leading_int(rows[r][col]) for r in HAZARD_LISTS}
            self.alarm = leading_float(rows[16][col])
            self.step = leading_float(rows[18][col])
        else:
            col = stage
            self.label = f"tutorial stage {stage} ({rows[6][col]}.tmx)"
            self.map_name = rows[6][col] + ".tmx"
            self.guards = leading_int(rows[7][col])
            self.patrol = leading_int(rows[8][col])
            self.bosses = 1
            self.hazards = {r: 0 for r in HAZARD_LISTS}
            self.alarm, self.step = 0.2, 0.5
        self.map = TmxMap(self.map_name) if os.path.exists(os.path.join(RES, self.map_name)) else None


class TablesTest(unittest.TestCase):
    def test_game_data_dialect_and_shape(self):
        raw = read_bytes("GameData.csv")
        self.assertNotIn(b"\r", raw, "GameData.csv: carriage return (LF line ends only)")
        self.assertNotIn(b"\n\n", raw, "GameData.csv: blank line")
        rows = table_rows("GameData.csv")
        self.assertEqual(len(rows), 20, "GameData.csv: needs exactly 20 non-empty rows")
        for r, row in enumerate(rows):
            need = 4 if r in (6, 7, 8) else (1 if r == 17 else 31)
            self.assertGreaterEqual(len(row), need, f"GameData.csv row {r}: {len(row)} fields, needs {need}")
        for r in (0, 6):
            for col, name in enumerate(rows[r][1:31 if r == 0 else 4], 1):
                self.assertTrue(name and " " not in name and "\r" not in name,
                                f"GameData.csv row {r} column {col}: bad map name {name!r}")

    def test_game_data_values(self):
        rows = table_rows("GameData.csv")
        for level in range(1, 31):
            def v(r):
                return leading_int(rows[r][level])
            where = f"GameData.csv level {level}"
            self.assertIn(v(5), (1, 2, 3, 4), f"{where}: boss kind (row 5) must be 1-4")
            self.assertIn(v(15), (1, 2), f"{where}: bosses (row 15) must be 1 or 2")
            self.assertGreaterEqual(v(1), 4 if v(15) == 2 else 1, f"{where}: too few guards (row 1)")
            self.assertGreaterEqual(v(2), 1, f"{where}: needs a patrol point (row 2)")
            self.assertGreaterEqual(v(3), 0, f"{where}: negative first reward")
            self.assertGreaterEqual(v(4), 0, f"{where}: negative reward")
            for r in range(9, 15):
                self.assertGreaterEqual(v(r), 0, f"{where}: negative hazard count in row {r}")
            alarm, step, chase = (leading_float(rows[r][level]) for r in (16, 18, 19))
            self.assertTrue(0 < alarm < step, f"{where}: alarm step {alarm} must be > 0 and < step {step}")
            self.assertGreater(chase, 0, f"{where}: chase time must be > 0")
        for level in (6, 7):
            self.assertEqual(leading_int(rows[15][level]), 2, f"GameData.csv level {level}: must have two bosses")
        self.assertGreaterEqual(leading_int(rows[2][6]), 10, "GameData.csv level 6: needs 10 patrol points")
        self.assertGreaterEqual(leading_int(rows[2][7]), 4, "GameData.csv level 7: needs 4 patrol points")
        for level, (r, minimum) in INTRO_MINIMUM.items():
            self.assertGreaterEqual(leading_int(rows[r][level]), minimum,
                                    f"GameData.csv level {level}: row {r} must be at least {minimum}")
        for stage, minimum in ((1, 1), (2, 1), (3, 2)):
            self.assertGreaterEqual(leading_int(rows[7][stage]), minimum, f"GameData.csv stage {stage}: guards")
            self.assertGreaterEqual(leading_int(rows[8][stage]), 1, f"GameData.csv stage {stage}: patrol points")

    def test_hazards_arrive_with_their_introduction(self):
        rows = table_rows("GameData.csv")
        first = {9: 3, 13: 4, 14: 8, 11: 10, 10: 13}
        for r, level in first.items():
            for earlier in range(1, level):
                self.assertEqual(leading_int(rows[r][earlier]), 0,
                                 f"GameData.csv level {earlier}: row {r} hazard before its introduction at level {level}")

    def test_choose_map(self):
        raw = read_bytes("chooseMap.csv")
        self.assertNotIn(b"\r", raw, "chooseMap.csv: carriage return")
        rows = table_rows("chooseMap.csv")
        self.assertEqual(len(rows), 2, "chooseMap.csv: needs exactly 2 rows")
        points = []
        for r in (0, 1):
            self.assertGreaterEqual(len(rows[r]), 31, f"chooseMap.csv row {r}: needs 31 fields")
            for col in range(1, 31):
                self.assertRegex(rows[r][col], r"^\d+$", f"chooseMap.csv row {r} column {col}: not an integer")
        for level in range(1, 31):
            x, y = int(rows[0][level]), int(rows[1][level])
            self.assertTrue(0 <= x <= SCREEN_W - 60 and 60 <= y <= SCREEN_H,
                            f"chooseMap.csv level {level}: marker ({x}, {y}) is off screen")
            points.append((level, x, y))
        for i, (la, xa, ya) in enumerate(points):
            for lb, xb, yb in points[i + 1:]:
                self.assertFalse(abs(xa - xb) < 60 and abs(ya - yb) < 60,
                                 f"chooseMap.csv: markers of levels {la} and {lb} overlap")
            for bx, by, what in ((750, 430, "exit"), (50, 430, "shop")):
                self.assertFalse(xa - 30 < bx < xa + 90 and ya - 90 < by < ya + 30,
                                 f"chooseMap.csv level {la}: marker under the {what} button")


class MapsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        rows, _ = load_tables()
        cls.infos = [LevelInfo(rows, level=n) for n in range(1, 31)] + \
                    [LevelInfo(rows, stage=n) for n in range(1, 4)]

    def each(self):
        for info in self.infos:
            self.assertIsNotNone(info.map, f"{info.label}: map file missing from resources/")
            yield info, info.map

    def test_format(self):
        for info, m in self.each():
            where = info.label
            self.assertEqual(m.orientation, "orthogonal", f"{where}: not orthogonal")
            self.assertEqual(m.tw, m.th, f"{where}: tiles not square")
            self.assertEqual(m.W, 800, f"{where}: map is {m.W} points wide, not 800")
            self.assertTrue(480 <= m.H <= 960, f"{where}: map is {m.H} points tall (480-960)")
            if info.bosses == 2:
                self.assertEqual(m.H, 960, f"{where}: two-boss map must be 960 tall")
            if info.stage == 3:
                self.assertEqual(m.H, 480, f"{where}: stage 3 must be 800 x 480")
            self.assertTrue(m.tilesets, f"{where}: no tileset")
            for ts in m.tilesets:
                self.assertIsNone(ts.get("source"), f"{where}: tilesets must be inside the map")
            for image in m.images:
                self.assertTrue(os.path.exists(os.path.join(RES, image)), f"{where}: tileset picture {image} missing")
            names = [n for n, _, _ in m.layers]
            self.assertIn("luoji", names, f"{where}: no layer luoji")
            self.assertFalse(dict((n, v) for n, v, _ in m.layers)["luoji"], f"{where}: luoji must be hidden")
            for lname, _, gids in m.layers:
                self.assertEqual(len(gids), m.width * m.height, f"{where}: layer {lname} has the wrong cell count")
            self.assertEqual([g.get("name") for g in m.groups], ["player"], f"{where}: the only object group is player")
            self.assertTrue(m.point_objects, f"{where}: objects must be point objects")
            for gid in set(m.layer("luoji")) - {0}:
                self.assertIn(gid, m.props, f"{where}: luoji tile {gid} without properties (floor must be GID 0)")
            # The floor first, the luoji layer must not be the first (actors at z 0 stay visible).
            self.assertNotEqual(names[0], "luoji", f"{where}: luoji must not be the bottom layer")

    def test_base64_zlib_is_exercised(self):
        found = any(layer.find("data").get("compression") == "zlib" and layer.find("data").get("encoding") == "base64"
                    for info, m in self.each() for layer in m.root.findall("layer"))
        self.assertTrue(found, "no map uses base64 + zlib layer data")

    def test_objects_present_and_walkable(self):
        for info, m in self.each():
            where = info.label
            needed = ["zhujue", "jing1", "jing2"]
            needed += [f"ai{n}" for n in range(1, info.patrol + 1)]
            needed += [f"baobiao{n}" for n in range(1, info.guards + 1)]
            needed += ["boss1", "boss2", "men1", "men2"] if info.bosses == 2 else ["boss"]
            for r, base in HAZARD_LISTS.items():
                needed += [f"{base}{n}" for n in range(1, info.hazards[r] + 1)]
            for name in needed:
                self.assertIn(name, m.objects, f"{where}: object {name} missing")
            for name in needed:
                base = name.rstrip("0123456789")
                if base in ("zhujue", "ai", "baobiao", "boss", "jing", "men"):
                    x, y = m.objects[name]
                    self.assertTrue(m.point_ok(x, y, m.astar_ok), f"{where}: {name} at ({x}, {y}) stands on a wall")
            j1, j2 = m.objects["jing1"], m.objects["jing2"]
            self.assertGreater(math.dist(j1, j2), 240, f"{where}: jing1 and jing2 are too close together")
            canopy = m.layer("canopy")
            for name, (x, y) in m.objects.items():
                if name.startswith(("jing", "men", "chongluan", "shexiangtou")) and canopy is not None:
                    c, r = m.tile_of(x, y)
                    self.assertEqual(canopy[r * m.width + c], 0, f"{where}: canopy drawn over low figure {name}")

    def test_guard_and_boss_counts(self):
        for info, m in self.each():
            self.assertGreaterEqual(info.guards, 4 if info.bosses == 2 else 1, f"{info.label}: too few guards")

    def test_hazard_placement(self):
        for info, m in self.each():
            where = info.label
            for n in range(1, info.hazards[12] + 1):
                self.assertIn(f"jiguang{n}", m.objects, f"{where}: jiguang{n} missing")
                x, y = m.objects[f"jiguang{n}"]
                c, r = m.tile_of(x, y)
                below = [rr for rr in range(r + 1, m.height) if m.flag(c, rr, "isZhedang")]
                self.assertTrue(below, f"{where}: laser gate jiguang{n} has no cover tile below it")
            for base, row, dx, dy in (("dianliu", 10, 0, -50), ("jian", 14, 7, -45)):
                for n in range(1, info.hazards[row] + 1):
                    self.assertIn(f"{base}{n}", m.objects, f"{where}: {base}{n} missing")
                    x, y = m.objects[f"{base}{n}"]
                    c, r = m.tile_of(x + dx, y + dy)
                    self.assertTrue(m.inside(c, r) and c > 0 and r > 0, f"{where}: {base}{n} shoots from outside")
                    self.assertFalse(m.flag(c, r, "isPeng") or m.flag(c, r, "isZhedang"),
                                     f"{where}: {base}{n} shoots from a wall or cover tile")
            if info.level in PANNED_TO_TOP:
                name = PANNED_TO_TOP[info.level]
                self.assertIn(name, m.objects, f"{where}: {name} missing")
                x, y = m.objects[name]
                self.assertGreater(m.H, 480, f"{where}: the introduction pan needs a map taller than 480")
                self.assertTrue(y >= m.H - 480 and x < 800, f"{where}: {name} must be in the top screen")
            if info.level in RINGED_ON_FIRST_SCREEN:
                name = RINGED_ON_FIRST_SCREEN[info.level]
                left, bottom = first_screen(m)
                self.assertIn(name, m.objects, f"{where}: {name} missing")
                x, y = m.objects[name]
                self.assertTrue(left + 20 <= x <= left + 780 and bottom + 20 <= y <= bottom + 460,
                                f"{where}: {name} is not on the first screen around zhujue")

    def test_start_is_clear_of_the_controls(self):
        for info, m in self.each():
            where = info.label
            x, y = m.objects["zhujue"]
            c, r = m.tile_of(x, y)
            self.assertTrue(m.inside(c, r) and m.layer("luoji")[r * m.width + c] == 0,
                            f"{where}: zhujue at ({x}, {y}) is not on plain floor (luoji GID 0)")
            left, bottom = first_screen(m)
            sx, sy = x - left, y - bottom
            rules = START_KEEP_OUT + (TUTORIAL_START_KEEP_OUT if info.stage else [])
            for label, inside in rules:
                self.assertFalse(inside(sx, sy), f"{where}: zhujue starts at screen ({sx:g}, {sy:g}), {label}")

    def test_start_is_out_of_sight(self):
        # Every facing of every guard's start (they face down when play starts and look all round at
        # the end of each walk; the cone's sides taken at their widest) and every view of every
        # camera (they turn every four seconds).
        for info, m in self.each():
            where = info.label
            x, y = m.objects["zhujue"]
            for g in range(1, info.guards + 1):
                gx, gy = m.objects[f"baobiao{g}"]
                for (dx, dy), facing in FACINGS.items():
                    depth = cone_depth(m, gx, gy, dx, dy)
                    along = (x - gx) * dx + (y - gy) * dy
                    side = (x - gx) * dy - (y - gy) * dx
                    self.assertFalse(0 <= along <= depth and abs(side) <= CONE_SIDE,
                                     f"{where}: zhujue starts in the {facing} cone of baobiao{g} at ({gx}, {gy})")
            for n in range(1, info.hazards[9] + 1):
                cx, cy = m.objects[f"shexiangtou{n}"]
                if math.dist((x, y), (cx, cy)) < CAMERA_RANGE:
                    a = math.atan2(x - cx, y - cy)
                    for action, seen in enumerate(CAMERA_SECTORS):
                        self.assertFalse(seen(a), f"{where}: zhujue starts where shexiangtou{n} sees her (action {action})")

    def test_intro_pan(self):
        for info, m in self.each():
            zx, zy = m.objects["zhujue"]
            bx, by = m.objects["boss1" if info.bosses == 2 else "boss"]
            if (zy < 480) != (by < 480):
                low, high = (0, 480) if by < 480 else (m.H - 480, m.H)
                self.assertTrue(low + 40 <= by <= high - 40,
                                f"{info.label}: the intro pan shows y {low}-{high}; the boss at y {by} is too close to its edge")

    def test_two_boss_halves(self):
        for info, m in self.each():
            if info.bosses != 2:
                continue
            where = info.label
            for name in ("zhujue", "boss1", "men1", "baobiao1", "baobiao2"):
                self.assertLessEqual(m.objects[name][1], 480, f"{where}: {name} must be in the lower half")
            for name in ("boss2", "men2", "baobiao3", "baobiao4"):
                self.assertGreater(m.objects[name][1], 480, f"{where}: {name} must be in the upper half")
            by = m.objects["boss2"][1]
            self.assertTrue(300 <= by <= m.H - 180, f"{where}: boss2 at y {by} leaves the second-boss pan")
            start = m.tile_of(*m.objects["zhujue"])
            for rule in (m.joystick_ok, m.astar_ok):
                reach = m.distances(start, rule)
                crossing = [t for t in reach if m.centre(*t)[1] > 480]
                self.assertFalse(crossing, f"{where}: the halves are joined by floor at {crossing[:3]}")
            if info.level in PATROL_HALVES:
                lower, upper = PATROL_HALVES[info.level]
                self.assertEqual(info.patrol, lower + upper, f"{where}: patrol points")
                for n in range(1, info.patrol + 1):
                    y = m.objects[f"ai{n}"][1]
                    if n <= lower:
                        self.assertLessEqual(y, 480, f"{where}: ai{n} must be in the lower half")
                    else:
                        self.assertGreater(y, 480, f"{where}: ai{n} must be in the upper half")

    def test_routes(self):
        for info, m in self.each():
            where = info.label
            start = m.tile_of(*m.objects["zhujue"])
            bosses = ["boss1", "boss2"] if info.bosses == 2 else ["boss"]
            total_tiles = 0
            for rule, mode in ((m.joystick_ok, "joystick"), (m.astar_ok, "tap-to-move path-finder")):
                here = start
                tiles = 0
                for i, boss in enumerate(bosses):
                    if i == 1:  # through the teleport doors after the first kill
                        door1 = m.tile_of(*m.objects["men1"])
                        p = m.path(here, door1, rule)
                        self.assertIsNotNone(p, f"{where}: no {mode} route from boss1 to men1")
                        tiles += len(p) - 1
                        here = m.tile_of(*m.objects["men2"])
                    goal = m.tile_of(*m.objects[boss])
                    p = m.path(here, goal, rule)
                    self.assertIsNotNone(p, f"{where}: no {mode} route to {boss}")
                    if mode == "joystick":
                        self.assertIsNotNone(m.joystick_walk(m.centre(*here), p),
                                             f"{where}: the joystick probes block the way to {boss}")
                    tiles += len(p) - 1
                    here = goal
                kill = m.centre(*here)
                doors = [m.objects["jing1"], m.objects["jing2"]]
                far = doors[0] if math.dist(doors[0], kill) > math.dist(doors[1], kill) else doors[1]
                for door in doors:
                    goal = m.tile_of(*door)
                    p = m.path(here, goal, rule)
                    if p is None and info.bosses == 2:  # back down through the doors after the last kill
                        p1 = m.path(here, m.tile_of(*m.objects["men2"]), rule)
                        p2 = m.path(m.tile_of(*m.objects["men1"]), goal, rule)
                        p = p1 + p2 if p1 and p2 else None
                    self.assertIsNotNone(p, f"{where}: no {mode} route from the last boss to {door}")
                    if door == far:
                        tiles += len(p) - 1
                if mode == "joystick":
                    total_tiles = tiles
            seconds = total_tiles * m.tw / JOYSTICK_SPEED + KILL_SECONDS * len(bosses) + \
                TELEPORT_SECONDS * (len(bosses) - 1)
            if info.level is not None:
                self.assertLessEqual(seconds, ROUTE_BUDGET,
                                     f"{where}: the shortest win takes {seconds:.1f} s, over the {ROUTE_BUDGET} s budget")

    def test_guards_reach_their_targets(self):
        for info, m in self.each():
            if info.stage == 3:
                continue  # guards of stage 3 never walk by themselves
            where = info.label
            for g in range(1, info.guards + 1):
                gpos = m.objects[f"baobiao{g}"]
                reach = m.distances(m.tile_of(*gpos), m.astar_ok)
                if info.bosses == 2:
                    upper = gpos[1] > 480
                    boss = "boss2" if upper else "boss1"
                    points = [n for n in range(1, info.patrol + 1) if (m.objects[f"ai{n}"][1] > 480) == upper]
                else:
                    boss = "boss"
                    points = range(1, info.patrol + 1)
                    for door in ("jing1", "jing2"):
                        self.assertTrue(m.tile_of(*m.objects[door]) in reach,
                                        f"{where}: guard {g} cannot reach {door}")
                self.assertTrue(m.tile_of(*m.objects[boss]) in reach, f"{where}: guard {g} cannot reach {boss}")
                self.assertTrue(points, f"{where}: guard {g} has no patrol point in its half")
                for n in points:
                    self.assertTrue(m.tile_of(*m.objects[f"ai{n}"]) in reach,
                                    f"{where}: guard {g} cannot reach ai{n}")

    def test_tutorial_stages(self):
        by_stage = {info.stage: info.map for info in self.infos if info.stage}
        m = by_stage[1]
        self.assertTrue(m.point_ok(300, 250, m.astar_ok), "tutorial stage 1: the hand at (300, 250) is not on open floor")
        m = by_stage[2]
        self.assertGreaterEqual(m.objects["boss"][1], 320, "tutorial stage 2: boss below y 320")
        m = by_stage[3]
        regions = [("checkpoint 1", lambda x, y: 150 < x < 220 and y < 180),
                   ("checkpoint 2", lambda x, y: 330 < x < 380 and y > 300),
                   ("checkpoint 3", lambda x, y: 310 < x < 420 and y < 200),
                   ("checkpoint 4", lambda x, y: x > 565 and y > 320)]
        zx, zy = m.objects["zhujue"]
        for label, inside in regions:
            self.assertFalse(inside(zx, zy), f"tutorial stage 3: zhujue lies in {label}")
        self.assertLessEqual(m.objects["boss"][1], 200, "tutorial stage 3: boss above y 200")
        for hand, (label, inside) in zip(STAGE3_HANDS, regions):
            self.assertTrue(m.point_ok(*hand, m.joystick_ok), f"tutorial stage 3: hand point {hand} on a wall")
            # A tap on the hand walks her to the centre of its tile; with the joystick she stops on it.
            self.assertTrue(inside(*hand), f"tutorial stage 3: hand point {hand} outside {label}")
            self.assertTrue(inside(*m.centre(*m.tile_of(*hand))),
                            f"tutorial stage 3: the tile centre under the hand {hand} lies outside {label}")
        for y in range(50, 340, 5):
            self.assertFalse(m.flag(*m.tile_of(585, y), "isPeng"), f"tutorial stage 3: wall in column x 585 at y {y}")
        gx, gy = m.objects["baobiao2"]
        for y in range(int(gy) - 50, int(gy) + 1, 5):
            self.assertTrue(m.point_ok(gx, y, m.astar_ok), "tutorial stage 3: no open floor below baobiao2")
        # The walls lead the way: each checkpoint region is met before the next by the shortest walk.
        order = self.region_order(m, regions)
        self.assertEqual(order, [label for label, _ in regions], f"tutorial stage 3: checkpoints met in order {order}")

    def region_order(self, m, regions):
        """Order in which a walk visiting the hand points meets the checkpoint regions."""
        here = m.tile_of(*m.objects["zhujue"])
        met = []
        for hand in STAGE3_HANDS:
            p = m.path(here, m.tile_of(*hand), m.joystick_ok)
            if p is None:
                return met + ["unreachable"]
            for t in p:
                x, y = m.centre(*t)
                for label, inside in regions:
                    if inside(x, y) and label not in met:
                        met.append(label)
            here = p[-1]
        return met


# Where the pointer hand of tutorial stage 3 shows checkpoints 1 to 4 (Game::addjiaoxueJiantou and
# the steps 15, 16 and 20).
STAGE3_HANDS = ((180, 120), (340, 350), (380, 130), (590, 340))


def cone_depth(m, gx, gy, dx, dy):
    """How far a guard's cone reaches along its line of sight: it grows in steps of 5 while its tip
    stays off walls and inside the map."""
    depth = 0
    while depth < CONE_DEPTH:
        tx, ty = gx + dx * (depth + 5), gy + dy * (depth + 5)
        if not (0 < tx < m.W and 0 < ty < m.H) or m.flag(*m.tile_of(tx, ty), "isPeng"):
            break
        depth += 5
    return depth


def first_screen(m):
    """Bottom-left map point of the view the camera starts with (centred on zhujue, clamped)."""
    x, y = m.objects["zhujue"]
    x = min(int(max(x, SCREEN_W / 2)), m.W - SCREEN_W / 2)
    y = min(int(max(y, SCREEN_H / 2)), m.H - SCREEN_H / 2)
    return x - SCREEN_W / 2, y - SCREEN_H / 2


if __name__ == "__main__":
    unittest.main()

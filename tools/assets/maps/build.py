#!/usr/bin/env python3
"""Map compiler: ASCII level layouts -> TMX maps, their tileset picture and the two level tables.

    build.py [--out DIR]      write every map, the tileset, GameData.csv and chooseMap.csv
    build.py --list           print the names of the generated files
    build.py --preview DIR    also draw each map with its objects into DIR (design aid only)

Sources (all next to this file): legend.txt (layout characters), levels/<map>.txt (one layout
per map), levels.txt (rewards, boss kinds and guard speeds per level) and the level-select
marker points (the anim family's level_markers.txt when present, else ours).
Output is byte-for-byte the same on every run.
"""
import argparse
import base64
import os
import re
import sys
import zlib
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, HERE)

import tileset  # noqa: E402

TILE = tileset.TILE
LEVELS = 30
STAGES = 3
MARKERS = [os.path.join(REPO, "tools", "assets", "anim", "level_markers.txt"),
           os.path.join(HERE, "level_markers.txt")]

# Numbered object lists and the table row each one is counted into.
COUNTED = [("baobiao", 1), ("ai", 2), ("shexiangtou", 9), ("dianliu", 10), ("zhuqian", 11),
           ("jiguang", 12), ("chongluan", 13), ("jian", 14)]
SINGLE_NAMES = {"zhujue", "boss", "boss1", "boss2", "jing1", "jing2", "men1", "men2"}
# Figures drawn at z 0 or 1: the canopy layer stays empty on their tiles.
LOW_Z_PREFIXES = ("jing", "men", "chongluan", "shexiangtou")


class SourceError(Exception):
    pass


# -- sources -------------------------------------------------------------------------------------

FLOOR_NAMES = set(tileset.FLOOR_KINDS) | {"roof", "wall", "pond", "lantern"}


def read_legend():
    legend = {}
    with open(os.path.join(HERE, "legend.txt"), encoding="utf-8") as f:
        for line in f:
            tokens = line.split()
            # An entry is a single character followed by a floor kind; the rest is commentary.
            if len(tokens) < 4 or len(tokens[0]) != 1 or tokens[1] not in FLOOR_NAMES:
                continue
            char, floor, canopy, logic = tokens[:4]
            legend[char] = {"floor": floor, "canopy": None if canopy == "-" else canopy,
                            "logic": None if logic == "-" else logic}
    return legend


class MapSource:
    """One parsed levels/<name>.txt."""

    def __init__(self, name, path, legend):
        self.name = name
        self.encoding = "csv"
        self.rows = []
        self.objects = []  # (name, column, row) in file order
        section = None
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.rstrip("\n")
                where = f"{path}:{number}"
                if not line.strip():
                    section = None
                    continue
                if section != "layout" and line.startswith("#"):
                    continue
                word = line.split()[0]
                if word in ("layout", "objects") and len(line.split()) == 1:
                    section = word
                    continue
                if word == "encoding":
                    self.encoding = line.split()[1]
                    if self.encoding not in ("csv", "base64-zlib"):
                        raise SourceError(f"{where}: unknown encoding {self.encoding}")
                    continue
                if section == "layout":
                    for ch in line:
                        if ch not in legend:
                            raise SourceError(f"{where}: character {ch!r} is not in the legend")
                    self.rows.append(line)
                elif section == "objects":
                    parts = line.split()
                    if len(parts) != 3:
                        raise SourceError(f"{where}: expected 'name column row'")
                    self.objects.append((parts[0], float(parts[1]), float(parts[2])))
                else:
                    raise SourceError(f"{where}: text outside a section")
        if not self.rows:
            raise SourceError(f"{path}: no layout")
        self.width = len(self.rows[0])
        self.height = len(self.rows)
        for r, row in enumerate(self.rows):
            if len(row) != self.width:
                raise SourceError(f"{path}: layout row {r} is {len(row)} wide, not {self.width}")
        if self.width * TILE != 800 or not 480 <= self.height * TILE <= 960:
            raise SourceError(f"{path}: map must be 800 points wide and 480-960 tall")
        self.check_objects(path)

    def check_objects(self, path):
        seen = set()
        for name, col, row in self.objects:
            if name in seen:
                raise SourceError(f"{path}: object {name} twice")
            seen.add(name)
            if not (0 <= col < self.width and 0 <= row < self.height):
                raise SourceError(f"{path}: object {name} outside the map")
            base = name.rstrip("0123456789")
            if name not in SINGLE_NAMES and base not in dict(COUNTED):
                raise SourceError(f"{path}: unknown object name {name}")
        for base, _ in COUNTED:
            numbers = sorted(int(n[len(base):]) for n in seen
                             if n.rstrip("0123456789") == base and n[len(base):].isdigit())
            if numbers != list(range(1, len(numbers) + 1)):
                raise SourceError(f"{path}: {base} objects must be numbered 1..N, got {numbers}")

    def count(self, base):
        return sum(1 for n, _, _ in self.objects
                   if n.rstrip("0123456789") == base and n[len(base):].isdigit())

    def bosses(self):
        names = {n for n, _, _ in self.objects}
        return 2 if "boss2" in names else 1

    def char(self, col, row):
        if 0 <= col < self.width and 0 <= row < self.height:
            return self.rows[row][col]
        return None


def read_level_table():
    levels, stages = {}, {}
    with open(os.path.join(HERE, "levels.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) == 8:
                n = int(parts[0])
                levels[n] = {"map": parts[1], "first": parts[2], "again": parts[3], "boss": parts[4],
                             "alarm": parts[5], "step": parts[6], "chase": parts[7]}
            elif len(parts) == 2:
                stages[int(parts[0])] = parts[1]
            else:
                raise SourceError(f"levels.txt: cannot read line {line.strip()!r}")
    if sorted(levels) != list(range(1, LEVELS + 1)) or sorted(stages) != list(range(1, STAGES + 1)):
        raise SourceError("levels.txt: needs levels 1-30 and stages 1-3")
    return levels, stages


def read_markers():
    for path in MARKERS:
        if os.path.exists(path):
            points = []
            with open(path, encoding="utf-8") as f:
                for line in f:
                    if line.strip() and not line.startswith("#"):
                        x, y = line.strip().split(",")
                        points.append((int(x), int(y)))
            if len(points) != LEVELS:
                raise SourceError(f"{path}: needs {LEVELS} marker points, has {len(points)}")
            return points
    # Neither file: say so and fall back to a serpentine of five rows of six, all on screen.
    print("maps: no level_markers.txt found; using default marker points", file=sys.stderr)
    points = []
    for i in range(LEVELS):
        row, k = divmod(i, 6)
        col = k if row % 2 == 0 else 5 - k
        points.append((60 + col * 115, 100 + row * 75))
    return points


# -- cells to tiles ------------------------------------------------------------------------------

def _hash(*parts):
    return zlib.crc32("/".join(str(p) for p in parts).encode("utf-8"))


AUTOTILED = ("roof", "wall", "pond")
CASTS_SHADOW = ("roof", "wall")


def floor_key(src, legend, col, row):
    kind = legend[src.char(col, row)]["floor"]
    if kind in AUTOTILED:
        mask = 0
        for flag, (dc, dr) in [(tileset.FLAG_N, (0, -1)), (tileset.FLAG_E, (1, 0)),
                               (tileset.FLAG_S, (0, 1)), (tileset.FLAG_W, (-1, 0))]:
            other = src.char(col + dc, row + dr)
            # Outside the map counts as more of the same, so border walls show no open edge.
            if other is None and kind != "pond" or other is not None and legend[other]["floor"] == kind:
                mask |= flag
        return f"{kind}.{mask}"
    if kind == "lantern":
        return "lantern"
    variants = tileset.FLOOR_KINDS[kind]
    if kind == "tatami":
        v = (col + row) % 2
    else:
        v = _hash(src.name, col, row) % variants
    key = f"floor.{kind}.{v}"
    above = src.char(col, row - 1)
    if above is not None and legend[above]["floor"] in CASTS_SHADOW:
        key += ".shadow"
    return key


def canopy_key(src, legend, col, row, low_z_cells):
    entry = legend[src.char(col, row)]
    if entry["canopy"] == "bamboo":
        return f"canopy.bamboo.{_hash(src.name, 'b', col, row) % 3}"
    if entry["canopy"] == "shrub":
        return f"canopy.shrub.{_hash(src.name, 's', col, row) % 2}"
    if entry["floor"] in AUTOTILED or entry["floor"] == "lantern" or (col, row) in low_z_cells:
        return None
    for d in tileset.DIRECTIONS:
        dc, dr = tileset.DIR_OFFSET[d]
        other = src.char(col + dc, row + dr)
        if other is not None and legend[other]["floor"] == "lantern":
            return f"glow.{d}"
    return None


LOGIC_KEY = {"wall": "logic.wall", "cover": "logic.cover", "hideout": "logic.hideout",
             "turn": "logic.turn"}


def layers_for(src, legend):
    low_z = {(int(c), int(r)) for n, c, r in src.objects if n.startswith(LOW_Z_PREFIXES)}
    floor, canopy, logic = [], [], []
    for row in range(src.height):
        for col in range(src.width):
            floor.append(tileset.TILE_ID[floor_key(src, legend, col, row)] + 1)
            ck = canopy_key(src, legend, col, row, low_z)
            canopy.append(tileset.TILE_ID[ck] + 1 if ck else 0)
            lk = legend[src.char(col, row)]["logic"]
            logic.append(tileset.TILE_ID[LOGIC_KEY[lk]] + 1 if lk else 0)
    return floor, canopy, logic


# -- TMX writer ----------------------------------------------------------------------------------

def _num(v):
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return text if text else "0"


def layer_data(gids, width, encoding):
    if encoding == "csv":
        rows = [",".join(str(g) for g in gids[i:i + width]) for i in range(0, len(gids), width)]
        return '<data encoding="csv">\n' + ",\n".join(rows) + "\n</data>"
    raw = b"".join(g.to_bytes(4, "little") for g in gids)
    packed = base64.b64encode(zlib.compress(raw, 9)).decode("ascii")
    return '<data encoding="base64" compression="zlib">\n   ' + packed + "\n  </data>"


def tmx_text(src, legend):
    floor, canopy, logic = layers_for(src, legend)
    w, h = src.width, src.height
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<map version="1.10" orientation="orthogonal" renderorder="right-down" width="{w}" '
           f'height="{h}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" nextlayerid="5" '
           f'nextobjectid="{len(src.objects) + 1}">',
           f' <tileset firstgid="1" name="compound" tilewidth="{TILE}" tileheight="{TILE}" '
           f'tilecount="{len(tileset.TILE_KEYS)}" columns="{tileset.COLUMNS}">',
           f'  <image source="{tileset.PICTURE}" width="{tileset.COLUMNS * TILE}" '
           f'height="{tileset.ROWS * TILE}"/>']
    for key, props in tileset.LOGIC_PROPERTIES.items():
        out.append(f'  <tile id="{tileset.TILE_ID[key]}">')
        out.append("   <properties>")
        for pname in sorted(props):
            out.append(f'    <property name="{pname}" value="{props[pname]}"/>')
        out.append("   </properties>")
        out.append("  </tile>")
    out.append(" </tileset>")
    # File order is drawing order (z = index): floor under the actors, the canopy over the ones
    # standing in cover (z 0), the hidden collision layer last.
    for lid, (lname, gids, hidden) in enumerate([("floor", floor, False), ("canopy", canopy, False),
                                                 ("luoji", logic, True)], 1):
        vis = ' visible="0"' if hidden else ""
        out.append(f' <layer id="{lid}" name="{lname}" width="{w}" height="{h}"{vis}>')
        out.append("  " + layer_data(gids, w, src.encoding))
        out.append(" </layer>")
    out.append(' <objectgroup id="4" name="player">')
    for oid, (name, col, row) in enumerate(src.objects, 1):
        x = col * TILE + TILE / 2
        y = row * TILE + TILE / 2  # Tiled's y runs down from the top of the map
        out.append(f'  <object id="{oid}" name={quoteattr(name)} x="{_num(x)}" y="{_num(y)}">')
        out.append("   <point/>")
        out.append("  </object>")
    out.append(" </objectgroup>")
    out.append("</map>")
    return "\n".join(out) + "\n"


# -- tables --------------------------------------------------------------------------------------

def game_data_csv(levels, stages, sources):
    def row(label, values):
        return ",".join([label] + [str(v) for v in values])

    per = [levels[n] for n in range(1, LEVELS + 1)]
    maps = [sources[l["map"]] for l in per]
    counted = dict(COUNTED)
    by_row = {r: base for base, r in counted.items()}
    st = [sources[stages[n]] for n in range(1, STAGES + 1)]
    lines = [row("mapName", [l["map"] for l in per]),
             row("guards", [m.count("baobiao") for m in maps]),
             row("patrolPoints", [m.count("ai") for m in maps]),
             row("rewardFirst", [l["first"] for l in per]),
             row("rewardAgain", [l["again"] for l in per]),
             row("bossKind", [l["boss"] for l in per]),
             row("tutorialMap", [stages[n] for n in range(1, STAGES + 1)]),
             row("tutorialGuards", [m.count("baobiao") for m in st]),
             row("tutorialPatrol", [m.count("ai") for m in st])]
    labels = {9: "cameras", 10: "current", 11: "spikes", 12: "lasers", 13: "eggs", 14: "arrows"}
    for r in range(9, 15):
        lines.append(row(labels[r], [m.count(by_row[r]) for m in maps]))
    lines.append(row("bosses", [m.bosses() for m in maps]))
    lines.append(row("alarmStep", [l["alarm"] for l in per]))
    lines.append("unused")
    lines.append(row("stepTime", [l["step"] for l in per]))
    lines.append(row("chaseTime", [l["chase"] for l in per]))
    return "\n".join(lines) + "\n"


def choose_map_csv(points):
    return ("x," + ",".join(str(x) for x, _ in points) + "\n"
            + "y," + ",".join(str(y) for _, y in points) + "\n")


# -- driver --------------------------------------------------------------------------------------

def load_all():
    legend = read_legend()
    levels, stages = read_level_table()
    names = sorted({l["map"] for l in levels.values()} | set(stages.values()), key=_natural)
    sources = {}
    for name in names:
        path = os.path.join(HERE, "levels", name + ".txt")
        if not os.path.exists(path):
            raise SourceError(f"map source {path} is missing")
        sources[name] = MapSource(name, path, legend)
    return legend, levels, stages, sources


def _natural(name):
    return [int(p) if p.isdigit() else p for p in re.split(r"(\d+)", name)]


def outputs(legend, levels, stages, sources):
    files = {}
    for name in sorted(sources, key=_natural):
        files[name + ".tmx"] = tmx_text(sources[name], legend).encode("utf-8")
    files["GameData.csv"] = game_data_csv(levels, stages, sources).encode("utf-8")
    files["chooseMap.csv"] = choose_map_csv(read_markers()).encode("utf-8")
    return files


def write(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPO, "resources"))
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--preview")
    args = parser.parse_args()
    try:
        legend, levels, stages, sources = load_all()
        files = outputs(legend, levels, stages, sources)
    except (SourceError, OSError, ValueError) as e:
        print(f"maps: {e}", file=sys.stderr)
        return 1
    names = sorted(files, key=_natural) + [tileset.PICTURE]
    if args.list:
        print("\n".join(names))
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name, data in files.items():
        write(os.path.join(args.out, name), data)
    import io
    buf = io.BytesIO()
    sheet = tileset.build_picture()
    sheet.save(buf, format="PNG", optimize=True)
    write(os.path.join(args.out, tileset.PICTURE), buf.getvalue())
    if args.preview:
        import preview
        preview.draw_all(args.preview, sheet, legend, sources, layers_for)
    return 0


if __name__ == "__main__":
    sys.exit(main())

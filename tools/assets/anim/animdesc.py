"""Compiler of animation descriptions (*.anim text files) into .ani data.

Format, one statement per line, '#' starts a comment:

    ani NAME.ani                 output file
    texture NAME.png             one line per texture, in image-index order
    interval SECONDS             how fast the game plays it (documentation for readers and checks)
    scale S                      the figure scale the game uses (documentation)
    body X Y W H | body none     body rectangle given to the frames defined after it
                                 (lower-left corner, y UP, as the game reads it)
    frame NAME = PIECE ; PIECE ; ...
        PIECE = [IMG:]CELL[@X,Y][*SX[,SY]]   the cell's anchor lands at (X, Y) from the reference
                                             point, y DOWN; IMG is the image index (default: the
                                             texture that has a cell of that name)
        an item "body X,Y,W,H" or "body none" overrides the current body rectangle for that frame
    frames CELLPATTERN           one single-piece frame per matching cell, named like the cell
                                 (the pattern is a cell name with an optional trailing '*')
    action N [LABEL] = SLOT SLOT ...   SLOT = FRAME or FRAME*K (K slots of that frame)
    script MODULE                runs scripts/MODULE.py: build(desc) adds generated frames/actions

Braces expand like a shell: {0..5} and {a,b,c}. Identical brace groups on one frame line expand
together (frame walk_{0..5} = walk_{0..5} gives six frames); in an action each slot expands on
its own. Action numbers must run 0, 1, 2 ... without gaps: unused numbers get explicit entries.
"""
import importlib
import os
import re

import aniformat as A

_BRACE = re.compile(r"\{([^{}]*)\}")


class DescError(ValueError):
    pass


def expand(text):
    m = _BRACE.search(text)
    if not m:
        return [text]
    group = m.group(0)
    body = m.group(1)
    r = re.fullmatch(r"(-?\d+)\.\.(-?\d+)", body)
    if r:
        a, b = int(r.group(1)), int(r.group(2))
        items = [str(i) for i in (range(a, b + 1) if a <= b else range(a, b - 1, -1))]
    else:
        items = body.split(",")
    out = []
    for it in items:
        out.extend(expand(text.replace(group, it)))
    return out


class Description:
    def __init__(self, path, cells_by_texture):
        """cells_by_texture: {texture name: {cell name: CellInfo}}."""
        self.path = path
        self.name = None
        self.textures = []
        self.interval = 0.03
        self.scale = 1.0
        self.cells = cells_by_texture
        self.frames = []            # list of A.Frame
        self.frame_index = {}       # name -> index
        self.actions = {}           # number -> (label, [frame indices])
        self.body = None
        self._parse()

    # ------------------------------------------------------------- helpers
    def err(self, lineno, msg):
        raise DescError(f"{os.path.basename(self.path)}:{lineno}: {msg}")

    def find_cell(self, name, image=None):
        if image is not None:
            tex = self.textures[image]
            info = self.cells[tex].get(name)
            return (image, info) if info else (None, None)
        found = [(i, self.cells[t][name]) for i, t in enumerate(self.textures) if name in self.cells[t]]
        if len(found) == 1:
            return found[0]
        return (None, None) if not found else ("ambiguous", None)

    def piece(self, image, cell, x=0.0, y=0.0, sx=1.0, sy=1.0):
        """A piece whose cell anchor lands at (x, y) (y down) from the reference point."""
        img, info = self.find_cell(cell, image)
        if info is None:
            what = "ambiguous" if img == "ambiguous" else "unknown"
            raise DescError(f"{os.path.basename(self.path)}: {what} cell {cell!r}")
        px = int(round(x - info.ax * sx))
        py = int(round(y - info.ay * sy))
        return A.Piece(img, info.index, px, py, float(sx), float(sy), 0)

    def add_frame(self, name, pieces, body="current"):
        if name in self.frame_index:
            raise DescError(f"{os.path.basename(self.path)}: duplicate frame {name!r}")
        if body == "current":
            body = self.body
        rects = None if body is None else [A.RectData(*body)]
        self.frame_index[name] = len(self.frames)
        self.frames.append(A.Frame(pieces=pieces, body=rects))

    def add_action(self, number, slots, label=""):
        if number in self.actions:
            raise DescError(f"{os.path.basename(self.path)}: action {number} defined twice")
        idx = []
        for s in slots:
            if s not in self.frame_index:
                raise DescError(f"{os.path.basename(self.path)}: action {number}: unknown frame {s!r}")
            idx.append(self.frame_index[s])
        if not idx:
            raise DescError(f"{os.path.basename(self.path)}: action {number} has no slot")
        self.actions[number] = (label, idx)

    # ------------------------------------------------------------- parsing
    def _parse(self):
        with open(self.path, encoding="utf-8") as fh:
            lines = fh.read().splitlines()
        for lineno, raw in enumerate(lines, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            word, _, rest = line.partition(" ")
            rest = rest.strip()
            try:
                handler = getattr(self, "_st_" + word)
            except AttributeError:
                self.err(lineno, f"unknown statement {word!r}")
            try:
                handler(rest)
            except DescError as e:
                if str(e).startswith(os.path.basename(self.path) + ":"):
                    self.err(lineno, str(e).split(": ", 1)[1])
                self.err(lineno, str(e))
            except (ValueError, IndexError, KeyError) as e:
                self.err(lineno, f"bad statement: {e}")

    def _st_ani(self, rest):
        self.name = rest

    def _st_texture(self, rest):
        if rest not in self.cells:
            raise DescError(f"no drawing for texture {rest!r}")
        self.textures.append(rest)

    def _st_interval(self, rest):
        self.interval = float(rest)

    def _st_scale(self, rest):
        self.scale = float(rest)

    def _st_body(self, rest):
        self.body = self._body_value(rest.replace(",", " "))

    @staticmethod
    def _body_value(text):
        if text.strip() == "none":
            return None
        vals = [int(v) for v in text.split()]
        if len(vals) != 4:
            raise DescError("body needs X Y W H")
        return tuple(vals)

    def _parse_piece(self, text):
        m = re.fullmatch(r"(?:(\d+):)?([\w.\-]+)(?:@(-?[\d.]+),(-?[\d.]+))?(?:\*([\d.]+)(?:,([\d.]+))?)?", text)
        if not m:
            raise DescError(f"bad piece {text!r}")
        image = int(m.group(1)) if m.group(1) else None
        x = float(m.group(3) or 0)
        y = float(m.group(4) or 0)
        sx = float(m.group(5) or 1)
        sy = float(m.group(6) or m.group(5) or 1)
        return self.piece(image, m.group(2), x, y, sx, sy)

    def _st_frame(self, rest):
        for line in expand(rest):
            name, eq, pieces_text = line.partition("=")
            if not eq:
                raise DescError("frame needs NAME = PIECES")
            pieces, body = [], "current"
            for item in pieces_text.split(";"):
                item = item.strip()
                if not item:
                    continue
                if item.startswith("body"):
                    body = self._body_value(item[4:].replace(",", " "))
                else:
                    pieces.append(self._parse_piece(item))
            self.add_frame(name.strip(), pieces, body)

    def _st_frames(self, rest):
        pattern = rest.strip()
        prefix = pattern[:-1] if pattern.endswith("*") else None
        hits = 0
        for i, tex in enumerate(self.textures):
            for cell in self.cells[tex]:
                if (prefix is not None and cell.startswith(prefix)) or cell == pattern:
                    self.add_frame(cell, [self.piece(i, cell)])
                    hits += 1
        if not hits:
            raise DescError(f"no cell matches {pattern!r}")

    def _st_action(self, rest):
        head, eq, slots_text = rest.partition("=")
        if not eq:
            raise DescError("action needs N [LABEL] = SLOTS")
        parts = head.split()
        number, label = int(parts[0]), " ".join(parts[1:])
        slots = []
        for tok in slots_text.split():
            for item in expand(tok):
                name, star, count = item.partition("*")
                slots.extend([name] * (int(count) if star else 1))
        self.add_action(number, slots, label)

    def _st_script(self, rest):
        mod = importlib.import_module("scripts." + rest.strip())
        mod.build(self)

    # ------------------------------------------------------------- output
    def compile(self):
        if not self.name:
            raise DescError(f"{self.path}: missing 'ani' statement")
        numbers = sorted(self.actions)
        if numbers != list(range(len(numbers))):
            missing = sorted(set(range(max(numbers) + 1)) - set(numbers)) if numbers else [0]
            raise DescError(f"{self.path}: action numbers must be contiguous; missing {missing}")
        ani = A.AniFile()
        for tex in self.textures:
            infos = sorted(self.cells[tex].values(), key=lambda c: c.index)
            ani.images.append([A.Rect(c.x, c.y, c.w, c.h) for c in infos])
        ani.frames = self.frames
        ani.actions = [A.Action([A.Slot(f) for f in self.actions[n][1]]) for n in numbers]
        return ani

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
    tween NAME N [EASE] = TPIECE ; TPIECE ...
        N frames NAME_0 .. NAME_{N-1}; a TPIECE is a PIECE whose position and scale may be ranges
        X0,Y0>X1,Y1 and S0>S1 (or SX0,SY0>SX1,SY1), interpolated from the first frame to the last
        with EASE = linear (default), in, out or inout. In cell names '%' is the frame number and
        '%K' the frame number modulo K (flicker between K drawings).
    action N [LABEL] = SLOT SLOT ...   SLOT = FRAME or FRAME*K (K slots of that frame)
    script MODULE                runs scripts/MODULE.py: build(desc) adds generated frames/actions

Braces expand lists: {0..5}, {5..0} and {a,b,c}. All brace groups of one frame line expand in
lockstep (frame walk_{0..5} = walk_{0..5} gives six frames), so they must have equal lengths;
in an action each slot expands on its own. Action numbers must run 0, 1, 2 ... without gaps: unused numbers get explicit entries.
"""
import importlib
import os
import re

import aniformat as A

_BRACE = re.compile(r"\{([^{}]*)\}")


class DescError(ValueError):
    pass


def _items(body):
    r = re.fullmatch(r"(-?\d+)\.\.(-?\d+)", body)
    if r:
        a, b = int(r.group(1)), int(r.group(2))
        return [str(v) for v in (range(a, b + 1) if a <= b else range(a, b - 1, -1))]
    return body.split(",")


def expand(text):
    """Expands every brace group of `text` in lockstep: the i-th result takes the i-th item of
    each group, so all groups must have the same number of items."""
    groups = [_items(m.group(1)) for m in _BRACE.finditer(text)]
    if not groups:
        return [text]
    n = len(groups[0])
    if any(len(g) != n for g in groups):
        raise DescError(f"brace groups of different lengths in {text!r}")
    out = []
    for i in range(n):
        it = iter(g[i] for g in groups)
        out.append(_BRACE.sub(lambda m: next(it), text))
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

    _TPIECE = re.compile(r"(?:(\d+):)?([\w.\-%]+)"
                         r"(?:@(-?[\d.]+),(-?[\d.]+)(?:>(-?[\d.]+),(-?[\d.]+))?)?"
                         r"(?:\*([\d.]+)(?:,([\d.]+))?(?:>([\d.]+)(?:,([\d.]+))?)?)?")
    _EASE = {
        "linear": lambda t: t,
        "in": lambda t: t * t,
        "out": lambda t: 1 - (1 - t) * (1 - t),
        "inout": lambda t: 3 * t * t - 2 * t * t * t,
    }

    def _st_tween(self, rest):
        head, eq, body = rest.partition("=")
        if not eq:
            raise DescError("tween needs NAME N [EASE] = PIECES")
        parts = head.split()
        name, count = parts[0], int(parts[1])
        ease = self._EASE[parts[2] if len(parts) > 2 else "linear"]
        items = [i.strip() for i in body.split(";") if i.strip()]
        parsed = []
        for item in items:
            if item.startswith("body"):
                parsed.append(("body", self._body_value(item[4:].replace(",", " "))))
                continue
            m = self._TPIECE.fullmatch(item)
            if not m:
                raise DescError(f"bad tween piece {item!r}")
            g = [m.group(i) for i in range(11)]
            image = int(g[1]) if g[1] else None
            x0, y0 = float(g[3] or 0), float(g[4] or 0)
            x1, y1 = float(g[5] if g[5] is not None else x0), float(g[6] if g[6] is not None else y0)
            sx0 = float(g[7] or 1)
            sy0 = float(g[8] or g[7] or 1)
            sx1 = float(g[9] if g[9] is not None else sx0)
            sy1 = float(g[10] if g[10] is not None else (g[9] if g[9] is not None and g[8] is None else sy0))
            parsed.append(("piece", (image, g[2], x0, y0, x1, y1, sx0, sy0, sx1, sy1)))
        for i in range(count):
            t = ease(i / (count - 1)) if count > 1 else 1.0
            pieces, body_rect = [], "current"
            for kind, item in parsed:
                if kind == "body":
                    body_rect = item
                    continue
                image, cell, x0, y0, x1, y1, sx0, sy0, sx1, sy1 = item
                cell = re.sub(r"%(\d+)", lambda mm: str(i % int(mm.group(1))), cell).replace("%", str(i))
                lerp = lambda a, b: a + (b - a) * t  # noqa: E731
                pieces.append(self.piece(image, cell, lerp(x0, x1), lerp(y0, y1), lerp(sx0, sx1), lerp(sy0, sy1)))
            self.add_frame(f"{name}_{i}", pieces, body_rect)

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

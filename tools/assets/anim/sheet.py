"""Sprite sheets: named cells packed into one texture.

A cell is a picture plus an anchor: the pixel of the cell that lands on the point a description
places it at. Cells are trimmed to their visible pixels (the anchor follows), so sheets stay small.
An alias is a second name for a sub-rectangle of an already added cell, with its own anchor: the
scroll and map reveals crop one drawing in many widths without storing the pixels again.
"""
from dataclasses import dataclass
from PIL import Image


@dataclass
class CellInfo:
    index: int          # position in the texture's rectangle list
    x: int              # source rectangle in the packed texture
    y: int
    w: int
    h: int
    ax: float           # anchor inside the rectangle
    ay: float


class Sheet:
    def __init__(self, name, max_width=1024, pad=2):
        self.name = name
        self.max_width = max_width
        self.pad = pad
        self._cells = []          # (name, image, ax, ay)
        self._aliases = []        # (name, base, sx, sy, w, h, ax, ay) in base-cell pixels
        self._names = set()

    def _claim(self, name):
        if name in self._names:
            raise ValueError(f"{self.name}: duplicate cell {name!r}")
        self._names.add(name)

    def add(self, name, image, anchor=(0, 0), trim=True):
        """Adds a cell; anchor is in the coordinates of `image` before trimming."""
        self._claim(name)
        ax, ay = anchor
        if trim:
            box = image.getchannel("A").getbbox()
            if box is None:
                box = (0, 0, 1, 1)
            image = image.crop(box)
            ax -= box[0]
            ay -= box[1]
        self._cells.append((name, image, ax, ay))

    def alias(self, name, base, box, anchor):
        """A sub-rectangle `box` = (x, y, w, h) of the cell `base` (in its stored, trimmed pixels)
        with its own anchor, relative to the box's top-left corner. Boxes are clamped to the cell."""
        self._claim(name)
        self._aliases.append((name, base, box, anchor))

    def cell_size(self, name):
        for n, img, ax, ay in self._cells:
            if n == name:
                return img.size, (ax, ay)
        raise KeyError(name)

    def pack(self):
        """Returns (texture image, {name: CellInfo}); deterministic for the same cells."""
        pad = self.pad
        order = sorted(range(len(self._cells)), key=lambda i: (-self._cells[i][1].size[1],
                                                                 -self._cells[i][1].size[0], i))
        width = max([self._cells[i][1].size[0] + 2 * pad for i in order] + [16])
        width = max(width, min(self.max_width, _row_width_hint(self._cells, pad)))
        places = {}
        x = y = shelf = 0
        for i in order:
            w, h = self._cells[i][1].size
            if x + w + 2 * pad > width:
                x, y, shelf = 0, y + shelf, 0
            places[i] = (x + pad, y + pad)
            x += w + 2 * pad
            shelf = max(shelf, h + 2 * pad)
        height = y + shelf
        tex = Image.new("RGBA", (_round4(width), _round4(max(height, 4))), (0, 0, 0, 0))
        infos = {}
        for i, (name, img, ax, ay) in enumerate(self._cells):
            px, py = places[i]
            tex.paste(img, (px, py))
            infos[name] = CellInfo(i, px, py, img.size[0], img.size[1], ax, ay)
        n = len(self._cells)
        for k, (name, base, box, anchor) in enumerate(self._aliases):
            b = infos[base]
            bx, by, bw, bh = box
            bx, by = min(max(0, bx), b.w - 1), min(max(0, by), b.h - 1)
            bw, bh = min(bw, b.w - bx), min(bh, b.h - by)
            infos[name] = CellInfo(n + k, b.x + bx, b.y + by, max(1, bw), max(1, bh),
                                   anchor[0], anchor[1])
        return tex, infos


def _round4(v):
    return (v + 3) // 4 * 4


def _row_width_hint(cells, pad):
    area = sum((img.size[0] + 2 * pad) * (img.size[1] + 2 * pad) for _, img, _, _ in cells)
    side = int(area ** 0.5 * 1.15) + 1
    return side

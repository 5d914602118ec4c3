#!/usr/bin/env python3
"""Review sheet of the generated content: every picture of resources/ as a named thumbnail and the
first frame of every action of every .ani, composited from its textures the way the game draws it
(body rectangles outlined in magenta, the reference point as a small cross).

    contact_sheet.py --out PATH [--only NAME ...] [--slots]

PATH gets the pictures sheet; the animation sheets follow as PATH-2.png, PATH-3.png ...
--only limits the animations to the given .ani names; --slots shows every slot, not only the first.
"""
import argparse
import glob
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "anim"))

import aniformat  # noqa: E402

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
BG = (58, 64, 78, 255)
THUMB = 132
MAX_SHEET_H = 6000


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def texture_lists():
    """{ani name: [texture names]} from the animation descriptions."""
    out = {}
    for path in sorted(glob.glob(os.path.join(HERE, "anim", "desc", "*.anim"))):
        name, texs = None, []
        with open(path, encoding="utf-8") as fh:
            for line in fh:
                words = line.split("#", 1)[0].split()
                if len(words) == 2 and words[0] == "ani":
                    name = words[1]
                elif len(words) == 2 and words[0] == "texture":
                    texs.append(words[1])
        if name:
            out[name] = texs
    return out


def _piece_image(tex, rect, piece):
    """The piece's pixels transformed like the game does: scale, then rotate clockwise about the
    top-left corner. Returns (image, offset of its top-left from the piece corner)."""
    src = tex.crop((rect.x, rect.y, rect.x + rect.w, rect.y + rect.h))
    a = math.radians(piece.rot)
    ca, sa = math.cos(a), math.sin(a)
    # forward map of source pixel q: p = R * S * q  (y down, clockwise rotation)
    m = [[ca * piece.sx, -sa * piece.sy], [sa * piece.sx, ca * piece.sy]]
    corners = [(0, 0), (rect.w, 0), (0, rect.h), (rect.w, rect.h)]
    pts = [(m[0][0] * x + m[0][1] * y, m[1][0] * x + m[1][1] * y) for x, y in corners]
    x0, y0 = math.floor(min(p[0] for p in pts)), math.floor(min(p[1] for p in pts))
    x1, y1 = math.ceil(max(p[0] for p in pts)), math.ceil(max(p[1] for p in pts))
    w, h = max(1, x1 - x0), max(1, y1 - y0)
    det = m[0][0] * m[1][1] - m[0][1] * m[1][0]
    if abs(det) < 1e-9:
        return Image.new("RGBA", (1, 1)), (0, 0)
    inv = [[m[1][1] / det, -m[0][1] / det], [-m[1][0] / det, m[0][0] / det]]
    # inverse map of output pixel (u + x0, v + y0)
    coeffs = (inv[0][0], inv[0][1], inv[0][0] * x0 + inv[0][1] * y0,
              inv[1][0], inv[1][1], inv[1][0] * x0 + inv[1][1] * y0)
    out = src.transform((w, h), Image.Transform.AFFINE, coeffs, resample=Image.Resampling.BILINEAR)
    return out, (x0, y0)


def render_frame(ani, frame_index, textures, show_boxes=True):
    frame = ani.frames[frame_index]
    parts = []
    for p in frame.pieces:
        if p.image >= len(textures) or textures[p.image] is None:
            continue
        rects = ani.images[p.image]
        if p.rect >= len(rects):
            continue
        img, (ox, oy) = _piece_image(textures[p.image], rects[p.rect], p)
        parts.append((img, p.x + ox, p.y + oy))
    boxes = []
    if show_boxes and frame.body:
        b = frame.body[0]
        boxes.append((b.x, -(b.y + b.h), b.x + b.w, -b.y))
    xs = [x for _, x, _ in parts] + [x + i.size[0] for i, x, _ in parts] + [b[0] for b in boxes] + [b[2] for b in boxes] + [-4, 4]
    ys = [y for _, _, y in parts] + [y + i.size[1] for i, _, y in parts] + [b[1] for b in boxes] + [b[3] for b in boxes] + [-4, 4]
    x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
    canvas = Image.new("RGBA", (int(x1 - x0) + 1, int(y1 - y0) + 1), (0, 0, 0, 0))
    for img, x, y in parts:
        canvas.alpha_composite(img, (int(x - x0), int(y - y0)))
    d = ImageDraw.Draw(canvas)
    for bx0, by0, bx1, by1 in boxes:
        d.rectangle([bx0 - x0, by0 - y0, bx1 - x0, by1 - y0], outline=(255, 0, 255, 255))
    d.line([(-3 - x0, -y0), (3 - x0, -y0)], fill=(255, 255, 0, 255))
    d.line([(-x0, -3 - y0), (-x0, 3 - y0)], fill=(255, 255, 0, 255))
    return canvas


def thumb(img, size=THUMB):
    k = min(1.0, size / max(img.size))
    if k < 1.0:
        img = img.resize((max(1, int(img.size[0] * k)), max(1, int(img.size[1] * k))), Image.Resampling.LANCZOS)
    return img


def grid(items, columns, title):
    """items: [(label, image)] -> one sheet image with a title line."""
    cell_w, cell_h = THUMB + 12, THUMB + 30
    rows = max(1, (len(items) + columns - 1) // columns)
    sheet = Image.new("RGBA", (columns * cell_w, 40 + rows * cell_h), BG)
    d = ImageDraw.Draw(sheet)
    d.text((8, 8), title, font=font(20), fill=(255, 255, 255, 255))
    f = font(11)
    for i, (label, img) in enumerate(items):
        cx, cy = (i % columns) * cell_w, 40 + (i // columns) * cell_h
        t = thumb(img)
        d.rectangle([cx + 4, cy + 2, cx + cell_w - 4, cy + THUMB + 10], fill=(74, 80, 96, 255))
        sheet.alpha_composite(t, (cx + (cell_w - t.size[0]) // 2, cy + 6 + (THUMB - t.size[1]) // 2))
        d.text((cx + 6, cy + THUMB + 12), label[:24], font=f, fill=(230, 230, 230, 255))
    return sheet


def stack(sheets):
    """Joins sheets vertically into pages no taller than MAX_SHEET_H."""
    pages, cur = [], []
    for s in sheets:
        if cur and sum(c.size[1] for c in cur) + s.size[1] > MAX_SHEET_H:
            pages.append(cur)
            cur = []
        cur.append(s)
    if cur:
        pages.append(cur)
    out = []
    for group in pages:
        w = max(s.size[0] for s in group)
        page = Image.new("RGBA", (w, sum(s.size[1] for s in group)), BG)
        y = 0
        for s in group:
            page.alpha_composite(s, (0, y))
            y += s.size[1]
        out.append(page)
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description="contact sheet of resources/ pictures and animations")
    ap.add_argument("--out", required=True)
    ap.add_argument("--resources", default=os.path.join(REPO, "resources"))
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--slots", action="store_true")
    args = ap.parse_args(argv)

    res = args.resources
    pictures = []
    if not args.only:
        for path in sorted(glob.glob(os.path.join(res, "*.png"))):
            try:
                pictures.append((os.path.basename(path), Image.open(path).convert("RGBA")))
            except OSError as e:
                print(f"skipping {path}: {e}", file=sys.stderr)
    cache = {}

    def tex(name):
        if name not in cache:
            path = os.path.join(res, name)
            try:
                cache[name] = Image.open(path).convert("RGBA")
            except OSError:
                print(f"missing texture {name}", file=sys.stderr)
                cache[name] = None
        return cache[name]

    anim_sheets = []
    lists = texture_lists()
    for path in sorted(glob.glob(os.path.join(res, "*.ani"))):
        name = os.path.basename(path)
        if args.only and name not in args.only:
            continue
        try:
            ani, used, size = aniformat.read_file(path)
        except aniformat.AniFormatError as e:
            print(f"{name}: {e}", file=sys.stderr)
            continue
        texs = [tex(t) for t in lists.get(name, [])]
        items = []
        for n, action in enumerate(ani.actions):
            slots = action.slots if args.slots else action.slots[:1]
            for k, slot in enumerate(slots):
                if slot.frame < len(ani.frames):
                    label = f"{n}" + (f".{k + 1}" if args.slots else f" ({len(action.slots)})")
                    items.append((label, render_frame(ani, slot.frame, texs)))
        anim_sheets.append(grid(items, 10, f"{name}  images {len(ani.images)}  frames {len(ani.frames)}  "
                                           f"actions {len(ani.actions)}"))
    pages = []
    if pictures:
        pages.extend(stack([grid(pictures, 10, "pictures of resources/")]))
    pages.extend(stack(anim_sheets))
    base, ext = os.path.splitext(args.out)
    ext = ext or ".png"
    for i, page in enumerate(pages):
        out = args.out if i == 0 else f"{base}-{i + 1}{ext}"
        page.convert("RGB").save(out)
        print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

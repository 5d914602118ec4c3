"""Design aid: draws each compiled map with its objects (not a game resource)."""
import os

from PIL import Image, ImageDraw, ImageFont

import tileset

TILE = tileset.TILE
COLOURS = {"zhujue": (230, 40, 40), "boss": (250, 200, 0), "jing": (40, 220, 90), "men": (60, 200, 250),
           "baobiao": (250, 120, 250), "ai": (200, 200, 255), "shexiangtou": (255, 255, 255),
           "dianliu": (120, 200, 255), "zhuqian": (200, 255, 120), "jiguang": (255, 60, 160),
           "chongluan": (255, 170, 90), "jian": (255, 230, 160)}


def _font():
    try:
        return ImageFont.truetype("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 11)
    except OSError:
        return ImageFont.load_default()


def draw_all(out_dir, sheet, legend, sources, layers_for):
    os.makedirs(out_dir, exist_ok=True)
    tiles = [sheet.crop(((i % tileset.COLUMNS) * TILE, (i // tileset.COLUMNS) * TILE,
                         (i % tileset.COLUMNS + 1) * TILE, (i // tileset.COLUMNS + 1) * TILE))
             for i in range(len(tileset.TILE_KEYS))]
    font = _font()
    for name, src in sources.items():
        floor, canopy, _ = layers_for(src, legend)
        img = Image.new("RGBA", (src.width * TILE, src.height * TILE), (0, 0, 0, 255))
        for i, (f, c) in enumerate(zip(floor, canopy)):
            x, y = (i % src.width) * TILE, (i // src.width) * TILE
            img.alpha_composite(tiles[f - 1], (x, y))
            if c:
                img.alpha_composite(tiles[c - 1], (x, y))
        d = ImageDraw.Draw(img)
        for obj, col, row in src.objects:
            base = obj.rstrip("0123456789")
            colour = COLOURS.get(base, COLOURS["boss"] if base.startswith("boss") else (255, 255, 255))
            x, y = col * TILE + TILE / 2, row * TILE + TILE / 2
            r = 5 if base == "ai" else 8
            d.ellipse([x - r, y - r, x + r, y + r], outline=colour, width=2)
            label = obj.replace("baobiao", "g").replace("shexiangtou", "cam").replace("chongluan", "egg")
            d.text((x - 14, y + 6), label, fill=colour, font=font)
        for gy in range(0, src.height * TILE, 480):
            d.line([(0, gy), (img.width, gy)], fill=(255, 0, 0, 120), width=1)
        img.convert("RGB").save(os.path.join(out_dir, name + ".png"))

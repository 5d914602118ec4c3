"""Pictures drawn inside the level: vision cones, the laser beam, the "!" mark, the hurt corner."""
import functools
import math
import random

from PIL import Image

from paint import AMBER, INK, SEAL, SEAL_DARK, WHITE, Pic, mix, rgba, shade

CONE_LONG, CONE_WIDE = 130, 100
CONE_FILL = (255, 150, 84)      # a warm alarm red-orange, nothing like the lanterns' pale pools
CONE_HATCH = (255, 214, 170)
CONE_EDGE = (255, 226, 196)
CONE_HATCH_PERIOD, CONE_HATCH_WIDTH = 9, 3
CONE_EDGE_WIDTH = 2


@functools.lru_cache(maxsize=None)
def cone_right():
    """shiyer.png: the guard stands on the left edge looking right along row 50.

    The detection test uses the whole shown rectangle, so the tint covers the whole picture. The
    field is hatched with diagonal bands and edged with a light line, so it reads as a field of
    view (not as light on the floor) whatever the hue looks like to the player; the game shows a
    sub-rectangle, so the edge shows wherever the field reaches its full extent.
    """
    w, h = CONE_LONG, CONE_WIDE
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for x in range(w):
        t = x / (w - 1)
        for y in range(h):
            centre = 1 - abs(y + 0.5 - h / 2) / (h / 2)
            edge = min(x, y, w - 1 - x, h - 1 - y) < CONE_EDGE_WIDTH
            # Everything stays see-through (the ninja must show through a field), and every
            # part is a little stronger next to the guard than at the far end.
            if edge:
                px[x, y] = CONE_EDGE + (int(196 - 20 * t),)
                continue
            hatched = (x + y) % CONE_HATCH_PERIOD < CONE_HATCH_WIDTH
            a = 112 - 30 * t + 14 * centre * centre
            if hatched:
                px[x, y] = CONE_HATCH + (int(a + 68),)
            else:
                px[x, y] = CONE_FILL + (int(a),)
    return img


LASER_W, LASER_H = 19, 960


def laser_beam():
    """jiguangx.png: the same cross-section on every row, so any cut length looks alike."""
    row = Image.new("RGBA", (LASER_W, 1))
    mid = (LASER_W - 1) / 2
    for x in range(LASER_W):
        d = abs(x - mid) / (mid + 0.5)
        if d < 0.16:
            c, a = WHITE, 255
        elif d < 0.4:
            c, a = mix(WHITE, (255, 80, 70), (d - 0.16) / 0.24), 245
        else:
            c, a = (230, 40, 40), int(200 * (1 - (d - 0.4) / 0.6) ** 1.6)
        row.putpixel((x, 0), tuple(c) + (a,))
    return row.resize((LASER_W, LASER_H), Image.NEAREST)


def alarm_mark():
    """!hao.png: shown at scale 0.3, so it is painted about 3.3 times larger than it appears."""
    w, h = 64, 132
    pic = Pic(w, h, ss=2)
    bar = [(18, 8), (46, 8), (40, 88), (24, 88)]
    pic.poly(bar, fill=rgba(INK), outline=rgba(INK), width=9)
    pic.circle(32, 112, 15, fill=rgba(INK))
    pic.poly(bar, fill=rgba(shade(SEAL, 1.3)))
    pic.circle(32, 112, 10.5, fill=rgba(shade(SEAL, 1.3)))
    pic.poly([(21, 12), (33, 12), (30, 80), (26, 80)], fill=rgba((255, 160, 130), 160))
    pic.glow(6, AMBER, strength=0.8)
    return pic.final()


WARNING_SIZE = (400, 240)


def hurt_corner():
    """xueshan.png: the upper-right quarter of the screen; red gathers in its upper-right corner."""
    w, h = WARNING_SIZE
    pic = Pic(w, h, ss=2)
    # soft red wash from the corner
    wash = Image.new("L", (100, 60))
    for y in range(60):
        for x in range(100):
            d = math.hypot((100 - x) / 100, y / 60) / 1.05
            wash.putpixel((x, y), int(210 * max(0.0, 1 - d) ** 1.8))
    wash = wash.resize(pic.img.size, Image.BILINEAR)
    red = Image.new("RGBA", pic.img.size, rgba(SEAL_DARK))
    red.putalpha(wash)
    pic.over(red)
    # brush-splash streaks reaching in from the edges
    rng = random.Random(8311)
    for _ in range(14):
        ang = rng.uniform(math.pi * 0.55, math.pi * 0.95)
        length = rng.uniform(60, 170)
        sx = w - rng.uniform(0, 40) if rng.random() < 0.5 else w - rng.uniform(0, 200)
        sy = rng.uniform(0, 30) if sx < w - 40 else rng.uniform(0, 140)
        ex, ey = sx + math.cos(ang) * length, sy + math.sin(ang) * length * 0.6
        width = rng.uniform(3, 9)
        pic.line([(sx, sy), ((sx + ex) / 2, (sy + ey) / 2 + rng.uniform(-6, 6)), (ex, ey)],
                 rgba(shade(SEAL, rng.uniform(0.7, 1.1)), rng.randint(120, 200)), width)
        for k in range(rng.randint(1, 3)):
            t = rng.uniform(1.02, 1.25)
            pic.circle(sx + (ex - sx) * t, sy + (ey - sy) * t, width * rng.uniform(0.3, 0.7),
                       fill=rgba(SEAL, rng.randint(110, 190)))
    for _ in range(10):
        cx, cy = w - rng.uniform(0, 90), rng.uniform(0, 70)
        pic.circle(cx, cy, rng.uniform(6, 20), fill=rgba(shade(SEAL, 0.8), rng.randint(120, 190)))
    # fade everything out towards the lower-left so the four mirrored copies blend into a frame
    fade = Image.new("L", (100, 60))
    for y in range(60):
        for x in range(100):
            d = math.hypot((100 - x) / 100, y / 60)
            fade.putpixel((x, y), int(255 * max(0.0, min(1.0, 1.15 - d)) ** 0.8))
    fade = fade.resize(pic.img.size, Image.BILINEAR)
    from PIL import ImageChops
    pic.img.putalpha(ImageChops.multiply(pic.img.getchannel("A"), fade))
    return pic.final()


def pictures():
    return {
        "shiyer.png": lambda: cone_right().copy(),
        "shiyel.png": lambda: cone_right().transpose(Image.FLIP_LEFT_RIGHT),
        "shiyeu.png": lambda: cone_right().transpose(Image.ROTATE_90),
        "shiyed.png": lambda: cone_right().transpose(Image.ROTATE_270),
        "jiguangx.png": laser_beam,
        "!hao.png": alarm_mark,
        "xueshan.png": hurt_corner,
    }

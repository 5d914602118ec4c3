"""The petal texture of the falling-blossom particles: a small five-lobed cherry blossom,
soft pink, drawn large and scaled down so the edges come out smooth."""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

SIZE = 32
UP = 8                       # supersampling factor
TIP = (253, 232, 240)        # pale petal edge
HEART = (236, 140, 172)      # deeper pink towards the centre
LINE = (214, 108, 146)       # outline and veins
STAMEN = (242, 184, 75)      # lantern amber, shared with the rest of the palette


def _petal_outline(cx, cy, length, width, angle):
    """One petal pointing along `angle` (radians, y down): a rounded wedge with a notch."""
    pts = []
    steps = 40
    for i in range(steps + 1):                       # right side, centre -> tip
        t = i / steps
        w = width * math.sin(math.pi * min(1.0, t ** 0.7)) ** 0.6 * (0.5 + 0.5 * t)
        pts.append((t * length, w))
    notch = [(length * 0.84, width * 0.12), (length * 0.84, -width * 0.12)]
    right = pts
    left = [(x, -y) for x, y in reversed(pts)]
    shape = right[:-1] + [notch[0], notch[1]] + left[1:]
    ca, sa = math.cos(angle), math.sin(angle)
    return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in shape]


def draw():
    big = SIZE * UP
    c = big / 2.0
    mask = Image.new("L", (big, big), 0)
    lines = Image.new("L", (big, big), 0)
    dm = ImageDraw.Draw(mask)
    dl = ImageDraw.Draw(lines)
    length, width = big * 0.47, big * 0.21
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        outline = _petal_outline(c, c, length, width, a)
        dm.polygon(outline, fill=255)
        dl.line(outline + [outline[0]], fill=120, width=UP)
        # a faint vein down the middle of each petal
        dl.line([(c + math.cos(a) * length * 0.18, c + math.sin(a) * length * 0.18),
                 (c + math.cos(a) * length * 0.62, c + math.sin(a) * length * 0.62)], fill=70, width=UP // 2)
    # radial colour: deep heart to pale tips
    colour = Image.new("RGB", (big, big))
    px = colour.load()
    for y in range(big):
        for x in range(0, big):
            r = min(1.0, math.hypot(x + 0.5 - c, y + 0.5 - c) / length)
            t = r ** 0.8
            px[x, y] = tuple(int(round(h + (p - h) * t)) for h, p in zip(HEART, TIP))
    colour = Image.composite(Image.new("RGB", (big, big), LINE), colour, lines)
    # stamens: a ring of amber dots round a darker eye
    dc = ImageDraw.Draw(colour)
    dc.ellipse([c - big * 0.07, c - big * 0.07, c + big * 0.07, c + big * 0.07], fill=LINE)
    for k in range(5):
        a = -math.pi / 2 + (k + 0.5) * 2 * math.pi / 5
        x, y = c + math.cos(a) * big * 0.11, c + math.sin(a) * big * 0.11
        dc.ellipse([x - UP * 1.4, y - UP * 1.4, x + UP * 1.4, y + UP * 1.4], fill=STAMEN)
    # soft edge: slightly blurred mask, alpha a touch below opaque so petals read light
    alpha = mask.filter(ImageFilter.GaussianBlur(UP * 0.6))
    alpha = ImageChops.multiply(alpha, Image.new("L", (big, big), 240))
    image = colour.convert("RGBA")
    image.putalpha(alpha)
    return image.resize((SIZE, SIZE), Image.LANCZOS)

"""Shared widgets: parchment panels, ink-brush borders, red seals, round and plaque buttons.

Every picture of the user interface is built from these so the screens look like one scroll
painted by one hand. Buttons fill their whole picture (the game hit-tests the bounding box).
"""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from paint import (soft, AMBER, GOLD, GREY, GREY_DARK, INDIGO, INDIGO_LIGHT, INK, NIGHT, PARCHMENT,
                   PARCHMENT_DARK, SEAL, SEAL_DARK, WHITE, JADE, Pic, font, mix, noise, rgba, shade,
                   tint_with_noise, vertical_gradient)


def _round_mask(size, box, radius):
    m = Image.new("L", size, 0)
    ImageDraw.Draw(m).rounded_rectangle(box, radius=radius, fill=255)
    return m


def parchment(pic, box, seed, radius=6, light=PARCHMENT, dark=PARCHMENT_DARK, edge=0.55):
    """Aged paper filling box: soft vertical shading, fibres and burnt-looking edges."""
    x0, y0, x1, y1 = [pic.s(v) for v in box]
    w, h = x1 - x0, y1 - y0
    if w <= 0 or h <= 0:
        return
    paper = vertical_gradient(w, h, shade(light, 1.04), dark)
    paper = tint_with_noise(paper, seed, amount=14, blur=pic.ss * 0.6)
    # Darken the rim: a blurred inner mask tells how far each pixel is from the edge.
    inner = Image.new("L", (w, h), 0)
    pad = max(2, min(w, h) // 10)
    ImageDraw.Draw(inner).rounded_rectangle([pad, pad, w - pad, h - pad], radius=pic.s(radius), fill=255)
    inner = soft(inner, pad * 0.8)
    burn = Image.new("RGBA", (w, h), rgba(shade(dark, 0.62)))
    burn.putalpha(ImageChops.invert(inner).point(lambda v: int(v * edge)))
    paper = Image.alpha_composite(paper, burn)
    paper.putalpha(_round_mask((w, h), [0, 0, w - 1, h - 1], pic.s(radius)))
    lay = pic.layer()
    lay.paste(paper, (x0, y0))
    pic.over(lay)


def ink_border(pic, box, seed, radius=6, width=2.5, colour=INK, dry=0.35):
    """A brush-drawn frame: a solid core line plus a ragged, dry-brush outer stroke."""
    bx0, by0, bx1, by1 = pic.box(box)
    # work on the frame's own bounds only
    m = pic.s(width) + 2
    ox, oy = max(0, bx0 - m), max(0, by0 - m)
    ex, ey = min(pic.img.width, bx1 + m + 1), min(pic.img.height, by1 + m + 1)
    size = (ex - ox, ey - oy)
    x0, y0, x1, y1 = bx0 - ox, by0 - oy, bx1 - ox, by1 - oy
    core = Image.new("L", size, 0)
    ImageDraw.Draw(core).rounded_rectangle([x0, y0, x1, y1], radius=pic.s(radius), outline=255,
                                           width=max(1, pic.s(width * 0.55)))
    brush = Image.new("L", size, 0)
    ImageDraw.Draw(brush).rounded_rectangle([x0, y0, x1, y1], radius=pic.s(radius), outline=255,
                                            width=max(1, pic.s(width)))
    grain = noise(size[0], size[1], seed, blur=pic.ss * 0.9)
    cut = int(128 - 60 * dry)
    grain = grain.point(lambda v: 255 if v > cut - 40 else int(255 * max(0, v - cut + 80) / 40))
    brush = ImageChops.multiply(brush, grain)
    mask = ImageChops.lighter(core, brush)
    if len(colour) > 3:
        mask = mask.point(lambda v: v * colour[3] // 255)
    lay = Image.new("RGBA", size, rgba(colour))
    lay.putalpha(mask)
    pic.img.alpha_composite(lay, dest=(ox, oy))


def seal(pic, cx, cy, size, text, seed, colour=SEAL, paper=PARCHMENT, round_=False):
    """A carved red seal with pale characters; worn specks keep it from looking printed."""
    half = size / 2
    box = (cx - half, cy - half, cx + half, cy + half)
    if round_:
        pic.ellipse(box, fill=rgba(colour))
        pic.ellipse((box[0] + size * 0.07, box[1] + size * 0.07, box[2] - size * 0.07, box[3] - size * 0.07),
                    outline=rgba(paper, 230), width=max(1.0, size * 0.04))
    else:
        pic.rrect(box, size * 0.12, fill=rgba(colour))
        pic.rrect((box[0] + size * 0.07, box[1] + size * 0.07, box[2] - size * 0.07, box[3] - size * 0.07),
                  size * 0.08, outline=rgba(paper, 230), width=max(1.0, size * 0.04))
    n = len(text)
    if n == 0:
        # An emblem without characters (the English pictures): the game's blossom, carved pale.
        r = size * 0.3
        for i in range(5):
            a = -math.pi / 2 + i * 2 * math.pi / 5
            pic.circle(cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.55, r * 0.48, fill=rgba(paper, 240))
        pic.circle(cx, cy, r * 0.26, fill=rgba(colour))
    elif n == 1:
        pic.text((cx, cy), text, size * 0.66, rgba(paper, 240))
    elif n == 2:
        pic.text((cx, cy - size * 0.2), text[0], size * 0.38, rgba(paper, 240))
        pic.text((cx, cy + size * 0.2), text[1], size * 0.38, rgba(paper, 240))
    else:
        q = size * 0.2
        for i, ch in enumerate(text[:4]):
            # read top-to-bottom, right column first, like a carved seal
            col = 1 - i // 2
            row = i % 2
            pic.text((cx - q + col * 2 * q, cy - q + row * 2 * q), ch, size * 0.34, rgba(paper, 240))
    # wear: a few pale specks inside the seal
    import random
    rng = random.Random(seed)
    for _ in range(int(size / 3)):
        x = cx + rng.uniform(-half * 0.9, half * 0.9)
        y = cy + rng.uniform(-half * 0.9, half * 0.9)
        r = rng.uniform(0.3, 1.0) * size / 40
        pic.circle(x, y, r, fill=rgba(paper, rng.randint(60, 160)))


def fit_size(text, width, height, start):
    """Largest font size <= start at which text fits width x height points."""
    size = start
    while size > 6:
        f = font(size)
        lines = text.split("\n")
        w = max(f.getbbox(line)[2] - f.getbbox(line)[0] for line in lines)
        h = (size * 1.15) * len(lines)
        if w <= width and h <= height:
            return size
        size -= 1
    return size


# -- buttons ---------------------------------------------------------------------------------------

STYLES = {
    # face top, face bottom, rim, text colour, text outline
    "seal": (shade(SEAL, 1.12), SEAL_DARK, INK, PARCHMENT, SEAL_DARK),
    "paper": (PARCHMENT, PARCHMENT_DARK, INK, INK, None),
    "ink": (INDIGO_LIGHT, NIGHT, GOLD, PARCHMENT, NIGHT),
    "jade": (shade(JADE, 1.1), shade(JADE, 0.55), INK, WHITE, shade(JADE, 0.4)),
    # the label's outline is darker than the face so the pale label reads at 4.5:1 or better
    "grey": (shade(GREY, 1.15), GREY_DARK, shade(GREY_DARK, 0.6), shade(PARCHMENT, 0.9), shade(GREY_DARK, 0.55)),
}


def plaque(w, h, label, style, pressed=False, seed=1, size=None, extra=None):
    """A rounded plaque button filling w x h. Pressed: darker face, sunk label, no highlight.

    extra(pic, pressed) may paint more (icons, prices) before the label.
    """
    top, bottom, rim, txt, outline = STYLES[style]
    if pressed:
        top, bottom, txt = shade(top, 0.78), shade(bottom, 0.8), shade(txt, 0.85)
    pic = Pic(w, h)
    r = min(h * 0.32, 14)
    pic.rrect((0, 0, w, h), r, fill=rgba(shade(rim, 0.9)))
    face = vertical_gradient(pic.s(w - 4), pic.s(h - 4), top, bottom)
    face = tint_with_noise(face, seed, amount=10, blur=pic.ss * 0.7)
    face.putalpha(_round_mask(face.size, [0, 0, face.size[0] - 1, face.size[1] - 1], pic.s(r - 2)))
    pic.paste(face, (2, 2))
    if not pressed:
        pic.rrect((4, 3, w - 4, h * 0.45), r * 0.8, fill=(255, 255, 255, 38))
    else:
        pic.rrect((2, 2, w - 2, h * 0.3), r * 0.8, fill=(0, 0, 0, 40), blur=1.5)
    ink_border(pic, (1, 1, w - 1, h - 1), seed + 7, radius=r, width=2.2, colour=rgba(rim))
    if extra is not None:
        extra(pic, pressed)
    if label:
        dy = 1 if pressed else 0
        fs = size or fit_size(label, w - 16, h - 6, int(h * 0.55))
        stroke = 1.4 if outline else 0
        pic.text((w / 2, h / 2 + dy), label, fs, rgba(txt), stroke=stroke,
                 stroke_fill=rgba(outline) if outline else None,
                 shadow=None if pressed else (0, 1.2, (0, 0, 0, 90)))
    return pic.final()


def round_button(d, icon, pressed=False, rim=GOLD, face=(INDIGO_LIGHT, NIGHT), icon_colour=PARCHMENT,
                 seed=3, label=None):
    """A round button d x d: metal-and-lacquer rim, dark face, the icon painted by icon(pic, cx, cy, r, col)."""
    pic = Pic(d, d)
    c = d / 2
    rim_col = shade(SEAL, 1.05) if pressed else rim
    pic.circle(c, c, c, fill=rgba(shade(rim_col, 0.55)))
    pic.circle(c, c, c - 1.2, fill=rgba(rim_col))
    pic.arc((1.5, 1.5, d - 1.5, d - 1.5), 200, 340, rgba(shade(rim_col, 1.35)), width=1.2)
    top, bottom = face
    if pressed:
        top, bottom = shade(top, 0.7), shade(bottom, 0.7)
    inner = d * 0.085
    size = pic.s(d - 2 * inner)
    disc = vertical_gradient(size, size, top, bottom)
    m = Image.new("L", (size, size), 0)
    ImageDraw.Draw(m).ellipse([0, 0, size - 1, size - 1], fill=255)
    disc.putalpha(m)
    pic.paste(disc, (inner, inner))
    if pressed:
        pic.arc((inner, inner, d - inner, d - inner), 180, 360, (0, 0, 0, 90), width=d * 0.06)
    off = 1 if pressed else 0
    col = shade(icon_colour, 0.8) if pressed else icon_colour
    icon(pic, c + off * 0.5, c + off, c - inner - d * 0.06, col)
    if label:
        pic.text((c, d - inner - d * 0.12 + off), label, d * 0.17, rgba(PARCHMENT), stroke=1, stroke_fill=rgba(NIGHT),
                 max_w=d * 0.72)
    if not pressed:
        pic.ellipse((d * 0.22, inner + 1, d * 0.78, d * 0.42), fill=(255, 255, 255, 34))
    return pic.final()


def title_banner(w, h, text, seed, seal_text=None, colour=INK, paper=True):
    """A calligraphic title on a torn paper strip, optionally stamped with a seal."""
    pic = Pic(w, h)
    if paper:
        parchment(pic, (2, h * 0.12, w - 2, h * 0.88), seed, radius=h * 0.1)
        ink_border(pic, (2, h * 0.12, w - 2, h * 0.88), seed + 1, radius=h * 0.1, width=2.5)
    sw = h * 0.62 if seal_text else 0
    fs = fit_size(text, w - 24 - sw * 1.1, h * 0.7, int(h * 0.56))
    pic.text(((w - sw) / 2, h / 2), text, fs, rgba(colour), stroke=1.2, stroke_fill=rgba(shade(colour, 1.4)),
             shadow=(1.5, 1.5, (0, 0, 0, 80)))
    if seal_text:
        seal(pic, w - sw * 0.5 - 8, h / 2, sw, seal_text, seed + 2)
    return pic.final()


def pressed_version(img, factor=0.78):
    """Darker copy of a picture (same size) for pressed states drawn from the normal art."""
    r, g, b, a = img.split()
    r, g, b = (c.point(lambda v: int(v * factor)) for c in (r, g, b))
    return Image.merge("RGBA", (r, g, b, a))

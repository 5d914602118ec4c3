"""Dialogue portraits and their speech bubbles: the woman (JX_nv.png, right of the screen) and the
man (JX_nan.png, left). Page texts come from dialogue_pages.txt."""
import os

from textures import texture
from . import paint as P

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PW, PH = 230, 280                # portrait cell; anchored at its bottom centre (the figure's point)
TEXT = 20                        # bubble text size in points
TEXT_W = 340                     # widest text line
LINE = 27


def pages(speaker):
    out = {}
    with open(os.path.join(HERE, P.lang.pick("dialogue_pages.txt", "dialogue_pages.en.txt")), encoding="utf-8") as fh:
        for line in fh:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            who, num, text = line.split(None, 2)
            if who == speaker:
                out[int(num)] = text
    return out


def bubble(text, tail):
    """A parchment speech bubble; `tail` 'right' (toward the woman) or 'down-left' (the man).
    Returns (image, anchor): the anchor is the bubble body's corner nearest the speaker."""
    lines = P.wrap_text(text, TEXT, TEXT_W)
    f = P.font(TEXT)
    tw = max(f.getlength(s) for s in lines)
    w = int(tw + 44)
    h = int(len(lines) * LINE + 30)
    pad = 40
    c = P.Canvas(w + pad * 2, h + pad * 2, origin=(pad, pad))
    if tail == "right":
        tail_pts = [(w - 2, h * 0.35), (w + 32, h * 0.55), (w - 2, h * 0.62)]
        anchor = (pad + w, pad + h)
    else:
        tail_pts = [(24, h - 2), (-14, h + 34), (60, h - 2)]
        anchor = (pad, pad + h)
    shadow = c.sub()
    shadow.rect(4, 5, w + 4, h + 5, fill=(0, 0, 0), radius=18)
    shadow.poly([(x + 4, y + 5) for x, y in tail_pts], fill=(0, 0, 0))
    c.paste_layer(shadow, 0.3, blur=2)
    c.poly(tail_pts, fill=P.PARCH, outline=P.INK, width=2.0)
    c.rect(0, 0, w, h, fill=P.PARCH, outline=P.INK, width=2.0, radius=18)
    c.poly([(p[0] + (-3 if tail == "right" else 0), p[1] + (0 if tail == "right" else -3)) for p in tail_pts], fill=P.PARCH)
    c.rect(6, 6, w - 6, h - 6, outline=P.PARCH2, width=1.0, radius=14)
    c.rect(w - 26, 8, w - 10, 24, fill=P.SEAL, radius=3)
    for i, s in enumerate(lines):
        c.text(22, 15 + i * LINE + LINE / 2, s, TEXT, P.INK, anchor="lm")
    return c.image(), anchor


# ----------------------------------------------------------------- faces

def _eye(c, x, y, mirror, closed, iris, lash=P.INK, size=1.0):
    s = size
    if closed:
        c.line([(x - 10 * s, y), (x, y + 3 * s), (x + 10 * s, y)], lash, 2.4)
        return
    c.poly([(x - 11 * s, y + 1), (x - 4 * s, y - 6 * s), (x + 7 * s, y - 5 * s), (x + 11 * s, y),
            (x + 4 * s, y + 5 * s), (x - 6 * s, y + 5 * s)], fill=(250, 248, 244))
    c.ellipse(x + (1 if mirror else -1) * 1.0, y, 5.2 * s, 5.6 * s, fill=iris)
    c.ellipse(x + (1 if mirror else -1) * 1.0, y, 2.6 * s, 3.0 * s, fill=(20, 14, 20))
    c.ellipse(x + (1 if mirror else -1) * 1.0 + 2 * s, y - 2.2 * s, 1.5 * s, 1.5 * s, fill=(255, 255, 255))
    c.line([(x - 12 * s, y + 1), (x - 4 * s, y - 6.5 * s), (x + 7 * s, y - 5.5 * s), (x + 12 * s, y - 1)], lash, 2.6)


def _woman(c, mouth, eyes):
    hair, hair_l = (30, 26, 38), (70, 70, 104)
    skin, skin_d = (246, 216, 190), (224, 180, 150)
    robe, robe_l, robe_d = (112, 46, 100), (150, 78, 136), (72, 26, 64)
    # hair behind, with the high ponytail falling over her shoulder
    c.ellipse(115, 118, 66, 72, fill=hair, outline=P.OUTLINE, width=2)
    c.poly([(160, 70), (196, 96), (206, 170), (196, 240), (178, 250), (180, 180), (168, 110)], fill=hair,
           outline=P.OUTLINE, width=2)
    c.line([(186, 110), (194, 170), (188, 230)], hair_l, 2)
    # kimono
    c.poly([(14, 280), (30, 222), (82, 200), (148, 200), (200, 222), (216, 280)], fill=robe, outline=P.OUTLINE, width=2)
    c.poly([(30, 226), (82, 204), (100, 214), (60, 280), (20, 280)], fill=robe_l)
    c.poly([(96, 200), (115, 262), (134, 200), (126, 200), (115, 240), (104, 200)], fill=(250, 246, 236))
    c.line([(92, 200), (115, 266)], (196, 40, 40), 5)
    c.line([(138, 200), (115, 266)], (196, 40, 40), 5)
    c.rect(36, 262, 194, 280, fill=(190, 36, 36), outline=P.OUTLINE, width=1.5)
    c.line([(36, 268), (194, 268)], P.GOLD, 2)
    for x in (60, 90, 140, 170):
        c.poly(P.star_points(x, 236, 6, 3, 5), fill=(236, 180, 210))
    c.rect(103, 168, 127, 206, fill=skin_d)
    # face
    c.ellipse(115, 122, 45, 52, fill=skin, outline=P.OUTLINE, width=2)
    c.poly([(74, 140), (115, 182), (156, 140)], fill=skin)
    c.line([(74, 140), (100, 172), (115, 178), (130, 172), (156, 140)], P.OUTLINE, 2)
    blush = c.sub()
    blush.ellipse(88, 150, 9, 5, fill=(240, 130, 140))
    blush.ellipse(142, 150, 9, 5, fill=(240, 130, 140))
    c.paste_layer(blush, 0.45, blur=2)
    _eye(c, 96, 134, False, eyes == "closed", (110, 60, 96))
    _eye(c, 134, 134, True, eyes == "closed", (110, 60, 96))
    c.line([(84, 116), (96, 112), (106, 115)], hair, 2.2)
    c.line([(124, 115), (134, 112), (146, 116)], hair, 2.2)
    c.line([(115, 142), (113, 152), (116, 153)], skin_d, 1.6)
    if mouth == "open":
        c.ellipse(115, 165, 6, 4.5, fill=(150, 40, 50), outline=P.OUTLINE, width=1.2)
        c.ellipse(115, 167, 3.5, 2, fill=(230, 110, 120))
    else:
        c.line([(108, 164), (115, 166), (122, 164)], (170, 70, 70), 1.8)
    # fringe and the hair ornament
    c.poly([(66, 120), (72, 78), (100, 56), (140, 56), (164, 80), (166, 124), (150, 96), (134, 110), (122, 88),
            (104, 108), (90, 92)], fill=hair, outline=P.OUTLINE, width=1.5)
    c.line([(92, 64), (80, 96)], hair_l, 2)
    c.line([(128, 62), (140, 84)], hair_l, 2)
    c.ellipse(160, 70, 11, 11, fill=P.SEAL, outline=P.OUTLINE, width=1.5)
    c.poly(P.star_points(160, 70, 9, 4, 5), fill=(250, 150, 160))
    c.line([(160, 70), (186, 44)], P.GOLD, 2.2)


def _man(c, mouth, eyes):
    grey, grey_d = (200, 200, 206), (140, 140, 150)
    skin, skin_d = (226, 186, 150), (190, 146, 112)
    robe, robe_l, robe_d = (40, 48, 72), (70, 84, 118), (24, 28, 44)
    c.poly([(6, 280), (22, 214), (80, 192), (150, 192), (208, 214), (224, 280)], fill=robe, outline=P.OUTLINE, width=2)
    c.poly([(22, 218), (80, 196), (96, 206), (56, 280), (12, 280)], fill=robe_l)
    c.poly([(92, 192), (115, 270), (138, 192), (128, 192), (115, 246), (102, 192)], fill=grey_d)
    c.line([(88, 192), (115, 272)], robe_d, 6)
    c.line([(142, 192), (115, 272)], robe_d, 6)
    c.ellipse(60, 236, 12, 12, fill=P.PARCH, outline=P.OUTLINE, width=1.5)
    c.seal_mark(60, 237, P.lang.T("portrait.seal"), 15, P.INK)
    c.rect(100, 166, 130, 200, fill=skin_d)
    c.ellipse(115, 120, 47, 51, fill=skin, outline=P.OUTLINE, width=2)
    # grey hair with a topknot, dark headband with a steel plate
    c.poly([(68, 122), (70, 84), (94, 62), (136, 62), (160, 84), (162, 122), (152, 96), (78, 96)], fill=grey,
           outline=P.OUTLINE, width=1.5)
    c.ellipse(115, 56, 14, 11, fill=grey, outline=P.OUTLINE, width=1.5)
    c.rect(108, 62, 122, 68, fill=P.SEAL)
    c.rect(68, 92, 162, 104, fill=robe_d, outline=P.OUTLINE, width=1.2)
    c.rect(102, 91, 128, 105, fill=(170, 176, 188), outline=P.OUTLINE, width=1.2, radius=2)
    c.line([(106, 98), (124, 98)], (100, 104, 116), 1.2)
    c.line([(160, 98), (186, 112), (182, 126)], robe_d, 4)
    _eye(c, 96, 130, False, eyes == "closed", (60, 50, 40), size=0.8)
    _eye(c, 134, 130, True, eyes == "closed", (60, 50, 40), size=0.8)
    c.poly([(82, 116), (106, 112), (106, 118), (84, 121)], fill=grey, outline=P.OUTLINE, width=1)
    c.poly([(124, 112), (148, 116), (146, 121), (124, 118)], fill=grey, outline=P.OUTLINE, width=1)
    c.line([(115, 138), (112, 150), (117, 151)], skin_d, 1.8)
    c.line([(96, 146), (100, 156)], skin_d, 1.2)
    # beard and moustache; the mouth shows under the moustache when he speaks
    c.poly([(86, 158), (144, 158), (136, 186), (115, 200), (94, 186)], fill=grey, outline=P.OUTLINE, width=1.5)
    if mouth == "open":
        c.ellipse(115, 166, 8, 5, fill=(90, 30, 30), outline=P.OUTLINE, width=1.2)
    else:
        c.line([(106, 166), (124, 166)], (90, 40, 40), 1.8)
    c.poly([(92, 160), (115, 152), (138, 160), (128, 163), (115, 159), (102, 163)], fill=(230, 230, 236),
           outline=P.OUTLINE, width=1.2)
    c.line([(100, 178), (104, 190)], grey_d, 1.2)
    c.line([(130, 178), (126, 190)], grey_d, 1.2)


def _portrait(sheet, prefix, draw):
    for name, mouth, eyes in (("rest", "closed", "open"), ("talk", "open", "open"), ("blink", "closed", "closed")):
        c = P.Canvas(PW, PH)
        draw(c, mouth, eyes)
        sheet.add(f"{prefix}_{name}", c.image(), (PW / 2, PH), trim=False)


@texture("JX_nv.png")
def woman_sheet(sheet):
    _portrait(sheet, "nv", _woman)
    for n, text in sorted(pages("nv").items()):
        img, a = bubble(text, "right")
        sheet.add(f"page_{n}", img, a)


@texture("JX_nan.png")
def man_sheet(sheet):
    _portrait(sheet, "nan", _man)
    for n, text in sorted(pages("nan").items()):
        img, a = bubble(text, "down-left")
        sheet.add(f"page_{n}", img, a)

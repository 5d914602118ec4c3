"""Level HUD: glyph sheets, clock, alert bar and icons, joystick, cooldown disc, small bars."""
import math

import icons
from paint import (AMBER, AMBER_DARK, GOLD, INDIGO, INDIGO_LIGHT, INK, JADE, NIGHT, PARCHMENT, SEAL,
                   SEAL_DARK, SKY_BLUE, WHITE, Pic, horizontal_gradient, rgba, shade, vertical_gradient)
from lang import T
from ui import round_button

# Glyph sheets: cell size and where the extra cell sits (the game cuts them by these numbers).
DIGITS = dict(name="25.png", cell=(26, 32), extra_x=260, size=(286, 32))
CLOCK_DIGITS = dict(name="shuzi_3.png", cell=(21, 25), extra_x=210, size=(231, 25))


def digit_sheet():
    cw, ch = DIGITS["cell"]
    pic = Pic(*DIGITS["size"])
    for d in range(10):
        cx = d * cw + cw / 2
        pic.text((cx, ch / 2 + 0.5), str(d), 27, rgba(shade(AMBER, 1.35)), stroke=2.2, stroke_fill=rgba(INK),
                 shadow=(0.8, 1.2, (0, 0, 0, 120)))
    # multiplication badge: a small seal with a pale cross
    bx = DIGITS["extra_x"] + cw / 2
    pic.circle(bx, ch / 2, 10.5, fill=rgba(INK))
    pic.circle(bx, ch / 2, 9.2, fill=rgba(SEAL))
    icons.cross(pic, bx, ch / 2, 10, PARCHMENT, width=0.26)
    return pic.final()


def clock_sheet():
    cw, ch = CLOCK_DIGITS["cell"]
    pic = Pic(*CLOCK_DIGITS["size"])
    for d in range(10):
        pic.text((d * cw + cw / 2, ch / 2 + 0.5), str(d), 22, rgba(WHITE), stroke=1.8, stroke_fill=rgba(NIGHT))
    cx = CLOCK_DIGITS["extra_x"] + cw / 2
    for dy in (-4.5, 4.5):
        pic.circle(cx, ch / 2 + dy, 2.8, fill=rgba(NIGHT))
        pic.circle(cx, ch / 2 + dy, 1.9, fill=rgba(WHITE))
    return pic.final()


def clock_dial():
    """07.png: the pie the radial timer eats away; digits sit across its middle line (y 40)."""
    pic = Pic(80, 80)
    pic.circle(40, 40, 36.5, fill=rgba(AMBER_DARK, 235))
    pic.circle(40, 40, 34, fill=rgba(AMBER, 220))
    pic.ellipse((12, 8, 68, 42), fill=(255, 255, 255, 45))
    pic.rrect((4, 29, 76, 51), 9, fill=rgba(shade(AMBER_DARK, 0.55), 150))
    return pic.final()


def clock_frame():
    """08.png: bronze rim with hour ticks around the dial; hollow, so dial and digits show through
    whichever of the two is drawn on top."""
    pic = Pic(80, 80)
    pic.circle(40, 40, 39.8, fill=rgba(INK))
    pic.circle(40, 40, 38.4, fill=rgba(GOLD))
    pic.circle(40, 40, 36.4, fill=rgba(shade(GOLD, 0.6)))
    for i in range(12):
        a = i * math.pi / 6
        pic.line([(40 + math.cos(a) * 35, 40 + math.sin(a) * 35), (40 + math.cos(a) * 38, 40 + math.sin(a) * 38)],
                 rgba(shade(GOLD, 1.35)), 1.4 if i % 3 else 2.4)
    pic.arc((2, 2, 78, 78), 200, 320, rgba(shade(GOLD, 1.5), 200), 1.2)
    a = pic.img.getchannel("A")
    from PIL import ImageDraw
    ImageDraw.Draw(a).ellipse([pic.s(40 - 34.5), pic.s(40 - 34.5), pic.s(40 + 34.5), pic.s(40 + 34.5)], fill=0)
    pic.img.putalpha(a)
    return pic.final()


ALERT_FRAME = (264, 28)
ALERT_BAR = (248, 14)


def alert_frame():
    w, h = ALERT_FRAME
    pic = Pic(w, h)
    pic.rrect((0, 0, w, h), 9, fill=rgba(INK))
    pic.rrect((1.5, 1.5, w - 1.5, h - 1.5), 8, fill=rgba(GOLD))
    pic.rrect((3.5, 3.5, w - 3.5, h - 3.5), 6.5, fill=rgba(NIGHT))
    bw, bh = ALERT_BAR
    pic.rrect(((w - bw) / 2 - 1, (h - bh) / 2 - 1, (w + bw) / 2 + 1, (h + bh) / 2 + 1), 5, fill=rgba(shade(NIGHT, 0.6)))
    for i in range(1, 5):
        x = (w - bw) / 2 + bw * i / 5
        pic.line([(x, (h - bh) / 2 + 1), (x, (h + bh) / 2 - 1)], rgba(INDIGO_LIGHT, 120), 0.8)
    return pic.final()


def alert_bar():
    w, h = ALERT_BAR
    pic = Pic(w, h)
    grad = horizontal_gradient(pic.s(w), pic.s(h), shade(SEAL, 1.25), (240, 120, 40))
    from PIL import Image, ImageDraw
    m = Image.new("L", grad.size, 0)
    ImageDraw.Draw(m).rounded_rectangle([0, 0, grad.size[0] - 1, grad.size[1] - 1], radius=pic.s(4.5), fill=255)
    grad.putalpha(m)
    pic.paste(grad, (0, 0))
    pic.rrect((2, 1.5, w - 2, h * 0.45), 3, fill=(255, 255, 255, 70))
    for i in range(0, w, 12):
        pic.line([(i + 4, h - 2), (i + 9, 2)], (255, 220, 160, 50), 2)
    return pic.final()


def alert_icon(alarm):
    d = 44
    pic = Pic(d, d)
    ring = SEAL if alarm else JADE
    pic.circle(d / 2, d / 2, d / 2, fill=rgba(INK))
    pic.circle(d / 2, d / 2, d / 2 - 1.5, fill=rgba(ring))
    face = (shade(SEAL, 0.55), shade(SEAL_DARK, 0.7)) if alarm else (INDIGO_LIGHT, NIGHT)
    disc = vertical_gradient(pic.s(d - 8), pic.s(d - 8), *face)
    from PIL import Image, ImageDraw
    m = Image.new("L", disc.size, 0)
    ImageDraw.Draw(m).ellipse([0, 0, disc.size[0] - 1, disc.size[1] - 1], fill=255)
    disc.putalpha(m)
    pic.paste(disc, (4, 4))
    if alarm:
        icons.eye(pic, d / 2, d / 2 + 2, 13, (255, 236, 200), open_=True, pupil=SEAL_DARK)
        pic.rrect((d / 2 - 2.2, 6, d / 2 + 2.2, 15), 2, fill=rgba(AMBER))
    else:
        icons.eye(pic, d / 2, d / 2 - 1, 12, shade(SKY_BLUE, 1.2), open_=False)
    return pic.final()


def joystick_base():
    d = 160
    pic = Pic(d, d, ss=2)
    c = d / 2
    pic.circle(c, c, c, fill=rgba(NIGHT, 110))
    pic.circle(c, c, c - 2, outline=rgba(GOLD, 170), width=3)
    pic.circle(c, c, c - 14, outline=rgba(PARCHMENT, 60), width=1.5)
    for i in range(4):
        a = i * math.pi / 2 - math.pi / 2
        tx, ty = c + math.cos(a) * (c - 22), c + math.sin(a) * (c - 22)
        nx, ny = math.cos(a + math.pi / 2) * 9, math.sin(a + math.pi / 2) * 9
        back = (c + math.cos(a) * (c - 34), c + math.sin(a) * (c - 34))
        pic.poly([(tx, ty), (back[0] + nx, back[1] + ny), (back[0] - nx, back[1] - ny)], fill=rgba(PARCHMENT, 150))
    for i in range(8):
        a = i * math.pi / 4 + math.pi / 8
        pic.circle(c + math.cos(a) * (c - 8), c + math.sin(a) * (c - 8), 2, fill=rgba(GOLD, 150))
    return pic.final()


def joystick_knob():
    d = 64
    pic = Pic(d, d)
    c = d / 2
    pic.circle(c, c + 1.5, c - 0.5, fill=(0, 0, 0, 90), blur=1.2)
    pic.circle(c, c, c - 1.5, fill=rgba(INK))
    pic.circle(c, c, c - 3, fill=rgba(GOLD))
    disc = vertical_gradient(pic.s(d - 14), pic.s(d - 14), shade(SEAL, 1.2), SEAL_DARK)
    from PIL import Image, ImageDraw
    m = Image.new("L", disc.size, 0)
    ImageDraw.Draw(m).ellipse([0, 0, disc.size[0] - 1, disc.size[1] - 1], fill=255)
    disc.putalpha(m)
    pic.paste(disc, (7, 7))
    icons.petal(pic, c, c, 12, rgba(PARCHMENT, 210))
    pic.ellipse((16, 9, 48, 26), fill=(255, 255, 255, 50))
    return pic.final()


def direction_ring():
    """11.png (preloaded, not shown anywhere): the joystick's direction ring on its own."""
    d = 64
    pic = Pic(d, d)
    pic.circle(32, 32, 30, outline=rgba(GOLD, 200), width=3)
    icons.joystick(pic, 32, 32, 28, PARCHMENT)
    return pic.final()


def cooldown_disc(alpha=150):
    d = 64
    pic = Pic(d, d)
    pic.circle(d / 2, d / 2, d / 2 - 0.3, fill=(10, 12, 20, alpha))
    return pic.final()


def cooldown_ring():
    """cd_2.png (preloaded, unused): a thin ring version of the cooldown overlay."""
    d = 64
    pic = Pic(d, d)
    pic.circle(d / 2, d / 2, d / 2 - 0.3, fill=(10, 12, 20, 90))
    pic.circle(d / 2, d / 2, d / 2 - 3, outline=rgba(SKY_BLUE, 160), width=3)
    return pic.final()


def revive_pack():
    # jade rim, no price: it only refills in the tutorial
    return round_button(60, lambda pic, cx, cy, r, col: icons.revive(pic, cx, cy, r * 0.95, col), rim=JADE,
                        face=(shade(INDIGO_LIGHT, 1.1), NIGHT), seed=21)


def shop_button(pressed):
    def purse(pic, cx, cy, r, col):
        cy -= r * 0.2
        pic.ellipse((cx - r * 0.62, cy - r * 0.35, cx + r * 0.62, cy + r * 0.6), fill=rgba(GOLD))
        pic.ellipse((cx - r * 0.5, cy - r * 0.2, cx + r * 0.5, cy + r * 0.5), fill=rgba(shade(GOLD, 1.2)))
        pic.poly([(cx - r * 0.3, cy - r * 0.32), (cx - r * 0.45, cy - r * 0.7), (cx, cy - r * 0.5),
                  (cx + r * 0.45, cy - r * 0.7), (cx + r * 0.3, cy - r * 0.32)], fill=rgba(GOLD))
        pic.line([(cx - r * 0.34, cy - r * 0.3), (cx + r * 0.34, cy - r * 0.3)], rgba(SEAL_DARK), r * 0.1)
        pic.text((cx, cy + r * 0.16), "¥", r * 0.55, rgba(SEAL_DARK))
        pic.text((cx, cy + r * 1.05), T("hud.shop"), r * 0.42, rgba(PARCHMENT), stroke=1.2, stroke_fill=rgba(INK),
                 max_w=r * 2)

    return round_button(72, purse, pressed=pressed, rim=GOLD, face=(shade(SEAL, 1.1), SEAL_DARK), seed=22)


TIMER_FRAME = (60, 12)
TIMER_BAR = (54, 6)


def timer_frame():
    w, h = TIMER_FRAME
    pic = Pic(w, h)
    pic.rrect((0, 0, w, h), 5, fill=rgba(INK))
    pic.rrect((1.2, 1.2, w - 1.2, h - 1.2), 4, fill=rgba(INDIGO_LIGHT))
    pic.rrect((3, 3, w - 3, h - 3), 2.5, fill=rgba(NIGHT))
    return pic.final()


def timer_bar():
    w, h = TIMER_BAR
    pic = Pic(w, h)
    grad = horizontal_gradient(pic.s(w), pic.s(h), shade(SKY_BLUE, 0.8), shade(SKY_BLUE, 1.35))
    pic.paste(grad, (0, 0))
    pic.rect((0, 0, w, h * 0.4), fill=(255, 255, 255, 70))
    return pic.final()


def pause_badge():
    """pause.png (preloaded, unused elsewhere): a lacquer badge with the pause symbol."""
    return round_button(64, icons.pause_bars, rim=GOLD, seed=23)


def star_badge():
    """24.png (preloaded, unused elsewhere): a small gold star token."""
    pic = Pic(48, 48)
    pic.circle(24, 24, 23.5, fill=rgba(INK))
    pic.circle(24, 24, 22, fill=rgba(INDIGO))
    icons.star(pic, 24, 25, 17, rgba(GOLD), outline=rgba(INK), width=1.2)
    return pic.final()


def pictures():
    return {
        "25.png": digit_sheet,
        "shuzi_3.png": clock_sheet,
        "07.png": clock_dial,
        "08.png": clock_frame,
        "05.png": alert_frame,
        "06.png": alert_bar,
        "03.png": lambda: alert_icon(False),
        "04.png": lambda: alert_icon(True),
        "10.png": joystick_base,
        "rocker.png": joystick_knob,
        "11.png": direction_ring,
        "cd_1.png": cooldown_disc,
        "cd_2.png": cooldown_ring,
        "renshu.png": revive_pack,
        "22.png": lambda: shop_button(False),
        "23.png": lambda: shop_button(True),
        "timer_1.png": timer_frame,
        "timer_2.png": timer_bar,
        "pause.png": pause_badge,
        "24.png": star_badge,
    }

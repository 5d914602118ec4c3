#!/usr/bin/env python3
"""Generates the application icon: a cherry blossom under the moon, a ninja leaping across it.

    build.py [--out DIR]   write icons/silentpetal-<size>.png into DIR (default: the repo's resources/)
    build.py --list        print the names of every file this family writes, one per line

Sizes 16 to 512 pixels, for the window, the desktop entry and the package. The small sizes
(32 and below) leave out the figure, which would only blur the blossom at that scale.
Run with Debian's /usr/bin/python3 (it has Pillow). Output is byte-for-byte reproducible.
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "pictures"))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))

from PIL import Image  # noqa: E402

from icons import figure  # noqa: E402
from paint import INDIGO, NIGHT, PARCHMENT, SCARF, Pic, mix, rgba  # noqa: E402

SIZES = [16, 32, 48, 64, 128, 192, 256, 512]
SMALL = 32          # at and below this size the icon is the blossom alone
CANVAS = 128        # design points; every size is painted at its own scale from the same layout
BLOSSOM = (240, 150, 176)
BLOSSOM_DEEP = (204, 86, 122)
HEART = (250, 214, 120)


def name(size):
    return f"icons/silentpetal-{size}.png"


def blossom(pic, cx, cy, r, turn=-math.pi / 2):
    """Five rounded petals, each notched at its tip, around a golden heart."""
    steps = 24
    for i in range(5):
        a = turn + i * 2 * math.pi / 5
        ca, sa = math.cos(a), math.sin(a)
        edge = []
        for k in range(steps + 1):
            u = k / steps
            along = r * u
            half = r * 0.34 * math.sin(math.pi * min(1.0, u * 0.92 + 0.04)) ** 0.6
            edge.append((along, half))
        # the notch: the tip's middle pulled back towards the heart
        outline = [(d, w) for d, w in edge] + [(r * 0.84, 0.0)] + [(d, -w) for d, w in reversed(edge)]
        points = [(cx + d * ca - w * sa, cy + d * sa + w * ca) for d, w in outline]
        pic.poly(points, fill=rgba(BLOSSOM))
        pic.line([(cx, cy), (cx + ca * r * 0.7, cy + sa * r * 0.7)], rgba(BLOSSOM_DEEP, 180), r * 0.045)
    pic.circle(cx, cy, r * 0.2, fill=rgba(HEART))


def paint(size):
    ss = max(1, 2048 // size)
    scale = size / CANVAS
    pic = Pic(size, size, ss=ss)

    def p(v):
        return v * scale

    # night tile with rounded corners, lighter towards the moon
    pic.rrect((0, 0, size, size), p(26), fill=rgba(NIGHT))
    pic.circle(p(78), p(46), p(52), fill=rgba(mix(INDIGO, NIGHT, 0.2), 200), blur=p(10))
    pic.circle(p(78), p(46), p(34), fill=rgba(mix(PARCHMENT, (255, 255, 255), 0.3)))
    if size > SMALL:
        blossom(pic, p(46), p(82), p(34))
        figure(pic, p(84), p(54), p(44), pose="leap", body=(20, 20, 30), scarf=SCARF, flip=True)
    else:
        blossom(pic, p(56), p(74), p(44))
    return pic.img.resize((size, size), Image.BOX)  # plain averaging: no ringing into the clear corners


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPO, "resources"))
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args(argv)
    if args.list:
        for size in SIZES:
            print(name(size))
        return 0
    os.makedirs(os.path.join(args.out, "icons"), exist_ok=True)
    for size in SIZES:
        paint(size).convert("RGBA").save(os.path.join(args.out, name(size)), "PNG", compress_level=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())

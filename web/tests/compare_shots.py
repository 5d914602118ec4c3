#!/usr/bin/python3
"""Compares two screenshots of the same frame: prints the share of pixels that differ clearly (any
channel by more than 48) and the spread of the first picture's brightness (0 for a blank one).
Usage: compare_shots.py A.png B.png (both the same size)."""
import sys

from PIL import Image, ImageChops, ImageStat


def main():
    a = Image.open(sys.argv[1]).convert("RGB")
    b = Image.open(sys.argv[2]).convert("RGB")
    if a.size != b.size:
        print(f"sizes differ: {a.size} {b.size}")
        return 1
    diff = ImageChops.difference(a, b)
    channels = diff.split()
    worst = ImageChops.lighter(ImageChops.lighter(channels[0], channels[1]), channels[2])
    clear = sum(worst.point(lambda v: 255 if v > 48 else 0).histogram()[255:])
    share = clear / (a.size[0] * a.size[1])
    spread = ImageStat.Stat(a.convert("L")).stddev[0]
    print(f"{share:.5f} {spread:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

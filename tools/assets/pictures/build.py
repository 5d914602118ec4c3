#!/usr/bin/env python3
"""Generates the game's pictures that are not animation sheets, map tilesets or the petal texture.

    build.py [--out DIR]   write every picture into DIR (default: the repo's resources/)
    build.py --list        print the names of every file this family writes, one per line
    build.py --only NAME   write just these pictures (repeatable; for quick looks while drawing)

Run with Debian's /usr/bin/python3 (it has Pillow). Output is byte-for-byte reproducible.
"""
import argparse
import multiprocessing
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))

import comic  # noqa: E402
import hud  # noqa: E402
import scenery  # noqa: E402
import screens  # noqa: E402
import widgets  # noqa: E402

MODULES = [widgets, hud, scenery, screens, comic]


def registry():
    """Every picture name mapped to the function that paints it; a name may have one painter only."""
    table = {}
    for module in MODULES:
        for name, paint in module.pictures().items():
            if name in table:
                raise SystemExit(f"pictures: {name} is painted twice ({module.__name__})")
            table[name] = paint
    return table


def write(name, image, out_dir):
    path = os.path.join(out_dir, name)
    # no text chunks, fixed compression: the same pixels always give the same bytes
    image.save(path, "PNG", compress_level=6)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPO, "resources"))
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--only", action="append", default=[])
    args = parser.parse_args(argv)
    table = registry()
    if args.list:
        for name in sorted(table):
            print(name)
        return 0
    names = sorted(table)
    if args.only:
        unknown = [n for n in args.only if n not in table]
        if unknown:
            print("pictures: unknown picture name(s): " + ", ".join(unknown), file=sys.stderr)
            return 2
        names = sorted(args.only)
    os.makedirs(args.out, exist_ok=True)
    global _TABLE, _OUT
    _TABLE, _OUT = table, args.out
    workers = min(len(names), len(os.sched_getaffinity(0)), 8)
    if workers > 1:
        # every picture is painted independently, so order of completion cannot change the bytes
        with multiprocessing.get_context("fork").Pool(workers) as pool:
            for _ in pool.imap_unordered(_paint_one, names, chunksize=2):
                pass
    else:
        for name in names:
            _paint_one(name)
    return 0


_TABLE, _OUT = {}, None


def _paint_one(name):
    write(name, _TABLE[name]().convert("RGBA"), _OUT)
    return name


def run():
    try:
        return main()
    except (OSError, ValueError, KeyError, TypeError) as error:
        # a broken source table: say which, and leave the outputs as they were
        print(f"pictures: cannot build: {error!r}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(run())

#!/usr/bin/env python3
"""Builds the animation family: every .ani file and the textures it cuts.

    build.py [--out DIR]    write the files (default: the repo's resources/)
    build.py --list         print the names of the files it writes, one per line

Descriptions live in desc/*.anim (format: animdesc.py), drawings in draw/*.py.
Output is byte-for-byte the same on every run.
"""
import argparse
import glob
import io
import multiprocessing
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, HERE)

import aniformat  # noqa: E402
import animdesc  # noqa: E402
import textures  # noqa: E402


def desc_paths():
    return sorted(glob.glob(os.path.join(HERE, "desc", "*.anim")))


def ani_name(path):
    with open(path, encoding="utf-8") as fh:
        for line in fh:
            words = line.split("#", 1)[0].split()
            if len(words) == 2 and words[0] == "ani":
                return words[1]
    raise SystemExit(f"{path}: no 'ani' statement")


def output_names():
    textures.load_all()
    return sorted({ani_name(p) for p in desc_paths()} | set(textures.BUILDERS))


def _draw(name):
    textures.load_all()
    image, infos = textures.build_texture(name)
    buf = io.BytesIO()
    image.save(buf, format="PNG", compress_level=6)
    return name, buf.getvalue(), infos


def build_all(jobs=None):
    """Returns {file name: bytes} for everything the family generates. Textures are drawn in
    parallel; each one is independent, so the result does not depend on the order of work."""
    textures.load_all()
    files, cells = {}, dict(textures.EXTERNAL)
    names = sorted(textures.BUILDERS)
    jobs = jobs or min(8, os.cpu_count() or 1)
    if jobs > 1:
        with multiprocessing.get_context("fork").Pool(jobs) as pool:
            results = pool.map(_draw, names, chunksize=1)
    else:
        results = [_draw(n) for n in names]
    for name, data, infos in results:
        files[name] = data
        cells[name] = infos
    for path in desc_paths():
        desc = animdesc.Description(path, cells)
        files[desc.name] = aniformat.encode(desc.compile())
    return files


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(REPO, "resources"))
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args(argv)
    if args.list:
        print("\n".join(output_names()))
        return 0
    try:
        files = build_all()
    except animdesc.DescError as e:
        print(f"anim build failed: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for name in sorted(files):
        with open(os.path.join(args.out, name), "wb") as fh:
            fh.write(files[name])
    return 0


if __name__ == "__main__":
    sys.exit(main())

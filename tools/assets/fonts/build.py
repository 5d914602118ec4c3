#!/usr/bin/env python3
"""Bundles the game's CJK font, cut down to the characters the game can show.

    build.py [--out DIR]   write fonts/wqy-microhei-subset.ttf and its licence into DIR
                           (default: the repo's resources/)
    build.py --list        print the names of every file this family writes, one per line
    build.py --chars       print the characters the subset keeps (one line of text)

The font is WenQuanYi Micro Hei from Debian's fonts-wqy-microhei (face 0 of the collection).
The subset keeps every glyph's outline, hinting and metrics, so text renders exactly as with
the system file. It holds printable ASCII and Latin-1 plus every character that appears in
  - a string literal of the game's code (Classes/),
  - the content sources and generators (tools/assets/) and the texts of resources/ (tables,
    string tables: *.csv, *.txt, *.json, *.plist, strings*.*),
so a new text in any of those is picked up by the next regenerate.
Needs python3-fonttools (pyftsubset). Output is byte-for-byte reproducible.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))

SOURCE_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SOURCE_FACE = 0
SOURCE_LICENCES = ["/usr/share/doc/fonts-wqy-microhei/copyright", "/usr/share/common-licenses/Apache-2.0"]
FONT_NAME = "fonts/wqy-microhei-subset.ttf"
LICENCE_NAME = "fonts/wqy-microhei-LICENSE.txt"

CODE_FOLDERS = ["Classes"]
CODE_SUFFIXES = (".cpp", ".h")
TEXT_SUFFIXES = (".py", ".txt", ".json", ".csv", ".anim", ".plist", ".particle", ".tsv")
# Which content files count as text; README files describe the content and are not shown.
TEXT_FOLDERS = ["tools/assets", "resources"]


def c_literals(source):
    """The contents of every string literal of a C++ source, escapes decoded, comments skipped."""
    out = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif c == "R" and source.startswith('R"', i) and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")
                                                         or source[i - 2:i] in ("u8",) or source[i - 1] in "uUL"):
            open_paren = source.find("(", i + 2)
            delimiter = source[i + 2:open_paren]
            close = source.find(")" + delimiter + '"', open_paren)
            close = n if close < 0 else close
            out.append(source[open_paren + 1:close])
            i = close + len(delimiter) + 2
        elif c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            j = i + 1
            raw = bytearray()
            while j < n and source[j] != '"':
                j = _literal_char(source, j, raw)
            out.append(raw.decode("utf-8", errors="ignore"))
            i = j + 1
        else:
            i += 1
    return out


_SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def _literal_char(source, j, raw):
    """Appends the bytes of the literal's character at j; returns the index after it."""
    if source[j] != "\\":
        raw += source[j].encode("utf-8")
        return j + 1
    nxt = source[j + 1] if j + 1 < len(source) else ""
    if nxt == "x":
        k = j + 2
        while k < len(source) and source[k] in "0123456789abcdefABCDEF":
            k += 1
        raw.append(int(source[j + 2:k] or "0", 16) & 0xFF)
        return k
    if nxt in "01234567":
        k = j + 1
        while k < len(source) and k < j + 4 and source[k] in "01234567":
            k += 1
        raw.append(int(source[j + 1:k], 8) & 0xFF)
        return k
    if nxt in "uU":
        width = 4 if nxt == "u" else 8
        raw += chr(int(source[j + 2:j + 2 + width], 16)).encode("utf-8")
        return j + 2 + width
    raw += _SIMPLE_ESCAPES.get(nxt, nxt).encode("utf-8")
    return j + 2


# This family's own output (the licence is text too) must not feed the next subset.
SKIPPED_FOLDERS = {os.path.join(REPO, "resources", "fonts")}


def _files(folder, suffixes):
    root = os.path.join(REPO, folder)
    for base, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith(".") and d != "__pycache__"
                               and os.path.join(base, d) not in SKIPPED_FOLDERS)
        for file in sorted(files):
            if file.endswith(suffixes) and file != "README.md":
                yield os.path.join(base, file)


def string_table_files():
    """Texts kept in string tables (strings*.csv, *.json, ...) wherever they live."""
    found = []
    for folder in TEXT_FOLDERS:
        found += glob.glob(os.path.join(REPO, folder, "**", "strings*.*"), recursive=True)
    return sorted(found)


def characters():
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
    for folder in CODE_FOLDERS:
        for path in _files(folder, CODE_SUFFIXES):
            with open(path, encoding="utf-8") as f:
                for literal in c_literals(f.read()):
                    chars.update(literal)
    texts = [p for folder in TEXT_FOLDERS for p in _files(folder, TEXT_SUFFIXES)] + string_table_files()
    for path in sorted(set(texts)):
        with open(path, encoding="utf-8", errors="ignore") as f:
            chars.update(f.read())
    # control characters and blanks other than the space have no glyph worth keeping
    return sorted(c for c in chars if c == " " or (c.isprintable() and not c.isspace()))


def write_font(out_dir, chars):
    target = os.path.join(out_dir, FONT_NAME)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        listing = os.path.join(scratch, "chars.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("".join(chars))
        subprocess.run([sys.executable, "-m", "fontTools.subset", SOURCE_FONT, f"--font-number={SOURCE_FACE}",
                        f"--text-file={listing}", f"--output-file={target}",
                        # same outlines, hinting, metrics and names as the full face
                        "--layout-features=*", "--name-IDs=*", "--name-languages=*", "--notdef-outline",
                        "--notdef-glyph", "--hinting", "--no-recalc-timestamp",
                        "--drop-tables+=FFTM"], check=True)


def write_licence(out_dir):
    target = os.path.join(out_dir, LICENCE_NAME)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8") as out:
        out.write("wqy-microhei-subset.ttf is a subset of WenQuanYi Micro Hei (wqy-microhei.ttc, face 0),\n"
                  "as packaged by Debian (fonts-wqy-microhei), cut down to the characters this game shows.\n"
                  "Its copyright and licence follow (Debian's copyright file, then the Apache License 2.0).\n\n")
        for source in SOURCE_LICENCES:
            with open(source, encoding="utf-8") as f:
                out.write(f.read())
            out.write("\n")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPO, "resources"))
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--chars", action="store_true")
    args = parser.parse_args(argv)
    if args.list:
        print(FONT_NAME)
        print(LICENCE_NAME)
        return 0
    chars = characters()
    if args.chars:
        print("".join(chars))
        return 0
    write_font(args.out, chars)
    write_licence(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

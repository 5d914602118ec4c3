#!/usr/bin/env python3
"""Builds the text family: the runtime string table the game reads.

    build.py [--out DIR]    write strings.txt (default: the repo's resources/)
    build.py --list         print the names of the files it writes, one per line

strings.csv has one row per key with its Chinese (zh) and English (en) text; "\\n" is a line break.
The output has one line per key, "KEY<tab>ZH<tab>EN", sorted by key. Every key needs both texts.
"""
import argparse
import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
SOURCE = os.path.join(HERE, "strings.csv")
OUTPUT = "strings.txt"
LANGUAGES = ("zh", "en")


def read_rows(path=SOURCE):
    """{key: {"zh": text, "en": text}}; raises ValueError naming the faulty row."""
    rows = {}
    with open(path, encoding="utf-8", newline="") as fh:
        reader = csv.DictReader(fh)
        if reader.fieldnames != ["key", *LANGUAGES]:
            raise ValueError(f"{path}: the header must be key,{','.join(LANGUAGES)}")
        for number, row in enumerate(reader, start=2):
            key = row["key"]
            if not key or any(c.isspace() for c in key):
                raise ValueError(f"{path}:{number}: a key is one word, not {key!r}")
            if key in rows:
                raise ValueError(f"{path}:{number}: key {key} again")
            for lang in LANGUAGES:
                text = row[lang] or ""
                if not text.strip():
                    raise ValueError(f"{path}:{number}: {key} has no {lang} text")
                if "\t" in text or "\n" in text:
                    raise ValueError(f"{path}:{number}: {key} ({lang}): write breaks as \\n, no tabs")
            rows[key] = {lang: row[lang] for lang in LANGUAGES}
    return rows


def table_text(rows):
    lines = ["# Runtime texts: KEY<tab>Chinese<tab>English; generated from tools/assets/text/strings.csv"]
    for key in sorted(rows):
        lines.append("\t".join([key] + [rows[key][lang] for lang in LANGUAGES]))
    return "\n".join(lines) + "\n"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(REPO, "resources"))
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--lang", default="zh", help="ignored: the table holds both languages")
    args = ap.parse_args(argv)
    if args.list:
        print(OUTPUT)
        return 0
    try:
        text = table_text(read_rows())
    except ValueError as error:
        print(f"text build failed: {error}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, OUTPUT), "w", encoding="utf-8", newline="\n") as fh:
        fh.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

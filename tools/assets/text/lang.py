"""The language the content build draws its texts in, and the texts baked into pictures.

The build runs every family once per language: SP_ASSET_LANG=zh (the default) writes resources/,
SP_ASSET_LANG=en writes the English build, whose files that differ from the Chinese ones become
resources/locale/en/ (tools/assets/build.py). Painters take their texts from here (T) or from their
own data files by language (pick), never as literals.
"""
import csv
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURE_TEXTS = os.path.join(HERE, "pictures.csv")
LANGUAGES = ("zh", "en")
LANG = os.environ.get("SP_ASSET_LANG", "zh")
if LANG not in LANGUAGES:
    raise SystemExit(f"SP_ASSET_LANG must be one of {', '.join(LANGUAGES)}, not {LANG!r}")

# Texts that are the same in every language on purpose: a language's own name on its button.
SAME_IN_EVERY_LANGUAGE = {"中文"}
_CJK = re.compile(r"[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]")

_table = None


def english():
    return LANG == "en"


def pick(zh, en):
    return en if english() else zh


def picture_texts(path=PICTURE_TEXTS):
    """{key: {"zh": text, "en": text}}; "\\n" is a line break. Raises ValueError on a bad row."""
    rows = {}
    with open(path, encoding="utf-8", newline="") as fh:
        reader = csv.DictReader(fh)
        if reader.fieldnames != ["key", *LANGUAGES]:
            raise ValueError(f"{path}: the header must be key,{','.join(LANGUAGES)}")
        for number, row in enumerate(reader, start=2):
            key = row["key"]
            if key in rows:
                raise ValueError(f"{path}:{number}: key {key} again")
            # an empty English text is allowed: a seal drawn without characters
            if not (row["zh"] or "").strip():
                raise ValueError(f"{path}:{number}: {key} has no zh text")
            rows[key] = {lang: (row[lang] or "").replace("\\n", "\n") for lang in LANGUAGES}
    return rows


def T(key, **numbers):
    """The picture text KEY in the build's language; {name} fields are filled from NUMBERS."""
    global _table
    if _table is None:
        _table = picture_texts()
    if key not in _table:
        raise KeyError(f"pictures.csv has no text {key}")
    text = _table[key][LANG]
    return text.format(**numbers) if numbers else text


def check_drawn(text):
    """Painters call this for every text they draw: the English build must draw no Chinese."""
    if english() and text not in SAME_IN_EVERY_LANGUAGE and _CJK.search(text):
        raise ValueError(f"Chinese text drawn in the English build: {text!r}")
    return text

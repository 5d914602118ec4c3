"""Buttons listed in buttons.json: text plaques, view tabs, upgrade buttons, round icon buttons."""
import json
import os

import icons
from paint import AMBER, GOLD, GREY, INK, NIGHT, PARCHMENT, SEAL, WHITE, Pic, rgba, shade
from lang import pick, T
from ui import plaque, round_button

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "buttons.json")


def load_table():
    with open(TABLE, encoding="utf-8") as f:
        return json.load(f)


def _label(entry):
    """An entry's label in the build's language ("label" is the Chinese, "label_en" the English)."""
    return pick(entry["label"], entry.get("label_en", entry["label"]))


def _icon(name):
    """Round-button icon painters by table name."""
    simple = {
        "pause": icons.pause_bars,
        "play": icons.play_arrow,
        "joystick": icons.joystick,
        "tap": icons.tap_hand,
        "quit": icons.door_out,
        "close": lambda pic, cx, cy, r, col: icons.cross(pic, cx, cy, r * 1.15, col, width=0.24),
        "music_on": lambda pic, cx, cy, r, col: icons.note(pic, cx, cy, r, col),
        "music_off": lambda pic, cx, cy, r, col: icons.note(pic, cx, cy, r, shade(col, 0.7), crossed=True),
    }
    if name in icons.SKILLS:
        return icons.SKILLS[name]
    return simple[name]


def _labelled(icon, has_label):
    """Labelled pause buttons keep the icon in the upper part so the caption fits below."""
    if not has_label:
        return icon
    return lambda pic, cx, cy, r, col: icon(pic, cx, cy - r * 0.22, r * 0.72, col)


def _round_entry(entry, pressed):
    style = entry.get("style")
    kw = {}
    if style == "seal":
        kw = dict(rim=GOLD, face=(shade(SEAL, 1.15), shade(SEAL, 0.6)))
    icon = _labelled(_icon(entry["icon"]), "label" in entry)
    return round_button(entry["d"], icon, pressed=pressed, label=_label(entry) if "label" in entry else None,
                        seed=len(entry["normal"]), **kw)


def _tab(entry, selected):
    style = "seal" if selected else "paper"
    img = plaque(entry["w"], entry["h"], _label(entry), style, pressed=False, seed=5)
    if not selected:
        # unselected tabs recede: a little paler
        shape = img.getchannel("A")
        pic = Pic(entry["w"], entry["h"], ss=1)
        pic.img = img
        pic.rect((0, 0, entry["w"], entry["h"]), fill=(233, 216, 176, 60))
        pic.img.putalpha(shape)
        img = pic.img
    return img


def _upgrade(price, pressed, maxed=False):
    t = load_table()
    w, h = t["upgrade_size"]
    if maxed:
        # pressed-looking, greyed and without a price: serves both "pressed 5000" and "maximum grade"
        return plaque(w, h, T("shop.max_grade"), "grey", pressed=True, seed=11)

    def extra(pic, down):
        dy = 1 if down else 0
        icons.inner_force(pic, 17, h / 2 + dy, 9.5)
        pic.text((w / 2 + 8, h * 0.32 + dy), T("shop.upgrade"), 13, rgba(PARCHMENT), stroke=1,
                 stroke_fill=rgba(shade(INK, 1)), max_w=w - 40)
        pic.text((w / 2 + 8, h * 0.69 + dy), str(price), 16, rgba(shade(AMBER, 1.2)), stroke=1.4,
                 stroke_fill=rgba(INK))

    return plaque(w, h, None, "jade", pressed=pressed, seed=9, extra=extra)


def pictures():
    t = load_table()
    out = {}
    for e in t["plaques"]:
        out[e["normal"]] = (lambda e=e: plaque(e["w"], e["h"], _label(e), e["style"], False, seed=len(e["label"])))
        if e["pressed"]:
            out[e["pressed"]] = (lambda e=e: plaque(e["w"], e["h"], _label(e), e["style"], True, seed=len(e["label"])))
    for e in t["toggles"]:
        out[e["off"]] = (lambda e=e: plaque(e["w"], e["h"], e["label"], "paper", False, seed=len(e["label"])))
        out[e["on"]] = (lambda e=e: plaque(e["w"], e["h"], e["label"], "seal", False, seed=len(e["label"])))
    for e in t["tabs"]:
        out[e["normal"]] = (lambda e=e: _tab(e, False))
        out[e["selected"]] = (lambda e=e: _tab(e, True))
    for e in t["upgrades"]:
        out[e["normal"]] = (lambda e=e: _upgrade(e["price"], False))
        out[e["pressed"]] = (lambda e=e: _upgrade(e["price"], True, e.get("pressed_is_max", False)))
    for e in t["round"]:
        out[e["normal"]] = (lambda e=e: _round_entry(e, False))
        if e["pressed"]:
            out[e["pressed"]] = (lambda e=e: _round_entry(e, True))
    return out


def pairs():
    """(normal, pressed) name pairs that must share one size."""
    t = load_table()
    result = [(e["normal"], e["pressed"]) for e in t["plaques"] + t["upgrades"] + t["round"] if e["pressed"]]
    result += [(e["normal"], e["selected"]) for e in t["tabs"]]
    result += [(e["off"], e["on"]) for e in t["toggles"]]
    return result

"""Frames of the pop-up scroll: each screen's paper unrolls from the middle between two rods.
The paper sizes live with the drawing (draw/screens.py SCROLLS) so both use one table."""
from draw.screens import SCROLLS, SCROLL_STEPS, ROD_W, scroll_width

HOLD = 4      # extra slots on the unrolled paper: 12 + 4 slots = 0.48 s at 0.03 s


def build(desc):
    first = None
    for action, (w, h, cy) in sorted(SCROLLS.items()):
        names = []
        for i in range(SCROLL_STEPS):
            pw = scroll_width(action, i)
            rx = pw / 2 + ROD_W / 2 - 6
            top, bottom = cy - h / 2, cy + h / 2
            ry = (h + 24) / 2
            pieces = [desc.piece(0, f"paper_{action}_{i}", 0, cy),
                      desc.piece(0, f"border_{action}_{i}", 0, top + 4),
                      desc.piece(0, f"border_{action}_{i}", 0, bottom - 4)]
            for x in (-rx, rx):
                pieces += [desc.piece(0, f"rod_{action}", x, cy),
                           desc.piece(0, "cap", x, cy - ry), desc.piece(0, "cap", x, cy + ry)]
            name = f"open_{action}_{i}"
            desc.add_frame(name, pieces, None)
            names.append(name)
        first = first or names[0]
        desc.add_action(action, names + [names[-1]] * HOLD, f"scroll {action}")
    for unused in (0, 6):
        desc.add_action(unused, [first], "unused")

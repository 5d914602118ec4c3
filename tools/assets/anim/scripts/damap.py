"""Frames of the level-select map. Action k is played once when k + 1 levels are open: the road
from level k to level k + 1 is inked in, then the new level's platform lights up. Its last frame
shows the map with every road up to level k + 1 lit. Marker points: level_markers.txt."""
from draw.screens import marker_centre

REVEAL = 5          # partial road drawings road_n_1 .. road_n_5, then the whole road
SLOTS = 3           # slots per drawing: (5 + 1 + 2) x 3 + 3 = 27 slots = 0.81 s


def _centre(n):
    x, y = marker_centre(n)
    return x - 400, y - 240


def build(desc):
    ox, oy = -400, -240        # the map picture's top-left corner from the reference point
    for k in range(30):
        newest = k + 1
        base = [desc.piece(0, "map", 0, 0), desc.piece(0, "lit_0", *_centre(1))]
        base += [desc.piece(0, f"road_{n}", ox, oy) for n in range(1, k)]
        slots = []
        steps = []
        if k >= 1:
            steps = [[desc.piece(0, f"road_{k}_{j}", ox, oy)] for j in range(1, REVEAL + 1)]
            done = [desc.piece(0, f"road_{k}", ox, oy)]
        else:
            done = []
        for j, extra in enumerate(steps):
            name = f"a{k}_reveal_{j}"
            desc.add_frame(name, base + extra, None)
            slots += [name] * SLOTS
        for j, glow in enumerate(("lit_2", "lit_1")):
            name = f"a{k}_pop_{j}"
            desc.add_frame(name, base + done + [desc.piece(0, glow, *_centre(newest))], None)
            slots += [name] * SLOTS
        name = f"a{k}_open"
        desc.add_frame(name, base + done + ([desc.piece(0, "lit_0", *_centre(newest))] if k == 0 else []), None)
        slots += [name] * SLOTS
        desc.add_action(k, slots, f"{newest} levels open")

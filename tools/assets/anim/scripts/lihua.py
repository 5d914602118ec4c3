"""Fireworks timeline: each burst rises as a trail for two slots, then blooms over five."""
BURSTS = [  # (start slot, colour, x, y) in picture units around the screen centre
    (0, "gold", -260, -120), (5, "red", 220, -150), (10, "blue", 0, -60), (15, "gold", -140, -210),
    (20, "red", 320, -20), (25, "blue", -330, 10), (30, "gold", 120, -200)]
LENGTH = 40


def build(desc):
    slots = []
    for s in range(LENGTH):
        pieces = []
        for start, colour, x, y in BURSTS:
            age = s - start
            if 0 <= age < 2:
                pieces.append(desc.piece(0, "trail", x, y + 80 - 35 * age))
            elif 2 <= age < 7:
                pieces.append(desc.piece(0, f"{colour}_{age - 2}", x, y))
        if not pieces:
            pieces.append(desc.piece(0, "gold_4", BURSTS[-1][2], BURSTS[-1][3]))
        name = f"sky_{s}"
        desc.add_frame(name, pieces, None)
        slots.append(name)
    desc.add_action(0, slots, "fireworks")

"""Registry of the textures this family draws.

Drawing modules register a builder per picture name with @texture; a builder fills a Sheet with
named cells. Pictures drawn by another family but cut by our animations (the comic pages) are
registered with fixed rectangles and are never written.
"""
from sheet import Sheet, CellInfo

BUILDERS = {}      # picture name -> (builder, max sheet width)
EXTERNAL = {}      # picture name -> {cell name: CellInfo}


def texture(name, max_width=1024):
    def register(fn):
        if name in BUILDERS:
            raise ValueError(f"texture {name} registered twice")
        BUILDERS[name] = (fn, max_width)
        return fn
    return register


def external(name, cells):
    """cells: list of (cell name, (x, y, w, h), (anchor x, anchor y))."""
    EXTERNAL[name] = {n: CellInfo(i, r[0], r[1], r[2], r[3], a[0], a[1])
                      for i, (n, r, a) in enumerate(cells)}


def build_texture(name):
    fn, width = BUILDERS[name]
    sheet = Sheet(name, max_width=width)
    fn(sheet)
    return sheet.pack()


def load_all():
    # importing the drawing modules registers their builders
    from draw import characters, effects, hazards, screens, portraits  # noqa: F401
    return BUILDERS

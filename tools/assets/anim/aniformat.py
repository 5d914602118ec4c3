"""Reader and writer of the binary .ani animation format.

Layout (big-endian, no header): image block, frame block, action block.
  image block   uint8 imageNum, then per image: int16 rectNum + rectNum x 8-byte rectangles
  frame block   int16 frameNum, then per frame:
                  int16 pieceNum + pieceNum x 17-byte pieces,
                  bool + [int32 n + n x 18-byte rect-data]   (extra rectangles, unused by the game)
                  bool + [int32 n + n x 18-byte rect-data]   (body rectangles, first = collision box)
                  4 x int16 frame rectangle
  action block  uint8 byteA, uint8 byteB, int16 actionNum, then per action:
                  int16 slotNum + slotNum x 9-byte slots

Piece (17): uint8 image, int16 rect, int16 rotation, float32 sx, float32 sy, int16 x, int16 y.
Rect-data (18): int16 x, y, width, height, int16 rotation, float32 sx, float32 sy.
The two orders differ on purpose of the format; never share one routine for both.
"""
import struct
from dataclasses import dataclass, field
from typing import List, Optional


class AniFormatError(ValueError):
    pass


@dataclass
class Rect:
    x: int
    y: int
    w: int
    h: int


@dataclass
class Piece:
    image: int
    rect: int
    x: int          # top-left corner, right positive
    y: int          # top-left corner, DOWN positive
    sx: float = 1.0
    sy: float = 1.0
    rot: int = 0    # degrees clockwise about the top-left corner


@dataclass
class RectData:
    x: int          # lower-left corner, right positive
    y: int          # lower-left corner, UP positive
    w: int
    h: int
    rot: int = 0
    sx: float = 1.0
    sy: float = 1.0


@dataclass
class Frame:
    pieces: List[Piece] = field(default_factory=list)
    extra: Optional[List[RectData]] = None
    body: Optional[List[RectData]] = None
    frame_rect: Rect = field(default_factory=lambda: Rect(0, 0, 0, 0))


@dataclass
class Slot:
    frame: int
    short_a: int = 0
    short_b: int = 0
    flag_a: bool = False
    flag_b: bool = False
    byte: int = 0


@dataclass
class Action:
    slots: List[Slot] = field(default_factory=list)


@dataclass
class AniFile:
    images: List[List[Rect]] = field(default_factory=list)   # source rectangles per texture
    frames: List[Frame] = field(default_factory=list)
    actions: List[Action] = field(default_factory=list)
    byte_a: int = 0
    byte_b: int = 0


# ---------------------------------------------------------------- writing

def _rect_bytes(r):
    return struct.pack(">hhhh", r.x, r.y, r.w, r.h)


def _rectdata_bytes(r):
    return struct.pack(">hhhhhff", r.x, r.y, r.w, r.h, r.rot, r.sx, r.sy)


def _piece_bytes(p):
    return struct.pack(">Bhhffhh", p.image, p.rect, p.rot, p.sx, p.sy, p.x, p.y)


def _rect_list_bytes(rects):
    if rects is None:
        return b"\x00"
    return b"\x01" + struct.pack(">i", len(rects)) + b"".join(_rectdata_bytes(r) for r in rects)


def encode(ani: AniFile) -> bytes:
    out = [struct.pack(">B", len(ani.images))]
    for rects in ani.images:
        out.append(struct.pack(">h", len(rects)))
        out.extend(_rect_bytes(r) for r in rects)
    out.append(struct.pack(">h", len(ani.frames)))
    for f in ani.frames:
        out.append(struct.pack(">h", len(f.pieces)))
        out.extend(_piece_bytes(p) for p in f.pieces)
        out.append(_rect_list_bytes(f.extra))
        out.append(_rect_list_bytes(f.body))
        out.append(_rect_bytes(f.frame_rect))
    out.append(struct.pack(">BBh", ani.byte_a, ani.byte_b, len(ani.actions)))
    for a in ani.actions:
        out.append(struct.pack(">h", len(a.slots)))
        for s in a.slots:
            out.append(struct.pack(">hhh??B", s.frame, s.short_a, s.short_b,
                                   s.flag_a, s.flag_b, s.byte))
    return b"".join(out)


# ---------------------------------------------------------------- reading

class _Cursor:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise AniFormatError(f"truncated at byte {self.pos}: need {size} more bytes for {fmt!r}")
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values


def _read_rect(c):
    return Rect(*c.take(">hhhh"))


def _read_rectdata(c):
    x, y, w, h, rot, sx, sy = c.take(">hhhhhff")
    return RectData(x, y, w, h, rot, sx, sy)


def _read_rect_list(c):
    (present,) = c.take(">B")
    if not present:
        return None
    (n,) = c.take(">i")
    return [_read_rectdata(c) for _ in range(max(n, 0))]


def decode(data: bytes):
    """Returns (AniFile, bytes consumed). Raises AniFormatError on truncated data."""
    c = _Cursor(data)
    ani = AniFile()
    (image_num,) = c.take(">B")
    for _ in range(image_num):
        (n,) = c.take(">h")
        ani.images.append([_read_rect(c) for _ in range(max(n, 0))])
    (frame_num,) = c.take(">h")
    for _ in range(max(frame_num, 0)):
        (n,) = c.take(">h")
        f = Frame()
        for _ in range(max(n, 0)):
            image, rect, rot, sx, sy, x, y = c.take(">Bhhffhh")
            f.pieces.append(Piece(image, rect, x, y, sx, sy, rot))
        f.extra = _read_rect_list(c)
        f.body = _read_rect_list(c)
        f.frame_rect = _read_rect(c)
        ani.frames.append(f)
    ani.byte_a, ani.byte_b, action_num = c.take(">BBh")
    for _ in range(max(action_num, 0)):
        (n,) = c.take(">h")
        a = Action()
        for _ in range(max(n, 0)):
            frame, sa, sb, fa, fb, byte = c.take(">hhhBBB")
            a.slots.append(Slot(frame, sa, sb, bool(fa), bool(fb), byte))
        ani.actions.append(a)
    return ani, c.pos


def read_file(path):
    with open(path, "rb") as fh:
        data = fh.read()
    ani, used = decode(data)
    return ani, used, len(data)

#!/usr/bin/env python3
"""Draws the program's icon and the skin's small arrows and tick, and writes them as PNG files here.

The icon is 32 x 32 pixels in 16 colours: a blue floppy disk going into the slot of a grey
drive, with a cyan arrow pointing up beside it. The desktop menu gets the same drawing at 48,
128 and 256 pixels (programicon-48.png ...): the shapes are laid out on the 32-unit grid of the
small icon and drawn afresh at each size, with edges on whole pixels, outlines that stay thin
and smooth slanted edges, so nothing is blown up from the small image. Run it again after
changing a drawing:
    python3 app/resources/make_images.py [output folder]
Only the standard library is used.
"""
import os
import sys
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The sizes the icon is drawn at besides its own 32 pixels.
LARGE_SIZES = (48, 128, 256)

# The icon's colours; entry 0 is the transparent background.
PALETTE = [
    ("clear", (0, 0, 0)),
    ("black", (0, 0, 0)),
    ("maroon", (128, 0, 0)),
    ("green", (0, 128, 0)),
    ("olive", (128, 128, 0)),
    ("navy", (0, 0, 128)),
    ("teal", (0, 128, 128)),
    ("silver", (192, 192, 192)),
    ("gray", (128, 128, 128)),
    ("red", (255, 0, 0)),
    ("lime", (0, 255, 0)),
    ("yellow", (255, 255, 0)),
    ("blue", (0, 0, 255)),
    ("purple", (128, 0, 128)),
    ("cyan", (0, 255, 255)),
    ("white", (255, 255, 255)),
]
INDEX = {name: i for i, (name, _) in enumerate(PALETTE)}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, colour_type, bit_depth, rows, extra=b""):
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[INDEX["clear"]] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = INDEX[colour]

    def get(self, x, y):
        if 0 <= x < self.size and 0 <= y < self.size:
            return self.pixels[y][x]
        return INDEX["clear"]

    def fill(self, left, top, right, bottom, colour):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.put(x, y, colour)

    def hline(self, left, right, y, colour):
        self.fill(left, y, right, y, colour)

    def vline(self, x, top, bottom, colour):
        self.fill(x, top, x, bottom, colour)

    def frame(self, left, top, right, bottom, colour):
        self.hline(left, right, top, colour)
        self.hline(left, right, bottom, colour)
        self.vline(left, top, bottom, colour)
        self.vline(right, top, bottom, colour)

    def outline(self, inside, colour):
        """Puts `colour` on every clear pixel next to a pixel of one of the colours in `inside`."""
        wanted = {INDEX[c] for c in inside}
        marks = []
        for y in range(self.size):
            for x in range(self.size):
                if self.pixels[y][x] != INDEX["clear"]:
                    continue
                near = [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
                if any(self.get(nx, ny) in wanted for nx, ny in near):
                    marks.append((x, y))
        for x, y in marks:
            self.put(x, y, colour)


def draw_icon():
    c = Canvas(32)

    # The drive: a silver box with light and shaded edges, its slot, eject button and lamp.
    c.fill(1, 17, 30, 29, "silver")
    c.frame(1, 17, 30, 29, "black")
    c.hline(2, 29, 18, "white")
    c.vline(2, 18, 28, "white")
    c.hline(2, 29, 28, "gray")
    c.vline(29, 18, 28, "gray")
    c.hline(4, 27, 21, "black")
    c.hline(4, 27, 22, "gray")
    c.vline(4, 21, 22, "black")
    c.vline(27, 21, 22, "black")
    c.fill(5, 25, 9, 26, "gray")
    c.hline(5, 9, 25, "white")
    c.fill(23, 25, 26, 26, "lime")
    c.hline(23, 26, 24, "green")

    # The floppy disk, upright, its lower end already inside the slot.
    left, right, top, bottom = 7, 22, 1, 20
    c.fill(left, top, right, bottom, "blue")
    c.vline(left, top, bottom, "black")
    c.vline(right, top + 2, bottom, "black")
    c.hline(left, right - 2, top, "black")
    c.put(right - 1, top + 1, "black")  # the cut corner
    c.put(right, top + 1, "clear")
    c.put(right - 1, top, "clear")
    c.put(right, top, "clear")
    c.vline(left + 1, top + 1, bottom, "navy")
    # The label with two written lines.
    c.fill(left + 3, top + 2, right - 3, top + 9, "white")
    c.hline(left + 4, right - 4, top + 4, "silver")
    c.hline(left + 4, right - 6, top + 7, "silver")
    # The metal shutter with its window, at the end that goes in first.
    c.fill(left + 4, top + 13, right - 3, bottom, "silver")
    c.vline(left + 4, top + 13, bottom, "gray")
    c.hline(left + 4, right - 3, top + 13, "white")
    c.fill(left + 9, top + 15, left + 10, bottom, "navy")
    # The slot swallows the disk: its edge runs across the disk's lower end.
    c.hline(left, right, 21, "black")

    # The cyan arrow pointing up, right of the disk.
    apex_x, apex_y = 27, 2
    for row in range(4):
        c.hline(apex_x - row, apex_x + row, apex_y + row, "cyan")
    c.fill(apex_x - 1, apex_y + 4, apex_x + 1, 14, "cyan")
    c.outline(["cyan"], "teal")
    return c


def save_icon(canvas, path):
    rows = []
    for line in canvas.pixels:
        packed = bytearray()
        for x in range(0, canvas.size, 2):
            packed.append((line[x] << 4) | line[x + 1])
        rows.append(bytes(packed))
    palette = b"".join(bytes(rgb) for _, rgb in PALETTE)
    extra = chunk(b"PLTE", palette) + chunk(b"tRNS", b"\x00")
    write_png(path, canvas.size, canvas.size, 3, 4, rows, extra)


def save_arrow(path, direction):
    """A small dark arrow for the skin's scroll bars and drop-down lists (7 x 4, or 4 x 7)."""
    ink = (74, 69, 54, 255)
    clear = (0, 0, 0, 0)
    down = [[ink if abs(x - 3) <= 3 - y else clear for x in range(7)] for y in range(4)]
    if direction == "down":
        grid = down
    elif direction == "up":
        grid = down[::-1]
    elif direction == "right":
        grid = [[down[y][x] for y in range(4)] for x in range(7)]
    else:
        grid = [[down[y][x] for y in range(3, -1, -1)] for x in range(7)]
    rows = [b"".join(bytes(p) for p in line) for line in grid]
    write_png(path, len(grid[0]), len(grid), 6, 8, rows)


def save_check(path):
    """The tick of a checked check box in the skin (9 x 9)."""
    ink = (47, 122, 50, 255)
    clear = (0, 0, 0, 0)
    marks = {(1, 4), (1, 5), (2, 5), (2, 6), (3, 6), (3, 7), (4, 5), (4, 6), (5, 4), (5, 5),
             (6, 3), (6, 4), (7, 2), (7, 3), (8, 1), (8, 2), (1, 3), (2, 4), (3, 5), (4, 4),
             (5, 3), (6, 2), (7, 1)}
    rows = [b"".join(bytes(ink if (x, y) in marks else clear) for x in range(9)) for y in range(9)]
    write_png(path, 9, 9, 6, 8, rows)


class LargeCanvas:
    """An RGBA canvas of `size` pixels on which shapes are given in the small icon's 32 units."""

    SAMPLES = 4  # per pixel and direction, for the coverage of slanted edges

    def __init__(self, size):
        self.size = size
        self.scale = size / 32.0
        # Outlines and the label's lines: one pixel at 48, a little thicker further up.
        self.line = max(1, round(size / 64))
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]

    def px(self, units):
        """The pixel edge nearest to a position in units."""
        return int(round(units * self.scale))

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.size and 0 <= y < self.size):
            return
        r, g, b = (v / 255.0 for v in dict(PALETTE)[colour])
        dr, dg, db, da = self.pixels[y][x]
        a = coverage + da * (1 - coverage)
        if a <= 0:
            return
        mix = [(c * coverage + d * da * (1 - coverage)) / a for c, d in ((r, dr), (g, dg), (b, db))]
        self.pixels[y][x] = (mix[0], mix[1], mix[2], a)

    def rect(self, left, top, right, bottom, colour):
        """Fills the pixels from (left, top) up to, not including, (right, bottom)."""
        for y in range(max(0, top), min(self.size, bottom)):
            for x in range(max(0, left), min(self.size, right)):
                self.blend(x, y, colour, 1.0)

    def box(self, left, top, right, bottom, colour):
        """Fills a rectangle given in units, its edges on whole pixels."""
        self.rect(self.px(left), self.px(top), self.px(right), self.px(bottom), colour)

    def shape(self, inside, bounds, colour):
        """Fills where `inside(x, y)` holds for a point in pixels, sampled within each pixel."""
        left, top, right, bottom = (int(v) for v in bounds)
        n = self.SAMPLES
        offsets = [(i + 0.5) / n for i in range(n)]
        for y in range(max(0, top - 1), min(self.size, bottom + 2)):
            for x in range(max(0, left - 1), min(self.size, right + 2)):
                hits = sum(1 for dy in offsets for dx in offsets if inside(x + dx, y + dy))
                self.blend(x, y, colour, hits / (n * n))

    def rows(self):
        out = []
        for line in self.pixels:
            row = bytearray()
            for r, g, b, a in line:
                row += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
            out.append(bytes(row))
        return out


def convex(points):
    """A test for points inside the convex polygon `points` (in pixels, either winding)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        sides = [side(p, q, x, y) for p, q in edges]
        return all(s >= 0 for s in sides) or all(s <= 0 for s in sides)

    return inside


def distance_to_convex(points, inside):
    """The distance in pixels from a point to the convex polygon `points` (0 inside it)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def distance(x, y):
        if inside(x, y):
            return 0.0
        best = None
        for (px, py), (qx, qy) in edges:
            ex, ey = qx - px, qy - py
            t = max(0.0, min(1.0, ((x - px) * ex + (y - py) * ey) / (ex * ex + ey * ey)))
            d = ((x - px - t * ex) ** 2 + (y - py - t * ey) ** 2) ** 0.5
            best = d if best is None else min(best, d)
        return best

    return distance


def bounds_of(points, grow=0):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs) - grow, min(ys) - grow, max(xs) + grow, max(ys) + grow


def draw_large_icon(size):
    """The icon's drawing at `size` pixels: the shapes of draw_icon on the same 32-unit grid."""
    c = LargeCanvas(size)
    w = c.line
    px = c.px

    # The drive: a silver box with a black frame, light top and left edges, shaded bottom and right.
    left, top, right, bottom = px(1), px(17), px(31), px(30)
    c.rect(left, top, right, bottom, "black")
    c.rect(left + w, top + w, right - w, bottom - w, "silver")
    c.rect(left + w, top + w, right - w, top + 2 * w, "white")
    c.rect(left + w, top + w, left + 2 * w, bottom - w, "white")
    c.rect(left + w, bottom - 2 * w, right - w, bottom - w, "gray")
    c.rect(right - 2 * w, top + w, right - w, bottom - w, "gray")
    # The slot: a black rim at the top and ends around its shaded inside.
    left, top, right, bottom = px(4), px(21), px(28), px(23)
    c.rect(left, top, right, bottom, "black")
    c.rect(left + w, top + w, right - w, bottom, "gray")
    # The eject button with its light top, and the lamp, lit green under a darker rim.
    c.box(5, 25, 10, 27, "gray")
    c.rect(px(5), px(25), px(10), px(25) + w, "white")
    c.box(23, 24, 27, 27, "green")
    c.box(23, 25, 27, 27, "lime")

    # The floppy disk: a black outline on three sides, the top right corner cut off.
    outer = [(px(7), px(1)), (px(21), px(1)), (px(23), px(3)), (px(23), px(21)), (px(7), px(21))]
    c.shape(convex(outer), bounds_of(outer), "black")
    cut = w * 0.4142  # how far the inner corner moves along the edges for a w-wide slanted rim
    inner = [(px(7) + w, px(1) + w), (px(21) - cut, px(1) + w), (px(23) - w, px(3) + cut),
             (px(23) - w, px(21)), (px(7) + w, px(21))]
    c.shape(convex(inner), bounds_of(inner), "blue")
    c.rect(px(7) + w, px(1) + w, px(7) + 2 * w, px(21), "navy")
    # The label with two written lines.
    c.box(10, 3, 20, 11, "white")
    c.rect(px(11), px(5), px(19), px(5) + w, "silver")
    c.rect(px(11), px(8), px(17), px(8) + w, "silver")
    # The metal shutter with its window, at the end that goes in first.
    c.box(11, 14, 20, 21, "silver")
    c.rect(px(11), px(14), px(11) + w, px(21), "gray")
    c.rect(px(11), px(14), px(20), px(14) + w, "white")
    c.box(16, 16, 18, 21, "navy")
    # The slot swallows the disk: its rim runs across the disk's lower end.
    c.rect(px(7), px(21), px(23), px(21) + w, "black")

    # The cyan arrow pointing up, right of the disk, with a teal rim.
    s = c.scale
    head = [(27.5 * s, 2 * s), (31.5 * s, 6 * s), (23.5 * s, 6 * s)]
    shaft = [(px(26), px(6)), (px(29), px(6)), (px(29), px(15)), (px(26), px(15))]
    in_head, in_shaft = convex(head), convex(shaft)
    to_head, to_shaft = distance_to_convex(head, in_head), distance_to_convex(shaft, in_shaft)
    arrow = head + shaft
    c.shape(lambda x, y: min(to_head(x, y), to_shaft(x, y)) <= w, bounds_of(arrow, w), "teal")
    c.shape(lambda x, y: in_head(x, y) or in_shaft(x, y), bounds_of(arrow), "cyan")
    return c


def save_large_icon(canvas, path):
    write_png(path, canvas.size, canvas.size, 6, 8, canvas.rows())


def main():
    out = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE
    save_icon(draw_icon(), os.path.join(out, "programicon.png"))
    for size in LARGE_SIZES:
        save_large_icon(draw_large_icon(size), os.path.join(out, "programicon-%d.png" % size))
    os.makedirs(os.path.join(out, "skin"), exist_ok=True)
    for direction in ("up", "down", "left", "right"):
        save_arrow(os.path.join(out, "skin", "arrow-%s.png" % direction), direction)
    save_check(os.path.join(out, "skin", "check.png"))


if __name__ == "__main__":
    main()

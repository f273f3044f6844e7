#!/usr/bin/env python3
"""Draws the program's icon and the skin's small arrows and tick, and writes them as PNG files here.

The icon is 32 x 32 pixels in 16 colours: a blue floppy disk going into the slot of a grey
drive, with a cyan arrow pointing up beside it. Run it again after changing a drawing:
    python3 app/resources/make_images.py
Only the standard library is used.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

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


def main():
    save_icon(draw_icon(), os.path.join(HERE, "programicon.png"))
    os.makedirs(os.path.join(HERE, "skin"), exist_ok=True)
    for direction in ("up", "down", "left", "right"):
        save_arrow(os.path.join(HERE, "skin", "arrow-%s.png" % direction), direction)
    save_check(os.path.join(HERE, "skin", "check.png"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The drawing script makes exactly the committed images, each at the size its name gives.

    check_icons.py RESOURCES_DIR SCRATCH_DIR
Runs RESOURCES_DIR/make_images.py into SCRATCH_DIR and compares every image's header, palette
and pixels (not the compressed bytes, which another zlib may pack differently), so an icon
edited by hand or a drawing changed without its images shows here.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib


def content(data):
    """A PNG's chunks other than IDAT, then its pixel rows unpacked."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    chunks, pixels, at = [], b"", 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            pixels += body
        else:
            chunks.append((kind, body))
        at += 12 + length
    return chunks, zlib.decompress(pixels)


resources, scratch = sys.argv[1], sys.argv[2]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
subprocess.run([sys.executable, os.path.join(resources, "make_images.py"), scratch], check=True)

# Every icon the desktop gets, with its size and PNG colour type (3 palette, 6 RGBA).
expected = {"programicon.png": (32, 3), "programicon-48.png": (48, 6),
            "programicon-128.png": (128, 6), "programicon-256.png": (256, 6)}
failures = []
made = []
for folder, _, files in os.walk(scratch):
    made += [os.path.relpath(os.path.join(folder, f), scratch) for f in files]
for name in sorted(made):
    with open(os.path.join(scratch, name), "rb") as f:
        fresh = f.read()
    committed_path = os.path.join(resources, name)
    if not os.path.exists(committed_path):
        failures.append("%s is drawn but not committed" % name)
        continue
    with open(committed_path, "rb") as f:
        if content(f.read()) != content(fresh):
            failures.append("%s differs from what make_images.py draws" % name)
for name, (size, colour_type) in expected.items():
    if name not in made:
        failures.append("%s is not drawn" % name)
        continue
    with open(os.path.join(scratch, name), "rb") as f:
        head = f.read(26)
    width, height, _, kind = struct.unpack(">IIBB", head[16:26])
    if (width, height, kind) != (size, size, colour_type):
        failures.append("%s is %dx%d of colour type %d, not %dx%d of type %d"
                        % (name, width, height, kind, size, size, colour_type))


def rgba_rows(data, size):
    """The rows of pixels of an RGBA image written with no row filter, as make_images.py does."""
    _, raw = content(data)
    stride = 1 + 4 * size
    rows = [raw[y * stride:(y + 1) * stride] for y in range(size)]
    if any(row[0] != 0 for row in rows):
        return None
    return [[tuple(row[1 + 4 * x:5 + 4 * x]) for x in range(size)] for row in rows]


# Drawn at its size, not blown up: the drive's frame, one unit of the 32-unit grid wide in the
# small icon, stays thinner than a unit, and the arrow's slanted edges are smoothed.
for name, (size, colour_type) in expected.items():
    if colour_type != 6 or name not in made:
        continue
    with open(os.path.join(scratch, name), "rb") as f:
        rows = rgba_rows(f.read(), size)
    if rows is None:
        failures.append("%s uses row filters this check does not read" % name)
        continue
    unit = size / 32
    middle = rows[int(23.5 * unit)]
    start = next(x for x in range(size) if middle[x][3] == 255)
    frame = next(x for x in range(start, size) if middle[x][:3] != (0, 0, 0)) - start
    if not 1 <= frame < unit:
        failures.append("%s: the drive's frame is %d pixels wide, not thinner than %.1f"
                        % (name, frame, unit))
    top = [p for row in rows[:int(8 * unit)] for p in row[int(22 * unit):]]
    if not any(0 < p[3] < 255 for p in top):
        failures.append("%s: the arrow's head has no smoothed edge" % name)

for failure in failures:
    print("FAIL:", failure)
print("%d images checked, %d failures" % (len(made), len(failures)))
sys.exit(1 if failures else 0)

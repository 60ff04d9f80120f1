#!/usr/bin/env python3
"""Draws AnchorForm's icon and writes resources/AnchorForm.ico (and, on request, PNG files).

The picture is the program's own form: a window with a caption bar, a small field and a button
pinned to its top-right corner and a large text area filling the rest, with an arrow to the
bottom-right saying that the text area stretches when the window does.

Every size is drawn from the shapes below, not scaled from a bigger picture: a scaled-down
window turns to mush at 16 px, so each size snaps the shapes' edges to its own pixel grid and
leaves out what it has no room for. Edges that cannot fall on pixel boundaries (the arrow, the
rounded corners) are anti-aliased by supersampling.

The output depends on nothing but this file (no time stamps, no random numbers), so running the
script twice yields the same bytes and the committed .ico can be checked against it.

    make_icon.py                      rewrite resources/AnchorForm.ico
    make_icon.py --ico FILE           write the icon elsewhere
    make_icon.py --png-dir DIR        also write AnchorForm-<n>.png for every size (for Linux)
    make_icon.py --rgba-dir DIR       also write AnchorForm-<n>.rgba for every size: the same
                                      pixels as the PNG, uncompressed (the Linux window's icon,
                                      which nothing then decodes at every start)
    make_icon.py --preview FILE       also write one PNG showing every size, enlarged, on light
                                      and dark backgrounds: for looking at the picture
    make_icon.py --check              write nothing; fail if the .ico is not what the script
                                      draws (a changed picture whose icon was not rewritten)
"""

import argparse
import math
import os
import struct
import sys
import zlib

# The sizes the .ico carries, in this order. The largest is stored as PNG, the others as DIBs,
# which every Windows version since XP reads (and PNG is only supported for 256 px there).
SIZES = (16, 24, 32, 48, 256)
PNG_SIZES = (256,)

# Colours, (r, g, b) in sRGB.
FRAME = (0x23, 0x31, 0x40)        # window border: dark, so the outline holds on any background
CAPTION = (0x2E, 0x6C, 0xD1)      # active caption
CAPTION_LIGHT = (0x5B, 0x90, 0xE6)
CAPTION_BUTTON = (0xE4, 0xEC, 0xF8)
CLIENT = (0xD9, 0xDF, 0xE7)       # the form's face
FIELD = (0xFF, 0xFF, 0xFF)        # text boxes
FIELD_EDGE = (0x7A, 0x88, 0x97)
TEXT_LINE = (0xA9, 0xB4, 0xC0)
BUTTON = (0x4C, 0x5C, 0x6E)
ARROW = (0xF2, 0x84, 0x1D)        # warm against all the cool greys and blues: the eye goes there
ARROW_EDGE = (0x7A, 0x36, 0x00)


class Canvas:
    """Premultiplied RGBA in floats, composited with 'over'."""

    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0.0 or not (0 <= x < self.size and 0 <= y < self.size):
            return
        coverage = min(coverage, 1.0)
        p = self.px[y * self.size + x]
        keep = 1.0 - coverage
        for i in range(3):
            p[i] = colour[i] / 255.0 * coverage + p[i] * keep
        p[3] = coverage + p[3] * keep

    def rect(self, x0, y0, x1, y1, colour):
        """An axis-aligned rectangle with exact coverage, so snapped edges stay sharp."""
        for y in range(max(0, math.floor(y0)), min(self.size, math.ceil(y1))):
            cy = min(y1, y + 1) - max(y0, y)
            for x in range(max(0, math.floor(x0)), min(self.size, math.ceil(x1))):
                cx = min(x1, x + 1) - max(x0, x)
                self.blend(x, y, colour, cx * cy)

    def shape(self, bounds, inside, colour, samples):
        """Any shape given by a point test, anti-aliased by samples x samples per pixel."""
        x0, y0, x1, y1 = bounds
        step = 1.0 / samples
        offsets = [(i + 0.5) * step for i in range(samples)]
        total = samples * samples
        for y in range(max(0, math.floor(y0)), min(self.size, math.ceil(y1))):
            for x in range(max(0, math.floor(x0)), min(self.size, math.ceil(x1))):
                hits = sum(1 for oy in offsets for ox in offsets if inside(x + ox, y + oy))
                self.blend(x, y, colour, hits / total)

    def rgba8(self):
        """Straight (not premultiplied) 8-bit RGBA rows, top to bottom; transparent is all zero."""
        rows = []
        for y in range(self.size):
            row = bytearray()
            for x in range(self.size):
                r, g, b, a = self.px[y * self.size + x]
                alpha = round(a * 255)
                if alpha == 0:
                    row += b"\0\0\0\0"
                else:
                    row += bytes(min(255, round(c / a * 255)) for c in (r, g, b)) + bytes((alpha,))
            rows.append(bytes(row))
        return rows


def rounded_rect_test(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def polygon_test(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def outline_test(points, width):
    """The polygon grown by width: its outline drawn behind it."""
    polygon = polygon_test(points)
    edges = [(points[i - 1], points[i]) for i in range(len(points))]

    def inside(x, y):
        return polygon(x, y) or any(
            distance_to_segment(x, y, a[0], a[1], b[0], b[1]) <= width for a, b in edges)
    return inside


def arrow_points(tail, tip, shaft, head):
    """An arrow from tail down-right to tip, as a polygon. The head's two short sides run along
    the pixel grid, so they stay sharp even at 16 px; only its long side and the shaft are
    diagonal."""
    across = shaft / 2 / math.sqrt(2)      # half the shaft's width, split into x and y
    mx, my = tip[0] - head / 2, tip[1] - head / 2   # middle of the head's long side
    return [(tail[0] - across, tail[1] + across), (mx - across, my + across), (tip[0] - head, tip[1]),
            tip, (tip[0], tip[1] - head), (mx + across, my - across), (tail[0] + across, tail[1] - across)]


# The layout in units of 1/256 of the icon; each size snaps these to its own pixels.
# The window leaves the bottom-right corner free for the arrow's head, which pulls it out.
DESIGN = {
    "window": (4, 8, 224, 224),
    "border": 8,
    "caption": 36,          # below the top border
    "margin": 14,           # client edge to the controls
    "field": (88, 28),      # width, height
    "button_width": 56,
    "gap": 8,               # between field and button
    "row_gap": 12,          # between the top row and the text area
    "text_lines": 7,
    "arrow": ((142, 142), (252, 252), 26, 68),   # tail, tip, shaft width, head's short sides
}

# Small sizes have no room for proportions: these are laid out by hand, pixel by pixel. The
# smallest are drawn without anti-aliasing (one sample per pixel): at 16 px a smoothed diagonal
# is a smear, a stepped one is an arrow.
HINTED = {
    16: {"window": (0, 0, 14, 14), "border": 1, "caption": 2, "margin": 1, "field": (4, 2),
         "button_width": 3, "gap": 1, "row_gap": 1, "text_lines": 0,
         "arrow": ((8, 8), (16, 16), 2.0, 6), "samples": 1, "rim": 0.75},
    24: {"window": (0, 0, 21, 21), "border": 1, "caption": 3, "margin": 2, "field": (7, 3),
         "button_width": 4, "gap": 1, "row_gap": 1, "text_lines": 0,
         "arrow": ((12.5, 12.5), (24, 24), 2.0, 8), "samples": 1, "rim": 0.75},
    32: {"window": (0, 1, 28, 28), "border": 1, "caption": 4, "margin": 2, "field": (10, 4),
         "button_width": 6, "gap": 1, "row_gap": 2, "text_lines": 3,
         "arrow": ((17, 17), (32, 32), 3.0, 10), "samples": 1, "rim": 0.75},
    48: {"window": (1, 1, 42, 42), "border": 2, "caption": 6, "margin": 3, "field": (15, 5),
         "button_width": 9, "gap": 2, "row_gap": 2, "text_lines": 4,
         "arrow": ((26, 26), (48, 48), 4.5, 15), "samples": 4, "rim": 0.8},
}


def layout(size):
    if size in HINTED:
        return HINTED[size]
    scale = size / 256

    def s(v):
        return round(v * scale)
    tail, tip, shaft, head = DESIGN["arrow"]
    L = {key: s(value) for key, value in DESIGN.items() if isinstance(value, int)}
    L.update(window=tuple(s(v) for v in DESIGN["window"]),
             field=tuple(s(v) for v in DESIGN["field"]),
             text_lines=DESIGN["text_lines"], samples=4, rim=size / 96,
             arrow=((tail[0] * scale, tail[1] * scale), (tip[0] * scale, tip[1] * scale),
                    shaft * scale, head * scale))
    return L


def draw(size):
    L = layout(size)
    c = Canvas(size)
    samples = L["samples"]
    wx0, wy0, wx1, wy1 = L["window"]
    b = L["border"]
    radius = size / 40 if size > 48 else 0

    # Frame, then caption and client inside it.
    if radius:
        c.shape((wx0, wy0, wx1, wy1), rounded_rect_test(wx0, wy0, wx1, wy1, radius), FRAME, samples)
    else:
        c.rect(wx0, wy0, wx1, wy1, FRAME)
    cap0, cap1 = wy0 + b, wy0 + b + L["caption"]
    c.rect(wx0 + b, cap0, wx1 - b, cap1, CAPTION)
    if size >= 32:
        # A lighter upper half gives the caption some depth once there are pixels for it.
        c.rect(wx0 + b, cap0, wx1 - b, cap0 + L["caption"] // 2, CAPTION_LIGHT)
    if size > 48:
        # Minimize, maximize and close: only the large picture has room to show it is a window
        # by more than its shape.
        box = round(L["caption"] * 0.45)
        top = cap0 + (L["caption"] - box) // 2
        for i in range(3):
            right_edge = wx1 - b - L["margin"] - i * round(box * 1.5)
            c.rect(right_edge - box, top, right_edge, top + box, CAPTION_BUTTON)
    c.rect(wx0 + b, cap1, wx1 - b, wy1 - b, CLIENT)

    # Top row: field and button, pinned to the right edge.
    m = L["margin"]
    right = wx1 - b - m
    row0 = cap1 + m
    field_width, row_height = L["field"]
    button0 = right - L["button_width"]
    field0 = button0 - L["gap"] - field_width
    edge = max(1, round(size / 64))
    c.rect(field0, row0, button0 - L["gap"], row0 + row_height, FIELD_EDGE)
    if row_height > 2 * edge:
        c.rect(field0 + edge, row0 + edge, button0 - L["gap"] - edge, row0 + row_height - edge, FIELD)
    c.rect(button0, row0, right, row0 + row_height, BUTTON)

    # The text area takes all that is left.
    tx0, ty0, tx1, ty1 = wx0 + b + m, row0 + row_height + L["row_gap"], right, wy1 - b - m
    c.rect(tx0, ty0, tx1, ty1, FIELD_EDGE)
    c.rect(tx0 + edge, ty0 + edge, tx1 - edge, ty1 - edge, FIELD)
    lines = L["text_lines"]
    if lines:
        pitch = (ty1 - ty0 - 2 * edge) / (lines + 1)
        thickness = max(1, round(pitch * 0.4))
        inset = max(2, round(size / 32)) + edge
        for i in range(lines):
            y = round(ty0 + edge + pitch * (i + 0.7))
            # Lines of different length read as text; they stop short of the arrow.
            end = tx1 - inset - round((tx1 - tx0) * (0.25 if i % 3 == 1 else 0.05))
            if y + thickness > ty0 + (ty1 - ty0) * 0.45:
                end = min(end, tx0 + round((tx1 - tx0) * 0.45))
            c.rect(tx0 + inset, y, end, y + thickness, TEXT_LINE)

    # The arrow, with a dark rim so it stays apart from the white under it.
    points = arrow_points(*L["arrow"])
    rim = L["rim"]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    bounds = (min(xs) - rim - 1, min(ys) - rim - 1, max(xs) + rim + 1, max(ys) + rim + 1)
    c.shape(bounds, outline_test(points, rim), ARROW_EDGE, samples)
    c.shape(bounds, polygon_test(points), ARROW, samples)
    return c


def png(width, height, rows):
    """RGBA rows as a PNG with nothing in it but the image."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib(size, rows):
    """An icon image as Windows keeps it: BITMAPINFOHEADER with the height doubled for the AND
    mask, BGRA rows bottom-up, then the mask, set where the picture is fully transparent."""
    mask_stride = (size + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         size * size * 4 + mask_stride * size, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico(images):
    """images: (size, bytes) in the order the directory lists them."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = bytearray()
    for size, data in images:
        # 0 stands for 256 in the one-byte width and height.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + bytes(directory) + b"".join(data for _, data in images)


def preview(pictures):
    """Every size enlarged without smoothing, on a light and on a dark background."""
    zoom = {16: 8, 24: 6, 32: 4, 48: 3, 256: 1}
    pad = 8
    tiles = [(size, zoom.get(size, 1), rows) for size, rows in pictures]
    width = sum(size * z + pad for size, z, _ in tiles) + pad
    band = max(size * z for size, z, _ in tiles) + 2 * pad
    out = []
    for background in ((0xF4, 0xF4, 0xF4), (0x20, 0x20, 0x20)):
        canvas = [bytearray(bytes(background) * width) for _ in range(band)]
        x = pad
        for size, z, rows in tiles:
            for y in range(size * z):
                row = rows[y // z]
                for dx in range(size * z):
                    r, g, b, a = row[4 * (dx // z):4 * (dx // z) + 4]
                    for i, v in enumerate((r, g, b)):
                        canvas[pad + y][3 * (x + dx) + i] = (v * a + background[i] * (255 - a) + 127) // 255
            x += size * z + pad
        out += canvas
    rgba = [bytes(b for i in range(0, len(row), 3) for b in (row[i], row[i + 1], row[i + 2], 255))
            for row in out]
    return png(width, len(rgba), rgba)


def icon_content(data):
    """An .ico's directory and images, with PNG data decompressed: another zlib may compress
    the same pixels to other bytes, and that is no change of the picture."""
    count = struct.unpack_from("<H", data, 4)[0]
    content = [data[:6]]
    for i in range(count):
        entry = data[6 + 16 * i:6 + 16 * (i + 1)]
        length, offset = struct.unpack_from("<II", entry, 8)
        image = data[offset:offset + length]
        if image.startswith(b"\x89PNG"):
            chunks, at, idat = [], 8, b""
            while at < len(image):
                size, kind = struct.unpack_from(">I4s", image, at)
                body = image[at + 8:at + 8 + size]
                if kind == b"IDAT":
                    idat += body
                else:
                    chunks.append((kind, body))
                at += 12 + size
            image = (tuple(chunks), zlib.decompress(idat))
        content.append((entry[:8], image))
    return content


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ico", default=os.path.join(here, "..", "AnchorForm.ico"))
    parser.add_argument("--png-dir")
    parser.add_argument("--rgba-dir")
    parser.add_argument("--preview")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    pictures = [(size, draw(size).rgba8()) for size in SIZES]
    images = [(size, png(size, size, rows) if size in PNG_SIZES else dib(size, rows))
              for size, rows in pictures]
    if args.check:
        with open(args.ico, "rb") as f:
            if icon_content(f.read()) != icon_content(ico(images)):
                print(f"{args.ico} is not what make_icon.py draws: run it to rewrite the icon",
                      file=sys.stderr)
                return 1
        return 0
    with open(args.ico, "wb") as f:
        f.write(ico(images))
    if args.png_dir:
        os.makedirs(args.png_dir, exist_ok=True)
        for size, rows in pictures:
            with open(os.path.join(args.png_dir, f"AnchorForm-{size}.png"), "wb") as f:
                f.write(png(size, size, rows))
    if args.rgba_dir:
        os.makedirs(args.rgba_dir, exist_ok=True)
        for size, rows in pictures:
            with open(os.path.join(args.rgba_dir, f"AnchorForm-{size}.rgba"), "wb") as f:
                f.write(b"".join(rows))
    if args.preview:
        with open(args.preview, "wb") as f:
            f.write(preview(pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main())

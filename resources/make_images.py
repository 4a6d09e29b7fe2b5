#!/usr/bin/env python3
"""Draws the tool's two pictures and writes them as Windows resource files.

  app.ico      the application icon (16x16 and 32x32, 32-bit with alpha and an AND mask):
               a blue disc with a white ring and a red bar across it, "remove the Q".
  warning.bmp  the warning picture beside the two notes of the search window: a yellow
               triangle with a black border and a black exclamation mark, 24-bit, on the
               dialog's face colour.

The files are checked in; run this script again only to change the pictures:
    python3 resources/make_images.py resources
"""
import math
import os
import struct
import sys

# Wine's and classic Windows' dialog face colour differ; this is Wine's default ButtonFace,
# so the picture blends into the dialog where the tool is tested.
FACE = (240, 240, 240)


def coverage(inside, x, y, samples=4):
    """Fraction of the pixel (x, y) for which inside(px, py) holds, by supersampling."""
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def blend(under, over, alpha):
    return tuple(round(u * (1 - alpha) + o * alpha) for u, o in zip(under, over))


def icon_pixel(size, x, y):
    """RGBA of the icon at pixel (x, y), y counted from the top."""
    c = size / 2
    r_disc = size * 0.47
    r_ring_out = size * 0.32
    r_ring_in = size * 0.20
    bar = size * 0.07

    def disc(px, py):
        return math.hypot(px - c, py - c) <= r_disc

    def ring(px, py):
        d = math.hypot(px - c, py - c)
        tail = (px - c > 0 and py - c > 0 and abs((px - c) - (py - c)) < bar * 1.2
                and math.hypot(px - c, py - c) < r_disc * 0.95)
        return r_ring_in <= d <= r_ring_out or tail

    def slash(px, py):
        # a bar from the upper left to the lower right of the disc, across the ring
        d = abs((px - c) + (py - c)) / math.sqrt(2)
        return d <= bar and math.hypot(px - c, py - c) <= r_disc * 0.9

    a = coverage(disc, x, y)
    if a == 0:
        return (0, 0, 0, 0)
    colour = (30, 90, 190)
    colour = blend(colour, (255, 255, 255), coverage(ring, x, y))
    colour = blend(colour, (210, 30, 30), coverage(slash, x, y))
    return colour + (round(255 * a),)


def icon_image(size):
    """One icon image: BITMAPINFOHEADER, bottom-up BGRA pixels, AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_row_bytes = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row_mask = bytearray(mask_row_bytes)
        for x in range(size):
            r, g, b, a = icon_pixel(size, x, y)
            pixels += bytes((b, g, r, a))
            if a < 128:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    return header + bytes(pixels) + bytes(mask)


def write_icon(path):
    sizes = (16, 32)
    images = [icon_image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


def warning_pixel(size, x, y):
    top = 1.0
    bottom = size - 1.5
    half = (bottom - top) / math.sqrt(3)
    c = size / 2

    def triangle(px, py, inset=0.0):
        if py < top + inset * 2 or py > bottom - inset:
            return False
        w = (py - top) / (bottom - top) * half - inset
        return abs(px - c) <= w

    def inner(px, py):
        return triangle(px, py, 1.6)

    def mark(px, py):
        stem = abs(px - c) <= 1.1 and top + 7 <= py <= bottom - 7
        dot = math.hypot(px - c, py - (bottom - 4.0)) <= 1.3
        return stem or dot

    colour = FACE
    colour = blend(colour, (0, 0, 0), coverage(triangle, x, y))
    colour = blend(colour, (255, 210, 0), coverage(inner, x, y))
    colour = blend(colour, (0, 0, 0), coverage(mark, x, y))
    return colour


def write_bitmap(path, size=24):
    row_bytes = (size * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(size)):
        row = bytearray()
        for x in range(size):
            r, g, b = warning_pixel(size, x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        pixels += row
    info = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, 'wb') as f:
        f.write(file_header + info + bytes(pixels))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_icon(os.path.join(folder, 'app.ico'))
    write_bitmap(os.path.join(folder, 'warning.bmp'))


if __name__ == '__main__':
    main()

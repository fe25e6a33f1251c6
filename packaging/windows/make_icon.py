"""Draws tavik's icon, the intro as it stands before the welcome fades in: black, the two red
bars down its edges, the welcome's three lines in light grey; at 16, 32, 48 and 256 pixels, each
drawn for its size (the small ones simpler), into one .ico file (the 256 one as PNG).

usage: make_icon.py OUT.ico
"""
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
BLACK = (0, 0, 0, 255)
RED = (170, 0, 0, 255)          # the palette's red, the bars' colour
GREY = (182, 182, 182, 255)     # where the welcome's fade ends
# The welcome's lines in the intro's 40x25 text cells: row, first column, length.
LINES = ((11, 5, 32), (13, 8, 24), (15, 7, 27))


def draw(size):
    pixels = [[BLACK] * size for _ in range(size)]

    def box(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(size, y1)):
            for x in range(max(0, x0), min(size, x1)):
                pixels[y][x] = colour

    # The 320x200 picture shown 4:3, centred; the bands around it are black like the picture.
    top, height = size // 8, size - 2 * (size // 8)
    bar = max(2, round(size * 21 / 320))
    line = max(1, round(size / 96))
    for left in (0, size - bar):
        if size >= 48:
            # As the intro leaves them: the edges and the bottom row of each.
            box(left, top, left + line, top + height, RED)
            box(left + bar - line, top, left + bar, top + height, RED)
            box(left, top + height - line, left + bar, top + height, RED)
        else:
            box(left, top, left + bar, top + height, RED)
    rows = LINES if size >= 32 else LINES[1:2]
    thickness = max(1, round(height * 6 / 200))
    for row, column, length in rows:
        y = top + round((row + 0.5) * height / 25) - thickness // 2
        box(round(column * size / 40), y, round((column + length) * size / 40), y + thickness, GREY)
    return pixels


def bmp_entry(pixels):
    """A 32-bit DIB, bottom row first, twice the height for the (empty) AND mask after it."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    return header + body + mask


def png_entry(pixels):
    size = len(pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = [(size, png_entry(draw(size)) if size >= 256 else bmp_entry(draw(size))) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

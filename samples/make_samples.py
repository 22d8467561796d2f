#!/usr/bin/env python3
"""Draws the two sample burst pictures to drop on Sorvane's black thumbnail.

    python3 samples/make_samples.py

  bouncing_ball_4x4.jpg  640 x 480, 4 columns x 4 rows of 160 x 120 cells: a ball bouncing from left
                         to right, its shadow on the ground
  clock_2x3.png          320 x 360, 2 columns x 3 rows of 160 x 120 cells: a clock hand turning 60
                         degrees from cell to cell

Every cell carries its number (1, 2, ...) in the top left corner, so the order is plain to see.  Only the
Python standard library is used: the PNG is written with zlib, the JPEG by the small baseline encoder
below (4:2:0, Huffman tables of the JPEG standard's annex K).  The output is deterministic.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CELL_W, CELL_H = 160, 120


# ----------------------------------------------------------------- drawing --

class Canvas:
    """An RGB picture with anti-aliased discs, thick lines and rectangles."""

    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def blend(self, x, y, colour, alpha):
        if 0 <= x < self.w and 0 <= y < self.h and alpha > 0:
            p = self.px[y * self.w + x]
            a = min(alpha, 1.0)
            for i in range(3):
                p[i] += (colour[i] - p[i]) * a

    def shape(self, box, distance, colour, opacity=1.0):
        """Fills the points whose signed distance to the shape's edge is negative (1 px soft edge)."""
        x0, y0, x1, y1 = (int(math.floor(v)) for v in box)
        for y in range(max(y0 - 1, 0), min(y1 + 2, self.h)):
            for x in range(max(x0 - 1, 0), min(x1 + 2, self.w)):
                d = distance(x + 0.5, y + 0.5)
                self.blend(x, y, colour, opacity * min(max(0.5 - d, 0.0), 1.0))

    def disc(self, cx, cy, r, colour, opacity=1.0):
        self.shape((cx - r, cy - r, cx + r, cy + r), lambda x, y: math.hypot(x - cx, y - cy) - r, colour,
                   opacity)

    def ellipse(self, cx, cy, rx, ry, colour, opacity=1.0):
        def distance(x, y):
            k = math.hypot((x - cx) / rx, (y - cy) / ry)
            return (k - 1.0) * min(rx, ry)
        self.shape((cx - rx, cy - ry, cx + rx, cy + ry), distance, colour, opacity)

    def line(self, ax, ay, bx, by, width, colour):
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy

        def distance(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
        r = width / 2
        self.shape((min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r), distance, colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                self.px[y * self.w + x] = list(colour)

    def rgb_bytes(self):
        return bytes(min(255, max(0, int(round(c)))) for p in self.px for c in p)


# Seven-segment digits: segments a b c d e f g.
SEGMENTS = {'0': 'abcdef', '1': 'bc', '2': 'abdeg', '3': 'abcdg', '4': 'bcfg', '5': 'acdfg', '6': 'acdefg',
            '7': 'abc', '8': 'abcdefg', '9': 'abcdfg'}


def number(canvas, x, y, text, colour, size=12):
    """Draws the digits with their top left corner at x, y; a digit is size/2 wide and size high."""
    w, h = size / 2, size / 2
    for digit in text:
        ends = {'a': ((0, 0), (w, 0)), 'b': ((w, 0), (w, h)), 'c': ((w, h), (w, 2 * h)),
                'd': ((0, 2 * h), (w, 2 * h)), 'e': ((0, h), (0, 2 * h)), 'f': ((0, 0), (0, h)),
                'g': ((0, h), (w, h))}
        for segment in SEGMENTS[digit]:
            (ax, ay), (bx, by) = ends[segment]
            canvas.line(x + ax, y + ay, x + bx, y + by, 2.0, colour)
        x += w + 5


def bouncing_ball(canvas, ox, oy, n, frames):
    """Cell n of the bouncing ball, drawn with its top left corner at ox, oy."""
    ground = oy + 96
    for y in range(oy, ground):  # sky, lighter towards the horizon
        t = (y - oy) / (ground - oy)
        canvas.rect(ox, y, ox + CELL_W, y + 1, (70 + 110 * t, 130 + 90 * t, 220 + 25 * t))
    canvas.rect(ox, ground, ox + CELL_W, oy + CELL_H, (70, 150, 60))
    canvas.rect(ox, ground, ox + CELL_W, ground + 2, (50, 115, 45))
    radius = 11
    x = ox + 30 + (CELL_W - 60) * n / (frames - 1)
    height = 62 * abs(math.cos(math.pi * (n + 0.5) / 5.0))  # three and a bit bounces across the sheet
    y = ground - radius - height
    canvas.ellipse(x, ground + 3, radius * (1.1 - height / 140), 3.0, (20, 45, 20), 0.55)
    canvas.disc(x, y, radius, (215, 40, 35))
    canvas.disc(x - radius * 0.35, y - radius * 0.35, radius * 0.35, (255, 190, 180), 0.8)
    number(canvas, ox + 6, oy + 5, str(n + 1), (255, 255, 255))


def clock(canvas, ox, oy, n):
    """Cell n of the turning clock hand, drawn with its top left corner at ox, oy."""
    canvas.rect(ox, oy, ox + CELL_W, oy + CELL_H, (250, 240, 215))
    cx, cy = ox + CELL_W / 2, oy + CELL_H / 2 + 4
    canvas.disc(cx, cy, 48, (60, 60, 70))
    canvas.disc(cx, cy, 45, (255, 255, 250))
    for tick in range(12):
        a = math.pi * tick / 6
        inner = 36 if tick % 3 else 32
        canvas.line(cx + inner * math.sin(a), cy - inner * math.cos(a), cx + 42 * math.sin(a),
                    cy - 42 * math.cos(a), 2.5 if tick % 3 == 0 else 1.5, (60, 60, 70))
    a = math.pi * n / 3
    canvas.line(cx, cy, cx + 34 * math.sin(a), cy - 34 * math.cos(a), 5, (30, 70, 200))
    canvas.disc(cx, cy, 5, (200, 40, 40))
    number(canvas, ox + 6, oy + 5, str(n + 1), (60, 60, 70))


def sheet(columns, rows, draw):
    canvas = Canvas(columns * CELL_W, rows * CELL_H, (0, 0, 0))
    for n in range(columns * rows):
        draw(canvas, (n % columns) * CELL_W, (n // columns) * CELL_H, n)
    return canvas


# --------------------------------------------------------------------- PNG --

def write_png(path, w, h, rgb):
    def chunk(tag, data):
        crc = zlib.crc32(tag + data) & 0xFFFFFFFF
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', crc)
    stride = w * 3
    raw = b''.join(b'\0' + rgb[y * stride:(y + 1) * stride] for y in range(h))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n'
                + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9))
                + chunk(b'IEND', b''))


# -------------------------------------------------------------------- JPEG --

# Quantisation tables of annex K.1, in natural (row by row) order.
LUMA_QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
              14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
              18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
              49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_QUANT = ([17, 18, 24, 47] + [99] * 4 + [18, 21, 26, 66] + [99] * 4
                + [24, 26, 56] + [99] * 5 + [47, 66] + [99] * 6 + [99] * 32)

# Huffman tables of annex K.3: code counts per length 1..16, then the symbols in code order.
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d], [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa])
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], [
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
    0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa])

# The position in natural order of each coefficient in zig-zag order.
ZIGZAG = sorted(range(64), key=lambda i: (i // 8 + i % 8, (i // 8) if (i // 8 + i % 8) % 2 else (i % 8)))

# cos table of the 8-point DCT: COS[u][x] = c(u)/2 cos((2x+1)u pi/16).
COS = [[(math.sqrt(0.5) if u == 0 else 1.0) / 2 * math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)]
       for u in range(8)]


def scaled_quant(table, quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * scale + 50) // 100)) for q in table]


def huffman_codes(table):
    counts, symbols = table
    assert sum(counts) == len(symbols)
    codes, code, k = {}, 0, 0
    for length, count in enumerate(counts, 1):
        for _ in range(count):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc, self.n = 0, 0

    def put(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.n += length
        while self.n >= 8:
            self.n -= 8
            byte = (self.acc >> self.n) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # byte stuffing
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put(0x7F, 8 - self.n)  # pad with one bits


def magnitude(value):
    """The size category of a coefficient and its bits (negative values one's-complemented)."""
    size = abs(value).bit_length()
    return size, (value if value >= 0 else value + (1 << size) - 1)


def fdct(block):
    rows = [[sum(COS[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    return [sum(COS[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]


def encode_block(bits, block, quant, dc_codes, ac_codes, previous_dc):
    coefficients = fdct([sample - 128 for sample in block])
    zz = [int(round(coefficients[i] / quant[i])) for i in ZIGZAG]
    size, value = magnitude(zz[0] - previous_dc)
    bits.put(*dc_codes[size])
    bits.put(value, size)
    run = 0
    for coefficient in zz[1:]:
        if coefficient == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*ac_codes[0xF0])
            run -= 16
        size, value = magnitude(coefficient)
        bits.put(*ac_codes[(run << 4) | size])
        bits.put(value, size)
        run = 0
    if run:
        bits.put(*ac_codes[0x00])
    return zz[0]


def write_jpeg(path, w, h, rgb, quality=90):
    assert w % 16 == 0 and h % 16 == 0
    for table in (AC_LUMA, AC_CHROMA):
        assert sorted(table[1]) == sorted([0x00, 0xF0] + [r << 4 | s for r in range(16) for s in range(1, 11)])
    planes = [[0.0] * (w * h) for _ in range(3)]
    for i in range(w * h):
        r, g, b = rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]
        planes[0][i] = 0.299 * r + 0.587 * g + 0.114 * b
        planes[1][i] = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
        planes[2][i] = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
    cw, ch = w // 2, h // 2
    chroma = [[(p[2 * y * w + 2 * x] + p[2 * y * w + 2 * x + 1] + p[(2 * y + 1) * w + 2 * x]
                + p[(2 * y + 1) * w + 2 * x + 1]) / 4 for y in range(ch) for x in range(cw)] for p in planes[1:]]

    def block(plane, stride, bx, by):
        return [plane[(by + y) * stride + bx + x] for y in range(8) for x in range(8)]

    luma_q, chroma_q = scaled_quant(LUMA_QUANT, quality), scaled_quant(CHROMA_QUANT, quality)
    codes = [(huffman_codes(DC_LUMA), huffman_codes(AC_LUMA)), (huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA))]
    bits = BitWriter()
    dc = [0, 0, 0]
    for my in range(0, h, 16):
        for mx in range(0, w, 16):
            for by, bx in ((0, 0), (0, 8), (8, 0), (8, 8)):
                dc[0] = encode_block(bits, block(planes[0], w, mx + bx, my + by), luma_q, *codes[0], dc[0])
            for c in (1, 2):
                dc[c] = encode_block(bits, block(chroma[c - 1], cw, mx // 2, my // 2), chroma_q, *codes[1], dc[c])
    bits.flush()

    def segment(marker, payload):
        return struct.pack('>BBH', 0xFF, marker, len(payload) + 2) + payload

    def dht(table_class, table_id, table):
        counts, symbols = table
        return bytes([table_class << 4 | table_id]) + bytes(counts) + bytes(symbols)

    out = b'\xff\xd8'
    out += segment(0xE0, b'JFIF\0' + struct.pack('>BBBHHBB', 1, 1, 0, 1, 1, 0, 0))
    out += segment(0xDB, bytes([0]) + bytes(luma_q[i] for i in ZIGZAG) + bytes([1])
                   + bytes(chroma_q[i] for i in ZIGZAG))
    out += segment(0xC0, struct.pack('>BHHB', 8, h, w, 3) + bytes([1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]))
    out += segment(0xC4, dht(0, 0, DC_LUMA) + dht(1, 0, AC_LUMA) + dht(0, 1, DC_CHROMA) + dht(1, 1, AC_CHROMA))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    out += bytes(bits.out) + b'\xff\xd9'
    with open(path, 'wb') as f:
        f.write(out)


def main():
    ball = sheet(4, 4, lambda canvas, x, y, n: bouncing_ball(canvas, x, y, n, 16))
    write_jpeg(os.path.join(HERE, 'bouncing_ball_4x4.jpg'), ball.w, ball.h, ball.rgb_bytes())
    hand = sheet(2, 3, lambda canvas, x, y, n: clock(canvas, x, y, n))
    write_png(os.path.join(HERE, 'clock_2x3.png'), hand.w, hand.h, hand.rgb_bytes())


if __name__ == '__main__':
    main()

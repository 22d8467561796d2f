#!/usr/bin/env python3
"""Draws the pictures that are compiled into Sorvane (listed in CMakeLists.txt)
plus the desktop icons.

    python3 src/resources/make_pictures.py

Only the Python standard library is used and the output is deterministic.
Every picture is a list of layers; a layer is a set of polygons (their union
is filled) and a paint (an RGBA colour or a gradient).  Coordinates are in
1x pixels.  The rasteriser walks 8 sub-scanlines per pixel row and takes the
exact coverage along each of them, so edges come out clean.  Each picture is
rendered once at 1x and once at 2x ("name@2x.png", which Qt picks by itself
on high-density screens).
"""
import itertools
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUB = 8  # sub-scanlines per pixel row


# --------------------------------------------------------------------- PNG --

def write_png(path, w, h, rgba):
    def chunk(tag, data):
        crc = zlib.crc32(tag + data) & 0xFFFFFFFF
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', crc)
    stride = w * 4
    raw = b''.join(b'\0' + rgba[y * stride:(y + 1) * stride] for y in range(h))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n'
                + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9))
                + chunk(b'IEND', b''))


# -------------------------------------------------------------- rasteriser --

def spans(polys, y):
    """Union of the horizontal intervals where the polygons cover line y."""
    found = []
    for poly in polys:
        xs = []
        for i in range(len(poly)):
            (x0, y0), (x1, y1) = poly[i - 1], poly[i]
            if (y0 <= y < y1) or (y1 <= y < y0):
                xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        found += [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]
    found.sort()
    merged = []
    for a, b in found:
        if merged and a <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], b)
        else:
            merged.append([a, b])
    return merged


def coverage(polys, w, h):
    cov = [0.0] * (w * h)
    step = 1.0 / SUB
    for py in range(h):
        row = py * w
        for j in range(SUB):
            for a, b in spans(polys, py + (j + 0.5) * step):
                a, b = max(a, 0.0), min(b, float(w))
                if a >= b:
                    continue
                ia, ib = int(a), int(b)
                for i in range(row + ia, row + ib):
                    cov[i] += step
                cov[row + ia] -= (a - ia) * step
                if ib < w:
                    cov[row + ib] += (b - ib) * step
    return cov


def render(w, h, layers, s):
    """Layers drawn back to front at scale s; returns (RGBA bytes, W, H)."""
    W, H = round(w * s), round(h * s)
    px = [[0.0, 0.0, 0.0, 0.0] for _ in range(W * H)]  # premultiplied
    for polys, paint in layers:
        cov = coverage([[(x * s, y * s) for x, y in p] for p in polys], W, H)
        for i, c in enumerate(cov):
            if c <= 1e-9:
                continue
            col = paint((i % W + 0.5) / s, (i // W + 0.5) / s) if callable(paint) else paint
            a = col[3] / 255.0 * min(c, 1.0)
            p = px[i]
            for k in range(3):
                p[k] = col[k] / 255.0 * a + p[k] * (1.0 - a)
            p[3] = a + p[3] * (1.0 - a)
    out = bytearray()
    for r, g, b, a in px:
        if a < 0.5 / 255:
            out += b'\0\0\0\0'
        else:
            out += bytes(min(255, round(v / a * 255)) for v in (r, g, b))
            out.append(round(a * 255))
    return bytes(out), W, H


# ----------------------------------------------------------------- colours --

def rgb(hexstr, alpha=255):
    v = int(hexstr.lstrip('#'), 16)
    return (v >> 16, (v >> 8) & 255, v & 255, alpha)


def gradient(x0, y0, c0, x1, y1, c1):
    """Linear gradient from colour c0 at (x0, y0) to c1 at (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def paint(x, y):
        t = min(1.0, max(0.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return tuple(a + (b - a) * t for a, b in zip(c0, c1))
    return paint


# ---------------------------------------------------------------- geometry --

def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def area(poly):
    return sum(poly[i - 1][0] * p[1] - p[0] * poly[i - 1][1]
               for i, p in enumerate(poly)) / 2


def move(poly, dx, dy):
    return [(x + dx, y + dy) for x, y in poly]


def offset(poly, d):
    """Grows a simple polygon by d (mitred corners)."""
    if area(poly) < 0:
        poly = poly[::-1]
    normals = []
    for i in range(len(poly)):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
        length = math.hypot(x1 - x0, y1 - y0)
        normals.append(((y1 - y0) / length, (x0 - x1) / length))
    out = []
    for i, (x, y) in enumerate(poly):
        n1, n2 = normals[i - 1], normals[i]
        k = d / (1 + n1[0] * n2[0] + n1[1] * n2[1])
        out.append((x + (n1[0] + n2[0]) * k, y + (n1[1] + n2[1]) * k))
    return out


def hull(points):
    pts = sorted(set(points))
    def half(seq):
        h = []
        for p in seq:
            while len(h) >= 2 and ((h[-1][0] - h[-2][0]) * (p[1] - h[-2][1])
                                   - (h[-1][1] - h[-2][1]) * (p[0] - h[-2][0])) <= 0:
                h.pop()
            h.append(p)
        return h[:-1]
    return half(pts) + half(pts[::-1])


def dilate(poly, d):
    """Convex polygon grown by a d-sized square (pixel-art style outline)."""
    return hull([(x + sx * d, y + sy * d) for x, y in poly for sx in (-1, 1) for sy in (-1, 1)])


def stroke(pts, w, limit=2.0):
    """Outline of a polyline of width w: butt ends, mitred (or bevelled) joins."""
    hw = w / 2
    normals = []  # left-hand unit normal of each segment
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        normals.append(((y0 - y1) / length, (x1 - x0) / length))
    left, right = [], []
    for i, (x, y) in enumerate(pts):
        n1, n2 = normals[max(i - 1, 0)], normals[min(i, len(normals) - 1)]
        k = 1 + n1[0] * n2[0] + n1[1] * n2[1]
        mx, my = (n1[0] + n2[0]) / k, (n1[1] + n2[1]) / k
        # the side the path turns towards keeps the mitre point
        sign = 1 if n2[1] * n1[0] - n2[0] * n1[1] > 0 else -1
        inner, outer = (left, right) if sign > 0 else (right, left)
        inner.append((x + sign * mx * hw, y + sign * my * hw))
        if math.hypot(mx, my) <= limit:
            outer.append((x - sign * mx * hw, y - sign * my * hw))
        else:
            outer += [(x - sign * n[0] * hw, y - sign * n[1] * hw) for n in (n1, n2)]
    return left + right[::-1]


def mirror(layers, w):
    """Left-right mirror image of a picture w pixels wide."""
    flip = lambda f: (lambda x, y: f(w - x, y)) if callable(f) else f
    return [([[(w - x, y) for x, y in p] for p in polys], flip(paint))
            for polys, paint in layers]


# ------------------------------------------------------------------ glyphs --
# Bold letters drawn on the 1x pixel grid.  '#' is a full pixel; F 7 L J are
# half pixels (a triangle keeping the top-left, top-right, bottom-left or
# bottom-right corner), used to round corners and cut diagonals.  '-' is not
# filled but gets the outline colour, to close narrow slits in the outline.

TRIANGLES = {'F': [(0, 0), (1, 0), (0, 1)], '7': [(0, 0), (1, 0), (1, 1)],
             'L': [(0, 0), (0, 1), (1, 1)], 'J': [(1, 0), (1, 1), (0, 1)]}

# 12 rows high, for the RESET button.
SMALL = {
    'R': ['######L.', '#######L', '###..###', '###..###', '###..###', '#######F',
          '######F.', '###.###L', '###.7###', '###..###', '###..###', '###..###'],
    'E': ['#######', '#######', '###....', '###----', '###....', '######.',
          '######.', '###....', '###----', '###....', '#######', '#######'],
    'S': ['J######L', '########', '###...##', '###.-...', '###.....', '#######L',
          '7#######', '.....###', '...-.###', '##...###', '########', '7######F'],
    'T': ['#########', '#########'] + ['...###...'] * 10,
}

# 18 rows high, heavy condensed capitals for the play / stop toggle.
LARGE = {
    'P': ['######L', '#######', '#######'] + ['###..##'] * 5
         + ['#######', '#######', '######F'] + ['###....'] * 7,
    'L': ['###....'] * 15 + ['#######'] * 3,
    'A': ['.J####L.', 'J######L', '########'] + ['###..###'] * 6
         + ['########'] * 2 + ['###..###'] * 7,
    'Y': ['###.###'] * 5 + ['7#####F', '.7###F.'] + ['..###..'] * 11,
    'S': ['J#####L', '#######', '#######', '###..##', '###..##', '###....', '###....',
          '######L', '#######', '7######', '....###', '....###', '....###',
          '##..###', '##..###', '#######', '#######', '7#####F'],
    'T': ['#######'] * 3 + ['..###..'] * 15,
    'O': ['J####L', '######', '######'] + ['##..##'] * 12 + ['######', '######', '7####F'],
}


def glyph(rows, ox, oy):
    """(fill polygons, outline-only polygons) of a letter placed at (ox, oy)."""
    fill, back = [], []
    for y, row in enumerate(rows):
        x = ox
        for ch, run in itertools.groupby(row):
            n = len(list(run))
            if ch in '#-':
                (fill if ch == '#' else back).append(rect(x, oy + y, x + n, oy + y + 1))
            elif ch in TRIANGLES:
                fill += [[(x + i + a, oy + y + b) for a, b in TRIANGLES[ch]] for i in range(n)]
            x += n
    return fill, back


def word(font, text, x, y, gap):
    """Letters set from (x, y): ([(fill, left, right)], outline shape)."""
    letters, shape = [], []
    for ch in text:
        width = len(font[ch][0])
        fill, back = glyph(font[ch], x, y)
        letters.append((fill, x, x + width))
        shape += fill + back
        x += width + gap
    return letters, shape


# ---------------------------------------------------------------- pictures --

def icon():
    """2 x 2 grid of frames crossed by the Z-shaped reading order (16 units)."""
    cells = [rect(x, y, x + 6, y + 6) for y in (1, 9) for x in (1, 9)]
    path = [(2.5, 4), (12, 4), (4, 12), (10.5, 12)]
    head = [(10, 9.25), (14.5, 12), (10, 14.75)]
    return [
        ([rect(0, 0, 16, 16)], rgb('#FFFF00')),
        (cells, rgb('#808080')),
        ([stroke(path, 3), offset(head, 0.5)], rgb('#000000')),
        ([stroke(path, 2), head], rgb('#FF0000')),
    ]


def chevron(tip_x, cy, hx, hy, w):
    """Left-pointing chevron: tip at (tip_x, cy), arms reaching hx, hy away."""
    return stroke([(tip_x + hx, cy - hy), (tip_x, cy), (tip_x + hx, cy + hy)], w, limit=4)


def btn_prefile():
    shapes = [chevron(3.6, 8.5, 5.0, 5.6, 3.0), chevron(9.2, 8.5, 5.0, 5.6, 3.0)]
    fill = gradient(0, 3, rgb('#7FF4FF'), 0, 14, rgb('#1E5CFF'))
    return [([offset(p, 1) for p in shapes], rgb('#0A2470')), (shapes, fill)]


def btn_pre():
    shape = chevron(2.9, 8.5, 3.4, 5.8, 2.6)
    fill = gradient(0, 3, rgb('#4C8CFF'), 0, 14, rgb('#1232C0'))
    return [([offset(shape, 1.0)], rgb('#FF78BE')), ([shape], fill)]


def btn_reset():
    letters, shape = word(SMALL, 'RESET', 1, 1, 2)
    fill = gradient(0, 1, rgb('#C8F0FF'), 0, 13, rgb('#5EBEFF'))
    return [([dilate(p, 1) for p in shape], rgb('#0E1C3A')),
            ([p for ps, _, _ in letters for p in ps], fill)]


def koma(text, fills):
    """Heavy outlined lettering; fills(left, right) gives each letter's paint."""
    letters, shape = word(LARGE, text, 2, 2, 1)
    layers = [([move(dilate(p, 2), 1, 1) for p in shape], rgb('#303030', 150)),
              ([dilate(p, 2) for p in shape], rgb('#A8A8A8')),
              ([dilate(p, 1) for p in shape], rgb('#000000'))]
    return layers + [(ps, fills(left, right)) for ps, left, right in letters]


def koma_play():
    return koma('PLAY', lambda l, r: gradient(l, 0, rgb('#FFF200'), r, 0, rgb('#FF9500')))


def koma_stop():
    return koma('STOP', lambda l, r: gradient(0, 2, rgb('#DA0006'), 0, 20, rgb('#9C0018')))


# ------------------------------------------------------------------ output --

def svg(layers, size, units):
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
             'viewBox="0 0 %d %d">' % (size, size, units, units)]
    for polys, paint in layers:
        colour = '#%02X%02X%02X' % paint[:3]
        for p in polys:
            d = 'M' + ' L'.join('%s %s' % (round(x, 3), round(y, 3)) for x, y in p) + ' Z'
            parts.append('  <path fill="%s" d="%s"/>' % (colour, d))
    parts.append('</svg>')
    return '\n'.join(parts) + '\n'


def main():

    def save(name, w, h, layers, s):
        data, W, H = render(w, h, layers, s)
        write_png(os.path.join(HERE, name + '.png'), W, H, data)

    art = icon()
    for size in (16, 32):
        save('icon%d' % size, 16, 16, art, size / 16)
        save('icon%d@2x' % size, 16, 16, art, size / 8)
    for size in (48, 256):
        save('icon%d' % size, 16, 16, art, size / 16)
    with open(os.path.join(HERE, 'icon.svg'), 'w') as f:
        f.write(svg(art, 256, 16))

    pictures = [
        ('btn_prefile', 17, 17, btn_prefile()),
        ('btn_pre', 9, 17, btn_pre()),
        ('btn_next', 9, 17, mirror(btn_pre(), 9)),
        ('btn_nextfile', 17, 17, mirror(btn_prefile(), 17)),
        ('btn_reset', 49, 14, btn_reset()),
        ('koma_play', 37, 23, koma_play()),
        ('koma_stop', 35, 23, koma_stop()),
    ]
    for name, w, h, layers in pictures:
        save(name, w, h, layers, 1)
        save(name + '@2x', w, h, layers, 2)

    write_png(os.path.join(HERE, 'image1_black.png'), 160, 120,
              b'\0\0\0\xff' * (160 * 120))


if __name__ == '__main__':
    main()

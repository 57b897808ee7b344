#!/usr/bin/env python3
"""Expected bytes of the effect filters on small pictures, worked out here
from the filters' written rules, apart from the C++ code, so that the table in
EffectFiltersTest.cpp checks one against the other.

    python3 tests/effects/reference/effects_reference.py > table.inc

prints one C++ table row per case: the filter, its amount, the fixture and its
size, and the expected pixels as hex (blue, green, red bytes, top row first).
Plain Python, no numpy."""
import math
import struct

# ---------------------------------------------------------------- helpers

def clip(v):
    return 255 if v > 255 else 0 if v < 0 else v

def div(a, b):
    """Integer division truncating towards zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q

def f32(v):
    """The nearest single-precision value (what one float operation yields)."""
    return struct.unpack('f', struct.pack('f', v))[0]

class Picture:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[list(fill(x, y)) for x in range(w)] for y in range(h)]  # px[y][x] = [b, g, r]

    def copy(self):
        p = Picture(self.w, self.h, lambda x, y: (0, 0, 0))
        p.px = [[list(c) for c in row] for row in self.px]
        return p

    def hex(self):
        return ''.join('%02X%02X%02X' % tuple(c) for row in self.px for c in row)

# The fixtures; the test builds the same pictures.
def noisy(w, h):
    return Picture(w, h, lambda x, y: [(x * 53 + y * 97 + c * 31 + x * y * 7) % 256 for c in range(3)])

# Regions of four colours; the first two are near enough to share a halftone entry.
BLOCK_COLORS = [(40, 30, 200), (41, 28, 203), (60, 180, 20), (250, 90, 90)]  # blue, green, red bytes
def blocks(w, h):
    return Picture(w, h, lambda x, y: BLOCK_COLORS[(x // 3 + y // 2) % 4])

class Noise:
    def __init__(self):
        self.seed = 0

    def random(self, n):
        self.seed = (self.seed * 134775813 + 1) % 2 ** 32
        return (self.seed * n) >> 32

# ---------------------------------------------------------------- filters

def split_blur(p, a):
    if a == 0:
        return p
    W, H = p.w, p.h
    for y in range(H):
        up = y - a if y - a >= 0 else y
        lo = y + a if y + a < H else H - y
        lo = min(lo, H - 1)  # the top row with a >= H: kept inside the picture
        for x in range(W):
            l = x - a if x - a >= 0 else x
            r = x + a if x + a < W else W - x
            r = min(r, W - 1)
            for c in range(3):
                p.px[y][x][c] = (p.px[up][l][c] + p.px[lo][l][c] + p.px[up][r][c] + p.px[lo][r][c]) >> 2
    return p

def gaussian_blur(p, a):
    for _ in range(a + 1):
        split_blur(p, 3)
    return p

def add_color_noise(p, a, noise):
    for row in p.px:
        for px in row:
            for c in range(3):
                px[c] = clip(px[c] + noise.random(a) - a // 2)
    return p

def add_mono_noise(p, a, noise):
    for row in p.px:
        for px in row:
            d = noise.random(a) - a // 2
            for c in range(3):
                px[c] = clip(px[c] + d)
    return p

def antialias(p):
    for y in range(1, p.h - 1):
        for x in range(1, p.w - 1):
            for c in range(3):
                p.px[y][x][c] = (p.px[y - 1][x][c] + p.px[y + 1][x][c] + p.px[y][x - 1][c] + p.px[y][x + 1][c]) >> 2
    return p

def per_channel(p, f):
    for row in p.px:
        for px in row:
            for c in range(3):
                px[c] = f(px[c])
    return p

def contrast(p, a):
    def f(v):
        d = div(abs(127 - v) * a, 255)
        return clip(v + d) if v > 127 else clip(v - d)
    return per_channel(p, f)

def lightness(p, a):
    return per_channel(p, lambda v: clip(v + div((255 - v) * a, 255)))

def darkness(p, a):
    return per_channel(p, lambda v: clip(v - div(v * a, 255)))

def saturation(p, a):
    for row in p.px:
        for px in row:
            g = (px[0] + px[1] + px[2]) // 3
            for c in range(3):
                px[c] = clip(g + div((px[c] - g) * a, 255))
    return p

def mosaic(p, s):
    if s <= 1:
        return p
    src = p.copy()
    for y in range(p.h):
        for x in range(p.w):
            p.px[y][x] = list(src.px[y - y % s][x - x % s])
    return p

def twist(p, a):
    W, H = p.w, p.h
    src = p.copy()
    pi, half_pi = f32(math.pi), f32(math.pi / 2)
    cx, cy = f32((W - 1) / 2), f32((H - 1) / 2)
    A = f32(a)

    def axis(s, size):
        i = int(s)  # towards zero
        if s >= 0:
            w1 = f32(s - i)
            w0 = f32(1 - w1)
        else:
            w0 = f32(i - s)
            w1 = f32(1 - w0)
        if i < 0:
            i = size - 1 - ((-i) % size)
        elif i > size - 1:
            i = i % size
        return [i + k if i + k < size else size - i - k for k in (0, 1)], [w0, w1]

    for y in range(H):
        for x in range(W):
            dx, dy = f32(x - cx), f32(y - cy)
            r = f32(math.sqrt(f32(f32(dx * dx) + f32(dy * dy))))
            if r == 0:
                sx, sy = cx, cy
            else:
                if dx == 0:
                    theta = half_pi if dy > 0 else -half_pi
                else:
                    theta = f32(math.atan(f32(dy / dx)))
                    if dx < 0:
                        theta = f32(theta + pi)
                phi = f32(f32(theta - f32(r / A)) + half_pi)
                sx = f32(cx + f32(r * f32(math.cos(phi))))
                sy = f32(cy + f32(r * f32(math.sin(phi))))
            cols, wx = axis(sx, W)
            rows, wy = axis(sy, H)
            for c in range(3):
                s = 0.0
                for i in range(2):
                    for j in range(2):
                        s = f32(s + f32(f32(src.px[rows[j]][cols[i]][c] * wx[i]) * wy[j]))
                p.px[y][x][c] = clip(round(s))
    return p

def smooth_shrink(src, tw, th):
    xs = (src.w - 1) * 32768 // tw
    ys = (src.h - 1) * 32768 // th
    out = Picture(tw, th, lambda x, y: (0, 0, 0))
    for y in range(th):
        fy = y * ys
        upper, lower, wy = fy // 32768, fy // 32768 + 1, fy % 32768
        for x in range(tw):
            fx = x * xs
            t, wx = fx // 32768, fx % 32768
            w2 = wx * (32768 - wy) // 32768
            w1 = 32768 - wy - w2
            w4 = wx * wy // 32768
            w3 = wy - w4
            for c in range(3):
                out.px[y][x][c] = (src.px[upper][t][c] * w1 + src.px[upper][t + 1][c] * w2 +
                                   src.px[lower][t][c] * w3 + src.px[lower][t + 1][c] * w4) // 32768
    return out

def tile(p, n):
    if n <= 0 or p.w // n < 5 or p.h // n < 5:
        return p
    tw, th = p.w // n, p.h // n
    small = smooth_shrink(p, tw, th)
    for j in range(n):
        for i in range(n):
            for y in range(th):
                for x in range(tw):
                    p.px[j * th + y][i * tw + x] = list(small.px[y][x])
    return p

def halftone_palette():
    default20 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
                 (192, 192, 192), (192, 220, 192), (166, 202, 240), (255, 251, 240), (160, 160, 164),
                 (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
                 (0, 255, 255), (255, 255, 255)]  # red, green, blue
    pal = default20[:10]
    pal += [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    pal += [(i * 255 // 21,) * 3 for i in range(1, 21)]
    pal += default20[10:]
    return pal

HALFTONE = halftone_palette()

def nearest_halftone(r, g, b):
    best, best_d = 0, None
    for i, (pr, pg, pb) in enumerate(HALFTONE):
        d = (r - pr) ** 2 + (g - pg) ** 2 + (b - pb) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best

def trace(p, n):
    if n <= 0:
        return p
    W, H = p.w, p.h
    v = [[nearest_halftone(px[2], px[1], px[0]) for px in row] for row in p.px]
    state = {'b': None}

    def mark(px, py, qx, qy):
        if v[py][px] == v[qy][qx]:
            return
        if state['b'] is None:
            state['b'] = v[qy][qx]
            p.px[py][px] = [0, 0, 0]
        elif v[py][px] != state['b']:
            p.px[py][px] = [0, 0, 0]
        else:
            p.px[qy][qx] = [0, 0, 0]

    for k in range(1, n + 1):  # every pass, also those that repeat the second
        for y in range(H - 1):
            x = 0
            while True:
                if x + 1 < W:  # a picture one pixel wide has no right neighbour
                    mark(x, y, x + 1, y)
                mark(x, y, x, y + 1)
                x += 1
                if not x < W - 2:
                    break
        if k >= 2:
            for y in range(H - 1, 0, -1):
                for x in range(W - 1, 1, -1):
                    mark(x, y, x - 1, y)
                    mark(x, y, x, y - 1)
    return p

def solorize(p, t):
    for row in p.px:
        for px in row:
            if (px[0] + px[1] + px[2]) // 3 > t:
                px[:] = [255 - c for c in px]
    return p

def posterize(p, a):
    return per_channel(p, lambda v: min(255, a * round(v / a)))

# ---------------------------------------------------------------- cases

def cases():
    yield 'GaussianBlur', 1, 'noisy', 7, 5, gaussian_blur(noisy(7, 5), 1)
    yield 'SplitBlur', 2, 'noisy', 7, 5, split_blur(noisy(7, 5), 2)
    yield 'SplitBlur', 6, 'noisy', 4, 3, split_blur(noisy(4, 3), 6)  # the amount past both sides
    yield 'AddMonoNoise', 90, 'noisy', 5, 4, add_mono_noise(noisy(5, 4), 90, Noise())
    yield 'AddColorNoise', 90, 'noisy', 5, 4, add_color_noise(noisy(5, 4), 90, Noise())
    yield 'AntiAlias', 1, 'noisy', 6, 5, antialias(noisy(6, 5))
    yield 'Contrast', 150, 'noisy', 6, 4, contrast(noisy(6, 4), 150)
    yield 'Lightness', 100, 'noisy', 6, 4, lightness(noisy(6, 4), 100)
    yield 'Darkness', 100, 'noisy', 6, 4, darkness(noisy(6, 4), 100)
    yield 'Saturation', 128, 'noisy', 6, 4, saturation(noisy(6, 4), 128)
    yield 'Saturation', 400, 'noisy', 6, 4, saturation(noisy(6, 4), 400)  # beyond the picture's own
    yield 'Mosaic', 3, 'noisy', 7, 5, mosaic(noisy(7, 5), 3)
    yield 'Twist', 3, 'noisy', 9, 7, twist(noisy(9, 7), 3)
    yield 'Twist', 1, 'noisy', 8, 6, twist(noisy(8, 6), 1)
    yield 'Twist', 60, 'noisy', 9, 7, twist(noisy(9, 7), 60)
    yield 'Tile', 2, 'noisy', 11, 12, tile(noisy(11, 12), 2)
    yield 'Trace', 1, 'blocks', 10, 7, trace(blocks(10, 7), 1)
    yield 'Trace', 3, 'blocks', 10, 7, trace(blocks(10, 7), 3)
    # Pictures narrower than the filters' reach: nothing is read outside.
    yield 'SplitBlur', 5, 'noisy', 1, 4, split_blur(noisy(1, 4), 5)
    yield 'SplitBlur', 5, 'noisy', 4, 1, split_blur(noisy(4, 1), 5)
    yield 'Twist', 2, 'noisy', 1, 4, twist(noisy(1, 4), 2)
    yield 'Twist', 2, 'noisy', 4, 1, twist(noisy(4, 1), 2)
    yield 'Trace', 2, 'blocks', 1, 5, trace(blocks(1, 5), 2)
    yield 'Trace', 2, 'blocks', 7, 1, trace(blocks(7, 1), 2)
    yield 'Solorize', 100, 'noisy', 6, 4, solorize(noisy(6, 4), 100)
    yield 'Posterize', 52, 'noisy', 6, 4, posterize(noisy(6, 4), 52)

def main():
    print('// Generated by tests/effects/reference/effects_reference.py; do not edit by hand.')
    for name, amount, fixture, w, h, result in cases():
        text = result.hex()
        chunks = [text[i:i + 96] for i in range(0, len(text), 96)]
        body = '\n     '.join('"%s"' % c for c in chunks)
        print('{"%s", %d, "%s", %d, %d,\n     %s},' % (name, amount, fixture, w, h, body))

if __name__ == '__main__':
    main()

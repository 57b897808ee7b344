#!/usr/bin/env python3
"""Expected palette indices of the dither engines, computed independently of
the C++ engines: every engine keeps one full error array of the picture (no
guard cells, no rotating rows, no carried terms) and simply adds each kernel
term to the pixel it names, dropping the terms that fall outside the picture.

Prints C++ table rows for tests/reduction/DitherEngineTest.cpp (the 7 x 5
gradient, the 16 x 12 speckled picture, the one-pixel column):
    python3 tests/reduction/reference/dither_reference.py
"""
# Python's // rounds down; div_toward_zero below is the C++ division the
# engines use.

WIDTH, HEIGHT = 7, 5

# (rows below, places further in scan order, weight)
KERNELS = {
    "dtNearest": ([], 1),
    "dtFloydSteinberg": ([(0, 1, 7), (1, -1, 3), (1, 0, 5), (1, 1, 1)], 16),
    "dtStucki": ([(0, 1, 8), (0, 2, 4),
                  (1, -2, 2), (1, -1, 4), (1, 0, 8), (1, 1, 4), (1, 2, 2),
                  (2, -2, 1), (2, -1, 2), (2, 0, 4), (2, 1, 2), (2, 2, 1)], 42),
    "dtSierra": ([(0, 1, 5), (0, 2, 3),
                  (1, -2, 2), (1, -1, 4), (1, 0, 5), (1, 1, 4), (1, 2, 2),
                  (2, -1, 2), (2, 0, 3), (2, 1, 2)], 32),
    "dtJarvisJudiceNinke": ([(0, 1, 7), (0, 2, 5),
                             (1, -2, 3), (1, -1, 5), (1, 0, 7), (1, 1, 5), (1, 2, 3),
                             (2, -2, 1), (2, -1, 3), (2, 0, 5), (2, 1, 3), (2, 2, 1)], 48),
    "dtStevensonArce": ([(0, 2, 32),
                         (1, -3, 12), (1, -1, 26), (1, 1, 30), (1, 3, 16),
                         (2, -2, 12), (2, 0, 26), (2, 2, 12),
                         (3, -3, 5), (3, -1, 12), (3, 1, 12), (3, 3, 5)], 200),
    "dtBurkes": ([(0, 1, 8), (0, 2, 4),
                  (1, -2, 2), (1, -1, 4), (1, 0, 8), (1, 1, 4), (1, 2, 2)], 32),
}


def gradient():
    """The 7 x 5 fixture: red grows to the right, green downwards, blue along the diagonal."""
    return [[((x * 255) // (WIDTH - 1), (y * 255) // (HEIGHT - 1), ((x + y) * 255) // (WIDTH + HEIGHT - 2))
             for x in range(WIDTH)] for y in range(HEIGHT)]


def speckled():
    """The 16 x 12 fixture: every channel a different scramble of the position,
    kept between 20 and 235, so the errors left behind are of both signs and
    of every size, and every kernel term, three rows down and three places
    aside among them, moves some pixel to another entry."""
    return [[((x * 73 + y * 151 + x * y * 19) % 216 + 20,
              (x * 131 + y * 47 + (x ^ y) * 29) % 216 + 20,
              (x * 17 + y * 101 + x * x * 7 + y * y * 3) % 216 + 20)
             for x in range(16)] for y in range(12)]


def column():
    """A picture one pixel wide: nine grays from 60 in steps of 20."""
    return [[(60 + 20 * y,) * 3] for y in range(9)]


def mono(r, g, b):
    white = r * 77 + g * 150 + b * 29 > 32512
    return (1, (255, 255, 255)) if white else (0, (0, 0, 0))


class FourGray:
    """The palette lookup with its 5-5-5 cell memory: the first colour met in a
    cell decides the entry for every later colour of that cell."""

    def __init__(self):
        self.palette = [(v, v, v) for v in (0, 128, 192, 255)]
        self.cells = {}
        for i, c in enumerate(self.palette):
            self.cells.setdefault(self.cell(*c), i)

    @staticmethod
    def cell(r, g, b):
        return (r >> 3) + (g >> 3) * 32 + (b >> 3) * 1024

    def __call__(self, r, g, b):
        cell = self.cell(r, g, b)
        if cell not in self.cells:
            best, winner = 196608, 0
            for i, (pr, pg, pb) in enumerate(self.palette):
                d = abs(pr - r) + abs(pg - g) + abs(pb - b)
                if d < best:
                    best, winner = d, i
            self.cells[cell] = winner
        i = self.cells[cell]
        return i, self.palette[i]


def web(r, g, b):
    n = [(v + 3) // 51 for v in (r, g, b)]
    return n[0] * 36 + n[1] * 6 + n[2], tuple(v * 51 for v in n)


def div_toward_zero(a, b):
    q = abs(a) // b
    return q if a >= 0 else -q


def dither(pixels, kernel, divisor, lookup):
    HEIGHT, WIDTH = len(pixels), len(pixels[0])
    errors = [[[0, 0, 0] for _ in range(WIDTH)] for _ in range(HEIGHT)]
    out = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        d = 1 if y % 2 == 0 else -1
        for x in (range(WIDTH) if d == 1 else range(WIDTH - 1, -1, -1)):
            corrected = [min(255, max(0, pixels[y][x][c] + div_toward_zero(errors[y][x][c] + divisor // 2, divisor)))
                         for c in range(3)]
            index, chosen = lookup(*corrected)
            out[y][x] = index
            error = [corrected[c] - chosen[c] for c in range(3)]
            for rows, places, weight in kernel:
                tx, ty = x + places * d, y + rows
                if 0 <= tx < WIDTH and ty < HEIGHT:
                    for c in range(3):
                        errors[ty][tx][c] += error[c] * weight
    return out


def main():
    for palette in ("rdMonochrome", "rdSystemGray", "rdWeb"):
        for name, (kernel, divisor) in KERNELS.items():
            lookup = {"rdMonochrome": mono, "rdSystemGray": FourGray(), "rdWeb": web}[palette]
            rows = dither(gradient(), kernel, divisor, lookup)
            text = ", ".join("{" + ", ".join(str(i) for i in row) + "}" for row in rows)
            print(f"    {{{palette}, {name}, {{{text}}}}},")
    print()
    print("    // speckled 16 x 12: indices as two hex digits each, top row first")
    for palette in ("rdSystemGray", "rdWeb"):
        for name, (kernel, divisor) in KERNELS.items():
            lookup = {"rdSystemGray": FourGray(), "rdWeb": web}[palette]
            rows = dither(speckled(), kernel, divisor, lookup)
            text = "".join("%02X" % i for row in rows for i in row)
            print(f'    {{{palette}, {name}, "{text}"}},')
    print()
    print("    // one pixel wide, monochrome")
    for name, (kernel, divisor) in KERNELS.items():
        rows = dither(column(), kernel, divisor, mono)
        text = ", ".join(str(row[0]) for row in rows)
        print(f"    {{{name}, {{{text}}}}},")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Expected pictures of a turn by any angle, worked out here from the rules of
the turn, apart from the C++ plane mapper, so that the table in
FrameTransformsTest.cpp checks one against the other.

    python3 tests/transform/reference/rotation_reference.py

The rules:
- the picture of W x H pixels is a plane with corners (0, 0), (W-1, 0) and
  (0, H-1); turned by A degrees counter-clockwise on the screen (y down), with
  t = -pi * A / 180 taken from A as given, its corners go to (0, 0),
  (round(W-1 * cos t), round(W-1 * sin t)) and (-round(H-1 * sin t),
  round(H-1 * cos t)), rounding halves up; the fourth corner closes the
  parallelogram, which is moved so that its smallest coordinates are 0; the
  result is its bounding box, white where nothing lands;
- each edge is a straight pixel walk from its first corner to its last (the
  longer axis takes one pixel a step, the shorter one follows by the usual
  midpoint rule), and the walk's k-th pixel shows source column (or row)
  round-down((first + k * span) / steps), spreading the source evenly over it;
- the row walk places each source row's copy of the column walk; where a
  diagonal step of the rows meets a diagonal step of the columns a pixel
  would stay empty, and it takes the source pixel halfway back along both
  walks; the gaps of a row are filled before the row itself, later pixels
  over earlier ones; pixels outside the box are dropped.

Prints, for a 12 x 8 picture whose pixel (x, y) holds y * 12 + x, one C++ row
per angle: the angle, the size, and every pixel as two hex digits (FF: white),
top row first. Plain Python.
"""
import math

W, H = 12, 8
ANGLES = [-30, 30, -120, 420, 600, 690, -330, 45, -405, 1000]


def round_half_up(v):
    return math.floor(v + 0.5)


def corners(w, h, angle):
    t = -math.pi * angle / 180.0
    s, c = math.sin(t), math.cos(t)
    first = (round_half_up((w - 1) * c), round_half_up((w - 1) * s))
    second = (-round_half_up((h - 1) * s), round_half_up((h - 1) * c))
    return (0, 0), first, second


def walk(a, b, span):
    """The pixels from a to b, each with the source index it shows."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    sx, sy = (-1 if dx < 0 else 1), (-1 if dy < 0 else 1)
    nx, ny = abs(dx) + 1, abs(dy) + 1
    steps = max(nx, ny)
    minor = ny if nx >= ny else nx
    points = []
    for k in range(steps):
        along = k
        across = (minor // 2 + k * minor) // steps
        if nx >= ny:
            points.append((a[0] + sx * along, a[1] + sy * across))
        else:
            points.append((a[0] + sx * across, a[1] + sy * along))
    if steps == 1:
        return [(points[0], 0)]
    if steps - 1 >= span:
        index = [((span + 1) // 2 + k * (span + 1)) // steps for k in range(steps)]
    else:
        index = [((steps - 1) // 2 + k * span) // (steps - 1) for k in range(steps)]
    return list(zip(points, index))


def turn(w, h, angle):
    q0, q1, q2 = corners(w, h, angle)
    q3 = (q1[0] + q2[0], q1[1] + q2[1])
    xs, ys = [q[0] for q in (q0, q1, q2, q3)], [q[1] for q in (q0, q1, q2, q3)]
    shift = (-min(xs), -min(ys))
    tw, th = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    out = [[None] * tw for _ in range(th)]

    def put(x, y, value):
        if 0 <= x < tw and 0 <= y < th:
            out[y][x] = value

    cols = walk(q0, q1, w - 1)
    rows = walk(q0, q2, h - 1)
    for r, (rp, rindex) in enumerate(rows):
        if r > 0:
            prev_rp, prev_rindex = rows[r - 1]
            rdx, rdy = rp[0] - prev_rp[0], rp[1] - prev_rp[1]
            if rdx and rdy:
                for c in range(1, len(cols)):
                    cp, cindex = cols[c]
                    prev_cp, prev_cindex = cols[c - 1]
                    cdx, cdy = cp[0] - prev_cp[0], cp[1] - prev_cp[1]
                    if cdx and cdy:
                        # The pixel a half step back along both walks.
                        x = shift[0] + rp[0] + cp[0] - (rdx + cdx) // 2
                        y = shift[1] + rp[1] + cp[1] - (rdy + cdy) // 2
                        put(x, y, ((rindex + prev_rindex) // 2) * w + (cindex + prev_cindex) // 2)
        for cp, cindex in cols:
            put(shift[0] + rp[0] + cp[0], shift[1] + rp[1] + cp[1], rindex * w + cindex)
    return tw, th, out


def main():
    for angle in ANGLES:
        tw, th, out = turn(W, H, angle)
        text = ''.join('FF' if v is None else '%02X' % v for row in out for v in row)
        print('    {%d, %d, %d, "%s"},' % (angle, tw, th, text))
    tw, th, _ = turn(100, 100, -30)
    print('    // 100 x 100 at -30 degrees: %d x %d' % (tw, th))


if __name__ == '__main__':
    main()

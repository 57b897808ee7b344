#!/usr/bin/env python3
"""Writes small picture files that declare far more work than their bytes hold:
the cases bench/hostile-pictures.sh times with korbelt-tool. Each is the shape a
tester found costly; the tests build the same shapes in code.

    bench/hostile-pictures.py DIR
"""
import os
import random
import struct
import sys


def p16(*v):
    return struct.pack("<" + "H" * len(v), *[x & 0xFFFF for x in v])


def p32(*v):
    return struct.pack("<" + "I" * len(v), *[x & 0xFFFFFFFF for x in v])


# ---- enhanced metafiles: a 96 dpi reference device, frame in 0.01 mm ----

def emf(records, frame_px=(100, 100), handles=8):
    body = b"".join(records)
    right = round(frame_px[0] * 2540 / 96)
    bottom = round(frame_px[1] * 2540 / 96)
    eof = p32(14, 20, 0, 0, 20)
    header = (p32(1, 108) + p32(0, 0, 0, 0) + p32(0, 0, right, bottom) + p32(0x464D4520, 0x10000)
              + p32(108 + len(body) + len(eof), len(records) + 2) + p16(handles, 0) + p32(0, 0, 0)
              + p32(960, 960, 254, 254) + p32(0, 0, 0) + p32(254000, 254000))
    return header + body + eof


def rec(kind, params=(), tail=b""):
    return p32(kind, 8 + 4 * len(params) + len(tail)) + p32(*params) + tail


EMR_POLYGON, EMR_CREATEBRUSH, EMR_SELECTOBJECT, EMR_RECTANGLE = 3, 39, 37, 43
EMR_EXTSELECTCLIPRGN, EMR_STRETCHDIBITS = 75, 81


def big_frame_emf():
    return emf([rec(EMR_RECTANGLE, (10, 10, 16000, 16000))], frame_px=(16383, 16383))


def big_frame_wmf():
    placeable = [0xCDD7, 0x9AC6, 0, 0, 0, 16383, 16383, 96, 0, 0]
    checksum = 0
    for w in placeable:
        checksum ^= w
    rect = p32(7) + p16(0x041B, 16000, 16000, 10, 10)
    header = p16(1, 9, 0x300) + p32(9 + 7 + 3) + p16(0) + p32(7) + p16(0)
    return p16(*placeable) + p16(checksum) + header + rect + p32(3) + p16(0)


def many_objects_wmf(count=280000):
    # Pens created and never deleted: each takes the lowest free slot of the table.
    pen = p32(8) + p16(0x02FA, 0, 1, 0, 0, 0)
    records = pen * count
    header = p16(1, 9, 0x300) + p32(9 + len(records) // 2 + 3) + p16(0) + p32(8) + p16(0)
    placeable = [0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0]
    checksum = 0
    for w in placeable:
        checksum ^= w
    return p16(*placeable) + p16(checksum) + header + records + p32(3) + p16(0)


def clip_regions_emf(count=600, rects=400):
    # Regions of many thin rectangles, crossed by one another: every record is a path
    # boolean operation over everything before it.
    out = []
    for i in range(count):
        rs = []
        for k in range(rects):
            if i % 2:
                rs.append((k * 2, 0, k * 2 + 1, 1000))
            else:
                rs.append((0, k * 2 + i % 3, 1000, k * 2 + 1 + i % 3))
        data = p32(32, 1, len(rs), 16 * len(rs)) + p32(0, 0, 1000, 1000) + b"".join(p32(*r) for r in rs)
        out.append(rec(EMR_EXTSELECTCLIPRGN, (len(data), 3 if i else 5), data))
    out.append(rec(EMR_RECTANGLE, (0, 0, 100, 100)))
    return emf(out)


def bitmaps_emf(count=2000):
    # 4096 x 4096 run-length bitmaps whose rows are one end-of-bitmap code, each
    # stretched onto a single pixel.
    info = p32(40, 4096, 4096) + p16(1, 8) + p32(1, 2, 0, 0, 2, 0) + p32(0x000000FF, 0x0000FF00)
    bits = bytes([0, 1])
    bits += b"\0" * (-len(bits) % 4)
    off_bmi = 80
    off_bits = off_bmi + len(info)
    params = (0, 0, 0, 0, 0, 0, 0, 0, 4096, 4096, off_bmi, len(info), off_bits, len(bits), 0, 0x00CC0020, 1, 1)
    one = rec(EMR_STRETCHDIBITS, params, info + bits)
    return emf([one] * count)


def wild_polygon_emf(points=16000, seed=7):
    # Random points all over the frame: every edge crosses thousands of others.
    rnd = random.Random(seed)
    pts = []
    for _ in range(points):
        pts += [rnd.randint(0, 4096), rnd.randint(0, 4096)]
    brush = rec(EMR_CREATEBRUSH, (1, 0, 0x0000FF, 0)) + rec(EMR_SELECTOBJECT, (1,))
    poly = rec(EMR_POLYGON, (0, 0, 0, 0, points) + tuple(pts))
    return emf([brush, poly], frame_px=(4096, 4096))


# ---- JPEG: hand-built streams, one gray component ----

def marker(code, payload):
    return bytes([0xFF, code]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg_tables():
    dqt = marker(0xDB, b"\x00" + b"\x01" * 64)
    # One symbol per table, each a one-bit code: a difference of 0, end of block.
    dc = marker(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    ac = marker(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    return dqt, dc, ac


def huge_baseline_jpeg(side=11585):
    dqt, dc, ac = jpeg_tables()
    sof = marker(0xC0, struct.pack(">BHHB", 8, side, side, 1) + b"\x01\x11\x00")
    sos = marker(0xDA, b"\x01\x01\x00\x00\x3F\x00")
    return b"\xFF\xD8" + dqt + sof + dc + ac + sos + b"\x00" * 6 + b"\xFF\xD9"


def many_scans_jpeg(side=2048, scans=300):
    dqt, dc, _ = jpeg_tables()
    sof = marker(0xC2, struct.pack(">BHHB", 8, side, side, 1) + b"\x01\x11\x00")
    # The same first DC scan again and again; each is a pass over every block.
    sos = marker(0xDA, b"\x01\x01\x00\x00\x00\x00") + b"\x00" * 4
    return b"\xFF\xD8" + dqt + sof + dc + sos * scans + b"\xFF\xD9"


FILES = {
    "frame-16383.emf": big_frame_emf,
    "frame-16383.wmf": big_frame_wmf,
    "objects-280000.wmf": many_objects_wmf,
    "clip-600.emf": clip_regions_emf,
    "bitmaps-2000.emf": bitmaps_emf,
    "polygon-16000.emf": wild_polygon_emf,
    "declared-11585.jpg": huge_baseline_jpeg,
    "declared-4000.jpg": lambda: huge_baseline_jpeg(4000),
    "scans-300.jpg": many_scans_jpeg,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in FILES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()

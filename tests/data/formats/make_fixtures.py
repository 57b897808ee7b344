#!/usr/bin/env python3
"""Writes the small picture files the format tests read.

Every file shows the same 7 x 5 patterns the tests compute on their side:
  colour35  r = 20 + 35x, g = 15 + 55y, b = 200 - 25x + 10y (35 distinct colours)
  colour16  palette entry (x + 7y) % 16, the entries being the first 16 colour35 colours
  gray35    v = 5 + 7(x + 7y)
  mono      black where (x + 2y) % 3 == 0, else white
  alpha4    [0, 255, 100, 200][(x + y) % 4]
The writers below follow each format's published layout by hand, so the files
do not depend on the library that reads them. Run from this directory.
"""
import struct
import zlib

W, H = 7, 5


def colour35(x, y):
    return (20 + 35 * x, 15 + 55 * y, 200 - 25 * x + 10 * y)


def colour16_palette():
    return [colour35(i % 7, i // 7) for i in range(16)]


def colour16_index(x, y):
    return (x + 7 * y) % 16


def gray35(x, y):
    return 5 + 7 * (x + 7 * y)


def mono_black(x, y):
    return (x + 2 * y) % 3 == 0


def alpha4(x, y):
    return [0, 255, 100, 200][(x + y) % 4]


def put(name, data):
    with open(name, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- PNG
def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(colour_type, rows, palette=None):
    ihdr = struct.pack(">IIBBBBB", W, H, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    if palette:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    return out + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b"")


def rgb_row(y):
    return [v for x in range(W) for v in colour35(x, y)]


def rgba_row(y):
    return [v for x in range(W) for v in colour35(x, y) + (alpha4(x, y),)]


RGB_PNG = png(2, [rgb_row(y) for y in range(H)])
RGBA_PNG = png(6, [rgba_row(y) for y in range(H)])
put("rgb.png", RGB_PNG)
put("rgba.png", RGBA_PNG)
put("palette.png", png(3, [[x + 7 * y for x in range(W)] for y in range(H)],
                       [colour35(i % 7, i // 7) for i in range(35)]))
put("png-named.tga", RGB_PNG)


def png_header_only(width, height):
    # A decompression bomb in miniature: the header names a huge picture, the data hold one row.
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
            + png_chunk(b"IDAT", zlib.compress(bytes(1 + 3 * width), 9)) + png_chunk(b"IEND", b""))


put("huge.png", png_header_only(16000, 16000))
put("wide.png", png_header_only(40000, 1))


# ---------------------------------------------------------------- TIFF (uncompressed RGB, one strip)
def tiff(width=W, height=H, pixels=None):
    pixels = pixels if pixels is not None else bytes(v for y in range(H) for v in rgb_row(y))
    tags = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, None), (259, 3, 1, 1), (262, 3, 1, 2),
            (273, 4, 1, None), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1)]
    ifd_size = 2 + 12 * len(tags) + 4
    bps_at = 8 + ifd_size
    pixels_at = bps_at + 6
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(tags))
    for tag, kind, count, value in tags:
        if tag == 258:
            value = bps_at
        elif tag == 273:
            value = pixels_at
        packed = struct.pack("<HH", value, 0) if kind == 3 and tag != 258 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    return out + struct.pack("<I", 0) + struct.pack("<HHH", 8, 8, 8) + pixels


put("rgb.tif", tiff())
# The same bomb for a decoder whose header the program does not parse itself.
put("huge.tif", tiff(16000, 16000, bytes(16)))


# ---------------------------------------------------------------- Targa
def tga_rgb():
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 24, 0)
    body = b""
    for y in reversed(range(H)):  # bottom-left origin
        for x in range(W):
            r, g, b = colour35(x, y)
            body += bytes((b, g, r))
    return head + body


def tga_rgba_rle():
    # Top-left origin, 8 alpha bits; each row is a one-pixel run packet then a raw packet.
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, W, H, 32, 0x28)
    body = b""
    for y in range(H):
        px = [bytes((b, g, r, alpha4(x, y))) for x in range(W) for (r, g, b) in [colour35(x, y)]]
        body += bytes((0x80,)) + px[0] + bytes((W - 2,)) + b"".join(px[1:])
    return head + body


put("rgb.tga", tga_rgb())
put("rgba-rle.tga", tga_rgba_rle())


# ---------------------------------------------------------------- PCX
def pcx_rle(line):
    out = b""
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and line[i + run] == line[i] and run < 63:
            run += 1
        if run > 1 or line[i] >= 0xC0:
            out += bytes((0xC0 | run, line[i]))
        else:
            out += bytes((line[i],))
        i += run
    return out


def pcx_header(planes, bytes_per_line):
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, W - 1, H - 1, 72, 72)
    head += bytes(48) + bytes((0, planes)) + struct.pack("<HHHH", bytes_per_line, 1, 0, 0)
    return head + bytes(128 - len(head))


def pcx_rgb():
    bpl = W + (W & 1)
    body = b""
    for y in range(H):
        for plane in range(3):
            body += pcx_rle(bytes(colour35(x, y)[plane] for x in range(W)) + bytes(bpl - W))
    return pcx_header(3, bpl) + body


def pcx_palette():
    bpl = W + (W & 1)
    body = b"".join(pcx_rle(bytes(x + 7 * y for x in range(W)) + bytes(bpl - W)) for y in range(H))
    pal = b"".join(bytes(colour35(i % 7, i // 7)) for i in range(35)) + bytes(3 * (256 - 35))
    return pcx_header(1, bpl) + body + b"\x0c" + pal


put("rgb.pcx", pcx_rgb())
put("palette.pcx", pcx_palette())


# ---------------------------------------------------------------- Photoshop (raw planar RGB)
def psd():
    head = b"8BPS" + struct.pack(">H", 1) + bytes(6) + struct.pack(">HIIHH", 3, H, W, 8, 3)
    body = struct.pack(">III", 0, 0, 0) + struct.pack(">H", 0)
    for plane in range(3):
        body += bytes(colour35(x, y)[plane] for y in range(H) for x in range(W))
    return head + body


put("rgb.psd", psd())


# ---------------------------------------------------------------- SGI
def sgi_header(storage):
    head = struct.pack(">HBBHHHHIII", 474, storage, 1, 3, W, H, 3, 0, 255, 0)
    head += bytes(80) + struct.pack(">I", 0)
    return head + bytes(512 - len(head))


def sgi_rows():
    # Channel by channel, bottom row first.
    return [(c, y, bytes(colour35(x, y)[c] for x in range(W))) for c in range(3) for y in reversed(range(H))]


def sgi_verbatim():
    return sgi_header(0) + b"".join(row for _, _, row in sgi_rows())


def sgi_rle():
    # One literal packet per row: count | 0x80, the bytes, then a zero terminator.
    rows = sgi_rows()
    encoded = [bytes((0x80 | W,)) + row + b"\0" for _, _, row in rows]
    table_at = 512
    data_at = table_at + 2 * 4 * len(rows)
    starts, lengths, pos = [], [], data_at
    for e in encoded:
        starts.append(pos)
        lengths.append(len(e))
        pos += len(e)
    # Tables are indexed by row + channel * height, bottom row first, which is the order above.
    return (sgi_header(1) + b"".join(struct.pack(">I", s) for s in starts)
            + b"".join(struct.pack(">I", n) for n in lengths) + b"".join(encoded))


put("rgb.sgi", sgi_verbatim())
put("rle.sgi", sgi_rle())


# ---------------------------------------------------------------- portable maps
put("rgb.ppm", b"P6\n7 5\n255\n" + bytes(v for y in range(H) for v in rgb_row(y)))
put("plain.ppm", b"P3\n# plain text form\n7 5\n255\n"
    + "\n".join(" ".join(str(v) for v in rgb_row(y)) for y in range(H)).encode() + b"\n")
put("gray.pgm", b"P5\n7 5\n255\n" + bytes(gray35(x, y) for y in range(H) for x in range(W)))


def pbm_row(y):
    v = 0
    for x in range(W):
        v |= (1 if mono_black(x, y) else 0) << (7 - x)
    return bytes((v,))


put("mono.pbm", b"P4\n7 5\n" + b"".join(pbm_row(y) for y in range(H)))
put("rgba.pam", b"P7\nWIDTH 7\nHEIGHT 5\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
    + bytes(v for y in range(H) for v in rgba_row(y)))


# ---------------------------------------------------------------- Sun raster (24-bit, BGR, rows padded to 16 bits)
def sun():
    rows = b""
    for y in range(H):
        row = b"".join(bytes(reversed(colour35(x, y))) for x in range(W))
        rows += row + bytes(len(row) & 1)
    return struct.pack(">8I", 0x59A66A95, W, H, 24, len(rows), 1, 0, 0) + rows


put("rgb.ras", sun())


# ---------------------------------------------------------------- Windows bitmaps and DIBs
def dib_rows(bits, y, index_of=None, pixel_of=None):
    if bits == 1:
        v = 0
        for x in range(W):
            v |= index_of(x, y) << (7 - x)
        row = bytes((v,))
    elif bits == 4:
        idx = [index_of(x, y) for x in range(W)] + [0]
        row = bytes((idx[i] << 4) | idx[i + 1] for i in range(0, W, 2))
    elif bits == 8:
        row = bytes(index_of(x, y) for x in range(W))
    else:
        row = b"".join(pixel_of(x, y) for x in range(W))
    return row + bytes((-len(row)) % 4)


def quads(palette):
    return b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)


def info_header(bits, height, compression=0, colours_used=0, image_size=0):
    return struct.pack("<IiiHHIIiiII", 40, W, height, 1, bits, compression, image_size, 2835, 2835, colours_used, 0)


def bmp(bits, palette=(), index_of=None, pixel_of=None, top_down=False, colours_used=0):
    order = range(H) if top_down else reversed(range(H))
    pixels = b"".join(dib_rows(bits, y, index_of, pixel_of) for y in order)
    info = info_header(bits, -H if top_down else H, 0, colours_used, len(pixels)) + quads(palette)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def bgr(x, y):
    r, g, b = colour35(x, y)
    return bytes((b, g, r))


def bgrx(x, y):
    return bgr(x, y) + b"\0"


PALETTE35 = [colour35(i % 7, i // 7) for i in range(35)]
put("mono-1.bmp", bmp(1, [(0, 0, 0), (255, 255, 255)], index_of=lambda x, y: 0 if mono_black(x, y) else 1))
put("colour16-4.bmp", bmp(4, colour16_palette(), index_of=colour16_index))
put("colour35-8.bmp", bmp(8, PALETTE35, index_of=lambda x, y: x + 7 * y, colours_used=35))
put("rgb-24.bmp", bmp(24, pixel_of=bgr))
put("rgb-32.bmp", bmp(32, pixel_of=bgrx))
put("topdown-24.bmp", bmp(24, pixel_of=bgr, top_down=True))


def bmp_rle8():
    # Each row: an encoded one-pixel run, then the other six pixels in absolute mode.
    data = b""
    for y in reversed(range(H)):
        idx = [x + 7 * y for x in range(W)]
        data += bytes((1, idx[0], 0, W - 1)) + bytes(idx[1:]) + bytes((0, 0))  # six bytes: already word aligned
    data += bytes((0, 1))
    info = info_header(8, H, 1, 35, len(data)) + quads(PALETTE35)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info)) + info + data


put("rle-8.bmp", bmp_rle8())


# ---------------------------------------------------------------- icons
def mask_rows(transparent):
    rows = b""
    for y in reversed(range(H)):
        v = 0
        for x in range(W):
            v |= (1 if transparent(x, y) else 0) << (7 - x)
        rows += bytes((v, 0, 0, 0))
    return rows


def icon_dib(bits, palette=(), index_of=None, pixel_of=None, transparent=lambda x, y: False, colours_used=0):
    xor = b"".join(dib_rows(bits, y, index_of, pixel_of) for y in reversed(range(H)))
    body = xor + mask_rows(transparent)
    return info_header(bits, 2 * H, 0, colours_used, len(body)) + quads(palette) + body


def ico(entries):
    """entries: (width, height, bits, image bytes)"""
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for w, h, bits, data in entries:
        out += struct.pack("<BBBBHHII", w, h, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(e[3] for e in entries)


def masked(x, y):
    return (x + y) % 4 == 0


# 256-entry table as most icon writers store it; masked pixels are index 35 (black).
PALETTE256 = PALETTE35 + [(0, 0, 0)] * (256 - 35)
MASKED_8 = icon_dib(8, PALETTE256, index_of=lambda x, y: 35 if masked(x, y) else x + 7 * y, transparent=masked)
ALPHA_32 = icon_dib(32, pixel_of=lambda x, y: bgr(x, y) + bytes((alpha4(x, y),)),
                    transparent=lambda x, y: alpha4(x, y) == 0)
put("masked-8.ico", ico([(W, H, 8, MASKED_8)]))
put("alpha-32.ico", ico([(W, H, 32, ALPHA_32)]))
put("png-entry.ico", ico([(W, H, 32, RGBA_PNG)]))


def small_dib(size, bits):
    # A filler entry: solid white, no mask.
    row = bytes((255,)) * (size * bits // 8)
    row += bytes((-len(row)) % 4)
    mask = bytes(4) * size
    return struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, 0, 0, 0, 0, 0) + row * size + mask


OPAQUE_8 = icon_dib(8, PALETTE35, index_of=lambda x, y: x + 7 * y, colours_used=35)
COLOUR16_4 = icon_dib(4, colour16_palette(), index_of=colour16_index)
MONO_1 = icon_dib(1, [(0, 0, 0), (255, 255, 255)], index_of=lambda x, y: 0 if mono_black(x, y) else 1)
put("several.ico", ico([(3, 3, 32, small_dib(3, 32)), (W, H, 4, COLOUR16_4), (W, H, 8, OPAQUE_8),
                        (W, H, 1, MONO_1), (4, 4, 24, small_dib(4, 24))]))


# ---------------------------------------------------------------- Dr. Halo (no palette file: indices are gray levels)
def cut():
    out = struct.pack("<HHH", W, H, 0)
    for y in range(H):
        v = [gray35(x, y) for x in range(W)]
        line = bytes((0x81, v[0], W - 1)) + bytes(v[1:]) + b"\0"
        out += struct.pack("<H", len(line)) + line
    return out


put("gray.cut", cut())


# ---------------------------------------------------------------- Alias/Wavefront PIX (runs of count, blue, green, red)
def pix():
    out = struct.pack(">HHHHH", W, H, 0, 0, 24)
    for y in range(H):
        for x in range(W):
            r, g, b = colour35(x, y)
            out += bytes((1, b, g, r))
    return out


put("rgb.pix", pix())


# ---------------------------------------------------------------- Alias/Wavefront RLA (scanlines bottom-up, one literal run per channel)
def rla():
    head = struct.pack(">hhhh", 0, W - 1, 0, H - 1) * 2
    head += struct.pack(">hhhhhh", 1, 0, 3, 0, 0, -2)
    head += b"2.2".ljust(16, b"\0") + bytes(24 * 4) + struct.pack(">i", 0)
    head += bytes(128 + 128 + 64 + 32 + 32 + 20 + 24 + 8) + b"rgb".ljust(32, b"\0")
    head += struct.pack(">h", 0) + bytes(12 + 32) + struct.pack(">hhhhh", 8, 0, 0, 0, 0)
    head += bytes(32 + 36) + struct.pack(">i", 0)
    assert len(head) == 740
    lines = []
    for y in reversed(range(H)):
        line = b""
        for c in range(3):
            run = bytes((256 - W,)) + bytes(colour35(x, y)[c] for x in range(W))
            line += struct.pack(">H", len(run)) + run
        lines.append(line)
    at = 740 + 4 * H
    offsets = b""
    for line in lines:
        offsets += struct.pack(">i", at)
        at += len(line)
    return head + offsets + b"".join(lines)


put("rgb.rla", rla())


# ---------------------------------------------------------------- Autodesk Animator (6-bit palette)
def cel():
    head = struct.pack("<HHHHHBBI", 0x9119, W, H, 0, 0, 8, 0, W * H) + bytes(16)
    pal = b"".join(bytes(v >> 2 for v in colour35(i % 7, i // 7)) for i in range(35)) + bytes(3 * (256 - 35))
    return head + pal + bytes(x + 7 * y for y in range(H) for x in range(W))


put("palette.cel", cel())


# ---------------------------------------------------------------- what must be refused
TINY_PS = (b"%!PS-Adobe-3.0\n%%BoundingBox: 0 0 7 5\n"
           b"newpath 0 0 moveto 7 0 lineto 7 5 lineto closepath fill\nshowpage\n")
TINY_SVG = (b'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="7" height="5">'
            b'<rect width="7" height="5" fill="red"/></svg>\n')
put("tiny.ps", TINY_PS)
put("tiny.svg", TINY_SVG)
put("postscript-named.tga", TINY_PS)
put("svg-named.png", TINY_SVG)

#include "FrameTransforms.h"

#include "StretchBitmap.h"
#include "platform/Errors.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace korbelt {

namespace {

// A picture as palette indices, one byte per pixel, top-down rows of `width` bytes.
struct IndexPicture {
    int width = 0, height = 0;
    int bits = 8; // the storage the result takes: 1, 4 or 8 bits per pixel
    std::vector<uint8_t> pixels;
    std::vector<RGBQuad> palette;
    uint8_t* Row(int y) { return pixels.data() + size_t(y) * size_t(width); }
    const uint8_t* Row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
};

IndexPicture Unpack(const TBitmap& b) {
    IndexPicture p;
    p.width = b.Width();
    p.height = b.Height();
    p.bits = b.GetPixelFormat() == PixelFormat::pf1bit ? 1 : b.GetPixelFormat() == PixelFormat::pf4bit ? 4 : 8;
    p.palette = b.IndexPalette();
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y) b.ReadRowIndices(y, 0, p.width, p.Row(y));
    return p;
}

int BitsFor(size_t paletteSize) { return paletteSize <= 2 ? 1 : paletteSize <= 16 ? 4 : 8; }

// An indexed bitmap that shows its palette, so that encoding keeps the indices.
TBitmap Pack(const IndexPicture& p) {
    const int bits = std::max(p.bits, BitsFor(p.palette.size()));
    const PixelFormat pf = bits == 1 ? PixelFormat::pf1bit : bits == 4 ? PixelFormat::pf4bit : PixelFormat::pf8bit;
    TBitmap b(p.width, p.height, pf);
    b.SetPalette(p.palette);
    for (int y = 0; y < p.height; ++y) {
        uint8_t* out = b.ScanLine(y);
        const uint8_t* in = p.Row(y);
        if (bits == 8) {
            std::memcpy(out, in, size_t(p.width));
        } else if (bits == 4) {
            for (int x = 0; x < p.width; ++x)
                out[x >> 1] = uint8_t(x & 1 ? (out[x >> 1] & 0xF0) | (in[x] & 0x0F) : (in[x] << 4));
        } else {
            for (int x = 0; x < p.width; ++x)
                if (in[x] & 1) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    return b;
}

// Right angles on indices. Tiles keep both the reads and the writes of a
// quarter turn within a few cache lines.
IndexPicture TurnRightAngle(const IndexPicture& s, int quarter) {
    IndexPicture t;
    t.bits = s.bits;
    t.palette = s.palette;
    const int w = s.width, h = s.height;
    t.width = quarter % 2 ? h : w;
    t.height = quarter % 2 ? w : h;
    t.pixels.resize(s.pixels.size());
    const uint8_t* src = s.pixels.data();
    uint8_t* dst = t.pixels.data();
    constexpr int kTile = 64;
    for (int by = 0; by < t.height; by += kTile)
        for (int bx = 0; bx < t.width; bx += kTile) {
            const int ey = std::min(by + kTile, t.height), ex = std::min(bx + kTile, t.width);
            for (int y = by; y < ey; ++y) {
                uint8_t* out = dst + size_t(y) * size_t(t.width);
                for (int x = bx; x < ex; ++x) {
                    size_t from;
                    switch (quarter) {
                    case 1: from = size_t(x) * size_t(w) + size_t(w - 1 - y); break;       // (x, y) -> (y, W-1-x)
                    case 2: from = size_t(h - 1 - y) * size_t(w) + size_t(w - 1 - x); break;
                    case 3: from = size_t(h - 1 - x) * size_t(w) + size_t(y); break;       // (x, y) -> (H-1-y, x)
                    default: from = size_t(y) * size_t(w) + size_t(x); break;
                    }
                    out[x] = src[from];
                }
            }
        }
    return t;
}

// The index of white in the palette, or a free index that becomes white; -1 when every index is taken.
int WhiteIndex(IndexPicture& p) {
    for (size_t i = 0; i < p.palette.size(); ++i)
        if (p.palette[i].red == 255 && p.palette[i].green == 255 && p.palette[i].blue == 255) return int(i);
    std::array<bool, 256> used{};
    for (uint8_t v : p.pixels) used[v] = true;
    for (int i = 0; i < 256; ++i)
        if (!used[size_t(i)]) {
            if (size_t(i) >= p.palette.size()) p.palette.resize(size_t(i) + 1);
            p.palette[size_t(i)] = RGBQuad{255, 255, 255, 0};
            return i;
        }
    return -1;
}

uint8_t OtherLevel(uint8_t level) { return level == 255 ? 254 : uint8_t(level + 1); }

TBitmap TrueColorCopy(const TBitmap& source) {
    TBitmap copy = source;
    if (copy.GetPixelFormat() != PixelFormat::pf24bit && copy.GetPixelFormat() != PixelFormat::pf32bit)
        copy.SetPixelFormat(PixelFormat::pf24bit);
    return copy;
}

} // namespace

int CenteredOffset(int screen, int size) {
    const int d = screen - size;
    int q = d >= 0 ? d / 2 : -((-d + 1) / 2); // the floor of d / 2
    if ((d & 1) && (q & 1)) ++q;               // a half: to the even neighbour
    return q;
}

TBitmap TurnedPicture(const TBitmap& source, int angle) {
    if (source.Empty() || source.Width() == 0 || source.Height() == 0)
        throw EInvalidGraphicOperation(stretch_text::kOutOfBounds);
    // Right angles only move pixels, so any whole turn can be taken off them.
    // Other angles go to the plane mapper as given: its corners are rounded
    // from the sine and cosine of that angle, and those of -30 and 330 degrees
    // are not the same doubles, so reducing first would give another size and grid.
    const int a = ((angle % 360) + 360) % 360;
    if (source.IsIndexedStorage()) {
        IndexPicture p = Unpack(source);
        if (a % 90 == 0) return Pack(TurnRightAngle(p, a / 90));
        const int white = WhiteIndex(p);
        if (white >= 0) {
            IndexPicture t;
            t.bits = p.bits;
            t.palette = std::move(p.palette);
            t.pixels = RotateIndexPlane(p.pixels.data(), p.width, p.height, angle, uint8_t(white), t.width, t.height);
            return Pack(t);
        }
        // All 256 indices are in use and none is white: the turn runs on colours.
    }
    TBitmap copy = source, turned;
    const std::string message = RotateFrameBitmap(copy, turned, a % 90 == 0 ? a : angle);
    if (!message.empty()) throw EInvalidGraphicOperation(message);
    return turned;
}

TBitmap MirroredPicture(const TBitmap& source, bool leftRight) {
    if (source.Empty()) return source;
    if (source.IsIndexedStorage()) {
        IndexPicture p = Unpack(source);
        if (leftRight) {
            for (int y = 0; y < p.height; ++y) std::reverse(p.Row(y), p.Row(y) + p.width);
        } else {
            for (int y = 0, z = p.height - 1; y < z; ++y, --z)
                std::swap_ranges(p.Row(y), p.Row(y) + p.width, p.Row(z));
        }
        return Pack(p);
    }
    TBitmap b = TrueColorCopy(source);
    const int bytes = b.GetPixelFormat() == PixelFormat::pf32bit ? 4 : 3;
    const int w = b.Width(), h = b.Height();
    if (leftRight) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0, z = w - 1; x < z; ++x, --z)
                std::swap_ranges(row + size_t(x) * bytes, row + size_t(x + 1) * bytes, row + size_t(z) * bytes);
        }
    } else {
        const size_t rowBytes = size_t(w) * size_t(bytes);
        for (int y = 0, z = h - 1; y < z; ++y, --z) std::swap_ranges(b.ScanLine(y), b.ScanLine(y) + rowBytes, b.ScanLine(z));
    }
    return b;
}

TBitmap MakeGrayBitmap(const TBitmap& source, TColor transparent) {
    if (source.Empty()) return source;
    const bool keepOne = transparent != clNone && transparent != clDefault;
    const TColor t = keepOne ? ColorToRGB(transparent) : clNone;
    const bool grayKept = keepOne && GetRValue(t) == GetGValue(t) && GetGValue(t) == GetBValue(t);
    if (source.IsIndexedStorage()) {
        // The palette turns gray; the indices stay.
        IndexPicture p = Unpack(source);
        for (RGBQuad& q : p.palette) {
            if (keepOne && ColorOf(q) == t) continue;
            uint8_t level = GrayLevel(q.red, q.green, q.blue);
            if (grayKept && level == GetRValue(t)) level = OtherLevel(level);
            q = RGBQuad{level, level, level, 0};
        }
        return Pack(p);
    }
    // True colour: one index per gray level, and a slot for the kept colour.
    const int w = source.Width(), h = source.Height();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    std::array<size_t, 256> count{};
    bool anyKept = false;
    const uint32_t keptBgra = keepOne ? (uint32_t(GetBValue(t)) | uint32_t(GetGValue(t)) << 8 | uint32_t(GetRValue(t)) << 16) : 0;
    const auto levelOf = [](uint32_t p) { return GrayLevel(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)); };
    for (int y = 0; y < h; ++y) {
        source.ReadRowBGRA(y, 0, w, row.data());
        for (uint32_t p : row) {
            if (keepOne && (p & 0xFFFFFFu) == keptBgra) anyKept = true;
            else ++count[levelOf(p)];
        }
    }
    IndexPicture g;
    g.width = w;
    g.height = h;
    g.palette.resize(256);
    for (int i = 0; i < 256; ++i) g.palette[size_t(i)] = RGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    int keptIndex = -1;
    if (anyKept) {
        keptIndex = grayKept ? GetRValue(t) : int(std::min_element(count.begin(), count.end()) - count.begin());
        g.palette[size_t(keptIndex)] = QuadOf(t);
    }
    std::array<uint8_t, 256> indexOf{};
    for (int i = 0; i < 256; ++i) indexOf[size_t(i)] = i == keptIndex ? OtherLevel(uint8_t(i)) : uint8_t(i);
    g.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        source.ReadRowBGRA(y, 0, w, row.data());
        uint8_t* out = g.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[size_t(x)];
            out[x] = anyKept && (p & 0xFFFFFFu) == keptBgra ? uint8_t(keptIndex) : indexOf[levelOf(p)];
        }
    }
    return Pack(g);
}

void ApplyFrameEdit(TGIFImage& doc, int k, const FrameEdit& edit) {
    TGIFFrame& frame = doc.FrameAt(k);
    const TBitmap& bitmap = frame.DecodedBitmap();
    TBitmap picture;
    switch (edit.kind) {
    case PictureEdit::Turn: picture = TurnedPicture(bitmap, edit.angle); break;
    case PictureEdit::MirrorLeftRight:
    case PictureEdit::MirrorTopBottom:
        if (bitmap.Empty()) return; // nothing to move
        picture = MirroredPicture(bitmap, edit.kind == PictureEdit::MirrorLeftRight);
        break;
    case PictureEdit::Gray:
        if (bitmap.Empty()) return;
        picture = MakeGrayBitmap(bitmap, frame.TransparencyColor());
        break;
    }
    doc.PutFramePicture(k, picture);
}

void CenterFrame(TGIFImage& doc, int k) {
    TGIFFrame& frame = doc.FrameAt(k);
    frame.SetLeftTop(CenteredOffset(doc.LogicalWidth(), frame.PixelWidth()),
                     CenteredOffset(doc.LogicalHeight(), frame.PixelHeight()));
}

} // namespace korbelt

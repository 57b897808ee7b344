#include "ColorMapping.h"

#include "platform/Errors.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace korbelt {

namespace {

// The picture as 24-bit rows in storage order: memory row 0 is the bottom
// image row. Every method walks rows in this order, and the order is visible
// in the result (first appearance in cmFrequency, the diagonal of cmTripel).
struct SourceRows {
    const uint8_t* bits;
    size_t stride;
    int width, height;
    const uint8_t* Row(int m) const { return bits + size_t(m) * stride; }
};
struct TargetRows {
    uint8_t* bits;
    size_t stride;
    uint8_t* Row(int m) const { return bits + size_t(m) * stride; }
};

using Palette = std::vector<RGBQuad>;

constexpr RGBQuad Quad(unsigned r, unsigned g, unsigned b) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), 0};
}
constexpr RGBQuad kFillerGrey = Quad(128, 128, 128);

// ---------------------------------------------------------------------------
// Level tables of the truncating methods. Built at compile time: nearest level
// by absolute difference, the lower level on a tie (with 7 levels the value 64
// lies halfway between 43 and 85 and goes to 43).

template <size_t N>
constexpr std::array<uint8_t, 256> NearestLevelTable(const std::array<uint8_t, N>& levels) {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        size_t best = 0;
        for (size_t i = 1; i < N; ++i) {
            int d = v - levels[i], bestD = v - levels[best];
            if ((d < 0 ? -d : d) < (bestD < 0 ? -bestD : bestD)) best = i;
        }
        table[size_t(v)] = uint8_t(best);
    }
    return table;
}

constexpr std::array<uint8_t, 4> kLevels4{0, 85, 170, 255};
constexpr std::array<uint8_t, 6> kLevels6{0, 51, 102, 153, 204, 255};
constexpr std::array<uint8_t, 7> kLevels7{0, 43, 85, 128, 170, 213, 255};
constexpr std::array<uint8_t, 8> kLevels8{0, 36, 73, 109, 146, 182, 219, 255};

constexpr auto kNearest4 = NearestLevelTable(kLevels4);
constexpr auto kNearest6 = NearestLevelTable(kLevels6);
constexpr auto kNearest7 = NearestLevelTable(kLevels7);
constexpr auto kNearest8 = NearestLevelTable(kLevels8);

// Per-channel index contributions, so a truncated pixel costs three reads and two adds.
struct ChannelTerms {
    std::array<uint8_t, 256> red, green, blue;
};
template <size_t R, size_t G, size_t B>
constexpr ChannelTerms MakeTerms(const std::array<uint8_t, 256>& nr, const std::array<uint8_t, 256>& ng,
                                 const std::array<uint8_t, 256>& nb) {
    ChannelTerms t{};
    for (size_t v = 0; v < 256; ++v) {
        t.red[v] = uint8_t(nr[v] * R);
        t.green[v] = uint8_t(ng[v] * G);
        t.blue[v] = uint8_t(nb[v] * B);
    }
    return t;
}
constexpr ChannelTerms kTerms784 = MakeTerms<32, 4, 1>(kNearest7, kNearest8, kNearest4);
constexpr ChannelTerms kTerms666 = MakeTerms<36, 6, 1>(kNearest6, kNearest6, kNearest6);

void MapByTable(const SourceRows& src, const TargetRows& dst, const ChannelTerms& t) {
    for (int m = 0; m < src.height; ++m) {
        const uint8_t* s = src.Row(m);
        uint8_t* d = dst.Row(m);
        for (int x = 0; x < src.width; ++x, s += 3) d[x] = uint8_t(t.red[s[2]] + t.green[s[1]] + t.blue[s[0]]);
    }
}

int MapCut784(const SourceRows& src, const TargetRows& dst, Palette& pal) {
    std::fill(pal.begin(), pal.end(), kFillerGrey);
    for (size_t r = 0; r < 7; ++r)
        for (size_t g = 0; g < 8; ++g)
            for (size_t b = 0; b < 4; ++b) pal[r * 32 + g * 4 + b] = Quad(kLevels7[r], kLevels8[g], kLevels4[b]);
    MapByTable(src, dst, kTerms784);
    return 224;
}

int MapCut666(const SourceRows& src, const TargetRows& dst, Palette& pal) {
    std::fill(pal.begin(), pal.end(), kFillerGrey);
    for (size_t r = 0; r < 6; ++r)
        for (size_t g = 0; g < 6; ++g)
            for (size_t b = 0; b < 6; ++b) pal[r * 36 + g * 6 + b] = Quad(kLevels6[r], kLevels6[g], kLevels6[b]);
    MapByTable(src, dst, kTerms666);
    return 216;
}

// ---------------------------------------------------------------------------
// cmTripel: each pixel keeps one channel at 6 bits; the eye mixes neighbours.

int MapTripel(const SourceRows& src, const TargetRows& dst, Palette& pal) {
    for (unsigned i = 0; i < 64; ++i) {
        pal[i] = Quad(4 * i, 0, 0);
        pal[64 + i] = Quad(0, 4 * i, 0);
        pal[128 + i] = Quad(0, 0, 4 * i);
        pal[192 + i] = Quad(0, 0, 0);
    }
    for (int m = 0; m < src.height; ++m) {
        const uint8_t* s = src.Row(m);
        uint8_t* d = dst.Row(m);
        int phase = m % 3; // (x + m) mod 3, advanced instead of divided
        for (int x = 0; x < src.width; ++x, s += 3) {
            switch (phase) {
            case 0: d[x] = uint8_t(s[2] >> 2); break;
            case 1: d[x] = uint8_t(64 + (s[1] >> 2)); break;
            default: d[x] = uint8_t(128 + (s[0] >> 2)); break;
            }
            if (++phase == 3) phase = 0;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// cmGray: luminance with weights summing to 256, truncated.

int MapGray(const SourceRows& src, const TargetRows& dst, Palette& pal) {
    for (unsigned i = 0; i < 256; ++i) pal[i] = Quad(i, i, i);
    for (int m = 0; m < src.height; ++m) {
        const uint8_t* s = src.Row(m);
        uint8_t* d = dst.Row(m);
        for (int x = 0; x < src.width; ++x, s += 3) d[x] = uint8_t((s[2] * 77u + s[1] * 150u + s[0] * 29u) >> 8);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// cmFrequency: an open-addressed histogram of at most 2049 masked colours.
// When a picture has more colours, one low bit at a time is dropped from the
// channels (blue, red, green in turn; the eye is least sensitive to blue) and
// the whole picture is counted again.

class ColourHistogram {
public:
    static constexpr int kMaxEntries = 2049;
    static constexpr unsigned kSlots = 5191;

    struct Entry {
        uint32_t key;   // masked colour: red << 16 | green << 8 | blue
        uint32_t count;
    };

    // Counts the masked colours in memory order; false as soon as there are too many.
    bool Build(const SourceRows& src, uint8_t maskR, uint8_t maskG, uint8_t maskB) {
        slots_.fill(0);
        size_ = 0;
        // Neighbouring pixels often share a colour: skip the probe for a repeat.
        uint32_t lastKey = 0xFFFFFFFFu;
        int last = -1;
        for (int m = 0; m < src.height; ++m) {
            const uint8_t* s = src.Row(m);
            for (int x = 0; x < src.width; ++x, s += 3) {
                uint32_t key = (uint32_t(s[2] & maskR) << 16) | (uint32_t(s[1] & maskG) << 8) | (s[0] & maskB);
                if (key != lastKey) {
                    unsigned slot = Probe(key);
                    if (slots_[slot] == 0) {
                        if (size_ == kMaxEntries) return false;
                        entries_[size_] = {key, 0};
                        slots_[slot] = uint16_t(++size_);
                    }
                    last = slots_[slot] - 1;
                    lastKey = key;
                }
                ++entries_[last].count;
            }
        }
        return true;
    }

    // Entry of a colour counted by the last Build.
    int Find(uint32_t key) const { return slots_[Probe(key)] - 1; }

    int Size() const { return size_; }
    const Entry& At(int i) const { return entries_[i]; }

private:
    // The slot holding `key`, or the empty slot where it belongs.
    unsigned Probe(uint32_t key) const {
        unsigned r = key >> 16, g = (key >> 8) & 0xFF, b = key & 0xFF;
        unsigned slot = ((r + g) * (b + g) * (r + b)) % kSlots;
        while (slots_[slot] != 0 && entries_[slots_[slot] - 1].key != key)
            if (++slot == kSlots) slot = 0;
        return slot;
    }

    std::array<Entry, kMaxEntries> entries_;
    std::array<uint16_t, kSlots> slots_; // entry number + 1; 0 is empty
    int size_ = 0;
};

constexpr RGBQuad QuadOfKey(uint32_t key) { return Quad((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF); }

int MapFrequency(const SourceRows& src, const TargetRows& dst, Palette& pal) {
    auto hist = std::make_unique<ColourHistogram>();
    uint8_t maskR = 0xFF, maskG = 0xFF, maskB = 0xFF;
    while (!hist->Build(src, maskR, maskG, maskB)) {
        if (maskR < maskG) maskG = uint8_t(maskG << 1);
        else if (maskB < maskR) maskR = uint8_t(maskR << 1);
        else maskB = uint8_t(maskB << 1);
    }

    const int n = hist->Size();
    std::array<uint32_t, ColourHistogram::kMaxEntries> counts;
    std::array<int16_t, ColourHistogram::kMaxEntries> paletteOf;
    for (int e = 0; e < n; ++e) {
        counts[size_t(e)] = hist->At(e).count;
        paletteOf[size_t(e)] = -1;
    }

    std::fill(pal.begin(), pal.end(), kFillerGrey);
    const int chosen = std::min(n, 256);
    for (int i = 0; i < chosen; ++i) {
        int best = 0;
        for (int e = 1; e < n; ++e)
            if (counts[size_t(e)] > counts[size_t(best)]) best = e;
        pal[size_t(i)] = QuadOfKey(hist->At(best).key);
        paletteOf[size_t(best)] = int16_t(i);
        counts[size_t(best)] = 0;
    }

    // The colours that did not make it take their nearest chosen colour.
    for (int e = 0; e < n; ++e) {
        if (paletteOf[size_t(e)] >= 0) continue;
        RGBQuad c = QuadOfKey(hist->At(e).key);
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            int dr = c.red - pal[size_t(i)].red, dg = c.green - pal[size_t(i)].green,
                db = c.blue - pal[size_t(i)].blue;
            int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        paletteOf[size_t(e)] = int16_t(best);
    }

    uint32_t lastKey = 0xFFFFFFFFu;
    uint8_t lastIndex = 0;
    for (int m = 0; m < src.height; ++m) {
        const uint8_t* s = src.Row(m);
        uint8_t* d = dst.Row(m);
        for (int x = 0; x < src.width; ++x, s += 3) {
            uint32_t key = (uint32_t(s[2] & maskR) << 16) | (uint32_t(s[1] & maskG) << 8) | (s[0] & maskB);
            if (key != lastKey) {
                lastKey = key;
                lastIndex = uint8_t(paletteOf[size_t(hist->Find(key))]);
            }
            d[x] = lastIndex;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// cmMedianCut: boxes of cells on a 16 x 16 x 16 grid, split at the pixel median
// of their widest channel. Cell number = red4 * 256 + green4 * 16 + blue4.

constexpr int kCells = 4096;
constexpr int kChannelShift[3] = {8, 4, 0}; // red, green, blue within a cell number

inline int CellCoord(uint16_t cell, int shift) { return (cell >> shift) & 15; }

// Sorts cells by one coordinate. The order of cells with equal coordinates
// decides where a box is split, so this exact sort (not a stable one) is part
// of the result: a partition around the middle cell for 8 cells or more, an
// insertion sort that moves a cell past equal ones below that.
void SortCells(uint16_t* a, int n, int shift) {
    while (n >= 8) {
        const int pivot = CellCoord(a[n / 2], shift);
        int i = 0, j = n - 1;
        for (;;) {
            while (CellCoord(a[i], shift) < pivot) ++i;
            while (CellCoord(a[j], shift) > pivot) --j;
            if (i >= j) break;
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
        // a[0, i) is at or below the pivot, a[i, n) at or above it; both are
        // non-empty. The smaller side recurses, the larger one loops.
        if (i < n / 2) {
            SortCells(a, i, shift);
            a += i;
            n -= i;
        } else {
            SortCells(a + i, n - i, shift);
            n = i;
        }
    }
    for (int i = 1; i < n; ++i) {
        const uint16_t cell = a[i];
        const int key = CellCoord(cell, shift);
        int j = i;
        for (; j > 0 && CellCoord(a[j - 1], shift) >= key; --j) a[j] = a[j - 1];
        a[j] = cell;
    }
}

struct Box {
    int lower[3];  // in colour units 0..255
    int extent[3];
    int first;     // into the cell list
    int cells;
    uint64_t pixels;
};

int MapMedianCut(const SourceRows& src, const TargetRows& dst, Palette& pal) {
    const size_t w = size_t(src.width);
    std::vector<uint16_t> cellOf(w * size_t(src.height));
    std::array<uint32_t, kCells> count{};
    for (int m = 0; m < src.height; ++m) {
        const uint8_t* s = src.Row(m);
        uint16_t* c = cellOf.data() + size_t(m) * w;
        for (size_t x = 0; x < w; ++x, s += 3) {
            uint16_t cell = uint16_t(((s[2] & 0xF0) << 4) | (s[1] & 0xF0) | (s[0] >> 4));
            c[x] = cell;
            ++count[cell];
        }
    }

    std::array<uint16_t, kCells> list;
    int listed = 0;
    for (int cell = 0; cell < kCells; ++cell)
        if (count[size_t(cell)] != 0) list[size_t(listed++)] = uint16_t(cell);

    std::vector<Box> boxes;
    boxes.reserve(256);
    boxes.push_back({{0, 0, 0}, {255, 255, 255}, 0, listed, uint64_t(w) * uint64_t(src.height)});

    while (boxes.size() < 256) {
        int bi = -1, ch = 0, widest = -1;
        for (size_t k = 0; k < boxes.size(); ++k) {
            if (boxes[k].cells <= 1) continue;
            for (int c = 0; c < 3; ++c)
                if (boxes[k].extent[c] > widest) {
                    widest = boxes[k].extent[c];
                    bi = int(k);
                    ch = c;
                }
        }
        if (bi < 0) break;

        Box& old = boxes[size_t(bi)];
        const int shift = kChannelShift[ch];
        uint16_t* cells = list.data() + old.first;
        SortCells(cells, old.cells, shift);

        const uint64_t half = old.pixels / 2;
        uint64_t lowerPixels = count[cells[0]];
        int k = 1;
        while (k < old.cells - 1 && lowerPixels + count[cells[k]] <= half) lowerPixels += count[cells[k++]];

        Box upper = old;
        upper.first = old.first + k;
        upper.cells = old.cells - k;
        upper.pixels = old.pixels - lowerPixels;
        upper.lower[ch] = CellCoord(cells[k], shift) * 16;
        upper.extent[ch] = old.lower[ch] + old.extent[ch] - upper.lower[ch];

        old.extent[ch] = CellCoord(cells[k - 1], shift) * 16 - old.lower[ch];
        old.cells = k;
        old.pixels = lowerPixels;
        boxes.push_back(upper);
    }

    // Each box's colour is the plain average of its cells' upper corners; the
    // pixel counts chose the boxes, they do not weight the colour.
    std::array<uint8_t, kCells> indexOf{};
    std::fill(pal.begin(), pal.end(), Quad(0, 0, 0));
    for (size_t k = 0; k < boxes.size(); ++k) {
        const Box& b = boxes[k];
        unsigned sum[3] = {0, 0, 0};
        for (int i = 0; i < b.cells; ++i) {
            uint16_t cell = list[size_t(b.first + i)];
            indexOf[cell] = uint8_t(k);
            for (int c = 0; c < 3; ++c) sum[c] += unsigned(CellCoord(cell, kChannelShift[c]) * 16 + 15);
        }
        unsigned r = sum[0] / unsigned(b.cells), g = sum[1] / unsigned(b.cells), bl = sum[2] / unsigned(b.cells);
        // Cell 0 alone would show as a dark grey (15, 15, 15); it stands for black.
        pal[k] = (r <= 16 && g <= 16 && bl <= 16) ? Quad(0, 0, 0) : Quad(r, g, bl);
    }

    for (int m = 0; m < src.height; ++m) {
        const uint16_t* c = cellOf.data() + size_t(m) * w;
        uint8_t* d = dst.Row(m);
        for (size_t x = 0; x < w; ++x) d[x] = indexOf[c[x]];
    }
    return int(boxes.size());
}

} // namespace

MappedPicture MapTo8Bit(const TBitmap& source, ColorMapping method) {
    if (source.Empty()) throw EInvalidGraphic("Bitmap image is not valid");

    // A 24-bit source is shared, not copied; any other layout is converted once.
    TBitmap rgb(source);
    if (rgb.GetPixelFormat() != PixelFormat::pf24bit) rgb.SetPixelFormat(PixelFormat::pf24bit);
    const int w = rgb.Width(), h = rgb.Height();
    const SourceRows src{rgb.ConstBits(), size_t(rgb.Stride()), w, h};

    MappedPicture out{TBitmap(w, h, PixelFormat::pf8bit), 0};
    // The bottom image row starts the storage; the rows above follow it.
    const TargetRows dst{out.bitmap.ScanLine(h - 1), size_t(out.bitmap.Stride())};

    Palette pal(256);
    switch (method) {
    case cmMedianCut: out.colorsUsed = MapMedianCut(src, dst, pal); break;
    case cmCut784: out.colorsUsed = MapCut784(src, dst, pal); break;
    case cmCut666: out.colorsUsed = MapCut666(src, dst, pal); break;
    case cmTripel: out.colorsUsed = MapTripel(src, dst, pal); break;
    case cmGray: out.colorsUsed = MapGray(src, dst, pal); break;
    case cmFrequency:
    default: out.colorsUsed = MapFrequency(src, dst, pal); break;
    }
    out.bitmap.SetPalette(std::move(pal));
    return out;
}

} // namespace korbelt

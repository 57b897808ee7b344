/*
 * Turns a picture into palette indices. ReduceToPalette builds the palette for the chosen method,
 * scanning an octree first for the octree methods. It puts the transparent colour's entry in
 * front, picks a colour lookup and runs a dither engine row by row into an 8-bit writer.
 * ImportPicture copies a given bitmap or draws any other graphic onto a 24-bit one. It fills a
 * TGIFSubImage by copying an indexed picture's indices, by collecting exact colours for rdNone, or
 * by reducing through ReduceToPalette; ToBitmap turns indices back into an 8-bit bitmap.
 * RowProgress maps each pass's rows onto the handler's percentages.
 */
#include "ColorReduction.h"

#include "ColorLookups.h"
#include "ColorQuantizer.h"
#include "DitherEngines.h"
#include "GIFException.h"
#include "ReducedPicture.h"
#include "ReductionPalettes.h"
#include "RowAccess.h"
#include "platform/picture/Canvas.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <utility>

namespace korbelt::reduction {

namespace {

// Progress is reported only on rows that are a multiple of this.
constexpr int kRowsPerReport = 32;

// Running percentages of one stretch of rows, mapped into base..base+span.
class RowProgress {
public:
    // Holds a reference to the handler, which must outlive it; a height below 1 counts as 1 so the
    // division below never divides by zero.
    RowProgress(const ProgressHandler& handler, int height, int base, int span)
        : handler_(handler), height_(std::max(height, 1)), base_(base), span_(span) {}
    void BeforeRow(int row) const {
        // The product is taken in 64 bits before dividing: with base 50, span 50 and height 1000,
        // row 320 reports 50 + 16000 / 1000 = 66.
        if (handler_ && row % kRowsPerReport == 0)
            handler_(ProgressStage::Running, base_ + int(int64_t(row) * span_ / height_), "");
    }

private:
    const ProgressHandler& handler_;
    int height_, base_, span_;
};

// The transparent colour as blue, green, red bytes of a source row.
struct KeyColor {
    bool on = false;
    uint8_t red = 0, green = 0, blue = 0;
    // Source rows hold blue, green, red, hence bgr[2] is compared with red.
    bool Matches(const uint8_t* bgr) const { return bgr[2] == red && bgr[1] == green && bgr[0] == blue; }
};

// clNone and clDefault both mean no transparent colour; any other value goes through ColorToRGB
// before its channels are split.
KeyColor KeyOf(TColor transparent) {
    if (transparent == clNone || transparent == clDefault) return {};
    const TColor c = ColorToRGB(transparent);
    return {true, GetRValue(c), GetGValue(c), GetBValue(c)};
}

// The palette a method reduces to, without the transparent colour's entry, and
// how many of its entries the lookup may choose (octree slots beyond the
// leaves are black fillers no pixel maps to).
struct MethodPalette {
    TPaletteEntries entries;
    int usable = 0;
};

// The scan reports row + 1 after each finished row, so its percentages count rows done; the
// reserved byte of every averaged colour is set to zero.
TPaletteEntries OctreeColors(const TDIBReader& reader, int limit, const KeyColor& key, const RowProgress& progress) {
    TColorQuantizer quantizer(limit, 8);
    quantizer.ScanPicture(reader, key.on ? RGB(key.red, key.green, key.blue) : clNone,
                          [&](int row) { progress.BeforeRow(row + 1); });
    TPaletteEntries colors = quantizer.CollectColors();
    for (auto& c : colors) c.reserved = 0;
    return colors;
}

MethodPalette BuildPalette(ReductionMethod method, const TDIBReader& reader, const std::vector<RGBQuad>* custom,
                           int reductionBits, const KeyColor& key, const RowProgress& scanProgress) {
    MethodPalette p;
    switch (method) {
    case rdSystem20: p.entries = MakeSystemPalette(); break;
    case rdHalftone:
        p.entries = MakeHalftonePalette();
        // With a transparent colour one entry is dropped, leaving room for the transparent entry
        // put in front of the table.
        if (key.on) p.entries = DropOneEntry(std::move(p.entries));
        break;
    case rdSystemGray: p.entries = MakeFourGrayPalette(); break;
    case rdMonochrome: p.entries = MakeBlackWhitePalette(); break;
    case rdGrayScale:
        p.entries = MakeGrayPalette();
        // Drops the entry at TGrayScaleLookup::kDroppedLevel; ReduceToPalette builds that lookup
        // with key.on as well.
        if (key.on) p.entries.erase(p.entries.begin() + TGrayScaleLookup::kDroppedLevel);
        break;
    case rdWeb: p.entries = MakeWebPalette(); break;
    case rdOctree: {
        // For example, reductionBits 4 gives 16 entries; with a transparent colour the octree may
        // keep 15, and the key entry makes 16 again.
        const int count = 1 << std::clamp(reductionBits, 1, 8);
        // With a transparent colour the picture's colours leave it one slot, so
        // the table keeps the size the user chose.
        const int limit = std::max(count - (key.on ? 1 : 0), 1);
        p.entries = OctreeColors(reader, limit, key, scanProgress);
        // No leaves means every pixel was transparent: nothing will be looked
        // up, but the lookup must still count as usable.
        p.usable = std::max(int(p.entries.size()), 1);
        // Pads with black entries up to limit; returning here keeps usable at the leaf count,
        // which the assignment after the switch would replace with the padded size.
        p.entries.resize(size_t(limit), RGBQuad{});
        return p;
    }
    case rdOctreeSystem: {
        const auto& system = MakeSystemPalette();
        const int limit = 236 - (key.on ? 1 : 0);
        TPaletteEntries octree = OctreeColors(reader, limit, key, scanProgress);
        // Unused octree slots stay black: entry 0 is black already and wins every
        // tie, so no pixel is mapped to them.
        octree.resize(size_t(limit), RGBQuad{});
        // The octree colours sit between the first ten system entries and the remaining ones.
        p.entries.assign(system.begin(), system.begin() + 10);
        p.entries.insert(p.entries.end(), octree.begin(), octree.end());
        p.entries.insert(p.entries.end(), system.begin() + 10, system.end());
        break;
    }
    case rdCustom:
        // At most 256 entries are taken; a null pointer leaves the palette empty.
        if (custom) p.entries.assign(custom->begin(), custom->begin() + long(std::min<size_t>(custom->size(), 256)));
        // A full table of 256 loses one entry so that it and the transparent entry together still
        // number 256.
        if (key.on && p.entries.size() == 256) p.entries = DropOneEntry(std::move(p.entries));
        break;
    // Any other code leaves the palette empty with usable 0.
    default: break;
    }
    p.usable = int(p.entries.size());
    return p;
}

template <class Engine>
void DitherRows(const TDIBReader& reader, TDIBWriter& writer, Engine& engine, const KeyColor& key,
                const RowProgress& progress) {
    const auto width = unsigned(reader.Width());
    TRGBTriple chosen;
    for (int y = 0; y < reader.Height(); ++y) {
        progress.BeforeRow(y);
        const uint8_t* src = reader.RowAt(y);
        uint8_t* dst = writer.RowAt(y);
        if (!key.on) {
            // The engine decides the column order: the loop rereads CurrentColumn after each pixel
            // and stops once it leaves 0..width-1. A right-to-left row of width 4 visits 3, 2, 1,
            // 0; then -1 as unsigned exceeds width and ends the row.
            for (int x = engine.CurrentColumn; unsigned(x) < width; x = engine.CurrentColumn) {
                const uint8_t* p = src + 3 * x;
                dst[x] = engine.DitherPixel(p[2], p[1], p[0], chosen);
            }
        } else {
            // Entry 0 is the transparent colour; the method's palette follows it.
            for (int x = engine.CurrentColumn; unsigned(x) < width; x = engine.CurrentColumn) {
                const uint8_t* p = src + 3 * x;
                // Transparent pixels take entry 0, and SkipPixel moves the engine on without
                // spreading any error from them.
                if (key.Matches(p)) {
                    dst[x] = 0;
                    engine.SkipPixel();
                } else {
                    // The method's indices shift by one past the transparent entry.
                    dst[x] = uint8_t(engine.DitherPixel(p[2], p[1], p[0], chosen) + 1);
                }
            }
        }
        // Turns the scan direction and resets the engine's column for the next row.
        engine.NextRow();
    }
}

// Builds the lookup and the engine and runs them; false when the method or
// the dither code names none.
template <class Lookup>
bool RunEngine(Lookup& lookup, DitherMethod dither, const TDIBReader& reader, TDIBWriter& writer, const KeyColor& key,
               const RowProgress& progress) {
    if (lookup.ColorCount == 0) return false;
    return WithDitherEngine(dither, reader.Width(), lookup,
                            [&](auto& engine) { DitherRows(reader, writer, engine, key, progress); });
}

} // namespace

TReducedPicture ReduceToPalette(const TBitmap& source, ReductionMethod method, DitherMethod dither,
                                const std::vector<RGBQuad>* customPalette, int reductionBits,
                                const ReduceOptions& options) {
    TReducedPicture result;
    // rdNone returns a 24-bit copy of the source without any reduction.
    if (method == rdNone) {
        result.bitmap = source;
        result.bitmap.SetPixelFormat(PixelFormat::pf24bit);
        return result;
    }
    // Unknown method or dither codes give an empty result rather than throwing.
    if (method > rdCustom) return result;
    if (unsigned(dither) > dtBurkes) return result;

    const KeyColor key = KeyOf(options.transparentColor);
    const TDIBReader reader(source);
    // Said before any octree scan, so a picture without pixels fails the same
    // way whatever the method (the writer would say it only for some).
    if (reader.Width() == 0 || reader.Height() == 0) throw GIFException("Invalid image dimensions");
    const bool scans = method == rdOctree || method == rdOctreeSystem;
    // An octree method spends about half its time scanning, half dithering.
    const RowProgress scanProgress(options.progress, reader.Height(), 0, 50);
    // Without an octree scan the dither alone covers 0 to 100.
    const RowProgress ditherProgress(options.progress, reader.Height(), scans ? 50 : 0, scans ? 50 : 100);

    const MethodPalette palette = BuildPalette(method, reader, customPalette, reductionBits, key, scanProgress);
    std::vector<RGBQuad> table;
    // The transparent entry goes first, in RGBQuad's blue, green, red, reserved order, so its
    // index is 0.
    if (key.on) table.push_back({key.blue, key.green, key.red, 0});
    table.insert(table.end(), palette.entries.begin(), palette.entries.end());

    bool done = false;
    // The writer is made only for a usable lookup: the empty result needs none.
    const auto run = [&](auto& lookup) {
        if (lookup.ColorCount == 0) return;
        TDIBWriter writer(PixelFormat::pf8bit, reader.Width(), reader.Height(), table);
        done = RunEngine(lookup, dither, reader, writer, key, ditherProgress);
        // The writer's bitmap is taken only when an engine ran.
        if (done) result.bitmap = writer.Release();
    };
    // Monochrome, gray scale and web use their own lookups; every other method searches the built
    // palette's first usable entries with TFastColorLookup.
    switch (method) {
    case rdMonochrome: {
        TMonochromeLookup lookup;
        run(lookup);
        break;
    }
    case rdGrayScale: {
        TGrayScaleLookup lookup(key.on);
        run(lookup);
        break;
    }
    case rdWeb: {
        TNetscapeColorLookup lookup;
        run(lookup);
        break;
    }
    default: {
        TFastColorLookup lookup(palette.entries, palette.usable);
        run(lookup);
        break;
    }
    }
    // paletteCount is the whole table, transparent entry included, and is set only on success.
    if (done) result.paletteCount = int(table.size());
    return result;
}

TBitmap ReduceColorDepth(const TBitmap& source, ReductionMethod method, DitherMethod dither,
                         const std::vector<RGBQuad>* customPalette, int reductionBits, const ReduceOptions& options) {
    return ReduceToPalette(source, method, dither, customPalette, reductionBits, options).bitmap;
}

namespace {

// The distinct colours of a 24-bit picture, in the order they are met. The
// last eight colours met are looked at first, starting from the last one.
class ColorCollector {
public:
    explicit ColorCollector(std::vector<RGBQuad>& map) : map_(map) {}
    uint8_t IndexOf(uint8_t red, uint8_t green, uint8_t blue) {
        const uint32_t key = uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
        // Walks the ring backwards from the most recent slot: with last_ at 2 the order is 2, 1,
        // 0, 7, 6, 5, 4, 3. A hit becomes last_, so the next search starts there; unused slots
        // hold 0xFFFFFFFF, which no 24-bit key equals.
        for (int i = 0, slot = last_; i < kRing; ++i, slot = (slot + kRing - 1) % kRing)
            if (ring_[slot].key == key) {
                last_ = slot;
                return ring_[slot].index;
            }
        int index = -1;
        // A miss searches the whole map, so a colour met before, or the transparent entry put
        // first, keeps its index.
        for (size_t i = 0; i < map_.size(); ++i)
            if (map_[i].red == red && map_[i].green == green && map_[i].blue == blue) {
                index = int(i);
                break;
            }
        if (index < 0) {
            // A 257th distinct colour cannot be indexed in a byte, so it throws.
            if (map_.size() >= 256) throw GIFException("Color table overflow");
            map_.push_back({blue, green, red, 0});
            index = int(map_.size()) - 1;
        }
        // The colour takes the slot after last_, overwriting the oldest of the eight.
        last_ = (last_ + 1) % kRing;
        ring_[last_] = {key, uint8_t(index)};
        return uint8_t(index);
    }

private:
    static constexpr int kRing = 8;
    struct Recent {
        uint32_t key = 0xFFFFFFFFu; // no colour
        uint8_t index = 0;
    };
    std::vector<RGBQuad>& map_;
    Recent ring_[kRing];
    int last_ = 0;
};

// The graphic is drawn over white, so any area it leaves uncovered comes out white.
TBitmap DrawnOnBitmap(const TGraphic& picture) {
    TBitmap bitmap(picture.Width(), picture.Height(), PixelFormat::pf24bit);
    TBitmapCanvas canvas(bitmap);
    canvas.BrushColor = clWhite;
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    canvas.Draw(0, 0, picture);
    return bitmap;
}

// A null progress skips reporting.
void ReadIndices(const TBitmap& bitmap, TGIFSubImage& image, const RowProgress* progress) {
    const int width = image.width, bits = bitmap.BitsPerPixel();
    for (int y = 0; y < image.height; ++y) {
        if (progress) progress->BeforeRow(y);
        const uint8_t* row = bitmap.ConstScanLine(y);
        uint8_t* out = image.indices.data() + size_t(y) * size_t(width);
        if (bits == 8) {
            std::memcpy(out, row, size_t(width));
        } else if (bits == 4) {
            // Two pixels a byte, high nibble first: x 3 reads the low nibble of row[1].
            for (int x = 0; x < width; ++x) out[x] = uint8_t((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
        } else {
            // Eight pixels a byte, most significant bit first: x 10 reads bit 5 of row[1]. Any
            // depth other than 8 or 4 is read this way.
            for (int x = 0; x < width; ++x) out[x] = uint8_t((row[x >> 3] >> (7 - (x & 7))) & 1);
        }
    }
}

} // namespace

TGIFSubImage ImportPicture(const TGraphic& picture, const ReductionSettings& settings, const ReduceOptions& options) {
    const ProgressHandler& progress = options.progress;
    if (progress) progress(ProgressStage::Starting, 0, "Converting...");
    try {
        TGIFSubImage image;
        // A bitmap is copied as it is, in whatever pixel format it has; any other graphic is drawn
        // onto a 24-bit one.
        const auto* given = dynamic_cast<const TBitmap*>(&picture);
        TBitmap bitmap = given ? *given : DrawnOnBitmap(picture);
        // An empty bitmap counts as 0 by 0, so the checks below throw.
        image.width = bitmap.Empty() ? 0 : bitmap.Width();
        image.height = bitmap.Empty() ? 0 : bitmap.Height();
        const PixelFormat format = bitmap.GetPixelFormat();
        const bool indexed =
            format == PixelFormat::pf1bit || format == PixelFormat::pf4bit || format == PixelFormat::pf8bit;
        const RowProgress rows(progress, image.height, 0, 100);
        // Indexed pictures keep their indices and at most 256 palette entries; the transparent
        // colour plays no part for them.
        if (indexed) {
            if (image.width == 0 || image.height == 0) throw GIFException("Invalid image dimensions");
            image.indices.resize(size_t(image.width) * size_t(image.height));
            ReadIndices(bitmap, image, &rows);
            const auto& palette = bitmap.Palette();
            image.colorMap.assign(palette.begin(), palette.begin() + long(std::min<size_t>(palette.size(), 256)));
        } else if (settings.method == rdNone) {
            const TDIBReader reader(bitmap);
            if (reader.Width() == 0 || reader.Height() == 0) throw GIFException("Invalid image dimensions");
            image.indices.resize(size_t(image.width) * size_t(image.height));
            const KeyColor key = KeyOf(options.transparentColor);
            // The transparent colour, if any, takes index 0 before any pixel is seen, and pixels
            // of that colour find it there.
            if (key.on) image.colorMap.push_back({key.blue, key.green, key.red, 0});
            ColorCollector collector(image.colorMap);
            for (int y = 0; y < reader.Height(); ++y) {
                rows.BeforeRow(y);
                const uint8_t* p = reader.RowAt(y);
                uint8_t* out = image.indices.data() + size_t(y) * size_t(image.width);
                for (int x = 0; x < reader.Width(); ++x, p += 3) out[x] = collector.IndexOf(p[2], p[1], p[0]);
            }
        } else {
            // The reduction reports its own percentages; copying its indices is
            // quick and adds none, so the bar does not run twice.
            const TReducedPicture reduced = ReduceToPalette(bitmap, settings.method, settings.dither, nullptr,
                                                            settings.reductionBits, options);
            // An empty bitmap means an unknown method or dither code, or a lookup with no colours.
            if (reduced.bitmap.Empty()) throw GIFException("No palette to reduce the picture to");
            image.indices.resize(size_t(image.width) * size_t(image.height));
            ReadIndices(reduced.bitmap, image, nullptr);
            const auto& palette = reduced.bitmap.Palette();
            // Only the first paletteCount entries are kept, so the colour map is the built table.
            image.colorMap.assign(palette.begin(), palette.begin() + reduced.paletteCount);
        }
        if (progress) progress(ProgressStage::Ending, 100, "");
        return image;
    } catch (...) {
        if (progress) progress(ProgressStage::Ending, 0, "");
        throw;
    }
}

TBitmap TGIFSubImage::ToBitmap() const {
    // The indices must exactly fill width by height.
    if (width <= 0 || height <= 0 || indices.size() != size_t(width) * size_t(height))
        throw GIFException("Invalid image dimensions");
    const int count = int(colorMap.size());
    TBitmap bitmap(width, height, PixelFormat::pf8bit);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = indices.data() + size_t(y) * size_t(width);
        // Each index must name a colour-map entry. With 256 entries every byte does, so the row
        // scan is skipped; an empty colour map rejects every pixel.
        if (count < 256 && *std::max_element(in, in + width) >= count) throw GIFException("Invalid color index");
        std::memcpy(bitmap.ScanLine(y), in, size_t(width));
    }
    std::vector<RGBQuad> palette(colorMap);
    // Reserved bytes are cleared in the copy; colorMap itself is left as it is.
    for (auto& q : palette) q.reserved = 0;
    bitmap.SetPalette(std::move(palette));
    return bitmap;
}

} // namespace korbelt::reduction

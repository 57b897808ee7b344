/*
 * TBitmap keeps its pixels in a Storage block held through a shared pointer, so copies share
 * pixels until Detach duplicates the block before a write. Pixel access goes through ReadRowBGRA
 * and WriteRowBGRA, which convert between 32-bit BGRA and the stored 1, 4, 8, 16, 24 or 32-bit
 * layout. Indexed layouts use the palette and a nearest-index cache that is built the first time a
 * colour is written. A device-format bitmap can adopt a decoder's 8-bit top-down indices, and
 * Materialize turns that into 32-bit storage on the first raw-row, bits or stride request or row
 * write. Sizes are checked against a process-wide byte ceiling before memory is taken, and byte
 * and clipboard loading and saving go through the BMP reader and writer.
 */
#include "Bitmap.h"

#include "BmpFormat.h"
#include "Canvas.h"
#include "Palettes.h"
#include "../Errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korbelt {

namespace {
const std::vector<RGBQuad> kNoPalette;

// Packs blue into the low byte and alpha into the high byte, so Bgra(0x10, 0x20, 0x30) gives
// 0xFF302010.
inline uint32_t Bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
    return b | (g << 8) | (r << 16) | (uint32_t(a) << 24);
}
// The palette entry's reserved byte is ignored, so palette colours always read as opaque.
inline uint32_t QuadToBgra(RGBQuad q) { return Bgra(q.blue, q.green, q.red); }
// Both expanders repeat the top bits into the freed low bits, so full scale maps to 255:
// Expand5(31) = 248 | 7 = 255, Expand6(63) = 252 | 3 = 255, and 0 stays 0.
inline uint8_t Expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
inline uint8_t Expand6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }
} // namespace

struct TBitmap::Storage {
    int width = 0, height = 0, bits = 32, stride = 0;
    // Bottom row first, as the device-independent layout has it. Indices kept for
    // a device bitmap are never handed out raw, so they stay top-down and unpadded,
    // exactly as a decoder writes them.
    bool topDown = false;
    PixelBuffer pixels;
    std::vector<RGBQuad> palette;
    // Copying a Storage in Detach copies this pointer, so the copies share one cache until
    // SetPalette resets it on the detached block.
    std::shared_ptr<NearestIndexCache> nearest; // built on the first write of a colour into an indexed layout

    // The size check runs before the allocation, so an oversized request throws without calling
    // calloc; an allocation failure is rethrown with the dimensions in the message.
    Storage(int w, int h, int b) : width(w), height(h), bits(b), stride(RowStride(w, b)) {
        CheckPictureSize(w, h, size_t(b));
        size_t bytes = size_t(stride) * size_t(h);
        try {
            pixels = PixelBuffer(bytes);
        } catch (const EOutOfMemory&) {
            throw EOutOfMemory(Format("Not enough memory for a picture of %d x %d pixels", w, h));
        }
    }
    // Indices handed over by a decoder: top-down rows of `width` bytes, adopted without a copy.
    Storage(int w, int h, PixelBuffer indices)
        : width(w), height(h), bits(8), stride(w), topDown(true), pixels(std::move(indices)) {}
    // Callers always count y from the top. In bottom-up storage with height 10, y = 0 is at offset
    // 9 * stride, while index storage from a decoder keeps y = 0 at offset 0.
    size_t RowOffset(int y) const { return size_t(topDown ? y : height - 1 - y) * size_t(stride); }
    uint8_t* Row(int y) { return pixels.data() + RowOffset(y); }
    const uint8_t* Row(int y) const { return pixels.data() + RowOffset(y); }
    // The cache is built from the palette as it is at first use, so any palette change must reset
    // `nearest`.
    NearestIndexCache& Nearest() {
        if (!nearest) nearest = std::make_shared<NearestIndexCache>(palette);
        return *nearest;
    }
};

// The ceiling applies to every bitmap in the process: 1 << 30 bytes until SetMaxPixelBytes changes
// it.
static size_t maxPixelBytes = size_t(1) << 30;

// A size of zero leaves data_ null. calloc zero-fills, so fresh pixels are index 0 or black, and
// the packing loops below can OR bits into them.
PixelBuffer::PixelBuffer(size_t size) : size_(size) {
    if (size == 0) return;
    data_ = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!data_) throw EOutOfMemory("Not enough memory");
}

// malloc suffices here because memcpy overwrites every byte.
PixelBuffer::PixelBuffer(const PixelBuffer& other) : size_(other.size_) {
    if (size_ == 0) return;
    data_ = static_cast<uint8_t*>(std::malloc(size_));
    if (!data_) throw EOutOfMemory("Not enough memory");
    std::memcpy(data_, other.data_, size_);
}

// free on null does nothing, so empty and moved-from buffers destroy without a check.
PixelBuffer::~PixelBuffer() { std::free(data_); }

void TBitmap::SetMaxPixelBytes(size_t bytes) { maxPixelBytes = bytes; }

// Negative sizes are refused, and the padded row size times the height is compared in size_t. For
// example, 65535 x 65535 at 32 bits needs 262140 bytes a row, about 17 GB in all, far past the 1
// GiB default.
void TBitmap::CheckPictureSize(int width, int height, size_t bitsPerPixel) {
    if (width < 0 || height < 0 ||
        size_t(RowStride(width, int(bitsPerPixel))) * size_t(height) > maxPixelBytes)
        throw EOutOfMemory(Format("Not enough memory for a picture of %d x %d pixels", width, height));
}

// pf15bit and pf16bit share 16-bit storage, and the row readers and writers tell them apart
// through format_. pfDevice, pf32bit and any other value fall to 32.
int StorageBits(PixelFormat pf) {
    switch (pf) {
    case PixelFormat::pf1bit: return 1;
    case PixelFormat::pf4bit: return 4;
    case PixelFormat::pf8bit: return 8;
    case PixelFormat::pf15bit:
    case PixelFormat::pf16bit: return 16;
    case PixelFormat::pf24bit: return 24;
    default: return 32;
    }
}

// Any depth other than 1 or 4 gets the 256-entry halftone palette.
static const std::vector<RGBQuad>& DefaultPaletteFor(int bits) {
    if (bits == 1) return PaletteMono();
    if (bits == 4) return Palette16();
    return HalftonePalette256();
}

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height, PixelFormat pf) : format_(pf) { SetSize(width, height); }
// Only the shared pointer is copied, so both bitmaps use one pixel block until either writes.
TBitmap::TBitmap(const TBitmap& o)
    : TGraphic(), data_(o.data_), format_(o.format_), transparent_(o.transparent_), alpha_(o.alpha_),
      transparentColor_(o.transparentColor_) {}
TBitmap& TBitmap::operator=(const TBitmap& o) {
    if (this != &o) {
        data_ = o.data_;
        format_ = o.format_;
        transparent_ = o.transparent_;
        alpha_ = o.alpha_;
        transparentColor_ = o.transparentColor_;
        Changed();
    }
    return *this;
}
TBitmap::~TBitmap() = default;

bool TBitmap::Empty() const { return !data_ || data_->width == 0 || data_->height == 0; }
int TBitmap::Width() const { return data_ ? data_->width : 0; }
int TBitmap::Height() const { return data_ ? data_->height : 0; }

void TBitmap::RequireImage() const {
    if (Empty()) throw EInvalidGraphic("Bitmap image is not valid");
}

// A use count above 1 means another bitmap holds the block. Copying Storage duplicates the bytes
// through PixelBuffer's copy constructor, so later writes stay private.
void TBitmap::Detach() {
    if (data_ && data_.use_count() > 1) {
        auto copy = std::make_shared<Storage>(*data_);
        data_ = std::move(copy);
    }
}

bool TBitmap::IsIndexedStorage() const { return data_ && data_->bits <= 8; }

// Only a device bitmap whose storage is narrower than 32 bits is converted. Each row goes through
// ReadRowBGRA into fresh bottom-up storage, and other bitmaps still holding the old block keep it
// unchanged.
void TBitmap::Materialize() {
    if (format_ != PixelFormat::pfDevice || !data_ || data_->bits == 32) return;
    auto fresh = std::make_shared<Storage>(data_->width, data_->height, 32);
    for (int y = 0; y < data_->height; ++y)
        ReadRowBGRA(y, 0, data_->width, reinterpret_cast<uint32_t*>(fresh->Row(y)));
    data_ = std::move(fresh);
}

// Negative sizes clamp to 0. The early return needs existing storage, so TBitmap(0, 0) still
// allocates a Storage. The overlapping top-left region is copied byte by byte, keeping depth and
// palette; for example, 10 pixels at 4 bits copy (40 + 7) / 8 = 5 bytes, and new area stays zero.
void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height() && data_) return;
    int bits = data_ ? data_->bits : StorageBits(format_);
    auto fresh = std::make_shared<Storage>(width, height, bits);
    fresh->palette = data_ ? data_->palette
                           : (bits <= 8 ? DefaultPaletteFor(bits) : std::vector<RGBQuad>{});
    if (data_) {
        int rows = std::min(height, data_->height);
        int bytes = (std::min(width, data_->width) * bits + 7) / 8;
        for (int y = 0; y < rows; ++y) std::memcpy(fresh->Row(y), data_->Row(y), size_t(bytes));
    }
    data_ = std::move(fresh);
    Changed();
}

// Only this bitmap's reference is dropped; copies that share the block keep it.
void TBitmap::Clear() {
    data_.reset();
    Changed();
}

void TBitmap::SetPixelFormat(PixelFormat pf) {
    // An unchanged format returns at once, except a device bitmap still holding indices, which
    // falls through to be converted to 32-bit storage.
    if (pf == format_ && !(pf == PixelFormat::pfDevice && IsIndexedStorage())) return;
    if (pf == PixelFormat::pfCustom) throw EInvalidGraphicOperation("Unsupported pixel format");
    // An empty bitmap has no pixels to convert, so only the storage depth and the default palette
    // change.
    if (Empty()) {
        format_ = pf;
        int bits = StorageBits(pf);
        if (data_) {
            data_ = std::make_shared<Storage>(data_->width, data_->height, bits);
            if (bits <= 8) data_->palette = DefaultPaletteFor(bits);
        }
        Changed();
        return;
    }
    const Storage& src = *data_;
    int bits = StorageBits(pf);
    auto dst = std::make_shared<Storage>(src.width, src.height, bits);
    const int w = src.width;
    // Indices are kept when both layouts are indexed and the palette fits. For example, an 8-bit
    // picture with 12 entries moves to 4 bits exactly, but one with 20 entries goes through colour
    // matching.
    bool keepIndices = src.bits <= 8 && bits <= 8 && src.palette.size() <= (size_t(1) << bits);
    if (keepIndices) {
        // An indexed picture whose palette fits keeps its colours and indices exactly.
        dst->palette = src.palette;
        std::vector<uint8_t> idx(static_cast<size_t>(w));
        for (int y = 0; y < src.height; ++y) {
            const uint8_t* s = src.Row(y);
            // In 4-bit rows an even x is the high nibble; in 1-bit rows the leftmost pixel is the
            // top bit.
            for (int x = 0; x < w; ++x)
                idx[x] = src.bits == 8   ? s[x]
                         : src.bits == 4 ? uint8_t((s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F)
                                         : uint8_t((s[x >> 3] >> (7 - (x & 7))) & 1);
            uint8_t* d = dst->Row(y);
            // The OR-packing in the narrower layouts relies on dst starting zero-filled.
            if (bits == 8) std::memcpy(d, idx.data(), size_t(w));
            else if (bits == 4)
                for (int x = 0; x < w; ++x) d[x >> 1] |= uint8_t(idx[x] << ((x & 1) ? 0 : 4));
            else
                for (int x = 0; x < w; ++x) d[x >> 3] |= uint8_t((idx[x] & 1) << (7 - (x & 7)));
        }
    } else {
        // The colour route writes through a temporary TBitmap that owns dst, so WriteRowBGRA
        // matches each colour to the default palette or packs it into 16 or 24 bits.
        if (bits <= 8) dst->palette = DefaultPaletteFor(bits);
        std::vector<uint32_t> row(static_cast<size_t>(w));
        TBitmap target;
        target.data_ = std::move(dst);
        target.format_ = pf;
        // Alpha survives only into 32-bit storage; the non-alpha 32-bit writer would otherwise
        // clear the top byte.
        target.alpha_ = alpha_ && bits == 32;
        for (int y = 0; y < src.height; ++y) {
            ReadRowBGRA(y, 0, w, row.data());
            target.WriteRowBGRA(y, 0, w, row.data());
        }
        dst = std::move(target.data_);
    }
    data_ = std::move(dst);
    format_ = pf;
    // Layouts narrower than 32 bits cannot carry alpha, so the flag is dropped.
    if (bits != 32) alpha_ = false;
    Changed();
}

void TBitmap::SetMonochrome(bool on) {
    if (on == Monochrome()) return;
    // Switching monochrome off returns to the device format, not to the earlier format.
    SetPixelFormat(on ? PixelFormat::pf1bit : PixelFormat::pfDevice);
}

const std::vector<RGBQuad>& TBitmap::Palette() const {
    return HasPalette() ? data_->palette : kNoPalette;
}

bool TBitmap::HasPalette() const {
    // A device bitmap stored as indices hides its palette, so Palette() returns an empty list for
    // it, while IndexPalette still exposes the entries.
    return data_ && data_->bits <= 8 && format_ != PixelFormat::pfDevice;
}

std::vector<RGBQuad> TBitmap::PaletteEntries() const { return Palette(); }

void TBitmap::SetPalette(std::vector<RGBQuad> entries) {
    // A bitmap without storage gets a 0 x 0 block to hold the palette. Entries past 256 are
    // dropped, and the nearest cache is reset because it was built for the old entries.
    if (!data_) data_ = std::make_shared<Storage>(0, 0, StorageBits(format_));
    Detach();
    if (entries.size() > 256) entries.resize(256);
    data_->palette = std::move(entries);
    data_->nearest.reset();
    Changed();
}

TColor TBitmap::TransparentColor() const {
    if (transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clNone;
    // With clDefault the bottom-left pixel is used: x 0 and y Height() - 1, since y 0 is the top
    // row. An empty bitmap yields clNone.
    return Pixel(0, Height() - 1);
}

uint8_t* TBitmap::ScanLine(int row) {
    RequireImage();
    if (row < 0 || row >= data_->height) throw EInvalidGraphicOperation("Scan line index out of range");
    // Materialize runs before Detach, so the returned pointer always lies in unshared storage of
    // the advertised layout.
    Materialize();
    Detach();
    return data_->Row(row);
}

const uint8_t* TBitmap::ConstScanLine(int row) const {
    RequireImage();
    if (row < 0 || row >= data_->height) throw EInvalidGraphicOperation("Scan line index out of range");
    // Even a const read converts a device bitmap's index storage to 32 bits, so stride and bits
    // stay consistent with BitsPerPixel.
    const_cast<TBitmap*>(this)->Materialize();
    return data_->Row(row);
}

int TBitmap::Stride() const {
    if (!data_) return 0;
    const_cast<TBitmap*>(this)->Materialize();
    return data_->stride;
}
int TBitmap::BitsPerPixel() const {
    // The device format reports 32 regardless of current storage, matching what raw access
    // produces after Materialize.
    return format_ == PixelFormat::pfDevice ? 32 : StorageBits(format_);
}
const uint8_t* TBitmap::ConstBits() const {
    if (!data_) return nullptr;
    const_cast<TBitmap*>(this)->Materialize();
    return data_->pixels.data();
}
size_t TBitmap::PixelBytes() const { return data_ ? data_->pixels.size() : 0; }
bool TBitmap::SharesPixelsWith(const TBitmap& other) const { return data_ && data_ == other.data_; }

TBitmap TBitmap::DeviceFromIndexed(int width, int height, PixelBuffer topDownIndices, std::vector<RGBQuad> palette) {
    TBitmap b;
    b.format_ = PixelFormat::pfDevice;
    // The size is checked at 8 bits, and the buffer must hold at least width * height bytes before
    // it is adopted as unpadded top-down rows.
    CheckPictureSize(width, height, 8);
    if (topDownIndices.size() < size_t(width) * size_t(height))
        throw EInvalidGraphicOperation("Bitmap image is not valid");
    auto s = std::make_shared<Storage>(width, height, std::move(topDownIndices));
    if (palette.size() > 256) palette.resize(256);
    s->palette = std::move(palette);
    b.data_ = std::move(s);
    return b;
}

void TBitmap::ReadRowIndices(int y, int x0, int count, uint8_t* out) const {
    RequireImage();
    if (!IsIndexedStorage()) throw EInvalidGraphicOperation("Bitmap is not stored as indices");
    // Bounds are checked here, unlike ReadRowBGRA, and nothing is materialised, so a decoded frame
    // stays one byte per pixel.
    if (y < 0 || y >= data_->height || x0 < 0 || count < 0 || x0 + count > data_->width)
        throw EInvalidGraphicOperation("Scan line index out of range");
    const Storage& s = *data_;
    const uint8_t* r = s.Row(y);
    switch (s.bits) {
    case 1:
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            out[i] = uint8_t((r[x >> 3] >> (7 - (x & 7))) & 1);
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            out[i] = uint8_t((r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
        }
        break;
    default: std::memcpy(out, r + x0, size_t(count)); break;
    }
}

const std::vector<RGBQuad>& TBitmap::IndexPalette() const {
    static const std::vector<RGBQuad> none;
    return IsIndexedStorage() ? data_->palette : none;
}

// No bounds are checked here; callers keep y, x0 and count inside the picture.
void TBitmap::ReadRowBGRA(int y, int x0, int count, uint32_t* out) const {
    RequireImage();
    const Storage& s = *data_;
    const uint8_t* r = s.Row(y);
    const auto& pal = s.palette;
    // An index beyond the palette reads as opaque black.
    auto idx = [&](unsigned i) { return i < pal.size() ? QuadToBgra(pal[i]) : Bgra(0, 0, 0); };
    switch (s.bits) {
    case 1:
        for (int i = 0; i < count; ++i) {
            int x = x0 + i;
            out[i] = idx((r[x >> 3] >> (7 - (x & 7))) & 1);
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            int x = x0 + i;
            out[i] = idx((r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
        }
        break;
    case 8: {
        // A run of 64 or more pixels is converted through a 256-entry table built once per call.
        if (count < 64) { // a few pixels: not worth a table
            for (int i = 0; i < count; ++i) out[i] = idx(r[x0 + i]);
            break;
        }
        uint32_t lut[256];
        for (unsigned i = 0; i < 256; ++i) lut[i] = idx(i);
        for (int i = 0; i < count; ++i) out[i] = lut[r[x0 + i]];
        break;
    }
    case 16:
        for (int i = 0; i < count; ++i) {
            unsigned v = r[2 * (x0 + i)] | (r[2 * (x0 + i) + 1] << 8);
            // pf16bit is read as 5-6-5 and pf15bit as 5-5-5, with red in the high bits.
            out[i] = format_ == PixelFormat::pf16bit
                         ? Bgra(Expand5(v & 31), Expand6((v >> 5) & 63), Expand5(v >> 11))
                         : Bgra(Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31));
        }
        break;
    case 24:
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = r + 3 * (x0 + i);
            out[i] = Bgra(p[0], p[1], p[2]);
        }
        break;
    default:
        // 32-bit rows are copied as stored, and the top byte is forced to 255 unless alpha is
        // defined.
        std::memcpy(out, r + 4 * size_t(x0), size_t(count) * 4);
        if (!alpha_)
            for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
        break;
    }
}

void TBitmap::WriteRowBGRA(int y, int x0, int count, const uint32_t* in) {
    RequireImage();
    // Materialize and Detach come first, so the write lands in unshared storage and never in a
    // device bitmap's index buffer.
    Materialize();
    Detach();
    Storage& s = *data_;
    uint8_t* r = s.Row(y);
    switch (s.bits) {
    case 1: {
        auto& near = s.Nearest();
        for (int i = 0; i < count; ++i) {
            int x = x0 + i;
            uint8_t bit = uint8_t(0x80 >> (x & 7));
            // For 1-bit storage only the low bit of the nearest index is used, written most
            // significant bit first within each byte.
            if (near.Lookup(in[i]) & 1) r[x >> 3] |= bit;
            else r[x >> 3] &= uint8_t(~bit);
        }
        break;
    }
    case 4: {
        auto& near = s.Nearest();
        for (int i = 0; i < count; ++i) {
            int x = x0 + i;
            uint8_t v = near.Lookup(in[i]) & 0x0F;
            r[x >> 1] = (x & 1) ? uint8_t((r[x >> 1] & 0xF0) | v) : uint8_t((r[x >> 1] & 0x0F) | (v << 4));
        }
        break;
    }
    case 8: {
        auto& near = s.Nearest();
        for (int i = 0; i < count; ++i) r[x0 + i] = near.Lookup(in[i]);
        break;
    }
    case 16:
        for (int i = 0; i < count; ++i) {
            uint32_t c = in[i];
            unsigned b = c & 0xFF, g = (c >> 8) & 0xFF, rr = (c >> 16) & 0xFF;
            // For example, white 0xFFFFFF becomes (31 << 11) | (63 << 5) | 31 = 0xFFFF in 5-6-5,
            // and 0x7FFF in 5-5-5.
            unsigned v = format_ == PixelFormat::pf16bit ? ((rr >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                                         : ((rr >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            r[2 * (x0 + i)] = uint8_t(v);
            r[2 * (x0 + i) + 1] = uint8_t(v >> 8);
        }
        break;
    case 24:
        for (int i = 0; i < count; ++i) {
            uint8_t* p = r + 3 * (x0 + i);
            p[0] = uint8_t(in[i]);
            p[1] = uint8_t(in[i] >> 8);
            p[2] = uint8_t(in[i] >> 16);
        }
        break;
    default:
        // Without alpha the top byte is stored as 0; ReadRowBGRA turns it back to 255.
        if (alpha_) std::memcpy(r + 4 * size_t(x0), in, size_t(count) * 4);
        else
            for (int i = 0; i < count; ++i)
                reinterpret_cast<uint32_t*>(r)[x0 + i] = in[i] & 0x00FFFFFFu;
        break;
    }
}

TColor TBitmap::Pixel(int x, int y) const {
    // Out-of-range coordinates and empty bitmaps give clNone instead of throwing.
    if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return clNone;
    uint32_t v;
    ReadRowBGRA(y, x, 1, &v);
    return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

void TBitmap::SetPixel(int x, int y, TColor c) {
    // clNone is ignored. Other colours are resolved through ColorToRGB and written as one pixel,
    // which may materialise and unshare the storage.
    if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height() || c == clNone) return;
    c = ColorToRGB(c);
    uint32_t v = Bgra(GetBValue(c), GetGValue(c), GetRValue(c));
    WriteRowBGRA(y, x, 1, &v);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    if (Empty()) return;
    // A transparent bitmap passes its transparent colour to the canvas, otherwise clNone.
    canvas.StretchDrawBitmap(rect, *this, transparent_ ? TransparentColor() : clNone);
}

void TBitmap::Assign(const TGraphic* source) {
    // A TBitmap source is assigned directly, so the pixels are shared, not copied; a null source
    // clears this bitmap.
    if (auto b = dynamic_cast<const TBitmap*>(source)) {
        *this = *b;
        return;
    }
    if (source == nullptr) {
        Clear();
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::LoadFromBytes(const uint8_t* data, size_t size) {
    *this = ReadBmp(data, size);
}

void TBitmap::SaveToBytes(std::vector<uint8_t>& out) const {
    RequireImage();
    // An empty bitmap throws before any BMP bytes are written.
    out = WriteBmp(*this);
}

bool TBitmap::CanLoadClipboardFormat(const ClipboardData& clip) const {
    return clip.Find(kBitmapClipboardFormat) != nullptr;
}

void TBitmap::LoadFromClipboardFormat(const ClipboardData& clip) {
    const auto* bytes = clip.Find(kBitmapClipboardFormat);
    // Without the bitmap format on the clipboard this throws instead of leaving the bitmap half
    // loaded.
    if (!bytes) throw EInvalidGraphic("Unsupported clipboard format");
    LoadFromBytes(bytes->data(), bytes->size());
}

void TBitmap::SaveToClipboardFormat(ClipboardData& clip) const {
    clip.Set(kBitmapClipboardFormat, WriteBmp(*this));
}

} // namespace korbelt

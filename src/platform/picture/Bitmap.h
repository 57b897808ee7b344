#pragma once
// TBitmap: a picture of pixels in one of the device-independent layouts
// (rows bottom-up, each padded to 4 bytes; 24-bit rows are blue, green, red).
// Pixel storage is shared between copies and copied on the first write.
#include "Color.h"
#include "Graphic.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace korbelt {

// Zero-filled pixel memory. Large blocks come straight from the system already
// zero, so a decoder's first write is the only pass over fresh memory.
class PixelBuffer {
public:
    PixelBuffer() = default;
    explicit PixelBuffer(size_t size); // zero-filled; EOutOfMemory when it cannot be had
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    PixelBuffer(PixelBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~PixelBuffer();
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

enum class PixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// Bits one pixel takes in storage for a format (the device format is 32-bit BGRX).
int StorageBits(PixelFormat pf);
// Bytes of one stored row: padded to a multiple of 4.
inline int RowStride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

class TBitmap : public TGraphic {
public:
    // Pictures larger than this are refused rather than attempted: a hostile
    // file can name 65535 x 65535 pixels, and the user gets a clear message.
    // Throws EOutOfMemory ("Not enough memory for a picture of W x H pixels") past the limit.
    static void CheckPictureSize(int width, int height, size_t bitsPerPixel);
    // 1 GiB unless changed (the fuzz targets lower it to stay inside their memory limit).
    static void SetMaxPixelBytes(size_t bytes);

    TBitmap();
    TBitmap(int width, int height, PixelFormat pf = PixelFormat::pfDevice);
    TBitmap(const TBitmap&);
    TBitmap& operator=(const TBitmap&);
    ~TBitmap() override;

    const char* ClassName() const override { return "TBitmap"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }

    // --- picture family ---
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int w) override { SetSize(w, Height()); }
    void SetHeight(int h) override { SetSize(Width(), h); }
    bool Transparent() const override { return transparent_; }
    void SetTransparent(bool on) override { transparent_ = on; }
    void Assign(const TGraphic* source) override;
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    void SaveToBytes(std::vector<uint8_t>& out) const override;
    bool CanLoadClipboardFormat(const ClipboardData& clip) const override;
    void LoadFromClipboardFormat(const ClipboardData& clip) override;
    void SaveToClipboardFormat(ClipboardData& clip) const override;
    std::vector<RGBQuad> PaletteEntries() const override;

    // --- size and format ---
    void SetSize(int width, int height); // keeps the pixels that still fit, new ones black
    PixelFormat GetPixelFormat() const { return format_; }
    void SetPixelFormat(PixelFormat pf); // converts the pixels
    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool on);
    // 32-bit pixels whose reserved byte is an alpha channel (icons, pictures with alpha).
    bool AlphaDefined() const { return alpha_; }
    void SetAlphaDefined(bool on) { alpha_ = on; }

    // --- palette (1, 4 and 8 bits per pixel) ---
    const std::vector<RGBQuad>& Palette() const;
    void SetPalette(std::vector<RGBQuad> entries);
    bool HasPalette() const; // an indexed bitmap that shows its palette

    // --- transparency ---
    // clDefault: the colour of the bottom-left pixel, as the platform did.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor c) { transparentColor_ = c; }

    // --- raw rows in the device-independent layout ---
    // Row 0 is the top row; the rows are stored bottom-up.
    // The writable form unshares the pixels first.
    uint8_t* ScanLine(int row);
    const uint8_t* ConstScanLine(int row) const;
    int Stride() const;
    int BitsPerPixel() const; // bits per stored pixel of the current layout
    const uint8_t* ConstBits() const; // bottom row first
    size_t PixelBytes() const;        // bytes of pixel storage
    bool SharesPixelsWith(const TBitmap& other) const;

    // --- single pixels, in colour values ---
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor c);

    // Reads row `y` as 32-bit BGRA (alpha 255 unless AlphaDefined), `count` pixels from `x0`.
    void ReadRowBGRA(int y, int x0, int count, uint32_t* out) const;
    // Writes 32-bit BGRA pixels into row `y` from `x0`, converting to the stored layout
    // (indexed layouts take the nearest palette entry).
    void WriteRowBGRA(int y, int x0, int count, const uint32_t* in);

    // An 8-bit frame that behaves as a device-dependent bitmap while keeping
    // its indices and palette as storage (about one byte per pixel). The index
    // buffer (top-down, `width` bytes a row) is adopted, not copied. The first
    // raw-row access converts it to the 32-bit device layout.
    static TBitmap DeviceFromIndexed(int width, int height, PixelBuffer topDownIndices, std::vector<RGBQuad> palette);
    bool IsIndexedStorage() const; // stored as indices (also for the device form above)
    // The indices of a bitmap stored as indices, whatever it shows itself as:
    // `count` of row `y` from `x0`, one byte each, and the palette they index.
    // Reading converts nothing, so a decoded frame keeps its compact form.
    void ReadRowIndices(int y, int x0, int count, uint8_t* out) const;
    const std::vector<RGBQuad>& IndexPalette() const;

    // Releases the pixels; the bitmap becomes empty.
    void Clear();

private:
    struct Storage;
    std::shared_ptr<Storage> data_;
    PixelFormat format_ = PixelFormat::pfDevice;
    bool monochrome_ = false;
    bool transparent_ = false;
    bool alpha_ = false;
    TColor transparentColor_ = clDefault;

    void Detach();
    void Materialize(); // device bitmap stored as indices -> 32-bit storage
    void RequireImage() const;
    friend class TBitmapCanvas;
};

} // namespace korbelt

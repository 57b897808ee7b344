#include "ExtendedMagick.h"

#include "ExtendedFormats.h"
#include "../Errors.h"

#include <Magick++.h>

#include <mutex>
#include <string>

namespace korbelt {

namespace {

// Limits that make a decompression bomb fail at the first allocation instead of
// exhausting memory. The pixel cache may not spill to disk, so anything beyond the
// area limit fails too. They can only tighten what the system's policy allows.
void InitializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::width(kMaxExtendedSide);
        Magick::ResourceLimits::height(kMaxExtendedSide);
        Magick::ResourceLimits::area(kMaxDecodedPixels);
        Magick::ResourceLimits::memory(MagickCore::MagickSizeType(256) << 20);
        Magick::ResourceLimits::map(MagickCore::MagickSizeType(512) << 20);
        Magick::ResourceLimits::disk(0);
    });
}

// "client: improper image header `TGA:' @ error/tga.c/ReadTGAImage/224" -> "improper image header"
std::string Reason(const Magick::Exception& e) {
    std::string text = e.what();
    if (auto at = text.find(" @ "); at != std::string::npos) text.resize(at);
    if (auto colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
    if (auto quote = text.find(" `"); quote != std::string::npos) text.resize(quote);
    return text.empty() ? "the decoder gave no reason" : text;
}

} // namespace

TBitmap ReadWithMagick(const uint8_t* data, size_t size, const char* coder) {
    InitializeOnce();
    Magick::Image image;
    try {
        image.quiet(true); // warnings describe damage the decoder repaired; the picture is still shown
        image.subRange(1);
        // The coder is forced by name and the data come from memory: no file name, no
        // detection by content, no chance for the data to choose another decoder.
        image.read(Magick::Blob(data, size), Magick::Geometry(), coder);
        if (image.columns() == 0 || image.rows() == 0) throw EInvalidGraphic("the file holds no picture");
        image.autoOrient();
        auto space = image.colorSpace();
        if (space != Magick::sRGBColorspace && space != Magick::GRAYColorspace) image.colorSpace(Magick::sRGBColorspace);
        const int width = int(image.columns()), height = int(image.rows());
        const bool alpha = image.matte();
        TBitmap out(width, height, alpha ? PixelFormat::pf32bit : PixelFormat::pf24bit);
        out.SetAlphaDefined(alpha);
        for (int y = 0; y < height; ++y)
            image.write(0, y, size_t(width), 1, alpha ? "BGRA" : "BGR", Magick::CharPixel, out.ScanLine(y));
        return out;
    } catch (const Magick::ErrorResourceLimit& e) {
        throw EOutOfResources(Reason(e));
    } catch (const Magick::ErrorCache& e) {
        throw EOutOfResources(Reason(e));
    } catch (const Magick::Exception& e) {
        throw EInvalidGraphic(Reason(e));
    }
}

} // namespace korbelt

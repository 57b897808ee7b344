/*
 * Builds reference results with giflib to compare against the project's GIF code. DecodeWithGiflib
 * gives each image's indices and colour table from a file. GiflibImageData encodes indices with
 * giflib into memory and cuts out only the image data block. GiflibTimelineOf draws every frame
 * onto a screen canvas, following transparency and disposal, and lists the distinct pictures shown
 * with their delays and the loop count. TimelineDifference and PixelsDifferingFrom turn two
 * results into a message or a count of differing pixels.
 */
#include "GiflibReference.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace korbelt::test {

GiflibResult DecodeWithGiflib(const std::filesystem::path& path) {
    GiflibResult result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    // A file that cannot be opened, like one that fails to slurp, leaves ok false and no images.
    if (!gif) return result;
    if (DGifSlurp(gif) == GIF_OK) {
        result.ok = true;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            GiflibImage img;
            img.width = saved.ImageDesc.Width;
            img.height = saved.ImageDesc.Height;
            const size_t n = size_t(img.width) * size_t(img.height);
            // An image without raster data gives width * height zero indices, so the sizes still
            // agree.
            if (saved.RasterBits) img.indices.assign(saved.RasterBits, saved.RasterBits + n);
            else img.indices.assign(n, 0);
            // The local table is preferred, then the global one; with neither, the table stays
            // empty.
            const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
            if (map)
                for (int c = 0; c < map->ColorCount; ++c)
                    img.table.push_back(RGB(map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue));
            result.images.push_back(std::move(img));
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

namespace {

// Holds a reference, so the vector must outlive the decoder that reads through it.
struct MemoryInput {
    const std::vector<uint8_t>& data;
    size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int size) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    // Copies at most what is left, so reading past the end returns a short count instead of
    // reading out of bounds.
    const size_t n = std::min(static_cast<size_t>(size), in->data.size() - in->pos);
    std::copy_n(in->data.data() + in->pos, n, buffer);
    in->pos += n;
    return static_cast<int>(n);
}

int WriteToMemory(GifFileType* gif, const GifByteType* buffer, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    // Appends every byte and reports the whole size as written.
    out->insert(out->end(), buffer, buffer + size);
    return size;
}

} // namespace

std::vector<uint8_t> GiflibImageData(const std::vector<uint8_t>& indices, int width, int height, int minCodeSize,
                                     bool interlaced) {
    std::vector<uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, WriteToMemory, &error);
    if (!gif) return {};
    // A local table of 1 << minCodeSize entries with no colours given; only its size matters to
    // the image data.
    ColorMapObject* map = GifMakeMapObject(1 << minCodeSize, nullptr);
    EGifPutScreenDesc(gif, width, height, minCodeSize, 0, nullptr);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, map);
    // The four interlace passes start at rows 0, 4, 2 and 1 and step by 8, 8, 4 and 2.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    auto put = [&](int y) {
        std::copy_n(indices.data() + size_t(y) * size_t(width), width, row.data());
        EGifPutLine(gif, row.data(), width);
    };
    // EGifPutLine takes rows in stored order, so interlaced rows are sent pass by pass.
    if (interlaced) {
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < height; y += kStep[pass]) put(y);
    } else {
        for (int y = 0; y < height; ++y) put(y);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    // The image data start after the 13-byte header and screen, the 10-byte
    // descriptor and the local table; the trailer follows them.
    const size_t start = 13 + 10 + 3 * (size_t(1) << minCodeSize);
    // For minCodeSize 2, start is 13 + 10 + 12 = 35. The block runs from byte 35 up to the last
    // byte, which is dropped; a shorter file gives an empty vector.
    if (file.size() < start + 1) return {};
    return std::vector<uint8_t>(file.begin() + ptrdiff_t(start), file.end() - 1);
}

GiflibTimeline GiflibTimelineOf(const std::vector<uint8_t>& gifData) {
    GiflibTimeline t;
    MemoryInput in{gifData};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadFromMemory, &error);
    if (!gif) return t;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return t;
    }
    t.ok = true;
    t.width = gif->SWidth;
    t.height = gif->SHeight;
    const size_t screen = size_t(t.width) * size_t(t.height);
    std::vector<uint32_t> canvas(screen, 0), saved;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The search runs only while loopCount is negative, so the first application extension
        // with either eleven-byte identifier wins. The sub-block after it must begin with 1, and
        // its next two bytes are the count, low byte first.
        for (int e = 0; e < image.ExtensionBlockCount && t.loopCount < 0; ++e) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                (std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 || std::memcmp(b.Bytes, "ANIMEXTS1.0", 11) == 0) &&
                e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount >= 3 &&
                image.ExtensionBlocks[e + 1].Bytes[0] == 1)
                t.loopCount = image.ExtensionBlocks[e + 1].Bytes[1] | (image.ExtensionBlocks[e + 1].Bytes[2] << 8);
        }
        GraphicsControlBlock gcb{};
        // Set before the call so that a frame which gets no transparent index from it draws every
        // pixel.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // Restoring the previous canvas needs it as it was before this frame draws, so the copy is
        // taken first.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        GifImageDesc d = image.ImageDesc;
        // Without raster data, a width of zero draws nothing and also clears nothing when the
        // frame is disposed to background.
        if (!image.RasterBits) d.Width = 0;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; ++y) {
            const int sy = d.Top + y;
            // Rows and columns beyond the logical screen are cut off, not wrapped.
            if (sy >= t.height) break;
            for (int x = 0; x < d.Width; ++x) {
                const int sx = d.Left + x;
                if (sx >= t.width) break;
                const int index = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
                // A transparent index leaves whatever earlier frames drew at that pixel.
                if (index == gcb.TransparentColor) continue;
                // Opaque alpha in the top byte; an index past the table's end draws opaque black.
                uint32_t colour = 0xFF000000u;
                if (map && index < map->ColorCount) {
                    const GifColorType& c = map->Colors[index];
                    colour |= uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
                }
                canvas[size_t(sy) * size_t(t.width) + size_t(sx)] = colour;
            }
        }
        // A frame that leaves the canvas unchanged adds its delay to the previous picture, so
        // timelines compare what is seen, not how many frames made it.
        if (!t.shown.empty() && t.shown.back().rgba == canvas)
            t.shown.back().delay += gcb.DelayTime;
        else
            t.shown.push_back({canvas, gcb.DelayTime});
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            // Background disposal clears the frame's rectangle, clipped to the screen, to zero,
            // which is transparent black.
            for (int y = d.Top; y < std::min(d.Top + d.Height, t.height); ++y)
                for (int x = d.Left; x < std::min(d.Left + d.Width, t.width); ++x)
                    canvas[size_t(y) * size_t(t.width) + size_t(x)] = 0;
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
    }
    DGifCloseFile(gif, &error);
    return t;
}

std::string TimelineDifference(const GiflibTimeline& before, const GiflibTimeline& after) {
    // Checks run from coarse to fine: readability, screen size, picture count, pixels, then delays
    // and loop count. An empty string means the two timelines agree.
    if (!before.ok || !after.ok) return before.ok ? "giflib cannot read the result" : "giflib cannot read the input";
    if (before.width != after.width || before.height != after.height) return "the logical screen differs";
    if (before.shown.size() != after.shown.size())
        return std::to_string(before.shown.size()) + " pictures before, " + std::to_string(after.shown.size()) +
               " after";
    for (size_t i = 0; i < before.shown.size(); ++i)
        if (before.shown[i].rgba != after.shown[i].rgba) return "picture " + std::to_string(i) + " differs";
    // A single picture is never animated, so its delay and loop count are not compared.
    if (before.shown.size() == 1) return "";
    for (size_t i = 0; i < before.shown.size(); ++i)
        if (before.shown[i].delay != after.shown[i].delay)
            return "picture " + std::to_string(i) + " shows for " + std::to_string(before.shown[i].delay) +
                   " before, " + std::to_string(after.shown[i].delay) + " after";
    if (before.loopCount != after.loopCount)
        return "loop count " + std::to_string(before.loopCount) + " before, " + std::to_string(after.loopCount) +
               " after";
    return "";
}

long PixelsDifferingFrom(const TBitmap& bitmap, const GiflibImage& ref) {
    const int w = bitmap.Width(), h = bitmap.Height();
    // A size mismatch returns -1, which can never be a count.
    if (w != ref.width || h != ref.height) return -1;
    long differing = 0;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        bitmap.ReadRowBGRA(y, 0, w, row.data());
        for (int x = 0; x < w; ++x) {
            const TColor want = ref.ColorAt(size_t(y) * size_t(w) + size_t(x));
            const uint32_t p = row[size_t(x)];
            // Red comes from bits 16 to 23 of each BGRA value. Pixels whose reference colour is
            // clNone are never counted.
            if (want != clNone && RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)) != want) ++differing;
        }
    }
    return differing;
}

} // namespace korbelt::test

#include "GiflibReference.h"

#include <gif_lib.h>

namespace korbelt::test {

GiflibResult DecodeWithGiflib(const std::filesystem::path& path) {
    GiflibResult result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return result;
    if (DGifSlurp(gif) == GIF_OK) {
        result.ok = true;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            GiflibImage img;
            img.width = saved.ImageDesc.Width;
            img.height = saved.ImageDesc.Height;
            const size_t n = size_t(img.width) * size_t(img.height);
            if (saved.RasterBits) img.indices.assign(saved.RasterBits, saved.RasterBits + n);
            else img.indices.assign(n, 0);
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

long PixelsDifferingFrom(const TBitmap& bitmap, const GiflibImage& ref) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w != ref.width || h != ref.height) return -1;
    long differing = 0;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        bitmap.ReadRowBGRA(y, 0, w, row.data());
        for (int x = 0; x < w; ++x) {
            const TColor want = ref.ColorAt(size_t(y) * size_t(w) + size_t(x));
            const uint32_t p = row[size_t(x)];
            if (want != clNone && RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)) != want) ++differing;
        }
    }
    return differing;
}

} // namespace korbelt::test

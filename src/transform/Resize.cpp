#include "Resize.h"

#include <cmath>
#include <vector>

namespace korbelt {

TBitmap StretchPicture(const TBitmap& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.Empty() || source.Width() <= 0 || source.Height() <= 0) return TBitmap();
    const int sw = source.Width(), sh = source.Height();
    TBitmap out(width, height, PixelFormat::pf32bit);
    // Which source column each target column shows: the pixel whose centre is nearest.
    std::vector<int> column(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) column[size_t(x)] = int((int64_t(2 * x + 1) * sw) / (int64_t(2) * width));
    std::vector<uint32_t> in(static_cast<size_t>(sw));
    int loaded = -1;
    const uint32_t* previousOut = nullptr;
    for (int y = 0; y < height; ++y) {
        const int sy = int((int64_t(2 * y + 1) * sh) / (int64_t(2) * height));
        auto* row = reinterpret_cast<uint32_t*>(out.ScanLine(y));
        if (sy == loaded && previousOut) {
            std::copy(previousOut, previousOut + width, row); // a repeated row
        } else {
            source.ReadRowBGRA(sy, 0, sw, in.data());
            for (int x = 0; x < width; ++x) row[x] = in[size_t(column[size_t(x)])] | 0xFF000000u;
            loaded = sy;
        }
        previousOut = reinterpret_cast<const uint32_t*>(out.ConstScanLine(y));
    }
    return out;
}

void ResizeFrame(TGIFImage& doc, int k, int width, int height) {
    const TBitmap picture = StretchPicture(doc.FrameAt(k).DecodedBitmap(), width, height);
    doc.ReplaceFramePicture(k, picture);
}

namespace {
// An edge of the old screen on the new one, to the nearest pixel (a half to the even one).
int ScaleEdge(int edge, int to, int from) { return int(std::nearbyint(double(edge) * to / from)); }
} // namespace

std::vector<int> ResizeAnimation(TGIFImage& doc, int width, int height, const std::function<void(int)>& progress) {
    std::vector<int> damaged;
    const int n = doc.FrameCount();
    const int oldW = doc.LogicalWidth(), oldH = doc.LogicalHeight();
    for (int k = 0; k < n; ++k) {
        TGIFFrame& f = doc.FrameAt(k);
        const TBitmap& bitmap = f.DecodedBitmap();
        if (f.IsDamaged()) damaged.push_back(k);
        const TPoint at = f.LeftTop();
        int left = at.x, top = at.y, w = width, h = height;
        if (oldW > 0 && oldH > 0 && !bitmap.Empty()) {
            // Both edges are scaled, not the size, so patches that met still meet.
            left = ScaleEdge(at.x, width, oldW);
            top = ScaleEdge(at.y, height, oldH);
            w = std::max(ScaleEdge(at.x + bitmap.Width(), width, oldW) - left, width > 0 ? 1 : 0);
            h = std::max(ScaleEdge(at.y + bitmap.Height(), height, oldH) - top, height > 0 ? 1 : 0);
        }
        doc.ReplaceFramePicture(k, StretchPicture(bitmap, w, h));
        doc.FrameAt(k).SetLeftTop(left, top);
        if (progress) progress(int(std::lround(100.0 * (k + 1) / n)));
    }
    if (n > 0) doc.FitScreen(); // positions moved towards the origin: the screen may shrink
    return damaged;
}

} // namespace korbelt

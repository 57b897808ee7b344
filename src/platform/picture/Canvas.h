#pragma once
// Drawing surfaces. A canvas of a bitmap draws on raw rows; the window
// layer adds a canvas over a Qt painter with the same operations.
#include "Color.h"
#include "Geometry.h"

namespace korbelt {

class TBitmap;
class TGraphic;

class TCanvas {
public:
    virtual ~TCanvas();

    TColor BrushColor = clWhite;
    TColor PenColor = clBlack;
    int PenWidth = 1;

    virtual void FillRect(const TRect& r) = 0;
    // Outlines `r` with the pen: PenWidth pixels wide, inside the rectangle.
    virtual void FrameRect(const TRect& r) = 0;
    // Colour-on-colour stretching: source rows and columns are dropped or repeated, never averaged.
    // `keyColor` other than clNone leaves out every source pixel of that colour.
    virtual void StretchDrawBitmap(const TRect& dest, const TBitmap& source, TColor keyColor = clNone) = 0;
    virtual TColor Pixel(int x, int y) const = 0;
    virtual void SetPixel(int x, int y, TColor c) = 0;
    // Lays a 32-bit picture with alpha over the canvas at its own size, blending its
    // partly covered pixels (anti-aliased edges). The default keeps pixels of alpha 128 and more.
    virtual void BlendBitmap(int x, int y, const TBitmap& source);
    // The part of the plane drawing can reach (a bitmap canvas: the bitmap); pictures that
    // are drawn by rendering paint only this part. The default reaches everywhere.
    virtual TRect DrawableArea() const;

    // A picture of any kind, at a point in its own size or stretched into a rectangle.
    void Draw(int x, int y, const TGraphic& g);
    void StretchDraw(const TRect& dest, const TGraphic& g);
    // A bitmap with every pixel of `keyColor` left out (the canvas shows through).
    void DrawTransparent(const TRect& dest, const TBitmap& source, TColor keyColor) {
        StretchDrawBitmap(dest, source, keyColor);
    }
};

// A canvas over a bitmap: draws on its rows, clipped to its size.
class TBitmapCanvas final : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& target) : target_(target) {}
    void FillRect(const TRect& r) override;
    void FrameRect(const TRect& r) override;
    void StretchDrawBitmap(const TRect& dest, const TBitmap& source, TColor keyColor = clNone) override;
    TColor Pixel(int x, int y) const override;
    void SetPixel(int x, int y, TColor c) override;
    void BlendBitmap(int x, int y, const TBitmap& source) override;
    TRect DrawableArea() const override;

private:
    TBitmap& target_;
};

} // namespace korbelt

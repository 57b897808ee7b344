#pragma once
// Colour lookups: any RGB colour to the index of a palette entry, giving back
// the entry's colour so a dither engine can measure its error. The concrete
// lookups are final and offer an inline Match, so the engines (templates over
// the lookup type) call no virtual function per pixel; MatchColor is the same
// answer through the common base.
#include "platform/picture/Color.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korbelt::reduction {

struct TRGBTriple {
    uint8_t red = 0, green = 0, blue = 0;
};

class TColorLookup {
public:
    virtual ~TColorLookup();
    virtual uint8_t MatchColor(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) = 0;
    // Usable palette colours; 0 makes the lookup unusable.
    int ColorCount = 0;
};

// Any palette of up to 256 entries. Each 5-5-5 cell of the colour cube is
// searched once, on its first colour: every later colour in that cell gets the
// same entry, even where another entry would be nearer for it.
class TFastColorLookup final : public TColorLookup {
public:
    // Entries 0..count-1 of `palette` (count < 0: all of it, at most 256).
    explicit TFastColorLookup(const std::vector<RGBQuad>& palette, int count = -1);
    static int CellOf(uint8_t red, uint8_t green, uint8_t blue) {
        return (red >> 3) + ((green >> 3) << 5) + ((blue >> 3) << 10);
    }
    uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) {
        int16_t& cell = nearCache_[std::size_t(CellOf(red, green, blue))];
        if (cell < 0) cell = Search(red, green, blue);
        chosen = colors_[std::size_t(cell)];
        return uint8_t(cell);
    }
    uint8_t MatchColor(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) override {
        return Match(red, green, blue, chosen);
    }

private:
    // Smallest city-block distance; the lowest index wins a tie.
    int16_t Search(uint8_t red, uint8_t green, uint8_t blue) const;
    std::array<TRGBTriple, 256> colors_{};
    // On the heap: 64 KB is too much for the stack of a worker thread on some platforms.
    std::vector<int16_t> nearCache_;
};

// The 216 web colours: each channel to the nearest step of 51.
class TNetscapeColorLookup final : public TColorLookup {
public:
    TNetscapeColorLookup() { ColorCount = 216; }
    uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) const {
        const int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
        chosen = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
        return uint8_t(r * 36 + g * 6 + b);
    }
    uint8_t MatchColor(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) override {
        return Match(red, green, blue, chosen);
    }
};

// 256 grays, the index being the gray level. With `reserveEntry` the palette
// is one entry short (a transparent colour takes a slot): gray 254 is left out,
// its pixels take 255, and 255 sits at index 254.
class TGrayScaleLookup final : public TColorLookup {
public:
    static constexpr uint8_t kDroppedLevel = 254;
    explicit TGrayScaleLookup(bool reserveEntry = false) : reserve_(reserveEntry) {
        ColorCount = reserveEntry ? 255 : 256;
    }
    uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) const {
        int y = (red * 77 + green * 150 + blue * 29) >> 8;
        int index = y;
        if (reserve_ && y >= kDroppedLevel) {
            y = 255;
            index = kDroppedLevel;
        }
        chosen = {uint8_t(y), uint8_t(y), uint8_t(y)};
        return uint8_t(index);
    }
    uint8_t MatchColor(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) override {
        return Match(red, green, blue, chosen);
    }

private:
    bool reserve_;
};

// Black (0) and white (1) by the weighted sum of the channels.
class TMonochromeLookup final : public TColorLookup {
public:
    TMonochromeLookup() { ColorCount = 2; }
    uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) const {
        const bool white = red * 77 + green * 150 + blue * 29 > 32512;
        const uint8_t v = white ? 255 : 0;
        chosen = {v, v, v};
        return white ? 1 : 0;
    }
    uint8_t MatchColor(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) override {
        return Match(red, green, blue, chosen);
    }
};

} // namespace korbelt::reduction

#pragma once
// TEffectImage holds the picture the wizard applies effects to, and the
// wizard's table of effects: list index, English item text and the filter
// call for a strength c of 0..100. BuildEffectFrames turns one picture into
// the wizard's animation; the window and korbelt-tool share all of it.
#include "EffectFilters.h"
#include "document/GIFImage.h"

#include <array>
#include <string_view>

namespace korbelt::effects {

inline constexpr int kEffectCount = 15;

// The default item texts of the wizard's list, by index ("Gaussian Blur" .. "Posterize").
const std::array<const char*, kEffectCount>& EffectNames();
// Index of an effect named by its item text, compared without regard to case,
// with '-' standing for a space; "solarize" is taken for "Solorize". -1 when unknown.
int EffectIndexByName(std::string_view name);

class TEffectImage {
public:
    explicit TEffectImage(TNoiseRandom& noise) : noise_(noise) {}
    TBitmap& Picture() { return picture_; }
    // The picture becomes a (copy-on-write) copy of `source`, converted to 24 bits.
    void SetPicture(const TBitmap& source);
    // The row of the effect table for `index` with strength `c`; any other index changes nothing.
    void EffectByIndex(int index, int c);

private:
    TNoiseRandom& noise_;
    TBitmap picture_;
};

// The wizard's options as the spin boxes give them (numbers, before limiting).
struct EffectFrameSettings {
    int effectIndex = -1;
    double frameCount = 1; // fc1, 1..100
    double strength = 1;   // ef1, 1..100
    double duration = 1;   // time1, hundredths of a second, 1..2000
    bool reverse = false;  // invert1
};

// Values above the limits pulled back: duration 2000, frame count 100, strength 100.
EffectFrameSettings LimitEffectFrameSettings(EffectFrameSettings settings);

// Clears `animation` and fills it: the source first (or last when reversed) and
// one frame per step, each made from the untouched source with the step's
// strength; every frame gets DelayMs = Round(duration) * 10. `progress` hears
// (Running, percent) after each frame; throwing EAbort from it stops the build
// and keeps what was built (their delays set, a reversed build without the
// source frame) and the result is false. `source` must be 24-bit.
bool BuildEffectFrames(const TBitmap& source, const EffectFrameSettings& settings, TNoiseRandom& noise,
                       TGIFImage& animation, const ProgressHandler& progress = {});

// The picture an effect made for a frame whose pixels of colour `key` are
// see-through (clNone: none): those pixels get the key back, and no other
// pixel keeps it, so the frame stays see-through exactly where it was. The
// result is 8-bit, mapped by `mapping`, with the key in its palette once.
TBitmap WithSeeThroughKept(const TBitmap& effected, const TBitmap& source, TColor key, ColorMapping mapping);

} // namespace korbelt::effects

/*
 * Maps the wizard's effect names and list indices to filter calls, and builds the wizard's
 * animation from one picture. EffectByIndex turns a strength c into each filter's own argument.
 * BuildEffectFrames resets one TEffectImage to the source before every frame, so the steps never
 * build on each other, and passes every frame the same noise sequence. A name is found by folding
 * case and dashes on both the name and the table entry.
 */
#include "EffectImage.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace korbelt::effects {

const std::array<const char*, kEffectCount>& EffectNames() {
    static const std::array<const char*, kEffectCount> names = {
        "Gaussian Blur", "Split Blur", "Add Mono Noise", "Add Color Noise", "Antialias",
        "Contrast",      "Lightness",  "Darkness",       "Saturation",      "Mosaic",
        "Twist",         "Tile",       "Trace",          "Solorize",        "Posterize"};
    return names;
}

namespace {
std::string Folded(std::string_view text) {
    std::string out;
    for (char ch : text)
        out += ch == '-' ? ' ' : char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}
} // namespace

int EffectIndexByName(std::string_view name) {
    std::string wanted = Folded(name);
    // Folding has already lowered the case, so "Solarize" and "SOLARIZE" also end up here; the
    // table keeps the spelling "Solorize".
    if (wanted == "solarize") wanted = "solorize"; // the usual spelling of the item's effect
    const auto& names = EffectNames();
    for (int i = 0; i < kEffectCount; ++i)
        if (Folded(names[size_t(i)]) == wanted) return i;
    return -1;
}

void TEffectImage::SetPicture(const TBitmap& source) {
    picture_ = source;
    if (picture_.GetPixelFormat() != PixelFormat::pf24bit) picture_.SetPixelFormat(PixelFormat::pf24bit);
}

// Scaling examples for c = 50: contrast 150, saturation 255 - 127 = 128, mosaic blocks of 25,
// twist 101, posterize step 128. For c = 0, saturation and the solorize threshold both become 255.
void TEffectImage::EffectByIndex(int index, int c) {
    TBitmap& p = picture_;
    switch (index) {
    case 0:
        Effect_GaussianBlur(p, c);
        break;
    case 1:
        Effect_SplitBlur(p, c);
        break;
    case 2:
        Effect_AddMonoNoise(p, 3 * c, noise_);
        break;
    case 3:
        Effect_AddColorNoise(p, 3 * c, noise_);
        break;
    case 4:
        for (int i = 0; i < c; ++i)
            Effect_AntiAlias(p);
        break;
    case 5:
        Effect_Contrast(p, 3 * c);
        break;
    case 6:
        Effect_Lightness(p, 2 * c);
        break;
    case 7:
        Effect_Darkness(p, 2 * c);
        break;
    case 8:
        Effect_Saturation(p, 255 - (255 * c) / 100);
        break;
    case 9:
        Effect_Mosaic(p, c / 2);
        break;
    case 10:
        Effect_Twist(p, 201 - 2 * c);
        break;
    case 11:
        Effect_Tile(p, c / 10);
        break;
    case 12:
        Effect_Trace(p, c / 10);
        break;
    case 13:
        Effect_Solorize(p, 255 - (255 * c) / 100);
        break;
    case 14:
        Effect_Posterize(p, (255 * c) / 100 + 1);
        break;
    default:
        break; // an entry without an effect: the picture stays as it is
    }
}

// Only upper limits are applied; values below the spin boxes' minimums pass through unchanged.
EffectFrameSettings LimitEffectFrameSettings(EffectFrameSettings settings) {
    settings.duration = std::min(settings.duration, 2000.0);
    settings.frameCount = std::min(settings.frameCount, 100.0);
    settings.strength = std::min(settings.strength, 100.0);
    return settings;
}

bool BuildEffectFrames(const TBitmap& source, const EffectFrameSettings& requested, TNoiseRandom& noise,
                       TGIFImage& animation, const ProgressHandler& progress) {
    const EffectFrameSettings s = LimitEffectFrameSettings(requested);
    if (animation.FrameCount() > 0) animation.ClearDocument();
    // A forward build starts with the untouched source. A reversed build appends it after the
    // loop, and only when no abort came.
    if (!s.reverse) animation.AppendFrame(&source);
    const int n = int(std::nearbyint(s.frameCount));
    const double e = s.strength, f = s.frameCount;
    TEffectImage image(noise);
    bool complete = true;
    for (int i = 1; i <= n; ++i) {
        image.SetPicture(source);
        // Example with strength 100 and frameCount 4: forward gives c = 25, 50, 75, 100; reversed
        // gives 75, 50, 25, 0, so the frame just before the appended source is the least changed.
        const double c = s.reverse ? e - i * e / f : e * i / f;
        image.EffectByIndex(s.effectIndex, int(std::nearbyint(c)));
        animation.AppendFrame(&image.Picture());
        if (progress) {
            try {
                // The percent uses integer division: with n = 3 it reports 33, 66, 100. When n is
                // 0 the loop never runs, so nothing divides by it.
                progress(ProgressStage::Running, i * 100 / n, {});
            } catch (const EAbort&) {
                complete = false;
                break;
            }
        }
    }
    if (complete && s.reverse) animation.AppendFrame(&source);
    // Frames of at most 2000 hundredths: 20000 ms fits the 16-bit delay.
    const auto delay = uint16_t(std::clamp(std::nearbyint(s.duration), 0.0, 2000.0) * 10);
    for (int k = 0; k < animation.FrameCount(); ++k)
        animation.FrameAt(k).SetDelayMs(delay);
    return complete;
}

} // namespace korbelt::effects

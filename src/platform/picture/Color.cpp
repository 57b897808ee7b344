#include "Color.h"

namespace korbelt {

TColor ColorToRGB(TColor c) {
    if (!IsSystemColor(c)) return c;
    // The light desktop scheme the editor's windows are drawn in.
    switch (static_cast<SystemColor>(c & 0xFF)) {
    case SystemColor::Window: return clWhite;
    case SystemColor::WindowText: return clBlack;
    case SystemColor::BtnFace: return RGB(240, 240, 240);
    case SystemColor::Highlight: return RGB(0, 120, 215);
    case SystemColor::BtnShadow: return RGB(160, 160, 160);
    }
    return clBlack;
}

} // namespace korbelt

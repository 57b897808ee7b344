#pragma once
// Colour values: red + green * 256 + blue * 65536, plus a none value and
// system colours that must be resolved before they are compared.
#include <cstdint>

namespace korbelt {

using TColor = int32_t;

constexpr TColor clNone = 0x1FFFFFFF;    // never matches a palette entry
constexpr TColor clDefault = 0x20000000; // "the bitmap decides" (transparent colour)
constexpr TColor clSystemFlag = static_cast<TColor>(0x80000000u);

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;

// The system colours a frame or a dialog may name (window, button face ...).
enum class SystemColor : uint8_t { Window = 5, WindowText = 8, BtnFace = 15, Highlight = 13, BtnShadow = 16 };
constexpr TColor SystemColorValue(SystemColor c) { return clSystemFlag | static_cast<TColor>(c); }
constexpr bool IsSystemColor(TColor c) { return (c & clSystemFlag) != 0; }

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}
constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// Resolves a system colour to its RGB value; plain colours pass through.
// None and default stay as they are: callers compare them explicitly.
TColor ColorToRGB(TColor c);

// Blue, green, red, reserved: the layout of a device-independent colour table.
struct RGBQuad {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};
constexpr RGBQuad QuadOf(TColor c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
constexpr TColor ColorOf(RGBQuad q) { return RGB(q.red, q.green, q.blue); }

} // namespace korbelt

#pragma once
// TStretchBitmap copies an axis-aligned rectangle of a 24-bit bitmap onto any
// parallelogram of another, pixel for pixel (nearest neighbour, no blending),
// with integer steps only. The program turns frames with it.
#include "platform/picture/Bitmap.h"
#include "platform/picture/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korbelt {

enum class PlaneKind : uint8_t { pkOrthogonal = 0, pkFree = 1 };

// A plane given by three corners; the fourth is firstEnd + secondEnd - origin.
struct StretchPlane {
    PlaneKind kind = PlaneKind::pkOrthogonal;
    TPoint origin, firstEnd, secondEnd;
};

// One step of an edge walk: the move to this target pixel and the source index
// (column or row, counted from the source rectangle's first) it shows.
struct StepEntry {
    int32_t dx = 0, dy = 0, index = 0;
    friend bool operator==(const StepEntry&, const StepEntry&) = default;
};

// The Bresenham walk from target point a to b, each step paired with a source
// index from 0 to `span`: a shorter edge skips source pixels evenly, a longer
// one repeats them evenly. Entry 0 has no step and index 0; the walk ends on b.
std::vector<StepEntry> BuildStepTable(TPoint a, TPoint b, int span);

namespace stretch_text {
inline constexpr const char* kNoSource = "No source bitmap.";
inline constexpr const char* kNoTarget = "No target bitmap.";
inline constexpr const char* kSameBitmaps = "Source and Target bitmaps cannot be the same.";
inline constexpr const char* kNot24Bit = "Both bitmaps must be 24bit.";
inline constexpr const char* kBadOrthogonal = "Othogonal plane not properly set.";
inline constexpr const char* kOutOfBounds = "Source plane out of bitmap bounds.";
} // namespace stretch_text

class TStretchBitmap {
public:
    TBitmap* SourceBitmap = nullptr; // not owned
    TBitmap* TargetBitmap = nullptr; // not owned
    bool AutoSize = true;            // the target takes the bounding box of the target plane
    TColor FillColor = clWhite;      // painted over the whole target first
    StretchPlane SourcePlane{PlaneKind::pkOrthogonal, {}, {}, {}};
    StretchPlane TargetPlane{PlaneKind::pkFree, {}, {}, {}};
    int FailColumn = 0, FailRow = 0;
    // Told the text of a check that stopped a run (the editor shows it in an
    // error box); the run then leaves the target as it was.
    std::function<void(const std::string&)> OnMessage;

    // Planes for turning the whole source by `angle` degrees (positive: counter-
    // clockwise on the screen), then Stretch. blackFill == 1 paints black.
    bool Rotate(float angle, int blackFill);
    // Checks, sizes and fills the target, then maps the planes; false when a
    // check failed (LastMessage says which).
    bool Stretch(int blackFill);
    const std::string& LastMessage() const { return message_; }

private:
    bool Fail(const char* text);
    std::string message_;
};

// The source turned by `angle` degrees into `destination`, on a white ground,
// the destination taking the turned picture's size. The source becomes 24-bit
// on the way. Returns the text of a failed check ("Source plane out of bitmap
// bounds." for a source without pixels; the destination is then empty), or "".
std::string RotateFrameBitmap(TBitmap& source, TBitmap& destination, int angle);

// The same turn of a picture of one byte per pixel (palette indices, top-down
// rows of `width` bytes), on a ground of index `fill`. The result is top-down
// too, `turnedWidth` x `turnedHeight`. For callers that keep a frame's
// indices; the source must have pixels.
std::vector<uint8_t> RotateIndexPlane(const uint8_t* indices, int width, int height, int angle, uint8_t fill,
                                      int& turnedWidth, int& turnedHeight);

} // namespace korbelt

#pragma once
// The frame-format buffer: properties taken from one frame with "Get frame
// format" and put onto another frame, or onto every frame, with "Set frame
// format". It lives for the whole run, so a format taken from one animation
// can be applied to another.
#include <QStringList>

namespace korbelt {

class CommandContext;
class TGIFFrame;

// Which properties Apply writes.
struct FrameFormatChoice {
    bool left = true, top = true, duration = true, disposal = true, transparency = true, comment = true;
};

// Six text lines (left, top, duration in hundredths, disposal index,
// transparency flag, transparent colour) and the comment lines; each value
// converts back exactly. Empty until the first Get.
struct FrameFormatBuffer {
    QStringList FormatValues;
    QStringList FormatComment;
};

// The buffer as the inspector shows `frame`: a disposal the inspector has no
// item for reads as its first item.
FrameFormatBuffer TakeFrameFormat(const TGIFFrame& frame);
// Writes the chosen properties of `format` onto `frame`. A buffer without all
// six values writes nothing; returns whether it wrote.
bool ApplyFrameFormat(const FrameFormatBuffer& format, const FrameFormatChoice& choice, TGIFFrame& frame);

// Apply of the dialog: onto the current frame, or onto every frame (the last
// one is current afterwards). Nothing happens with an empty buffer or without
// the frames it needs.
void ApplyFrameFormatCommand(CommandContext& c, const FrameFormatChoice& choice, bool toAll);

} // namespace korbelt

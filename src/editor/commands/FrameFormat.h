#pragma once
// The frame-format buffer: properties taken from one frame with "Get frame
// format" and put onto another frame, or onto every frame, with "Set frame
// format". It lives for the whole run, so a format taken from one animation
// can be applied to another.
#include "platform/picture/Color.h"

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
// The transparent colour `frame` can be written with when `color` is asked
// for: `color` itself when its table holds it, has none yet, or has an entry
// no pixel uses (which then takes it); else the table's nearest entry. A
// colour the table lacks would be dropped when saving.
TColor TransparencyInTable(TGIFFrame& frame, TColor color);

// Writes the chosen properties of `format` onto `frame`; a transparent colour
// the frame's table lacks becomes its nearest entry (TransparencyInTable). A
// buffer without all six values writes nothing; returns whether it wrote.
bool ApplyFrameFormat(const FrameFormatBuffer& format, const FrameFormatChoice& choice, TGIFFrame& frame);

// Apply of the dialog: onto the current frame, or onto every frame (the last
// one is current afterwards). Nothing happens with an empty buffer or without
// the frames it needs. Returns what the status bar says when a frame got
// another transparent colour than the buffer's; empty otherwise.
QString ApplyFrameFormatCommand(CommandContext& c, const FrameFormatChoice& choice, bool toAll);

} // namespace korbelt

#pragma once
// The tool bar buttons of a window that plays an animation (the preview, the
// effect wizard): named, drawn and set up alike, in their usual order.
class QLabel;
class QToolBar;
class QToolButton;

namespace korbelt {

struct TPlayerButtons {
    QToolButton *PlayBtn, *StopBtn, *RewindBtn, *BackBtn, *NextBtn, *ForwardBtn;
    QLabel *FrameLabel, *FrameNo; // "Frame:   " and the number of the frame shown
};

// Adds the six buttons to `bar`, then the frame counter, whose caption label
// gets `labelName` (the windows name it differently): the single steps repeat
// while held; Stop, Rewind and Back start disabled, as nothing plays yet.
TPlayerButtons AddPlayerButtons(QToolBar* bar, const char* labelName);

} // namespace korbelt

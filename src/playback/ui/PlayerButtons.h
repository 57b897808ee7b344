#pragma once
// The tool bar buttons of a window that plays an animation (the preview, the
// effect wizard): named, drawn and set up alike, in their usual order.
class QToolBar;
class QToolButton;

namespace korbelt {

struct TPlayerButtons {
    QToolButton *PlayBtn, *StopBtn, *RewindBtn, *BackBtn, *NextBtn, *ForwardBtn;
};

// Adds the six buttons to `bar`: the single steps repeat while held; Stop,
// Rewind and Back start disabled, as nothing plays yet.
TPlayerButtons AddPlayerButtons(QToolBar* bar);

} // namespace korbelt

/*
 * Builds the playback tool bar shared by the windows: a local factory makes each button alike and
 * adds it to the bar, then the single-step buttons get auto-repeat, the buttons with nothing to do
 * yet start disabled, and a separator and the two frame-counter labels follow; the bar parents
 * every widget, and the caller keeps the returned pointers.
 */
#include "PlayerButtons.h"

#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace korbelt {

TPlayerButtons AddPlayerButtons(QToolBar* bar, const char* labelName) {
    // Each button shows only an icon from the bar's style; the caption doubles as its tooltip, and
    // it never takes focus, so keys keep going to the window.
    auto button = [bar](const char* name, const char* caption, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(caption));
        b->setToolTip(QLatin1String(caption));
        b->setIcon(bar->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(24, 23);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    // The two label slots stay null here and are filled below.
    TPlayerButtons buttons{button("PlayBtn", "Play", QStyle::SP_MediaPlay),
                           button("StopBtn", "Stop", QStyle::SP_MediaStop),
                           button("RewindBtn", "Rewind", QStyle::SP_MediaSkipBackward),
                           button("BackBtn", "Back One Frame", QStyle::SP_MediaSeekBackward),
                           button("NextBtn", "Forward One Frame", QStyle::SP_MediaSeekForward),
                           button("ForwardBtn", "Fast Forward", QStyle::SP_MediaSkipForward), nullptr, nullptr};
    // While held, Back and Next repeat after 400 ms, then every 100 ms, about ten frames a second.
    for (QToolButton* b : {buttons.BackBtn, buttons.NextBtn}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(100);
    }
    buttons.StopBtn->setEnabled(false);
    buttons.RewindBtn->setEnabled(false);
    buttons.BackBtn->setEnabled(false);
    bar->addSeparator();
    buttons.FrameLabel = new QLabel(QStringLiteral("Frame:   "), bar);
    buttons.FrameLabel->setObjectName(QLatin1String(labelName));
    bar->addWidget(buttons.FrameLabel);
    // The placeholder text stays until a window sets the frame number.
    buttons.FrameNo = new QLabel(QStringLiteral("%d"), bar);
    buttons.FrameNo->setObjectName(QStringLiteral("FrameNo"));
    buttons.FrameNo->setMinimumWidth(40);
    bar->addWidget(buttons.FrameNo);
    return buttons;
}

} // namespace korbelt

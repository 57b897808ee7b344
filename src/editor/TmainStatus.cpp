// The status bar, the caption, the enabling of commands and the View commands.
#include "Tmain.h"

#include "NumberText.h"
#include "UiServices.h"
#include "platform/SystemClipboard.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

namespace korbelt {

void Tmain::UpdateStatusBar() {
    const TGIFImage& doc = session_->Document();
    SetStatusText(1, QStringLiteral("%1x%2").arg(doc.LogicalWidth()).arg(doc.LogicalHeight()));
    // Whole hundredths per frame, as the file stores them.
    long long hundredths = 0;
    for (int i = 0; i < doc.FrameCount(); ++i) hundredths += doc.FrameAt(i).DelayMs() / 10;
    SetStatusText(2, GeneralNumberText(double(hundredths) / 100.0) + u' ' + Message(msgSecondsUnit));
    // Without frames there is no current one: "Frame 0/0", not "Frame 1/0".
    const int position = doc.FrameCount() == 0 ? 0 : ImageScroll->value() + 1;
    SetStatusText(3, Message(msgFrameWord) + u' ' + QString::number(position) + u'/' +
                         QString::number(doc.FrameCount()));
}

void Tmain::UpdateTitle() {
    QString title = QString::fromLatin1(kApplicationTitle);
    if (!session_->CurrentFileName().isEmpty()) title += QStringLiteral(" - ") + QFileInfo(session_->CurrentFileName()).fileName();
    setWindowTitle(title);
}

// Asks only which formats are offered: it runs on every activation and
// clipboard change, and another program's picture may be large.
bool Tmain::ClipboardHasPicture() const {
    return SystemClipboardOffers(kGifClipboardFormat) || SystemClipboardOffers(kBitmapClipboardFormat);
}

QWidget* Tmain::WindowPartWidget(WindowPart part) const {
    switch (part) {
    case WindowPart::StandardBar: return ToolBar1;
    case WindowPart::FrameBar: return ToolBar2;
    case WindowPart::Inspector: return gr2;
    case WindowPart::StatusBar: return st1;
    }
    return nullptr;
}

// The tool bars cannot be moved, so the standard bar always stays above the
// frame bar. The progress bar is not part of the status bar and stays.
void Tmain::SetWindowPartVisible(WindowPart part, bool on) {
    WindowPartWidget(part)->setVisible(on);
    static constexpr CommandId kSwitch[] = {CommandId::ViewStandardBar, CommandId::ViewFrameBar,
                                            CommandId::ViewInspector, CommandId::ViewStatusBar};
    CommandAction(kSwitch[int(part)])->setChecked(on);
    if (part == WindowPart::Inspector || part == WindowPart::StatusBar) FormResize();
}

// Asked of the window's own state, not of the screen, so that it holds before the window is shown.
bool Tmain::IsWindowPartVisible(WindowPart part) const { return !WindowPartWidget(part)->isHidden(); }

// Hints of menu items and tool buttons show in the first panel, over the
// state text, and give it back when the pointer leaves; the other panels stay.
bool Tmain::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        panels_[0]->setText(tip.isEmpty() ? stateText_ : tip);
        return true;
    }
    return QMainWindow::event(event);
}

} // namespace korbelt

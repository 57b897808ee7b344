// The status bar, the caption, the enabling of commands and the View commands.
#include "Tmain.h"

#include "NumberText.h"
#include "UiServices.h"
#include "platform/SystemClipboard.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

namespace korbelt {

void Tmain::UpdateStatusBar() {
    const TGIFImage& doc = *Document;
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
    if (!CurrentFileName.isEmpty()) title += QStringLiteral(" - ") + QFileInfo(CurrentFileName).fileName();
    setWindowTitle(title);
}

void Tmain::SetActionsEnabled(std::initializer_list<const char*> names, bool on) {
    for (const char* name : names)
        if (QAction* action = Action(name)) action->setEnabled(on);
}

void Tmain::UpdateCommandStates() {
    const TGIFImage& doc = *Document;
    const bool notEmpty = !doc.IsEmpty();
    const bool anyDocument = notEmpty || !UndoSnapshot->IsEmpty();
    const bool current = notEmpty && doc.CurrentIndex() >= 0 && doc.CurrentIndex() < doc.FrameCount();
    const bool clipboard = clipboardHasPicture_;

    SetActionsEnabled({"undobtn", "Undo1", "insertbtn", "Insertframe1", "Insertframe2"}, anyDocument);
    SetActionsEnabled({"pastebtn", "Pasteasnew1"}, clipboard);
    SetActionsEnabled({"Paste1"}, clipboard && current);
    SetActionsEnabled({"Start2", "est1", "test2"}, notEmpty);
    SetActionsEnabled({"savebtn", "Save1"}, current && !CurrentFileName.isEmpty());
    SetActionsEnabled({"upbtn", "Firstbtn", "Moveup1"}, current && doc.CurrentIndex() > 0);
    SetActionsEnabled({"downbtn", "Lastbtn", "Movedown1"}, current && doc.CurrentIndex() < doc.FrameCount() - 1);
    SetActionsEnabled({"saveasbtn", "Saveas1", "Saveframeas1", "Merge1", "Return1", "Send1", "Print1", "printbtn",
                       "exp1", "Preview1", "previewbtn", "testbtn", "efbtn", "Effects1", "anibtn", "Animation1",
                       "cutbtn", "Cut1", "copybtn", "Copy1", "deletebtn", "Deleteframe1", "Deleteframe2",
                       "clearbtn", "Erase1", "Erase2", "numbtn", "Framenumber1", "Framenumber2", "Getformat1",
                       "GetFrameformat2", "Setformat1", "SetFrameformat2", "Setformattoall1", "Up1", "Down1",
                       "First1", "Last1", "Firstframe1", "Lastframe1", "Edit2", "Editframe1", "edit3", "Reduce1",
                       "redusbtn", "centbtn", "resizebbtn", "Tools", "Rotate2", "Mirrow2", "Centered2"},
                      current);
    gr2->setEnabled(current);
}

bool Tmain::ClipboardHasPicture() const {
    const ClipboardData clip = ReadSystemClipboard();
    return clip.Find(kGifClipboardFormat) || clip.Find(kBitmapClipboardFormat);
}

// The tool bars cannot be moved, so the standard bar always stays above the frame bar.
void Tmain::Standart1Click() { ToolBar1->setVisible(Action("Standart1")->isChecked()); }

void Tmain::Frame5Click() { ToolBar2->setVisible(Action("Frame5")->isChecked()); }

void Tmain::ObjectInspector1Click() {
    gr2->setVisible(Action("ObjectInspector1")->isChecked());
    FormResize();
}

// The progress bar is not part of the status bar and stays.
void Tmain::Statusbar1Click() {
    st1->setVisible(Action("Statusbar1")->isChecked());
    FormResize();
}

} // namespace korbelt

// Handlers of the commands whose work is not built yet. Each command is in
// its menus and tool bars, enabled by the command-state rules, and does
// nothing until its work lands here.
#include "Tmain.h"

namespace korbelt {

// Document commands: New, Open, Return (Save and Save as are in TmainSave.cpp).
void Tmain::newbtnClick() {}
void Tmain::openbtnClick() {}
void Tmain::Return1Click() {}

// Side commands: save frame, send, print, test page, external editing, help, home page, about.
void Tmain::Saveframeas1Click() {}
void Tmain::Send1Click() {}
void Tmain::Print1Click() {}
void Tmain::test2Click() {}
void Tmain::Edit2Click() {}
void Tmain::Help2Click() {}
void Tmain::Homepage1Click() {}
void Tmain::About1Click() {}
void Tmain::N13Click() {}

// Video import and export.
void Tmain::imp1Click() {}
void Tmain::exp1Click() {}

// Preview window.
void Tmain::previewbtnClick() {}

// Clipboard and undo.
void Tmain::undobtnClick() {}
void Tmain::cutbtnClick() {}
void Tmain::copybtnClick() {}
void Tmain::pastebtnClick() {}
void Tmain::Pasteasnew1Click() {}
void Tmain::ClearBuffer1Click() {}

// Frame list commands.
void Tmain::insertbtnClick() {}
void Tmain::deletebtnClick() {}
void Tmain::clearbtnClick() {}
void Tmain::FirstbtnClick() {}
void Tmain::upbtnClick() {}
void Tmain::downbtnClick() {}
void Tmain::LastbtnClick() {}
void Tmain::numbtnClick() {}
void Tmain::Getformat1Click() {}
void Tmain::Setformat1Click() {}
void Tmain::Setformattoall1Click() {}

// Effects, file optimiser and colour reduction.
void Tmain::Effectmanager1Click() {}
void Tmain::Start2Click() {}
void Tmain::est1Click() {}
void Tmain::Reduce1Click() {}

// Transformations: rotate, mirror, centre, grayscale, resize, order, merge.
void Tmain::N901Click() {}
void Tmain::AllFrames1Click() {}
void Tmain::N1801Click() {}
void Tmain::AllFrames2Click() {}
void Tmain::N2701Click() {}
void Tmain::AllFrames3Click() {}
void Tmain::Other1Click() {}
void Tmain::AllFrames4Click() {}
void Tmain::Horisontal1Click() {}
void Tmain::AllFrames5Click() {}
void Tmain::Vertical1Click() {}
void Tmain::AllFrames6Click() {}
void Tmain::Centered1Click() {}
void Tmain::AllFrames8Click() {}
void Tmain::Currentframe7Click() {}
void Tmain::AllFrames7Click() {}
void Tmain::Resize1Click() {}
void Tmain::Resizeanimation1Click() {}
void Tmain::urnorder1Click() {}
void Tmain::Merge1Click() {}

// Options and the animation's properties.
void Tmain::Animation1Click() {}

} // namespace korbelt

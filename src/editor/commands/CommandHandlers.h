#pragma once
// The handlers of the built commands, one file per group of commands. Each
// sees only the command context; the runner wraps it in a transaction (see
// CommandRunner.h).
#include <QString>

namespace korbelt {

class CommandContext;
class TGIFImage;
class TFrameEditOut;
struct ReductionRequest;

// DocumentCommands.cpp
// The folder of the last file chosen in a file dialog, for the rest of the run;
// every file dialog starts there.
QString& LastFolder();
void RememberFolderOf(const QString& path);
void NewCommand(CommandContext& c);
void OpenCommand(CommandContext& c);
void SaveCommand(CommandContext& c);
void SaveAsCommand(CommandContext& c);
// Returns when there is nothing to save or the user answered Yes (and the
// save happened) or No; throws EAbort when the user cancelled.
void AskSaveChanges(CommandContext& c);
void ReturnCommand(CommandContext& c);

// FrameFileCommands.cpp
void SaveFrameAsCommand(CommandContext& c);

// VideoCommands.cpp
void ExportCommand(CommandContext& c);
// VideoImportCommands.cpp
void ImportCommand(CommandContext& c);

// SideCommands.cpp
void EditFrameCommand(CommandContext& c);
void TestPageCommand(CommandContext& c);
void PrintCommand(CommandContext& c);
void SendCommand(CommandContext& c);
void HelpCommand(CommandContext& c);
void HomePageCommand(CommandContext& c);
void AboutCommand(CommandContext& c);
void ThanksCommand(CommandContext& c);
// The picture saved in the picture editor goes back into the frame it came
// from (appended as the last frame when that one is gone); the status text.
QString PutEditedFrameBack(CommandContext& c, const TFrameEditOut& edit);

// OptimizeCommands.cpp
void OptimizeStartCommand(CommandContext& c);
void OptimizeTestCommand(CommandContext& c);

// EditCommands.cpp
void UndoCommand(CommandContext& c);
void RedoCommand(CommandContext& c);
void CutCommand(CommandContext& c);
void CopyCommand(CommandContext& c);
void PasteCommand(CommandContext& c);
void PasteAsNewCommand(CommandContext& c);
void ClearBufferCommand(CommandContext& c);

// FrameCommands.cpp
void InsertFrameCommand(CommandContext& c);
void DeleteFrameCommand(CommandContext& c);
void EraseAllCommand(CommandContext& c);
void FirstFrameCommand(CommandContext& c);
void UpFrameCommand(CommandContext& c);
void DownFrameCommand(CommandContext& c);
void LastFrameCommand(CommandContext& c);
void FrameNumberCommand(CommandContext& c);

// FrameFormatCommands.cpp (Apply of the dialog: FrameFormat.h)
void GetFormatCommand(CommandContext& c);
void SetFormatCommand(CommandContext& c);
void SetFormatToAllCommand(CommandContext& c);

// ProjectCommands.cpp
void AnimationCommand(CommandContext& c);
// ResizeCommands.cpp
void ResizeFrameCommand(CommandContext& c);
void ResizeAnimationCommand(CommandContext& c);
// OK of the resize dialog.
void ApplyResizeCommand(CommandContext& c, bool all, int width, int height);
void TurnOrderCommand(CommandContext& c);
void MergeCommand(CommandContext& c);

// EffectCommands.cpp
void EffectManagerCommand(CommandContext& c);
// OK of the effect wizard: the frames it built go to the end of the document.
void AppendEffectFramesCommand(CommandContext& c, const TGIFImage& frames);
// ReductionCommands.cpp
void ReducePaletteCommand(CommandContext& c);
// OK of the colour reduction dialog.
void ApplyReductionCommand(CommandContext& c, const ReductionRequest& request);

// ViewCommands.cpp
void PreviewCommand(CommandContext& c);

// TransformCommands.cpp
void Rotate90Command(CommandContext& c);
void Rotate90AllCommand(CommandContext& c);
void Rotate180Command(CommandContext& c);
void Rotate180AllCommand(CommandContext& c);
void Rotate270Command(CommandContext& c);
void Rotate270AllCommand(CommandContext& c);
// The two below ask the angle first; their undo step starts after the answer.
void RotateOtherCommand(CommandContext& c);
void RotateOtherAllCommand(CommandContext& c);
void MirrorHorizontalCommand(CommandContext& c);
void MirrorHorizontalAllCommand(CommandContext& c);
void MirrorVerticalCommand(CommandContext& c);
void MirrorVerticalAllCommand(CommandContext& c);
void CenterCommand(CommandContext& c);
void CenterAllCommand(CommandContext& c);
void GrayscaleCommand(CommandContext& c);
void GrayscaleAllCommand(CommandContext& c);

// WindowCommands.cpp
void ViewStandardBarCommand(CommandContext& c);
void ViewFrameBarCommand(CommandContext& c);
void ViewInspectorCommand(CommandContext& c);
void ViewStatusBarCommand(CommandContext& c);
void OptionsCommand(CommandContext& c);
void ExitCommand(CommandContext& c);

} // namespace korbelt

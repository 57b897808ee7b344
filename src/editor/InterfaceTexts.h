#pragma once
// The interface texts that follow the language, read by numeric key from one
// section of the language file. There is no built-in text: a missing file,
// section or key gives an empty text.
#include <QHash>
#include <QString>

namespace korbelt {

// Keys of the message texts the main window shows itself.
enum MessageKey : int {
    msgIdle = 120,         // status panel 0 when idle
    msgLoading = 121,      // status panel 0 while a file is being opened
    msgSaveChanges = 132,  // the question whether to save changes
    msgFrameNumberTitle = 133,  // title of the frame-number input box
    msgFrameNumberPrompt = 134, // prompt of the frame-number input box
    msgVideoWork = 135,         // status panel 0 during video import and export
    msgVideoOpenFile = 136,     // video import errors, one per failing step, 136..143
    msgVideoDecodeFrame = 143,
    msgFrameWord = 200,    // the word before the frame position in the status bar
    msgSecondsUnit = 201,  // the unit after seconds
    msgRotateTitle = 224,  // title of the rotation-angle input box
    msgRotatePrompt = 225, // prompt of the rotation-angle input box
    // Opening a file that fails; %1 is the file's path.
    msgCannotOpenFile = 247, // above the reason the reader gives
    msgIsFolder = 248,
    msgNotGifFile = 249,
    msgFileMissing = 250,
    msgFramesLoaded = 260, // status panel 0 after an opening was stopped: "%1 of %2 frames loaded..."
    msgDamagedFile = 261,  // status panel 0 after opening a damaged file
    msgUnknownVersion = 262, // the reader's errors in the interface language
    msgBadColorCount = 263,
    msgCannotAddPicture = 280, // a dropped picture that cannot be read; %1 is the file's path
    msgReplaceFile = 281,      // Save as: the file exists, replace it? %1 is the file's path
    msgFolderNoPicture = 282,  // the reason under msgCannotAddPicture for a dropped folder
    // Set frame format: the transparent colour is not in a frame's table, its nearest entry is used.
    msgTransparencyMoved = 288,         // %1 the frame's number, %2 the colour asked for, %3 the one given
    msgTransparencyMovedInFrames = 289, // %1 how many frames, %2 the colour asked for
};

class InterfaceTexts {
public:
    // Replaces the table with section `code` of the INI file at `path`; the
    // section name is matched without regard to case. Lines read key=text
    // with decimal keys. Each line is UTF-8, or in the Cyrillic ANSI code
    // page when that line is not valid UTF-8.
    void Load(const QString& path, const QString& code);
    void Clear() { texts_.clear(); }
    QString Text(int key) const { return texts_.value(key); }
    bool IsEmpty() const { return texts_.isEmpty(); }

private:
    QHash<int, QString> texts_;
};

} // namespace korbelt

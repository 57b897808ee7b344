#pragma once
// The interface texts that follow the language, read by numeric key from one
// section of the language file. There is no built-in text (error messages
// alone fall back to their English words, see TextOr): a missing file,
// section or key gives an empty text.
#include <QHash>
#include <QString>

namespace korbelt {

// A caption without its mnemonic marker ("&Save as" shows "Save as"; "&&" stays one "&").
QString WithoutMnemonic(const QString& caption);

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
    msgOk = 300,               // the OK buttons the program makes itself
    msgCancel = 241,           // their Cancel buttons
    msgColorOf = 301,          // the palette picker's "Color: " before the chosen colour
    msgSettingsNotWritten = 302, // %1 is the settings file
    msgRecentNotWritten = 303,   // %1 is the settings file
    msgOutOfMemory = 304,
    msgUnknownError = 305,
    msgNotInteger = 306,       // %1 is the typed answer
    msgNoSuchFrame = 307,      // %1 is the zero-based position asked for
    msgCannotWrite = 308,      // the .gif association: %1 is the file, %2 the system's reason
    msgCannotRead = 309,
    msgCannotRemove = 310,     // %1 is the file
    // Set frame format: the transparent colour is not in a frame's table, its nearest entry is used.
    msgTransparencyMoved = 288,         // %1 the frame's number, %2 the colour asked for, %3 the one given
    msgTransparencyMovedInFrames = 289, // %1 how many frames, %2 the colour asked for
    // The file optimiser's result: "Old File size:" 123 " bytes", "New File size:" ..., "Reduction " 5 "%".
    msgOldFileSize = 290,
    msgBytes = 291,
    msgNewFileSize = 292,
    msgReduction = 293,
    msgSaveToOptimize = 294,   // Start on a modified animation: save first? (No / OK)
    msgOptimizing = 295,       // status panel 0 while the optimiser runs
    msgOptimizeDamaged = 296,  // below the result: the file was not read whole and stays as it was
    msgOptimizeNotEncoded = 297, // below the result: no smaller file could be written
    msgImportTooLarge = 299,     // an import stopped at the size limit; %1 is the frames kept
    msgEveryFrame = 319,         // the first frame-rate choice of "Import video"
    msgImportExpected = 322,     // "Import video": %1 frames, %2 megabytes
    msgPictureEditor = 323,      // the Options label of the picture editor's command line
    msgFrameOut = 324,           // status: %1 is the frame's number
    msgFrameHandedOff = 325,     // status: %1 is the frame's number
    msgFrameBack = 326,          // status: %1 is the frame's number
    msgFrameBackAppended = 327,  // status: the frame went meanwhile; %1 is the new last frame's number
    msgFrameAlreadyOut = 328,    // status: a second Edit while one is out
    msgNoPictureEditor = 329,    // status: %1 is the program or the reason
    msgFrameEditUnchanged = 330, // status: the editor ended without saving; %1 is the frame's number
    msgFrameEditFailed = 331,    // status: the editor ended with an error; %1 is the frame's number
    msgNothingOpens = 332,       // status: %1 is the file or address
    msgNoMailProgram = 333,      // status
    msgPrintedFrame = 334,       // under a printed frame: %1 its number, %2 the count, %3 its delay in ms
    msgAboutTitle = 335,
    msgThanksTitle = 336,
    msgThanksText = 337,
    msgPictureEditorHint = 338,  // the Options field's hint: the found editor, %1
    msgDrawingScaledDown = 339,  // status: %1 the file, %2 x %3 its frame, %4 x %5 the size drawn
};

class InterfaceTexts {
public:
    // Replaces the table with section `code` of the INI file at `path`; the
    // section name is matched without regard to case. Lines read key=text
    // with decimal keys. Each line is UTF-8, or in the Cyrillic ANSI code
    // page when that line is not valid UTF-8.
    // Only a regular file of at most kMaxFileBytes is read; a text longer than
    // kMaxTextLength is cut there. UTF-16 files (with their byte-order mark)
    // and lines ended by CR alone are read too.
    void Load(const QString& path, const QString& code);
    // Why the last Load gave no texts at all (no such file, not a regular
    // file, too large, unreadable, no section `code` with a key), or empty.
    QString LoadError() const { return error_; }
    void Clear() { texts_.clear(); }
    // The real file is about 60 kB; a language file a hundred times larger is not one.
    static constexpr qint64 kMaxFileBytes = 4 << 20;
    // Longer than any caption or message a window can show.
    static constexpr qsizetype kMaxTextLength = 1000;
    QString Text(int key) const { return texts_.value(key); }
    // For error messages, which must never be blank: the English text when
    // the language file has none for `key`.
    QString TextOr(int key, const char* english) const {
        const QString text = Text(key);
        return text.isEmpty() ? QString::fromUtf8(english) : text;
    }
    bool IsEmpty() const { return texts_.isEmpty(); }

private:
    QHash<int, QString> texts_;
    QString error_;
};

} // namespace korbelt

#pragma once
// A frame out in the user's picture editor: its picture in a private folder,
// the program working on it, and what is needed to put the edited picture
// back where it came from, even after the frame was moved, other frames were
// inserted or the user looks at another frame meanwhile.
#include "document/GIFImage.h"
#include "platform/ExternalEditor.h"

#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace korbelt {

// The frame's picture with its transparent colour see-through.
QImage SeeThroughImage(const TGIFFrame& frame);

// What a frame keeps when it gets a new picture.
struct FrameProperties {
    uint16_t delayMs = 0;
    TPoint leftTop{};
    TextLines comment;
    TColor transparency = clNone;
    uint8_t disposal = 0;

    static FrameProperties Of(const TGIFFrame& frame);
    void GiveTo(TGIFFrame& frame) const;
};

class TFrameEditOut : public QObject {
    Q_OBJECT
public:
    // Writes the frame's picture as `fileName` (a PNG) into a private folder
    // and starts `commandLine` on it. Nothing, with the reason in `error`,
    // when the picture cannot be written or the program cannot be started.
    static std::unique_ptr<TFrameEditOut> Start(const TGIFFrame& frame, const QString& fileName,
                                                const QString& commandLine, QString* error);
    ~TFrameEditOut() override;

    uint64_t FrameIdentity() const { return identity_; }
    const FrameProperties& Properties() const { return properties_; }
    QString FilePath() const { return file_; }
    bool IsWatchingFile() const { return editor_.IsWatchingFile(); }

    // The picture as the editor saved it, in true colour: pixels it left
    // see-through take the frame's transparent colour. Throws EReadError
    // when the file is no picture any more.
    TBitmap EditedPicture() const;

signals:
    void handedOff();     // the editor passed the file on: it comes back at its next change
    void pictureSaved();  // EditedPicture() holds the edit
    void endedUnchanged(bool failed); // the editor ended without saving (or with an error)

private:
    TFrameEditOut() = default;

    QTemporaryDir folder_;
    QString file_;
    uint64_t identity_ = 0;
    FrameProperties properties_;
    desktop::TExternalEditor editor_;
};

} // namespace korbelt

#pragma once
// The picture holder and the registry of picture kinds: which kind loads a
// file extension or a clipboard format (the kind registered last wins).
#include "Bitmap.h"
#include "Graphic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korbelt {

using GraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct FileFormat {
    std::string extension; // lower case, without the dot
    std::string description;
    GraphicFactory make;
};

struct ClipboardFormat {
    std::string name;
    GraphicFactory make;
};

class PictureRegistry {
public:
    static PictureRegistry& Instance();

    void RegisterFileFormat(std::string extension, std::string description, GraphicFactory make);
    void RegisterClipboardFormat(std::string name, GraphicFactory make);
    // The kind registered last for the extension (compared without regard to case), or nullptr.
    const FileFormat* FindExtension(const std::string& extension) const;
    // Newest registrations first, one entry per extension: for open-dialog filters.
    std::vector<FileFormat> FileFormats() const;
    const std::vector<ClipboardFormat>& ClipboardFormats() const { return clipboard_; }

private:
    std::vector<FileFormat> files_;
    std::vector<ClipboardFormat> clipboard_;
};

// Registers the platform's own kinds: "bmp", "ico", "emf", "wmf", "jpg", "jpeg".
void RegisterStandardPictureFormats();

class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> g);
    // Copies any picture (nullptr clears).
    void Assign(const TGraphic* source);

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    bool Empty() const { return !graphic_ || graphic_->Empty(); }

    // Chooses the kind by the file's extension: "Unknown picture file extension (.%s)".
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;
    // Loads the first clipboard format a registered kind can read: "Unsupported clipboard format".
    void LoadFromClipboard(const ClipboardData& clip);
    void SaveToClipboard(ClipboardData& clip) const;

    // The picture as a bitmap: a bitmap is returned as it is, any other kind is drawn onto one.
    TBitmap ToBitmap() const;

    ProgressHandler OnProgress;

private:
    std::unique_ptr<TGraphic> graphic_;
};

// Loads a picture file into `picture`: the extended image-format library when
// it recognises the content (whatever the extension says), otherwise the kind
// registered for the file's extension. `picture.OnProgress` follows the load.
void LoadPictureFile(TPicture& picture, const std::string& path);

// Copies any picture into a new bitmap: a bitmap by sharing its pixels, other kinds
// through their own conversion, or drawn onto a device bitmap of their size.
TBitmap CopyToBitmap(const TGraphic& g);

// Extension of a path, lower case, without the dot ("" when none).
std::string LowerExtension(const std::string& path);

} // namespace korbelt

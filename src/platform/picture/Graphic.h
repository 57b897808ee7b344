#pragma once
// The picture family: every kind of picture the editor can hold, draw,
// copy, load and put on the clipboard.
#include "Color.h"
#include "Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korbelt {

class TCanvas;
class TBitmap;

// The contents of the clipboard: named formats with their bytes.
// The system clipboard layer turns this into the desktop's own formats.
struct ClipboardData {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> formats; // in offer order
    const std::vector<uint8_t>* Find(const std::string& name) const;
    void Set(const std::string& name, std::vector<uint8_t> bytes);
};

// Clipboard format of a plain bitmap: a BMP file.
inline const char* const kBitmapClipboardFormat = "image/bmp";

enum class ProgressStage : uint8_t { Starting, Running, Ending };
// Called during long picture operations; throwing EAbort from it stops the operation.
using ProgressHandler = std::function<void(ProgressStage stage, int percent, const std::string& message)>;

class TGraphic {
public:
    virtual ~TGraphic();
    virtual const char* ClassName() const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int w);
    virtual void SetHeight(int h);
    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool on) { transparent_ = on; }
    // Colour table of the picture, empty when it has none.
    virtual std::vector<RGBQuad> PaletteEntries() const { return {}; }
    // What the user should be told about how the picture was read, in a few words for a
    // status bar or a line of output ("drawn at ..., scaled down from ..."); empty when nothing.
    virtual std::string LoadNote() const { return {}; }

    // Copies `source` (nullptr: nothing) into this picture. The default asks the
    // source to copy itself here and fails with "Cannot assign a %s to a %s".
    virtual void Assign(const TGraphic* source);
    // Copies this picture into `dest`; fails with "Cannot assign a %s to a %s".
    virtual void AssignTo(TGraphic& dest) const;

    virtual void LoadFromBytes(const uint8_t* data, size_t size) = 0;
    virtual void SaveToBytes(std::vector<uint8_t>& out) const;
    virtual void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    virtual bool CanLoadClipboardFormat(const ClipboardData& clip) const;
    virtual void LoadFromClipboardFormat(const ClipboardData& clip);
    virtual void SaveToClipboardFormat(ClipboardData& clip) const;

    ProgressHandler OnProgress;
    std::function<void(TGraphic&)> OnChange;

protected:
    void Changed() {
        if (OnChange) OnChange(*this);
    }
    bool transparent_ = false;
};

[[noreturn]] void ThrowAssignError(const TGraphic* source, const TGraphic& dest);

} // namespace korbelt

namespace korbelt {
// Whole-file helpers with clear messages ("Cannot open file ...").
std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
} // namespace korbelt

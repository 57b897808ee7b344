/*
 * Maps file extensions and clipboard format names to factories that create an empty graphic of the
 * right kind, and holds one loaded graphic in TPicture. Registrations are appended to vectors and
 * searched newest first, so a later registration for the same key shadows an earlier one without
 * removing it. A load creates a graphic through the registry and copies the progress handler onto
 * it, and only then replaces the held graphic. Conversion to a bitmap tries the graphic's own
 * conversion before drawing it.
 */
#include "Picture.h"

#include "Canvas.h"
#include "ExtendedFormats.h"
#include "ExtendedImage.h"
#include "Icon.h"
#include "Jpeg.h"
#include "Metafile.h"
#include "../Errors.h"

#include <algorithm>
#include <cctype>

namespace korbelt {

static std::string ToLower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string LowerExtension(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory name: "dir.v2/readme" gives "", while
    // "a/b.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return ToLower(path.substr(dot + 1));
}

PictureRegistry& PictureRegistry::Instance() {
    static PictureRegistry registry;
    return registry;
}

void PictureRegistry::RegisterFileFormat(std::string extension, std::string description, GraphicFactory make) {
    // Lower-casing here matches FindExtension, which lower-cases its argument too.
    files_.push_back({ToLower(std::move(extension)), std::move(description), std::move(make)});
}

void PictureRegistry::RegisterClipboardFormat(std::string name, GraphicFactory make) {
    clipboard_.push_back({std::move(name), std::move(make)});
}

const FileFormat* PictureRegistry::FindExtension(const std::string& extension) const {
    std::string ext = ToLower(extension);
    for (auto it = files_.rbegin(); it != files_.rend(); ++it)
        if (it->extension == ext) return &*it;
    return nullptr;
}

std::vector<FileFormat> PictureRegistry::FileFormats() const {
    std::vector<FileFormat> out;
    // Walking backwards and skipping extensions already taken keeps only the newest registration
    // for each extension.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it)
        if (std::none_of(out.begin(), out.end(), [&](const FileFormat& f) { return f.extension == it->extension; }))
            out.push_back(*it);
    return out;
}

void RegisterStandardPictureFormats() {
    // Later calls do nothing, so the standard kinds are registered only once.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = PictureRegistry::Instance();
    r.RegisterFileFormat("bmp", "Bitmaps", [] { return std::make_unique<TBitmap>(); });
    r.RegisterFileFormat("ico", "Icons", [] { return std::make_unique<TIcon>(); });
    r.RegisterFileFormat("emf", "Enhanced Metafiles", [] { return std::make_unique<TMetafile>(); });
    r.RegisterFileFormat("wmf", "Metafiles", [] { return std::make_unique<TMetafile>(); });
    r.RegisterFileFormat("jpg", "JPEG Image File", [] { return std::make_unique<TJPEGImage>(); });
    r.RegisterFileFormat("jpeg", "JPEG Image File", [] { return std::make_unique<TJPEGImage>(); });
    r.RegisterClipboardFormat(kBitmapClipboardFormat, [] { return std::make_unique<TBitmap>(); });
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> g) { graphic_ = std::move(g); }

void TPicture::Assign(const TGraphic* source) { graphic_ = source ? source->Clone() : nullptr; }

void TPicture::LoadFromFile(const std::string& path) {
    std::string ext = LowerExtension(path);
    const FileFormat* format = PictureRegistry::Instance().FindExtension(ext);
    // An unregistered or empty extension fails before any graphic is created, so the current
    // graphic is untouched.
    if (!format) throw EInvalidGraphic(Format("Unknown picture file extension (.%s)", ext.c_str()));
    auto g = format->make();
    g->OnProgress = OnProgress;
    g->LoadFromFile(path);
    // The held graphic is replaced only after the load succeeds, so an exception leaves the
    // previous graphic in place.
    graphic_ = std::move(g);
}

void LoadPictureFile(TPicture& picture, const std::string& path) {
    // Content recognition runs before the extension lookup, so a misnamed file still loads through
    // the extended library.
    if (const ExtendedFormat* format = RecogniseExtendedFormat(path)) {
        auto image = std::make_unique<TExtendedImage>(format);
        image->OnProgress = picture.OnProgress;
        image->LoadFromFile(path);
        picture.SetGraphic(std::move(image));
        return;
    }
    picture.LoadFromFile(path);
}

void TPicture::SaveToFile(const std::string& path) const {
    if (graphic_) graphic_->SaveToFile(path);
}

void TPicture::LoadFromClipboard(const ClipboardData& clip) {
    // Formats in the order the clipboard offers them; for each, the kind registered last.
    for (const auto& [name, bytes] : clip.formats) {
        const auto& kinds = PictureRegistry::Instance().ClipboardFormats();
        for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
            if (it->name != name) continue;
            auto g = it->make();
            // The graphic receives the whole clipboard data, not just the matched entry.
            g->LoadFromClipboardFormat(clip);
            graphic_ = std::move(g);
            return;
        }
    }
    throw EInvalidGraphic("Unsupported clipboard format");
}

void TPicture::SaveToClipboard(ClipboardData& clip) const {
    if (graphic_) graphic_->SaveToClipboardFormat(clip);
}

TBitmap TPicture::ToBitmap() const { return graphic_ ? CopyToBitmap(*graphic_) : TBitmap(); }

TBitmap CopyToBitmap(const TGraphic& g) {
    // A bitmap is copied directly, with no conversion or redrawing.
    if (auto b = dynamic_cast<const TBitmap*>(&g)) return *b;
    TBitmap out;
    try {
        out.Assign(&g);
        return out;
    } catch (const EConvertError&) {
    }
    // This is reached only on a conversion error; other exceptions from Assign reach the caller.
    out = TBitmap(g.Width(), g.Height(), PixelFormat::pfDevice);
    TBitmapCanvas canvas(out);
    // The white fill shows wherever the graphic draws nothing.
    canvas.BrushColor = clWhite;
    canvas.FillRect({0, 0, out.Width(), out.Height()});
    canvas.Draw(0, 0, g);
    return out;
}

} // namespace korbelt

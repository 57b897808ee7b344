/*
 * Loads pictures of the extended library in fixed stages. The content picks a format, a declared
 * size is checked against the limits, and the format's decoder runs; only then are the bitmap,
 * format and file bytes stored. Failures at every stage surface as EInvalidGraphic naming the
 * file, and a load that gets as far as decoding sends the progress callback an Ending call whether
 * it succeeds or throws.
 */
#include "ExtendedImage.h"

#include "Canvas.h"
#include "ExtendedFormats.h"
#include "ExtendedMagick.h"
#include "Picture.h"
#include "../Errors.h"

namespace korbelt {

namespace {

std::string Subject(const std::string& path) { return path.empty() ? "The file" : "\"" + path + "\""; }

TBitmap Decode(const ExtendedFormat& format, const uint8_t* data, size_t size) {
    return format.decode ? format.decode(data, size) : ReadWithMagick(data, size, format.coder);
}

} // namespace

void TExtendedImage::CopyPicture(const TDecodedPicture& other) {
    TDecodedPicture::CopyPicture(other);
    // expected_ and format_ are copied only from another TExtendedImage; copying from any other
    // picture leaves them as they were.
    if (auto e = dynamic_cast<const TExtendedImage*>(&other)) {
        expected_ = e->expected_;
        format_ = e->format_;
    }
}




void TExtendedImage::LoadFromBytes(const uint8_t* data, size_t size) { Load(data, size, {}); }

void TExtendedImage::LoadFromFile(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    Load(bytes.data(), bytes.size(), path);
}

void TExtendedImage::Load(const uint8_t* data, size_t size, const std::string& path) {
    // A file's own extension wins, and bytes alone borrow the expected format's usual extension.
    // With neither, only formats with a magic number can match.
    const std::string extension =
        !path.empty() ? LowerExtension(path) : expected_ ? expected_->extensions.front() : std::string();
    const ExtendedFormat* format = RecogniseExtendedFormat(data, size, extension);
    if (!format) {
        // A recognisable refused kind is reported first, then the expected format's name, then a
        // generic refusal.
        if (const char* kind = RefusedPictureKind(data, size))
            throw EInvalidGraphic(
                Format("%s is not a picture format Korbelt can read (%s)", Subject(path).c_str(), kind));
        if (expected_)
            throw EInvalidGraphic(Format("%s is not a valid %s picture", Subject(path).c_str(), expected_->name));
        throw EInvalidGraphic(Format("%s is not a picture format Korbelt can read", Subject(path).c_str()));
    }

    long width = 0, height = 0;
    // The limits are checked only when the format has a size reader and the head was long enough
    // for it; otherwise the decoder's own limits apply.
    if (format->declaredSize && format->declaredSize(data, size, width, height) && !WithinExtendedLimits(width, height))
        throw EInvalidGraphic(
            Format("%s is too large to load (%ld x %ld pixels)", Subject(path).c_str(), width, height));

    if (OnProgress) OnProgress(ProgressStage::Starting, 0, {});
    TBitmap decoded;
    try {
        // The inner handlers turn decoder errors into messages naming the file. The outer
        // catch-all also sees those rethrown messages, ends the progress display and rethrows them
        // unchanged.
        try {
            decoded = Decode(*format, data, size);
        } catch (const EOutOfResources& e) {
            throw EInvalidGraphic(Format("%s is too large to load (%s)", Subject(path).c_str(), e.what()));
        } catch (const EInvalidGraphic& e) {
            throw EInvalidGraphic(
                Format("%s is not a valid %s picture (%s)", Subject(path).c_str(), format->name, e.what()));
        }
    } catch (...) {
        // The progress display is put back also when loading fails.
        if (OnProgress) OnProgress(ProgressStage::Ending, 0, {});
        throw;
    }
    // The picture's state changes only after decoding has succeeded, so a failed load keeps the
    // previous image, format and bytes.
    image_ = decoded;
    format_ = format;
    fileBytes_ = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    if (OnProgress) OnProgress(ProgressStage::Ending, 100, {});
    Changed();
}


} // namespace korbelt

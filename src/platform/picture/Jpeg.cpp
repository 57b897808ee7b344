#include "Jpeg.h"

#include "Canvas.h"
#include "../Errors.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <vector>

#include <jpeglib.h>

namespace korbelt {

namespace {


struct ErrorManager {
    jpeg_error_mgr pub; // first: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
};

void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings describe damage libjpeg repairs on the way (a cut-off file is filled with
// gray); the picture is shown as decoded and nothing is printed.
void IgnoreOutput(j_common_ptr) {}

// libjpeg asks this between the steps of its work; the scans read so far are counted here.
void LimitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message,
                  "JPEG image is too complex: it has more than %d progressive scans", kMaxJpegScans);
    std::longjmp(err->jump, 1);
}

void InstallErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = IgnoreOutput;
    err.message[0] = '\0';
}

// libjpeg state owned by the caller's frame, which a longjmp never crosses, so the
// destructor always runs.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
    // Adobe's writers store the inks inverted, which is what almost every CMYK file is.
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgr[0] = uint8_t((y * k + 127) / 255);
        bgr[1] = uint8_t((m * k + 127) / 255);
        bgr[2] = uint8_t((c * k + 127) / 255);
    }
}

// Every libjpeg call of a decode happens here, below the setjmp. Nothing in this frame
// has a destructor, so the longjmp of the error exit skips no C++ cleanup. Returns
// false with the message in d.err.
bool RunDecompress(Decompressor& d, const uint8_t* data, size_t size, TBitmap& out, std::vector<uint8_t>& inks) {
    d.cinfo.err = &d.err.pub;
    InstallErrors(d.err);
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.progress.progress_monitor = LimitScans;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    // The size is weighed before jpeg_start_decompress, which reads every scan of a
    // progressive file into memory for the whole picture.
    const int width = int(d.cinfo.image_width), height = int(d.cinfo.image_height);
    const int64_t pixels = int64_t(width) * height;
    if (pixels > kMaxDecodedPixels) {
        std::snprintf(d.err.message, sizeof d.err.message,
                      "JPEG image is too large: %d x %d pixels, more than the %lld this program reads", width,
                      height, static_cast<long long>(kMaxDecodedPixels));
        return false;
    }
    if (pixels / kMaxJpegPixelsPerByte > int64_t(size)) {
        std::snprintf(d.err.message, sizeof d.err.message,
                      "JPEG image is not valid: %zu bytes cannot hold a picture of %d x %d pixels", size, width,
                      height);
        return false;
    }
    const bool ink = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = ink ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&d.cinfo);
    out = TBitmap(int(d.cinfo.output_width), int(d.cinfo.output_height), PixelFormat::pf24bit);
    if (ink) inks.resize(size_t(width) * 4);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = int(d.cinfo.output_scanline);
        JSAMPROW row = ink ? inks.data() : out.ScanLine(y);
        jpeg_read_scanlines(&d.cinfo, &row, 1);
        if (ink) CmykToBgr(inks.data(), out.ScanLine(y), width, d.cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

} // namespace

void TJPEGImage::LoadFromBytes(const uint8_t* data, size_t size) {
    if (OnProgress) OnProgress(ProgressStage::Starting, 0, {});
    TBitmap decoded;
    try {
        Decompressor d;
        std::vector<uint8_t> inks;
        if (!RunDecompress(d, data, size, decoded, inks)) throw EInvalidGraphic(d.err.message);
    } catch (...) {
        if (OnProgress) OnProgress(ProgressStage::Ending, 0, {});
        throw;
    }
    image_ = decoded;
    fileBytes_ = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    if (OnProgress) OnProgress(ProgressStage::Ending, 100, {});
    Changed();
}

void TJPEGImage::NothingToSave() const { throw EInvalidGraphic("JPEG image is not valid"); }

} // namespace korbelt

// Hostile GIF data: reading and decoding every frame must end in a frame,
// a damaged frame or the reader's error, never a crash or a read past the data.
#include "document/GIFImage.h"
#include "platform/picture/Bitmap.h"
#include "platform/Errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Hostile sizes must fail with the size error, not exhaust the fuzzer's memory.
    korbelt::TBitmap::SetMaxPixelBytes(size_t(64) << 20);
    korbelt::TGIFImage::SetMaxAnimationPixelBytes(size_t(256) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korbelt::TGIFImage doc;
    try {
        doc.ReadGif(data, size);
        doc.DecodeFrames();
        if (doc.FrameCount() > 0) {
            // Writing back must work for whatever could be read.
            auto out = doc.WriteGif();
            korbelt::TGIFImage back;
            back.ReadGif(out.data(), out.size());
            if (back.FrameCount() != doc.FrameCount()) std::abort();
        }
    } catch (const korbelt::Exception&) {
    }
    return 0;
}

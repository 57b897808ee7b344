// Hostile metafile data: reading must end in a picture or the reader's error, and
// drawing whatever was read at its own size must finish without an error, a crash, a
// hang or a read past the data (the Makefile's time-out per input flags a hang).
#include "platform/picture/Bitmap.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/Metafile.h"
#include "platform/Errors.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Fontconfig keeps what it reads on the first use of a font for the whole run; that is
// not a leak of the readers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korbelt::TBitmap::SetMaxPixelBytes(size_t(64) << 20);
    // Text records need the font database; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_metafile_read";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korbelt::TMetafile picture;
    try {
        picture.LoadFromBytes(data, size);
    } catch (const korbelt::Exception&) {
        return 0;
    }
    if (picture.Empty() || picture.Width() <= 0 || picture.Height() <= 0) std::abort();
    if (std::max(picture.Width(), picture.Height()) > korbelt::kMaxMetafileSide) std::abort();
    // Drawn at its own size, as a frame is made of it: a file that passed reading must not
    // ask for more than the budget here either, so an error is a fault too.
    korbelt::TBitmap frame(picture.Width(), picture.Height(), korbelt::PixelFormat::pf24bit);
    korbelt::TBitmapCanvas canvas(frame);
    canvas.Draw(0, 0, picture);
    return 0;
}

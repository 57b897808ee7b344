#pragma once
// The video backend, loaded on first use: the FFmpeg libraries are a module
// of their own (korbelt-video), so programs that write no video never load them.
#include "VideoBackend.h"

namespace korbelt::video {

// The backend of the module found beside the program, under its prefix
// (LIBDIR/korbelt), or where the build put it; the environment variable
// KORBELT_VIDEO_MODULE names another. EVideoError when none loads.
const Backend& LoadVideoBackend();

} // namespace korbelt::video

#pragma once
// The LZW codec of GIF image data: the variable-length-code compression inside
// every GIF image, between the image descriptor and the next block.
//
// Both directions work on raw byte rows. Decoding keeps its tables (about 60 KB)
// on the stack of the call, encoding allocates its string table (80 KB) once
// per call; nothing is allocated per code, pixel or row.
#include "platform/picture/Graphic.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace korbelt {

// Progress of a codec run: Starting with 0, Running whenever the integer
// percentage changes, Ending with 100, all without a message. When the run
// ends with an exception (for instance EAbort thrown by this handler) it
// reports Ending with 0 and the exception's message first and then lets the
// exception through.
using CodecProgress = ProgressHandler;

// Decodes one image's data block (minimum code size byte, data sub-blocks,
// terminator, exactly as stored in the file, possibly cut short) into top-down
// rows of one byte per pixel index: pixel (x, y) lands at out[y * outStride + x].
// The caller fills `out` (height * outStride bytes) with `fill`; pixels the
// data do not reach keep it. The minimum code size m alone decides what a code is: codes
// below 2^m are pixels, codes above the end code table strings, and the data
// start as if right after a clear code. `encodedBits`, the depth of the frame's
// colour table, does not change the pixels: a frame may use a smaller code size
// than its table, and indices past the table are kept as they are.
// Returns true when the data are damaged: a minimum code size outside 2..9, a
// string longer than the decoder's 4096-entry stack (only a loop in the table
// makes one), or data that end - with the end code or where the bytes run out -
// while rows remain. Data that fill every row are intact without an end code.
// Never reads outside data[0, size) and never writes outside the rows.
// Contiguous rows (outStride == width, not interlaced) decode fastest. When
// `progress` throws, the rows hold an unfinished picture.
bool LzwDecode(const uint8_t* data, size_t size, int encodedBits, int width, int height, bool interlaced,
               uint8_t* out, size_t outStride, const CodecProgress& progress = {}, uint8_t fill = 0);

// Encodes the rows of a bottom-up device-independent bitmap with bit count 1, 4
// or 8 (first row in memory = bottom image row, `stride` bytes per row),
// appending the image data block (minimum code size byte, sub-blocks of up to
// 255 bytes, zero terminator) to `out`. Rows are visited top-down, or in the GIF
// interlace order when `interlaced`. Any other bit count throws
// EInvalidGraphicOperation. When `progress` throws, `out` is left as it was.
// `codeBits` (1..8, 0: as `bitCount`) gives the colour table's depth when
// every index is below 2^codeBits: 8-bit rows of a 64-colour picture encode
// with 6-bit codes.
void LzwEncode(const uint8_t* bottomUpBits, int width, int height, int stride, int bitCount, bool interlaced,
               std::vector<uint8_t>& out, const CodecProgress& progress = {}, int codeBits = 0);

// What an encoder does once its string table is full, that is when code 4094
// has been given out.
enum class LzwFullTable : uint8_t {
    // Right after code 4094 is assigned, the pixel just read goes out as a code
    // of its own, then a clear code (the animation document's writer).
    PixelThenClear,
    // At the next string that is not in the table: its prefix's code, then a
    // clear code; the pixel just read starts the new table's first string.
    // The code size also grows before the end code when a decoder's table
    // reaches the limit there.
    Clear,
    // The full table is kept: strings go on being found in it, no code is
    // added, and a clear code comes only when compression falls off (see
    // LzwTuning). Every GIF decoder stops adding codes at 4096.
    Keep,
};

// When an encoder that keeps its full table clears it after all: once the
// table is full, the bits spent on each `window` pixels are compared with
// those of the first window after it filled; when they pass `ratio` times
// that, a clear code starts a new table. A window of 0 never clears.
struct LzwTuning {
    LzwFullTable rule = LzwFullTable::Clear;
    int window = 0;
    double ratio = 1.0;
};

// Encodes top-down rows of one byte per pixel (`stride` bytes apart) with the
// minimum code size `minCodeSize` (2..8, else EGIFError), appending the image
// data block as LzwEncode does. The caller makes sure every index is below
// 2^minCodeSize. Rows are visited in the interlace order when `interlaced`.
void LzwEncodeIndices(const uint8_t* rows, int width, int height, size_t stride, int minCodeSize, bool interlaced,
                      LzwFullTable rule, std::vector<uint8_t>& out, const CodecProgress& progress = {});
void LzwEncodeIndices(const uint8_t* rows, int width, int height, size_t stride, int minCodeSize, bool interlaced,
                      const LzwTuning& tuning, std::vector<uint8_t>& out);

} // namespace korbelt

// Reading GIF data into the document: blocks are parsed here, pixels are
// decoded later, per frame, when a bitmap is first asked for.
#include "GifReader.h"

#include "GIFImage.h"
#include "gif/BlockScanner.h"
#include "gif/ErrorTexts.h"
#include "gif/GifError.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

namespace korbelt {

namespace {

using gif::Bytes;

[[noreturn]] void StreamReadError() { throw EReadError(gif::text::kStreamRead); }

// Copies as much of the block as the data hold; the missing bytes count as zero.
std::vector<uint8_t> Padded(Bytes bytes, size_t size) {
    std::vector<uint8_t> out(size, 0);
    std::copy_n(bytes.begin(), std::min(size, bytes.size()), out.begin());
    return out;
}

TextLines LinesOf(Bytes subBlocks) {
    TextLines lines;
    gif::SubBlocks run(subBlocks);
    for (Bytes payload; run.Next(payload);)
        lines.emplace_back(reinterpret_cast<const char*>(payload.data()), payload.size());
    return lines;
}

TExtension ExtensionOf(const gif::ExtensionBlock& block) {
    TExtension e;
    // Labels nobody defined are skipped by other readers too; the block is
    // kept so that saving writes it back.
    if (!KindOfLabel(block.label, e.kind)) {
        e.kind = ekOther;
        e.otherLabel = block.label;
    }
    e.FixedPart = Padded(block.fixed, gif::LayoutOf(block.label).fixedSize);
    if (e.kind != ekControl) {
        e.hasLines = true;
        e.DataLines = LinesOf(block.subBlocks);
    }
    return e;
}

// The repeat count of a looping block, or nothing for any other application block.
std::optional<uint16_t> LoopCountOf(const TExtension& e) {
    if (e.kind != ekApp || e.DataLines.empty()) return std::nullopt;
    // The identifier is compared over as many bytes as the block says it has.
    const size_t n = std::min<size_t>(e.FixedPart[0], gif::kNetscapeLoopId.size());
    const uint8_t* id = e.FixedPart.data() + 1;
    const bool known = std::memcmp(id, gif::kNetscapeLoopId.data(), n) == 0 ||
                       std::memcmp(id, gif::kAnimExtsLoopId.data(), n) == 0;
    const std::string& line = e.DataLines[0];
    if (!known || line.size() < gif::kLoopSubBlockSize || uint8_t(line[0]) != gif::kLoopSubBlockId)
        return std::nullopt;
    return uint16_t(uint8_t(line[1]) | (uint8_t(line[2]) << 8));
}

struct Parser {
    ParsedGif& doc;
    const size_t maxPixelBytes;
    // Extensions waiting for the image they come before.
    std::optional<std::vector<TExtension>> pending;
    // What the frames read so far will take once decoded.
    size_t pixelBytes = 0;

    // A few hundred bytes of GIF data can announce gigabytes of pictures: the
    // sum is checked before a frame is taken, so a hostile file fails here
    // instead of filling the memory once its frames are decoded.
    void Budget(const TGIFItem& item) {
        const size_t bytes = size_t(item.width) * size_t(item.height);
        if (bytes <= maxPixelBytes - pixelBytes) { // never above the limit, so no wrap-around
            pixelBytes += bytes;
            return;
        }
        constexpr unsigned long long kMB = 1024 * 1024;
        throw EOutOfMemory(Format(gif::text::kAnimationTooLarge, int(doc.frames.size()) + 1,
                                  static_cast<unsigned long long>((pixelBytes + bytes + kMB - 1) / kMB),
                                  static_cast<unsigned long long>(maxPixelBytes / kMB)));
    }

    void Extension(const gif::ExtensionBlock& block) {
        TExtension e = ExtensionOf(block);
        if (e.kind == ekTextOverlay) {
            // Text drawn over the picture is not shown, and the graphic
            // control and comments before it belong to it; blocks kept as
            // read stay.
            if (pending) {
                std::erase_if(*pending, [](const TExtension& p) { return !IsKeptAsRead(p.kind); });
                if (pending->empty()) pending.reset();
            }
            return;
        }
        if (auto count = LoopCountOf(e)) {
            doc.loopOn = true;
            doc.loopCount = std::min<uint16_t>(*count, 30000);
            return;
        }
        if (!pending) pending.emplace();
        pending->push_back(std::move(e));
    }

    void Image(const gif::ImageBlock& img) {
        ParsedFrame frame;
        TGIFItem& item = *frame.item;
        const GifPalette& global = doc.header.globalPalette;
        if (global.count > 0) item.bitsPerPixel = uint8_t(BitsForColorCount(global.count));
        frame.extensions = std::move(pending);
        pending.reset();
        frame.interlaced = img.Interlaced();
        frame.ownPalette = img.HasLocalTable();
        if (img.HasLocalTable()) {
            item.bitsPerPixel = uint8_t(gif::TableBits(img.packed));
            item.palette.count = 1 << item.bitsPerPixel;
            std::copy(img.localTable.begin(), img.localTable.end(), item.palette.rgb.begin());
        } else if (global.count > 0) {
            item.palette = global;
        } else {
            // No table at all: greys, as many as the code size can tell apart.
            item.bitsPerPixel = uint8_t(std::clamp<int>(img.data[0], 1, 8));
            item.palette = GreyRamp(item.bitsPerPixel);
        }
        // Image data exactly as stored: a sub-block cut short marks the frame damaged.
        item.data.assign(img.data.begin(), img.data.end());
        frame.damaged = img.cut;
        item.width = img.width == 0 ? doc.logicalWidth : img.width;
        item.height = img.height == 0 ? doc.logicalHeight : img.height;
        frame.leftTop = {img.left, img.top};
        Budget(item);

        if (frame.extensions)
            for (const TExtension& e : *frame.extensions) {
                if (e.kind != ekControl) continue;
                const auto& f = e.FixedPart;
                if (f[1] & gif::kTransparentFlag) {
                    if (f[4] < item.palette.count) frame.transparency = item.palette.ColorAt(f[4]);
                } else {
                    frame.transparency = clNone;
                }
                // Delays past 655.35 s do not fit: keep the longest we can show.
                const int ms = std::min(gif::Word(f.data() + 2) * 10, 65535);
                frame.delayMs = uint16_t(std::max<int>(frame.delayMs, ms));
                frame.disposal = uint8_t((f[1] >> gif::kDisposalShift) & gif::kDisposalMask);
            }
        doc.frames.push_back(std::move(frame));
    }

    // Extensions that no image follows: their comments close the file, the
    // blocks kept as read stay at its end.
    void Trailing() {
        if (!pending) return;
        const bool takeComments = doc.header.closingComment.empty();
        bool first = true;
        for (TExtension& e : *pending) {
            if (IsKeptAsRead(e.kind)) {
                doc.header.trailingBlocks.push_back(std::move(e));
            } else if (e.kind == ekRemark && takeComments) {
                if (!first) doc.header.closingComment.push_back("\r\n\r\n");
                first = false;
                for (const auto& line : e.DataLines) doc.header.closingComment.push_back(line);
            }
        }
        pending.reset();
    }

    void Parse(Bytes data) {
        if (data.empty()) return;
        gif::BlockScanner scanner(data);
        const gif::Block header = scanner.Next();
        switch (gif::VersionOf(header.header)) {
        case gif::Version::gif87a: doc.version = ver87a; break;
        case gif::Version::gif89a: doc.version = ver89a; break;
        case gif::Version::unknown: throw EGIFError(gif::ErrorKind::UnknownVersion);
        }
        const gif::ScreenDescriptor screen = scanner.Next().screen;
        doc.logicalWidth = screen.width;
        doc.logicalHeight = screen.height;
        doc.header.bitsPerPixel = uint8_t(gif::TableBits(screen.packed));
        doc.header.aspect = screen.aspect;
        if (screen.HasGlobalTable()) {
            GifPalette& g = doc.header.globalPalette;
            g.count = 1 << doc.header.bitsPerPixel;
            std::copy(screen.globalTable.begin(), screen.globalTable.end(), g.rgb.begin());
            if (screen.background < g.count) doc.backColor = g.ColorAt(screen.background);
        }

        bool afterImage = false; // the previous block was an image
        for (;;) {
            const gif::Block block = scanner.Next();
            switch (block.kind) {
            case gif::BlockKind::Extension:
                Extension(block.extension);
                afterImage = false;
                continue;
            case gif::BlockKind::Image:
                Image(block.image);
                afterImage = true;
                continue;
            case gif::BlockKind::Truncated:
                // A file cut short, as one cut inside image data: what came
                // before stays; the blocks waiting for the lost image go with it.
                doc.cut = true;
                pending.reset();
                return;
            case gif::BlockKind::Other:
                // Zero bytes after an image are padding; anything else there
                // ends the data quietly, as a trailer would.
                if (afterImage) {
                    if (block.byte == 0) continue;
                    return;
                }
                Trailing();
                if (block.byte == 0) return;
                StreamReadError();
            default: // trailer, end of data
                Trailing();
                return;
            }
        }
    }
};

} // namespace

void ParseGif(Bytes data, ParsedGif& out, size_t maxPixelBytes) { Parser{out, maxPixelBytes, {}, 0}.Parse(data); }

void TGIFImage::ReadGifData(const uint8_t* data, size_t size, bool decodeFirstFrame) {
    Reset();
    ParsedGif parsed;
    try {
        ParseGif({data, size}, parsed, MaxAnimationPixelBytes());
    } catch (...) {
        // Frames read before the failure stay; nothing is current and nobody is told.
        Adopt(std::move(parsed));
        throw;
    }
    const bool cut = parsed.cut;
    Adopt(std::move(parsed));
    // Data without a whole frame are damaged, as are data cut inside a frame's
    // description: the editor and korbelt-tool check say so alike.
    damaged_ = cut || frames_.empty();
    if (!frames_.empty()) {
        currentIndex_ = 0;
        if (decodeFirstFrame) {
            try {
                frames_[0]->DecodedBitmap();
            } catch (...) {
                frames_.erase(frames_.begin());
                currentIndex_ = frames_.empty() ? -1 : 0;
                throw;
            }
        }
    }
    PaletteModified = true;
    Notify();
}

void TGIFImage::ReadGif(const uint8_t* data, size_t size) { ReadGifData(data, size, true); }

void TGIFImage::ReadGifWithLength(const uint8_t* data, size_t size, bool decodeFirstFrame) {
    if (size < 4) throw EReadError(gif::text::kStreamRead);
    size_t count = data[0] | (data[1] << 8) | (data[2] << 16) | (size_t(data[3]) << 24);
    if (count > size - 4) throw EReadError(gif::text::kStreamRead);
    ReadGifData(data + 4, count, decodeFirstFrame);
}

void TGIFImage::ReadGifFile(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    ReadGif(bytes.data(), bytes.size());
}

} // namespace korbelt

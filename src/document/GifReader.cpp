// Reading GIF data into the document: blocks are parsed here, pixels are
// decoded later, per frame, when a bitmap is first asked for.
#include "GIFImage.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace korbelt {

namespace {
const char* const kUnknownVersion = "Неизвестная версия изображения GIF";

[[noreturn]] void StreamReadError() { throw EReadError("Stream read error"); }

bool EqualNoCase(const uint8_t* p, const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(p[i]) != std::tolower(static_cast<unsigned char>(s[i]))) return false;
    return true;
}
} // namespace

struct GifReader {
    TGIFImage& doc;
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool Remain() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    // A fixed block whose end is past the data: the missing bytes count as zero.
    void Lenient(uint8_t* out, size_t n) {
        size_t have = std::min(n, size - pos);
        std::memcpy(out, data + pos, have);
        std::memset(out + have, 0, n - have);
        pos += have;
    }
    // A fixed block that must be whole.
    const uint8_t* Strict(size_t n) {
        if (size - pos < n) StreamReadError();
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    void SubBlocks(TextLines& lines) {
        while (Remain()) {
            size_t n = Byte();
            if (n == 0) break;
            size_t have = std::min(n, size - pos);
            lines.emplace_back(reinterpret_cast<const char*>(data + pos), have);
            pos += have;
        }
    }

    TExtension ReadExtension() {
        uint8_t label = Byte();
        TExtension e;
        switch (label) {
        case 0xF9:
            e.kind = ekControl;
            e.FixedPart.resize(6);
            Lenient(e.FixedPart.data(), 6);
            break;
        case 0xFE:
            e.kind = ekRemark;
            e.hasLines = true;
            SubBlocks(e.DataLines);
            break;
        case 0x01:
            e.kind = ekTextOverlay;
            e.FixedPart.resize(13);
            Lenient(e.FixedPart.data(), 13);
            e.hasLines = true;
            SubBlocks(e.DataLines);
            break;
        case 0xFF:
            e.kind = ekApp;
            e.FixedPart.resize(12);
            Lenient(e.FixedPart.data(), 12);
            e.hasLines = true;
            SubBlocks(e.DataLines);
            break;
        default: throw EInvalidGraphicOperation(Format("Неопределенное расширение GIF: %.2x", label));
        }
        return e;
    }

    static bool IsLooping(const TExtension& e, uint16_t& count) {
        if (e.kind != ekApp || e.DataLines.empty()) return false;
        size_t n = std::min<size_t>(e.FixedPart[0], 11);
        auto id = e.FixedPart.data() + 1;
        bool known = std::memcmp(id, "NETSCAPE2.0", n) == 0 || std::memcmp(id, "ANIMEXTS1.0", n) == 0;
        const std::string& line = e.DataLines[0];
        if (!known || line.size() < 3 || uint8_t(line[0]) != 1) return false;
        count = uint16_t(uint8_t(line[1]) | (uint8_t(line[2]) << 8));
        return true;
    }

    // Extensions up to the next non-extension byte; returns that byte.
    uint8_t CollectExtensions(uint8_t b, std::optional<std::vector<TExtension>>& pending) {
        while (b == 0x21) {
            TExtension e = ReadExtension();
            if (e.kind == ekTextOverlay) pending.reset();
            if (e.kind == ekTextOverlay || e.kind == ekApp) {
                uint16_t count;
                if (IsLooping(e, count)) {
                    doc.loopOn_ = true;
                    doc.loopCount_ = std::min<uint16_t>(count, 30000);
                }
            } else {
                if (!pending) pending.emplace();
                pending->push_back(std::move(e));
            }
            if (!Remain()) return 0x3B;
            b = Byte();
        }
        if (pending && pending->empty()) pending.reset();
        return b;
    }

    void ReadImage(std::optional<std::vector<TExtension>>& pending) {
        auto frame = std::make_unique<TGIFFrame>(&doc);
        TGIFItem& item = *frame->item_;
        const GifPalette& global = doc.header_->globalPalette;
        if (global.count > 0) item.bitsPerPixel = uint8_t(BitsForColorCount(global.count));
        frame->extensions_ = std::move(pending);
        pending.reset();

        const uint8_t* d = Strict(9);
        int left = d[0] | (d[1] << 8), top = d[2] | (d[3] << 8);
        int width = d[4] | (d[5] << 8), height = d[6] | (d[7] << 8);
        uint8_t packed = d[8];
        frame->interlaced_ = (packed & 0x40) != 0;
        if (packed & 0x80) {
            item.bitsPerPixel = uint8_t((packed & 7) + 1);
            frame->ownPalette_ = true;
            item.palette.count = 1 << item.bitsPerPixel;
            std::memcpy(item.palette.rgb.data(), Strict(size_t(item.palette.count) * 3), size_t(item.palette.count) * 3);
        } else {
            frame->ownPalette_ = false;
            item.palette.Clear();
        }

        // Image data exactly as stored: a sub-block cut short marks the frame damaged.
        const size_t start = pos;
        Strict(1);
        while (Remain()) {
            size_t n = data[pos];
            if (n > size - pos - 1) {
                frame->damaged_ = true;
                break;
            }
            pos += 1 + n;
            if (n == 0) break;
        }
        item.data.assign(data + start, data + pos);

        if (width == 0) width = doc.logicalWidth_;
        if (height == 0) height = doc.logicalHeight_;
        frame->leftTop_ = {left, top};
        item.width = width;
        item.height = height;
        if (!(packed & 0x80)) item.palette = global;

        frame->delayMs_ = 0;
        if (frame->extensions_)
            for (const TExtension& e : *frame->extensions_) {
                if (e.kind != ekControl) continue;
                const auto& f = e.FixedPart;
                if (f[1] & 1) {
                    if (f[4] < item.palette.count) frame->transparency_ = item.palette.ColorAt(f[4]);
                } else {
                    frame->transparency_ = clNone;
                }
                // Delays past 655.35 s do not fit: keep the longest we can show.
                int ms = std::min((f[2] | (f[3] << 8)) * 10, 65535);
                frame->delayMs_ = uint16_t(std::max<int>(frame->delayMs_, ms));
                frame->disposal_ = uint8_t((f[1] >> 2) & 7);
            }
        doc.frames_.push_back(std::move(frame));
    }

    void Read(bool decodeFirstFrame) {
        doc.Reset();
        if (size > 0) {
            if (size < 3 || !EqualNoCase(data, "GIF", 3)) throw EInvalidGraphicOperation(kUnknownVersion);
            pos = 3;
            if (size < 6) throw EInvalidGraphicOperation(kUnknownVersion);
            if (EqualNoCase(data + 3, "87a", 3)) doc.version_ = ver87a;
            else if (EqualNoCase(data + 3, "89a", 3)) doc.version_ = ver89a;
            else throw EInvalidGraphicOperation(kUnknownVersion);
            pos = 6;
            uint8_t lsd[7];
            Lenient(lsd, 7);
            doc.logicalWidth_ = uint16_t(lsd[0] | (lsd[1] << 8));
            doc.logicalHeight_ = uint16_t(lsd[2] | (lsd[3] << 8));
            doc.header_->bitsPerPixel = uint8_t((lsd[4] & 7) + 1);
            doc.header_->aspect = lsd[6];
            if (lsd[4] & 0x80) {
                GifPalette& g = doc.header_->globalPalette;
                g.count = 1 << doc.header_->bitsPerPixel;
                Lenient(g.rgb.data(), size_t(g.count) * 3);
                if (lsd[5] < g.count) doc.backColor_ = g.ColorAt(lsd[5]);
            }

            std::optional<std::vector<TExtension>> pending;
            uint8_t b = Byte();
            while (b != 0 && b != 0x3B && Remain()) {
                b = CollectExtensions(b, pending);
                if (b == 0x2C) {
                    ReadImage(pending);
                    if (!Remain()) b = 0x3B;
                    else {
                        b = Byte();
                        while (b == 0 && Remain()) b = Byte();
                        if (b != 0x21 && b != 0x2C && b != 0x3B) b = 0;
                    }
                } else if (doc.header_->closingComment.empty() && pending) {
                    bool first = true;
                    for (const TExtension& e : *pending) {
                        if (e.kind != ekRemark) continue;
                        if (!first) doc.header_->closingComment.push_back("\r\n\r\n");
                        first = false;
                        for (const auto& line : e.DataLines) doc.header_->closingComment.push_back(line);
                    }
                    pending.reset();
                } else if (b != 0 && b != 0x3B) {
                    StreamReadError();
                }
            }
        }
        if (!doc.frames_.empty()) {
            doc.currentIndex_ = 0;
            if (decodeFirstFrame) {
                try {
                    doc.frames_[0]->DecodedBitmap();
                } catch (...) {
                    doc.frames_.erase(doc.frames_.begin());
                    doc.currentIndex_ = doc.frames_.empty() ? -1 : 0;
                    throw;
                }
            }
        }
        doc.PaletteModified = true;
        doc.Notify();
    }
};

void TGIFImage::ReadGif(const uint8_t* data, size_t size) {
    GifReader reader{*this, data, size};
    try {
        reader.Read(true);
    } catch (...) {
        // Frames read before the failure stay; nothing is current and nobody is told.
        if (currentIndex_ >= FrameCount()) currentIndex_ = FrameCount() - 1;
        throw;
    }
}

void TGIFImage::ReadGifWithLength(const uint8_t* data, size_t size, bool decodeFirstFrame) {
    if (size < 4) throw EReadError("Stream read error");
    size_t count = data[0] | (data[1] << 8) | (data[2] << 16) | (size_t(data[3]) << 24);
    if (count > size - 4) throw EReadError("Stream read error");
    GifReader reader{*this, data + 4, count};
    reader.Read(decodeFirstFrame);
}

void TGIFImage::ReadGifFile(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    ReadGif(bytes.data(), bytes.size());
}

} // namespace korbelt

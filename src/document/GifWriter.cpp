// Writing the document as GIF data. Frames read from a file keep their
// compressed bytes; only frames made from pictures are encoded.
#include "GIFImage.h"
#include "platform/Errors.h"

#include <QSaveFile>

#include <algorithm>

namespace korbelt {

struct GifWriter {
    TGIFImage& doc;
    std::vector<uint8_t> out;

    void Byte(uint8_t b) { out.push_back(b); }
    void Word(int v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void Bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
    void Lines(const TextLines& lines) {
        for (const auto& line : lines) {
            size_t n = std::min<size_t>(line.size(), 255);
            if (n == 0) continue;
            Byte(uint8_t(n));
            Bytes(reinterpret_cast<const uint8_t*>(line.data()), n);
        }
    }
    // A colour table always holds a power of two entries in the file; missing ones are black.
    void Table(const GifPalette& p, int bits) {
        size_t entries = size_t(1) << bits;
        size_t have = std::min(entries, size_t(p.count));
        Bytes(p.rgb.data(), have * 3);
        out.insert(out.end(), (entries - have) * 3, 0);
    }

    void Write() {
        if (doc.FrameCount() == 0) throw EInvalidGraphicOperation("Нет данных для записи в формате GIF");
        doc.EncodeAll(false);
        const TGIFData& header = *doc.header_;
        if (!header.closingComment.empty()) doc.RaiseVersion(ver89a);

        Bytes(reinterpret_cast<const uint8_t*>("GIF"), 3);
        Bytes(reinterpret_cast<const uint8_t*>(doc.version_ == ver89a ? "89a" : "87a"), 3);
        doc.FitScreen();
        Word(doc.logicalWidth_);
        Word(doc.logicalHeight_);
        const GifPalette& global = header.globalPalette;
        const int globalBits = global.count > 0 ? BitsForColorCount(global.count) : 0;
        if (global.count > 0) {
            int h = std::clamp<int>(header.bitsPerPixel, 1, 8);
            Byte(uint8_t(0x80 + (globalBits - 1) * 16 + (h - 1)));
            Byte(uint8_t(std::max(global.Find(doc.backColor_), 0)));
        } else {
            Byte(0);
            Byte(0);
        }
        Byte(header.aspect);
        if (global.count > 0) Table(global, globalBits);

        if (doc.loopOn_ && doc.FrameCount() > 1) {
            const uint8_t app[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01};
            Bytes(app, sizeof app);
            Word(doc.loopCount_);
            Byte(0);
        }

        for (auto& f : doc.frames_) WriteFrame(*f);

        if (!header.closingComment.empty()) {
            Byte(0x21);
            Byte(0xFE);
            Lines(header.closingComment);
            Byte(0);
        }
        Byte(0x3B);
    }

    void WriteFrame(TGIFFrame& f) {
        static const uint8_t labels[] = {0xF9, 0x01, 0xFF, 0xFE};
        if (f.extensions_)
            for (const TExtension& e : *f.extensions_) {
                Byte(0x21);
                Byte(labels[e.kind]);
                Bytes(e.FixedPart.data(), e.FixedPart.size());
                if (e.kind != ekControl) {
                    Lines(e.DataLines);
                    Byte(0);
                }
            }
        TGIFItem& item = *f.item_;
        const int b = BitsForColorCount(item.palette.count);
        item.bitsPerPixel = uint8_t(b);
        Byte(0x2C);
        Word(f.leftTop_.x & 0xFFFF);
        Word(f.leftTop_.y & 0xFFFF);
        Word(item.width);
        Word(item.height);
        Byte(uint8_t((f.ownPalette_ ? 0x80 + b - 1 : 0) + (f.interlaced_ ? 0x40 : 0)));
        if (f.ownPalette_) Table(item.palette, b);
        Bytes(item.data.data(), item.data.size());
        // Data cut short when read lack their terminator: close them, or the
        // blocks after this frame would be read as its image data.
        if (!EndsWithTerminator(item.data)) Byte(0);
    }

    static bool EndsWithTerminator(const std::vector<uint8_t>& data) {
        size_t pos = 1; // after the minimum code size byte
        while (pos < data.size()) {
            if (data[pos] == 0) return pos + 1 == data.size();
            pos += 1 + size_t(data[pos]);
        }
        return data.empty();
    }
};

std::vector<uint8_t> TGIFImage::WriteGif() {
    GifWriter w{*this, {}};
    w.Write();
    return std::move(w.out);
}

std::vector<uint8_t> TGIFImage::WriteGifWithLength() {
    std::vector<uint8_t> gif = WriteGif();
    std::vector<uint8_t> out;
    out.reserve(gif.size() + 4);
    uint32_t n = uint32_t(gif.size());
    out.insert(out.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    out.insert(out.end(), gif.begin(), gif.end());
    return out;
}

void TGIFImage::WriteGifFile(const std::string& path) {
    std::vector<uint8_t> bytes = WriteGif();
    // Written beside the destination and renamed over it: a failed save never
    // leaves a truncated file and never touches the old one.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(Format("Cannot create file \"%s\": %s", path.c_str(), file.errorString().toStdString().c_str()));
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.commit())
        throw EWriteError(Format("Cannot write file \"%s\": %s", path.c_str(), file.errorString().toStdString().c_str()));
}

} // namespace korbelt

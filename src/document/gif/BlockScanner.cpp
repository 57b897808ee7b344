/*
 * Walks GIF data one block per call using a stage machine. Next hands out the header first, then
 * the logical screen with its global table, then one extension, image, trailer or stray byte per
 * call. Once the stage is Done, every call returns an End block. ScanExtension and ScanImage start
 * at the introducer at pos_ and leave pos_ just after the block; SkipSubBlocks serves the
 * extensions. Each length is clamped to what the span holds, so short data give short spans rather
 * than reads past the end.
 */
#include "BlockScanner.h"

namespace korbelt::gif {

Block BlockScanner::Next() {
    Block b;
    b.offset = pos_;
    const size_t size = data_.size();
    switch (stage_) {
    case Stage::Header:
        b.kind = BlockKind::Header;
        b.header = data_.first(std::min(kHeaderSize, size));
        pos_ = b.header.size();
        stage_ = Stage::Screen;
        return b;
    case Stage::Screen: {
        b.kind = BlockKind::Screen;
        // Zero-filled so that missing descriptor bytes read as 0; pos_ never exceeds size here,
        // since the header took at most size bytes.
        uint8_t d[kScreenDescriptorSize] = {};
        const size_t have = std::min(kScreenDescriptorSize, size - pos_);
        std::copy_n(data_.begin() + ptrdiff_t(pos_), have, d);
        pos_ += have;
        ScreenDescriptor& s = b.screen;
        s.width = Word(d);
        s.height = Word(d + 2);
        s.packed = d[4];
        s.background = d[5];
        s.aspect = d[6];
        s.complete = have == kScreenDescriptorSize;
        if (s.HasGlobalTable()) {
            s.globalTable = data_.subspan(pos_, std::min(TableBytes(s.packed), size - pos_));
            pos_ += s.globalTable.size();
        }
        stage_ = Stage::Blocks;
        return b;
    }
    case Stage::Blocks: break;
    case Stage::Done: return b;
    }

    // A lone last byte is no block (unless it ends the data properly).
    if (pos_ >= size || (pos_ + 1 == size && data_[pos_] != kTrailer)) {
        stage_ = Stage::Done;
        pos_ = size;
        return b;
    }
    const uint8_t introducer = data_[pos_];
    switch (introducer) {
    // The lone-byte rule above guarantees that the label byte after the introducer exists, so
    // ScanExtension can read it unchecked.
    case kExtensionIntroducer: return ScanExtension(pos_);
    case kImageSeparator: return ScanImage(pos_);
    case kTrailer:
        b.kind = BlockKind::Trailer;
        ++pos_;
        stage_ = Stage::Done;
        return b;
    default:
        b.kind = BlockKind::Other;
        b.byte = introducer;
        ++pos_;
        return b;
    }
}

size_t BlockScanner::SkipSubBlocks(size_t pos) const {
    const size_t size = data_.size();
    while (pos < size) {
        const size_t n = data_[pos++];
        if (n == 0) break;
        // Clamped so pos stops at size: with 4 bytes left and n = 10, pos lands on size rather
        // than 6 bytes past it.
        pos += std::min(n, size - pos);
    }
    return pos;
}

Block BlockScanner::ScanExtension(size_t start) {
    Block b;
    b.kind = BlockKind::Extension;
    b.offset = start;
    ExtensionBlock& e = b.extension;
    const size_t size = data_.size();
    size_t pos = start + 1;
    e.label = data_[pos++];
    const ExtensionLayout layout = LayoutOf(e.label);
    e.fixed = data_.subspan(pos, std::min(layout.fixedSize, size - pos));
    pos += e.fixed.size();
    if (layout.subBlocks) {
        const size_t end = SkipSubBlocks(pos);
        e.subBlocks = data_.subspan(pos, end - pos);
        pos = end;
    }
    e.whole = data_.subspan(start, pos - start);
    pos_ = pos;
    return b;
}

Block BlockScanner::ScanImage(size_t start) {
    Block b;
    b.offset = start;
    const size_t size = data_.size();
    size_t pos = start + 1;
    auto truncated = [&] {
        b.kind = BlockKind::Truncated;
        stage_ = Stage::Done;
        pos_ = size;
        return b;
    };
    // truncated returns a copy of b and ends the walk, so no partial image block is ever reported.
    if (size - pos < kImageDescriptorSize) return truncated();
    ImageBlock& img = b.image;
    const uint8_t* d = data_.data() + pos;
    img.left = Word(d);
    img.top = Word(d + 2);
    img.width = Word(d + 4);
    img.height = Word(d + 6);
    img.packed = d[8];
    pos += kImageDescriptorSize;
    if (img.HasLocalTable()) {
        const size_t n = TableBytes(img.packed);
        if (size - pos < n) return truncated();
        img.localTable = data_.subspan(pos, n);
        pos += n;
    }
    if (pos >= size) return truncated(); // no minimum code size byte
    const size_t dataStart = pos++;
    // Image data are kept only in whole sub-blocks: a length byte that
    // promises more than is left marks the cut.
    while (pos < size) {
        const size_t n = data_[pos];
        // For example, with size 10 and the length byte at pos 7, n = 3 needs bytes 8 to 10, but
        // only 8 and 9 exist, so the cut starts at 7.
        if (n > size - pos - 1) {
            img.cut = true;
            img.tail = data_.subspan(pos);
            break;
        }
        pos += 1 + n;
        if (n == 0) break;
    }
    img.data = data_.subspan(dataStart, pos - dataStart);
    b.kind = BlockKind::Image;
    // Skipping the tail puts pos_ on size after a cut. When the bytes run out right after a whole
    // sub-block, data holds no terminator.
    pos_ = pos + img.tail.size();
    return b;
}

} // namespace korbelt::gif

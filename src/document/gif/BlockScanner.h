#pragma once
// One walk over the blocks of GIF data: header, logical screen, then
// extensions, images and the trailer in file order. The scanner only finds
// where each block lies; what a block means, and which faults are fatal, is
// for its caller to decide. It never reads outside the span it was given.
#include "Format.h"

#include <algorithm>

namespace korbelt::gif {

// The payloads of a run of data sub-blocks, up to the terminator. A sub-block
// cut off by the end of the data gives the bytes that are there.
class SubBlocks {
public:
    explicit SubBlocks(Bytes run) : run_(run) {}
    bool Next(Bytes& payload) {
        if (pos_ >= run_.size()) return false;
        const size_t n = run_[pos_++];
        if (n == 0) {
            pos_ = run_.size();
            return false;
        }
        const size_t take = std::min(n, run_.size() - pos_);
        payload = run_.subspan(pos_, take);
        pos_ += take;
        return true;
    }

private:
    Bytes run_;
    size_t pos_ = 0;
};

struct ScreenDescriptor {
    uint16_t width = 0, height = 0;
    uint8_t packed = 0, background = 0, aspect = 0;
    bool complete = false; // all 7 bytes were there; missing ones read as 0
    Bytes globalTable;     // as much of the announced table as the data hold
    bool HasGlobalTable() const { return (packed & kColorTableFlag) != 0; }
};

struct ExtensionBlock {
    uint8_t label = 0;
    Bytes fixed;     // the label's fixed part (LayoutOf), as much as the data hold
    Bytes subBlocks; // the data sub-blocks after it, terminator included when present
    Bytes whole;     // from the introducer to the end of the block
};

struct ImageBlock {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t packed = 0;
    Bytes localTable;
    // The minimum code size byte and every whole sub-block, through the terminator.
    Bytes data;
    // A sub-block runs past the end of the data; `data` ends before its length
    // byte, `tail` holds that byte and what there is of the sub-block.
    bool cut = false;
    Bytes tail;
    bool HasLocalTable() const { return (packed & kColorTableFlag) != 0; }
    bool Interlaced() const { return (packed & kInterlaceFlag) != 0; }
};

enum class BlockKind : uint8_t {
    Header,    // `header`: the first 6 bytes (fewer when the data are shorter)
    Screen,    // `screen`: the logical screen descriptor and the global colour table
    Extension, // `extension`
    Image,     // `image`
    Trailer,   // the trailer byte; nothing is scanned after it
    Other,     // `byte` stands where a block should start; scanning goes on after it
    Truncated, // the data end inside an image's descriptor, colour table or code size byte
    End,       // no more data. A single byte left where a block should start counts as none.
};

struct Block {
    BlockKind kind = BlockKind::End;
    size_t offset = 0; // where the block starts
    uint8_t byte = 0;
    Bytes header;
    ScreenDescriptor screen;
    ExtensionBlock extension;
    ImageBlock image;
};

class BlockScanner {
public:
    explicit BlockScanner(Bytes data) : data_(data) {}
    // The next block; End for ever once the data, a trailer or a truncated block ends them.
    Block Next();

private:
    Block ScanExtension(size_t start);
    Block ScanImage(size_t start);
    // Sub-blocks from `pos` up to and including the terminator; lenient at the end of the data.
    size_t SkipSubBlocks(size_t pos) const;

    enum class Stage : uint8_t { Header, Screen, Blocks, Done };
    Bytes data_;
    size_t pos_ = 0;
    Stage stage_ = Stage::Header;
};

} // namespace korbelt::gif

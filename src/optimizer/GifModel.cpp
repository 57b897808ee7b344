/*
 * Reads a GIF byte stream into TGIFImage and writes the model back as a GIF. Read takes the screen
 * descriptor and global table from the block scanner, then walks the blocks. Extensions gather in
 * a pending entry until an image block completes it; that image's pixels are LZW-decoded into
 * indices, and the entry joins `images`. Write rebuilds the header, the packed bytes and the
 * padded tables from the model. It emits each entry's extensions in order, then its image, either
 * with stored `encoded` data or fresh LZW output. Progress and warnings go to optional handlers.
 */
#include "GifModel.h"

#include "document/Lzw.h"
#include "document/gif/BlockScanner.h"
#include "document/gif/Signature.h"

#include <algorithm>
#include <cstring>

namespace korbelt::gifmodel {

namespace {

constexpr const char* kInvalidSignature = "Invalid GIF signature";
constexpr const char* kUnknownExtension = "Unknown extension type";
constexpr const char* kStreamReadError = "Stream read error";
constexpr const char* kUnsupportedVersion = "Unsupported GIF version";
constexpr const char* kColorNotInTable = "Color not in color table";
constexpr const char* kTooLarge = "Image too large";
// Every progress report of Read carries kLoading and every report of Write carries kSaving.
const std::string kLoading = "Loading...";
const std::string kSaving = "Saving...";

// The payloads of a run of data sub-blocks. False when the data end before
// the terminator: the file is cut short inside the block.
bool ReadSubBlocks(gif::Bytes run, std::vector<std::vector<uint8_t>>& out) {
    size_t pos = 0;
    while (pos < run.size()) {
        // Each sub-block starts with its length byte; a zero length is the terminator and ends the
        // run successfully.
        const size_t n = run[pos++];
        if (n == 0) return true;
        // A length past the remaining bytes means the run was cut: a length of 10 with 4 bytes
        // left returns false.
        if (n > run.size() - pos) return false;
        out.emplace_back(run.begin() + ptrdiff_t(pos), run.begin() + ptrdiff_t(pos + n));
        pos += n;
    }
    // Running out of bytes without meeting a zero length byte also counts as cut short.
    return false;
}

std::vector<std::string> AsLines(const std::vector<std::vector<uint8_t>>& blocks) {
    std::vector<std::string> lines;
    lines.reserve(blocks.size());
    // Each sub-block becomes one string byte for byte, so a line boundary is a sub-block boundary.
    for (const auto& b : blocks) lines.emplace_back(b.begin(), b.end());
    return lines;
}

void ReadTable(gif::Bytes bytes, size_t count, TGIFColorMap& map) {
    // The check comes before the resize, so a short table throws and leaves the map unchanged.
    if (bytes.size() < count * 3) throw GIFException(kStreamReadError);
    map.entries.resize(count);
    for (size_t i = 0; i < count; ++i) map.entries[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
}

bool IsLoopIdentifier(const std::vector<uint8_t>& id) {
    // Only an 11-byte identifier can equal one of the loop identifiers; any other length goes to
    // the unknown application case.
    if (id.size() != 11) return false;
    const std::string_view s(reinterpret_cast<const char*>(id.data()), id.size());
    return s == gif::kNetscapeLoopId || s == gif::kAnimExtsLoopId;
}

TGIFExtension ReadExtension(const gif::ExtensionBlock& e) {
    std::vector<std::vector<uint8_t>> blocks;
    switch (e.label) {
    case gif::kGraphicControlLabel: {
        // The fixed part is block size, packed byte, little-endian delay, transparent index and
        // terminator, kept byte for byte so Write can echo them.
        if (e.fixed.size() < gif::kGraphicControlSize) throw GIFException(kStreamReadError);
        TGIFGraphicControlExtension g;
        g.blockSize = e.fixed[0];
        g.packed = e.fixed[1];
        g.delay = gif::Word(e.fixed.data() + 2);
        g.transparentIndex = e.fixed[4];
        g.terminator = e.fixed[5];
        return g;
    }
    case gif::kCommentLabel: {
        if (!ReadSubBlocks(e.subBlocks, blocks)) throw GIFException(kStreamReadError);
        return TGIFCommentExtension{AsLines(blocks)};
    }
    case gif::kPlainTextLabel: {
        if (e.fixed.size() < gif::kPlainTextFixedSize || !ReadSubBlocks(e.subBlocks, blocks))
            throw GIFException(kStreamReadError);
        TGIFTextExtension t;
        std::copy(e.fixed.begin(), e.fixed.end(), t.fixed.begin());
        t.lines = AsLines(blocks);
        return t;
    }
    case gif::kApplicationLabel: {
        // Read from the label on, as plain sub-blocks: the identifier block's own
        // length byte says how long it is.
        if (!ReadSubBlocks(e.whole.subspan(2), blocks) || blocks.empty()) throw GIFException(kStreamReadError);
        // The first sub-block is the identifier; the remaining sub-blocks are the extension's
        // data.
        std::vector<uint8_t> id = std::move(blocks.front());
        blocks.erase(blocks.begin());
        if (IsLoopIdentifier(id)) {
            TGIFAppExtNSLoop loop;
            std::copy(id.begin(), id.end(), loop.identifier.begin());
            bool hasCount = false;
            for (const auto& b : blocks) {
                // A sub-block starting with kLoopSubBlockId carries the repeat count as a
                // little-endian word; one starting with 2 is read as a 32-bit little-endian buffer
                // size. A later match overwrites an earlier one.
                if (b.size() >= 3 && b[0] == gif::kLoopSubBlockId) {
                    loop.loops = gif::Word(b.data() + 1);
                    hasCount = true;
                } else if (b.size() >= 5 && b[0] == 2) {
                    loop.bufferSize = uint32_t(b[1]) | uint32_t(b[2]) << 8 | uint32_t(b[3]) << 16 |
                                      uint32_t(b[4]) << 24;
                }
            }
            // A looping block without a repeat count would be written back
            // with one (0: for ever); it stays as it was.
            if (hasCount) return loop;
        }
        // Reached both by foreign identifiers and by loop identifiers without a count sub-block.
        // The identifier keeps the length the file gave it.
        return TGIFUnknownAppExtension{std::move(id), std::move(blocks)};
    }
    // An unrecognised label aborts the whole read; Read does not catch it.
    default: throw GIFException(kUnknownExtension);
    }
}

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
    // Low byte first, as GIF words are little endian: 0x1234 is written as 34 12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutSubBlocks(std::vector<uint8_t>& out, const std::string& line) {
    // Splits a line into chunks of at most kMaxSubBlock bytes, each preceded by its length. With a
    // limit of 255, a 300-byte line gives blocks of 255 and 45. An empty line writes nothing.
    for (size_t at = 0; at < line.size(); at += gif::kMaxSubBlock) {
        const size_t n = std::min(gif::kMaxSubBlock, line.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), line.begin() + ptrdiff_t(at), line.begin() + ptrdiff_t(at + n));
    }
}

void PutTable(std::vector<uint8_t>& out, const TGIFColorMap& map) {
    // The packed byte can only declare a power of two, so the table is padded with black: 5
    // entries give 3 bits, so 3 black entries follow, 24 bytes in all.
    const size_t padded = size_t(1) << map.Bits();
    for (const TGIFColor& c : map.entries) out.insert(out.end(), {c.r, c.g, c.b});
    out.insert(out.end(), (padded - map.entries.size()) * 3, 0);
}

// Visitor that appends one extension in file form to `out`. The graphic control block ends with
// its stored terminator field; every other kind ends with kBlockTerminator.
struct ExtensionWriter {
    std::vector<uint8_t>& out;
    void operator()(const TGIFGraphicControlExtension& g) const {
        out.insert(out.end(), {gif::kExtensionIntroducer, gif::kGraphicControlLabel, g.blockSize, g.packed});
        PutWord(out, g.delay);
        out.insert(out.end(), {g.transparentIndex, g.terminator});
    }
    void operator()(const TGIFCommentExtension& c) const {
        out.insert(out.end(), {gif::kExtensionIntroducer, gif::kCommentLabel});
        for (const std::string& line : c.lines) PutSubBlocks(out, line);
        out.push_back(gif::kBlockTerminator);
    }
    void operator()(const TGIFTextExtension& t) const {
        out.insert(out.end(), {gif::kExtensionIntroducer, gif::kPlainTextLabel});
        out.insert(out.end(), t.fixed.begin(), t.fixed.end());
        for (const std::string& line : t.lines) PutSubBlocks(out, line);
        out.push_back(gif::kBlockTerminator);
    }
    void operator()(const TGIFAppExtNSLoop& l) const {
        // The block is always written with the standard application block size and a repeat-count
        // sub-block, whichever of the two identifiers it holds.
        out.insert(out.end(), {gif::kExtensionIntroducer, gif::kApplicationLabel, gif::kApplicationBlockSize});
        out.insert(out.end(), l.identifier.begin(), l.identifier.end());
        out.insert(out.end(), {gif::kLoopSubBlockSize, gif::kLoopSubBlockId});
        PutWord(out, l.loops);
        // The buffer-size sub-block is written only when the value is non-zero, so a file read
        // without one gets none back.
        if (l.bufferSize != 0) {
            out.insert(out.end(), {5, 2});
            for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(l.bufferSize >> shift));
        }
        out.push_back(gif::kBlockTerminator);
    }
    void operator()(const TGIFUnknownAppExtension& u) const {
        out.insert(out.end(), {gif::kExtensionIntroducer, gif::kApplicationLabel});
        // The identifier block goes out with the length it came with: forcing
        // 11 onto another length would shift every byte after it.
        out.push_back(static_cast<uint8_t>(u.identifier.size()));
        out.insert(out.end(), u.identifier.begin(), u.identifier.end());
        for (const auto& b : u.blocks) {
            out.push_back(static_cast<uint8_t>(b.size()));
            out.insert(out.end(), b.begin(), b.end());
        }
        out.push_back(gif::kBlockTerminator);
    }
};

void Report(const ProgressHandler& progress, ProgressStage stage, int percent, const std::string& message) {
    // With no handler set, every report does nothing.
    if (progress) progress(stage, percent, message);
}

} // namespace

const char* TextOf(Warning w) {
    switch (w) {
    case Warning::UnknownBlock: return "Unknown GIF block type";
    case Warning::ImageExceedsScreen: return "Image exceeds Logical Screen size";
    case Warning::PrematureEnd: return "Premature end of data";
    case Warning::InvalidTrailer: return "Invalid Image trailer";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

int TGIFColorMap::BitsFor(int count) {
    if (count <= 0) return 0;
    // Finds the smallest bits, at least 1, with 2^bits >= count: 1 and 2 give 1, 3 gives 2, 256
    // gives 8, 257 gives 9.
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}

// ---------------------------------------------------------------------------
// Images

TGIFGraphicControlExtension* TGIFSubImage::GraphicControl() {
    for (TGIFExtension& e : extensions)
        if (auto* g = std::get_if<TGIFGraphicControlExtension>(&e)) return g;
    return nullptr;
}

const TGIFGraphicControlExtension* TGIFSubImage::GraphicControl() const {
    for (const TGIFExtension& e : extensions)
        if (auto* g = std::get_if<TGIFGraphicControlExtension>(&e)) return g;
    return nullptr;
}

TGIFGraphicControlExtension& TGIFSubImage::EnsureGraphicControl() {
    if (TGIFGraphicControlExtension* g = GraphicControl()) return *g;
    // Inserting at the front puts the new block before any other extension. The returned reference
    // points into `extensions` and stops being valid once that vector reallocates.
    extensions.insert(extensions.begin(), TGIFGraphicControlExtension{});
    return std::get<TGIFGraphicControlExtension>(extensions.front());
}

bool TGIFSubImage::Transparent() const {
    const TGIFGraphicControlExtension* g = GraphicControl();
    return g && g->Transparent();
}
// The index is read only when the transparent flag is set; -1 otherwise.
int TGIFSubImage::TransparentIndex() const { return Transparent() ? GraphicControl()->transparentIndex : -1; }
int TGIFSubImage::Disposal() const {
    const TGIFGraphicControlExtension* g = GraphicControl();
    return g ? g->Disposal() : 0;
}
int TGIFSubImage::Delay() const {
    const TGIFGraphicControlExtension* g = GraphicControl();
    return g ? g->delay : 0;
}

// ---------------------------------------------------------------------------
// The image set

void TGIFImage::Clear() {
    screenWidth = screenHeight = 0;
    packed = background = aspect = 0;
    globalColorMap.Clear();
    images.clear();
}

void TGIFImage::CopyContent(const TGIFImage& other) {
    // Copies only the data members; this object's OnProgress and OnWarning stay as they were.
    screenWidth = other.screenWidth;
    screenHeight = other.screenHeight;
    packed = other.packed;
    background = other.background;
    aspect = other.aspect;
    globalColorMap = other.globalColorMap;
    images = other.images;
}

int TGIFImage::LargestTableBits() const {
    int bits = globalColorMap.Bits();
    for (const TGIFSubImage& image : images) bits = std::max(bits, image.colorMap.Bits());
    return bits;
}

TGIFColor TGIFImage::UnusedColour() const {
    // One flag per 24-bit colour, 16 Mi entries, marks every colour in use.
    std::vector<bool> used(size_t(1) << 24, false);
    auto mark = [&](const TGIFColor& c) { used[size_t(c.r) << 16 | size_t(c.g) << 8 | c.b] = true; };
    // The background counts only when it indexes an entry of the global table.
    if (background < globalColorMap.Count()) mark(globalColorMap.entries[background]);
    for (const TGIFSubImage& image : images) {
        const TGIFColorMap& table = TableOf(image);
        const int t = image.TransparentIndex();
        std::array<bool, 256> seen{};
        // Only indices that occur in the pixels count. The transparent index is skipped, and
        // indices past the table's end are ignored.
        for (const uint8_t p : image.pixels) seen[p] = true;
        for (int v = 0; v < std::min(256, table.Count()); ++v)
            if (seen[size_t(v)] && v != t) mark(table.entries[size_t(v)]);
    }
    size_t rgb = 0;
    while (rgb + 1 < used.size() && used[rgb]) ++rgb;
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
}

void TGIFImage::Read(gif::Bytes data) {
    // Clearing first means an exception leaves only what was read before it.
    Clear();
    if (!gif::HasGifSignature(data)) {
        // A stream whose signature is not at the start is retried four bytes in; anything else is
        // refused.
        if (data.size() > 4 && gif::HasGifSignature(data.subspan(4)))
            data = data.subspan(4);
        else
            throw GIFException(kInvalidSignature);
    }
    auto warn = [&](Warning w) {
        if (OnWarning) OnWarning(w);
    };
    Report(OnProgress, ProgressStage::Starting, 0, kLoading);
    gif::BlockScanner scanner(data);
    scanner.Next(); // the header: the version letters are not checked
    const gif::Block screen = scanner.Next();
    // A screen descriptor cut short ends reading before any image is taken.
    if (!screen.screen.complete) throw GIFException(kStreamReadError);
    screenWidth = screen.screen.width;
    screenHeight = screen.screen.height;
    packed = screen.screen.packed;
    background = screen.screen.background;
    aspect = screen.screen.aspect;
    if (screen.screen.HasGlobalTable())
        ReadTable(screen.screen.globalTable, gif::TableBytes(packed) / 3, globalColorMap);

    // Sums the pixel bytes of all images so far, so the kMaxPixelBytes limit holds for the whole
    // file, not per image.
    size_t pixelBytes = 0;
    int lastPercent = 0;
    // Collects extensions until the image block they precede arrives.
    TGIFSubImage entry;
    bool listEnded = false;
    while (!listEnded) {
        const gif::Block b = scanner.Next();
        switch (b.kind) {
        case gif::BlockKind::Other:
            if (b.byte == 0) break; // zero bytes between blocks are skipped
            // Any other unknown byte ends the image list, so every block after it is dropped.
            warn(Warning::UnknownBlock);
            warn(Warning::InvalidTrailer);
            listEnded = true;
            break;
        // Extensions stay with the pending entry, so Write emits them again just before the same
        // image.
        case gif::BlockKind::Extension: entry.extensions.push_back(ReadExtension(b.extension)); break;
        case gif::BlockKind::Image: {
            const gif::ImageBlock& img = b.image;
            entry.left = img.left;
            entry.top = img.top;
            entry.width = img.width;
            entry.height = img.height;
            entry.packed = img.packed;
            if (entry.width == 0 || entry.height == 0) {
                // A zero width or height makes the image take the screen's full size.
                entry.width = screenWidth;
                entry.height = screenHeight;
                warn(Warning::ImageExceedsScreen);
            }
            if (img.HasLocalTable()) ReadTable(img.localTable, gif::TableBytes(img.packed) / 3, entry.colorMap);
            const size_t count = size_t(entry.width) * entry.height;
            // No code of at least 3 bits stands for more than 4096 pixels: data
            // that cannot fill the image are refused before it takes memory.
            const size_t reachable = (img.data.size() * 8 / 3 + 1) * 4096;
            // A worked case: 3 data bytes allow (8 + 1) * 4096 = 36864 pixels, so a 200 x 200
            // image (40000 pixels) is refused. The subtraction cannot wrap, because pixelBytes
            // never grows past kMaxPixelBytes.
            if (count > kMaxPixelBytes - pixelBytes || count > reachable) throw GIFException(kTooLarge);
            pixelBytes += count;
            const int fill = entry.TransparentIndex();
            // Pixels start as the transparent index, or 0 without one, so data that end early
            // leave those pixels at the fill value.
            entry.pixels.assign(count, static_cast<uint8_t>(fill < 0 ? 0 : fill));
            if (count > 0) {
                const bool damaged =
                    LzwDecode(img.data.data(), img.data.size(), 8, entry.width, entry.height, entry.Interlaced(),
                              entry.pixels.data(), entry.width, {}, entry.pixels.front());
                // Damaged or cut data keep whatever was decoded; the problem is only reported as a
                // warning.
                if (damaged || img.cut) warn(Warning::PrematureEnd);
            }
            images.push_back(std::move(entry));
            // A fresh entry, so the next image does not inherit this one's extensions or table.
            entry = TGIFSubImage{};
            // Progress is the share of the input already scanned, reported only when it changes: a
            // block at offset 500 of 2000 bytes reports 25.
            const int percent = static_cast<int>((b.offset * 100) / std::max<size_t>(data.size(), 1));
            if (percent != lastPercent) {
                lastPercent = percent;
                Report(OnProgress, ProgressStage::Running, percent, kLoading);
            }
            break;
        }
        // A block cut off part-way aborts the read, keeping the images already pushed.
        case gif::BlockKind::Truncated: throw GIFException(kStreamReadError);
        case gif::BlockKind::Trailer:
        // A trailer and the plain end of the data both close the list without a warning.
        case gif::BlockKind::End: listEnded = true; break;
        case gif::BlockKind::Header:
        case gif::BlockKind::Screen: break;
        }
    }
    // Extensions after the last image (a closing comment) stay as an entry without pixels.
    if (!entry.extensions.empty()) images.push_back(std::move(entry));
    Report(OnProgress, ProgressStage::Ending, 100, kLoading);
}

std::vector<uint8_t> TGIFImage::Write() const {
    // An empty set throws with the unsupported version message.
    if (images.empty()) throw GIFException(kUnsupportedVersion);
    // 89a is chosen once any image has extensions or a sorted local table; the global table's sort
    // flag does not force it.
    const bool needs89a = std::any_of(images.begin(), images.end(), [](const TGIFSubImage& i) {
        return i.colorMap.SortedFlag || !i.extensions.empty();
    });
    int largestLocal = 0;
    for (const TGIFSubImage& image : images) largestLocal = std::max(largestLocal, image.colorMap.Bits());
    const int largest = std::max(largestLocal, globalColorMap.Bits());
    const bool global = !globalColorMap.Empty();

    std::vector<uint8_t> out;
    out.reserve(1024);
    const std::string_view version = needs89a ? gif::kVersion89a : gif::kVersion87a;
    out.insert(out.end(), gif::kSignature.begin(), gif::kSignature.end());
    out.insert(out.end(), version.begin(), version.end());
    PutWord(out, screenWidth);
    PutWord(out, screenHeight);
    // The colour resolution field holds the largest table's bits minus one: tables of 256 and 16
    // entries give 7.
    uint8_t screenPacked = static_cast<uint8_t>(((largest - 1) & 7) << gif::kColorResolutionShift);
    if (global) {
        screenPacked |= gif::kColorTableFlag | ((globalColorMap.Bits() - 1) & 7);
        // 0x08 is the sort flag bit of the screen's packed byte.
        if (globalColorMap.SortedFlag) screenPacked |= 0x08;
    } else {
        // Without a global table, the size field still carries the largest local table's bits
        // minus one.
        screenPacked |= (largestLocal - 1) & 7;
    }
    out.insert(out.end(), {screenPacked, background, aspect});
    if (global) PutTable(out, globalColorMap);

    Report(OnProgress, ProgressStage::Starting, 0, kSaving);
    for (size_t n = 0; n < images.size(); ++n) {
        const TGIFSubImage& image = images[n];
        for (const TGIFExtension& e : image.extensions) std::visit(ExtensionWriter{out}, e);
        // An entry without pixels writes only its extensions, such as a closing comment.
        if (image.Empty()) continue;
        out.push_back(gif::kImageSeparator);
        PutWord(out, image.left);
        PutWord(out, image.top);
        PutWord(out, image.width);
        PutWord(out, image.height);
        const bool local = !image.colorMap.Empty();
        uint8_t imagePacked;
        if (local) {
            // A local table rebuilds the packed byte from scratch, so its interlace flag is
            // dropped and the pixels are encoded in row order.
            imagePacked = static_cast<uint8_t>(gif::kColorTableFlag | ((image.colorMap.Bits() - 1) & 7));
            if (image.colorMap.SortedFlag) imagePacked |= 0x20;
        } else {
            // Without a local table, only the interlace bit and bits 0x18 of the packed byte read
            // from the file are kept.
            imagePacked = image.packed & (gif::kInterlaceFlag | 0x18);
        }
        out.push_back(imagePacked);
        if (local) PutTable(out, image.colorMap);

        if (!image.encoded.empty()) {
            // Stored encoded data are copied as they are; it is never checked here that they
            // decode to `pixels`.
            out.insert(out.end(), image.encoded.begin(), image.encoded.end());
        } else {
            // The code size is the table's bits, at least 2; an image without a local table uses
            // the largest bits in the set. A 2-entry local table gives 1 bit, raised to 2.
            const int minCodeSize = std::max(local ? image.colorMap.Bits() : largest, 2);
            const uint8_t highest = *std::max_element(image.pixels.begin(), image.pixels.end());
            // A code size of 3 allows indices up to 7; any higher pixel value throws before
            // anything is encoded.
            if (highest >= (1u << minCodeSize)) throw GIFException(kColorNotInTable);
            LzwEncodeIndices(image.pixels.data(), image.width, image.height, image.width, minCodeSize,
                             (imagePacked & gif::kInterlaceFlag) != 0, LzwFullTable::Clear, out);
        }
        // Progress counts finished images: 2 of 4 images reports 50.
        Report(OnProgress, ProgressStage::Running, static_cast<int>((n + 1) * 100 / images.size()), kSaving);
    }
    // The trailer is written last, after every entry, including entries that hold only extensions.
    out.push_back(gif::kTrailer);
    Report(OnProgress, ProgressStage::Ending, 100, kSaving);
    return out;
}

} // namespace korbelt::gifmodel

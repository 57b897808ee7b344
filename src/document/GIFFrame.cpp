/*
 * Represents one frame of a GIF document: its encoded image (a shared TGIFItem holding palette,
 * size and LZW data), its extension blocks, and a decoded bitmap made only when first asked for.
 * DecodedBitmap runs Decode, which LZW-decodes into an index buffer and builds a monochrome or
 * device bitmap. EncodeFromBitmap goes the other way: it maps a true-colour picture to 8 bits and
 * encodes it into a fresh item. Setters stamp a new process-wide revision through Touch and report
 * to the owning document through Notify, raising its version to 89a when they use 89a features.
 * Before writing, SyncGraphicControl copies delay, disposal and transparent index into the last
 * graphic control block.
 */
#include "ColorMapping.h"
#include "GIFImage.h"
#include "GifReader.h"
#include "Lzw.h"
#include "gif/ErrorTexts.h"
#include "gif/GifError.h"
#include "platform/Errors.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/Palettes.h"
#include "platform/picture/Picture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace korbelt {

namespace {
// The codec's progress goes to the owning document's handler.
CodecProgress ProgressOf(TGIFImage* owner) {
    // With no owner or no handler the callback is empty, so the codec reports nothing.
    if (!owner || !owner->OnProgress) return {};
    return [owner](ProgressStage stage, int percent, const std::string& message) {
        owner->ReportProgress(stage, percent, message);
    };
}

// Process-wide and atomic, so that no two frame objects of any documents
// (the undo snapshot, the clipboard's) ever get the same number, whichever
// thread makes them.
uint64_t NextRevision() {
    // Only uniqueness matters, not ordering against other memory, so a relaxed fetch_add is
    // enough; numbering starts at 1.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// A new frame has an empty item and no bitmap; its identity starts equal to its first revision.
TGIFFrame::TGIFFrame(TGIFImage* owner)
    : owner_(owner), item_(std::make_shared<TGIFItem>()), revision_(NextRevision()), identity_(revision_) {}

// Takes over the parsed item and extension blocks; `parsed` is left moved-from.
TGIFFrame::TGIFFrame(TGIFImage* owner, ParsedFrame&& parsed)
    : owner_(owner), item_(std::move(parsed.item)), extensions_(std::move(parsed.extensions)),
      leftTop_(parsed.leftTop), interlaced_(parsed.interlaced), ownPalette_(parsed.ownPalette),
      damaged_(parsed.damaged), transparency_(parsed.transparency), delayMs_(parsed.delayMs),
      disposal_(parsed.disposal), revision_(NextRevision()), identity_(revision_) {}

// Copies the identity, so IndexOfFrame finds the clone under the original's identity, but keeps
// this frame's own revision and owner. The item pointer is copied, so both frames share one
// encoded image until either replaces it.
void TGIFFrame::CloneFrom(const TGIFFrame& other) {
    identity_ = other.identity_;
    bitmap_ = other.bitmap_;
    item_ = other.item_;
    extensions_ = other.extensions_;
    leftTop_ = other.leftTop_;
    interlaced_ = other.interlaced_;
    gray_ = other.gray_;
    ownPalette_ = other.ownPalette_;
    damaged_ = other.damaged_;
    transparency_ = other.transparency_;
    delayMs_ = other.delayMs_;
    disposal_ = other.disposal_;
}
TGIFFrame::~TGIFFrame() = default;

void TGIFFrame::Notify() {
    if (owner_) owner_->Notify();
}

// A new revision marks the frame's content as changed; setters for delay and disposal do not call
// it.
void TGIFFrame::Touch() { revision_ = NextRevision(); }

void TGIFFrame::SetDelayMs(uint16_t ms) {
    if (ms == delayMs_) return;
    delayMs_ = ms;
    // A non-zero delay needs the 89a graphic control block; going back to 0 never lowers the
    // version.
    if (ms != 0 && owner_) owner_->RaiseVersion(ver89a);
    Notify();
}

void TGIFFrame::SetDisposalMode(uint8_t mode) {
    if (mode == disposal_) return;
    disposal_ = mode;
    if (mode != 0 && owner_) owner_->RaiseVersion(ver89a);
    Notify();
}

void TGIFFrame::SetTransparencyColor(TColor c) {
    if (c == transparency_) return;
    transparency_ = c;
    Touch();
    if (c != clNone && owner_) owner_->RaiseVersion(ver89a);
    Notify();
}

// Gives -1 when there is no transparent colour or no encoded image. Otherwise it gives the index
// the last control block names, if that index still holds the colour, because a table can hold one
// colour at several indices. Example: black at 0 and 5, block naming 5, transparency black gives 5
// whatever Find would answer.
int TGIFFrame::TransparentIndex() const {
    if (transparency_ == clNone || !item_->HasData()) return -1;
    const GifPalette& palette = item_->palette;
    if (extensions_)
        for (auto it = extensions_->rbegin(); it != extensions_->rend(); ++it) {
            if (it->kind != ekControl) continue;
            const auto& f = it->FixedPart;
            if (f.size() >= 6 && (f[1] & gif::kTransparentFlag) && f[4] < palette.count &&
                palette.ColorAt(f[4]) == transparency_)
                return f[4];
            // Only the last control block is consulted; an earlier one is never used.
            break;
        }
    return palette.Find(transparency_);
}

void TGIFFrame::SetLeftTop(int left, int top) {
    if (leftTop_ == TPoint{left, top}) return;
    leftTop_ = {left, top};
    Touch();
    // PixelWidth and PixelHeight may decode here, when the frame has a bitmap that is empty.
    if (owner_) owner_->GrowScreen(PixelWidth() + left, PixelHeight() + top); // a frame made from a picture has no encoded size yet
    Notify();
}

// A frame made from a picture has a bitmap but no item data, so the bitmap's size is asked first.
int TGIFFrame::PixelWidth() const {
    if (bitmap_) return DecodedBitmap().Width();
    // Decoding gives a picture of the encoded size: no need to decode just to learn it.
    return item_->HasData() ? item_->width : 0;
}

int TGIFFrame::PixelHeight() const {
    if (bitmap_) return DecodedBitmap().Height();
    return item_->HasData() ? item_->height : 0;
}

// An absent or empty bitmap is decoded again on each call; a frame with no data keeps an empty
// bitmap.
TBitmap& TGIFFrame::DecodedBitmap() {
    if (!bitmap_ || bitmap_->Empty()) Decode();
    return *bitmap_;
}

const TBitmap& TGIFFrame::DecodedBitmap() const {
    if (!bitmap_ || bitmap_->Empty()) Decode();
    return *bitmap_;
}

// Const but writes bitmap_ and damaged_. An item without data leaves an empty bitmap.
void TGIFFrame::Decode() const {
    bitmap_.emplace();
    const TGIFItem& item = *item_;
    if (!item.data.empty()) {
        int bits = item.bitsPerPixel;
        // Codes of 1 bit give a 1-bit bitmap, 2 to 4 bits a 4-bit palette, 5 to 8 bits an 8-bit
        // one. Any other depth is an error. Example: 3 bits gives 16 entries.
        int bitCount = bits == 1 ? 1 : (bits >= 2 && bits <= 4) ? 4 : (bits >= 5 && bits <= 8) ? 8 : 0;
        if (bitCount == 0) throw EGIFError(gif::ErrorKind::BadColorCount);
        const int entries = 1 << bitCount;
        // Entries past the file's table stay mid gray. Example: a 5-colour table at 4 bits leaves
        // entries 5 to 15 gray.
        std::vector<RGBQuad> pal(size_t(entries), RGBQuad{128, 128, 128, 128});
        for (int i = 0; i < std::min(item.palette.count, entries); ++i) {
            TColor c = item.palette.ColorAt(i);
            pal[size_t(i)] = QuadOf(c);
        }
        const int w = item.width, h = item.height;
        if (w <= 0 || h <= 0) {
            // Nothing to decode, but the picture keeps the size the file gives
            // it, as its frame answered before decoding.
            TBitmap none(std::max(w, 0), std::max(h, 0), PixelFormat::pf8bit);
            none.SetPalette(std::move(pal));
            *bitmap_ = std::move(none);
            return;
        }
        // The size is checked before the index buffer of w * h bytes is allocated.
        TBitmap::CheckPictureSize(w, h, 8);
        PixelBuffer indices;
        try {
            // A failed allocation is rethrown with a message naming the picture's size.
            indices = PixelBuffer(size_t(w) * size_t(h));
        } catch (const EOutOfMemory&) {
            throw EOutOfMemory(Format(gif::text::kPictureTooLarge, w, h));
        }
        const CodecProgress progress = ProgressOf(owner_);
        // A true result means the data was damaged; the frame keeps what was decoded and is marked
        // damaged. Nothing here clears the mark again.
        if (LzwDecode(item.data.data(), item.data.size(), bits, w, h, interlaced_, indices.data(), size_t(w),
                      progress))
            damaged_ = true;
        if (bitCount == 1) {
            // Two-colour frames stay monochrome bitmaps.
            TBitmap mono(w, h, PixelFormat::pf1bit);
            mono.SetPalette(std::move(pal));
            // Only each index's low bit is used, packed most significant bit first. Example: x =
            // 10 sets bit 0x20 of byte 1.
            for (int y = 0; y < h; ++y) {
                uint8_t* row = mono.ScanLine(y);
                const uint8_t* src = indices.data() + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x)
                    if (src[x] & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
            *bitmap_ = std::move(mono);
        } else {
            *bitmap_ = TBitmap::DeviceFromIndexed(w, h, std::move(indices), std::move(pal));
        }
    }
}

// Later blocks win: the search runs from the end.
TExtension* TGIFFrame::LastExtension(ExtKind kind) {
    if (!extensions_) return nullptr;
    for (auto it = extensions_->rbegin(); it != extensions_->rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

// Unlike CommentLines this never creates a block; it gives null when no remark exists.
const TextLines* TGIFFrame::Comment() const {
    if (!extensions_) return nullptr;
    for (auto it = extensions_->rbegin(); it != extensions_->rend(); ++it)
        if (it->kind == ekRemark) return &it->DataLines;
    return nullptr;
}

// Appends a remark block when none exists. The pointer is taken after push_back, so reallocation
// cannot leave it dangling.
TextLines& TGIFFrame::CommentLines() {
    TExtension* remark = LastExtension(ekRemark);
    if (!remark) {
        if (!extensions_) extensions_.emplace();
        extensions_->push_back(TExtension{ekRemark, {}, {}, true});
        remark = &extensions_->back();
    }
    remark->hasLines = true;
    return remark->DataLines;
}

void TGIFFrame::SetCommentLines(const TextLines& lines) { CommentLines() = lines; }

// The transparency colour is passed only when the caller asks for transparency and the frame has
// one.
void TGIFFrame::PaintTo(TCanvas& canvas, const TRect& rect, bool transparent) const {
    const TBitmap& b = DecodedBitmap();
    if (b.Empty()) return;
    canvas.StretchDrawBitmap(rect, b, transparent && transparency_ != clNone ? transparency_ : clNone);
}

// Leaves the bitmap, the extension blocks and the owner as they are; callers reset the bitmap
// themselves where needed.
void TGIFFrame::ResetToDefaults() {
    Touch();
    item_ = std::make_shared<TGIFItem>();
    gray_ = damaged_ = interlaced_ = ownPalette_ = false;
    transparency_ = clNone;
    leftTop_ = {};
    delayMs_ = 0;
    disposal_ = 0;
}

// A null source resets the frame to an empty one; copying a frame onto itself does nothing.
void TGIFFrame::CopyFrom(const TGIFFrame* source) {
    if (source == this) return;
    if (!source) {
        ResetToDefaults();
        bitmap_.reset();
    } else {
        item_ = source->item_;
        // A frame from another document, or from none, cannot rely on this document's global
        // table, so it counts as having its own.
        ownPalette_ = (owner_ && owner_ == source->owner_) ? source->ownPalette_ : true;
        leftTop_ = source->leftTop_;
        interlaced_ = source->interlaced_;
        if (source->bitmap_) bitmap_ = *source->bitmap_;
        else bitmap_.reset();
        transparency_ = source->transparency_;
        delayMs_ = source->delayMs_;
        disposal_ = source->disposal_;
        gray_ = source->gray_;
        damaged_ = source->damaged_;
        // Remarks are not copied block by block. The source's comment goes into this frame's last
        // remark only when non-empty, so an existing remark here survives a source without one.
        CopyBlocks(*source);
        if (const TextLines* comment = source->Comment(); comment && !comment->empty()) CommentLines() = *comment;
        Touch();
    }
    if (owner_) owner_->ScreenToFit();
}

// Drops this frame's non-remark blocks, then appends the source's non-remark blocks in order;
// remarks on both sides are untouched.
void TGIFFrame::CopyBlocks(const TGIFFrame& source) {
    const auto copied = [](const TExtension& e) { return e.kind != ekRemark; };
    if (extensions_) std::erase_if(*extensions_, copied);
    if (!source.extensions_) return;
    for (const TExtension& e : *source.extensions_) {
        if (!copied(e)) continue;
        if (!extensions_) extensions_.emplace();
        extensions_->push_back(e);
    }
}

namespace {
// Pixels less than half opaque become fuchsia, the others opaque; false when
// there were none to key out (the bitmap is then left as it was), unless
// `evenWithoutAny` asks for the opaque pixels all the same.
bool KeyOutTransparentPixels(TBitmap& b, bool evenWithoutAny = false) {
    // Alpha below 128 becomes fuchsia, otherwise alpha is forced to 255. Example: alpha 127 turns
    // fuchsia, alpha 128 stays as opaque colour. The first pass stops at the first row with such a
    // pixel.
    constexpr uint32_t kFuchsia = 0xFFFF00FFu; // BGRA
    std::vector<uint32_t> row(size_t(b.Width()));
    bool any = false;
    for (int y = 0; y < b.Height() && !any; ++y) {
        b.ReadRowBGRA(y, 0, b.Width(), row.data());
        any = std::any_of(row.begin(), row.end(), [](uint32_t p) { return (p >> 24) < 128; });
    }
    if (!any && !evenWithoutAny) return false;
    for (int y = 0; y < b.Height(); ++y) {
        b.ReadRowBGRA(y, 0, b.Width(), row.data());
        for (uint32_t& p : row) p = (p >> 24) < 128 ? kFuchsia : (p | 0xFF000000u);
        b.WriteRowBGRA(y, 0, b.Width(), row.data());
    }
    b.SetAlphaDefined(false);
    return true;
}
} // namespace

// A document gives its current frame, or frame 0 when none is current; an empty document or
// graphic gives an empty frame.
void TGIFFrame::CopyFrom(const TGraphic* source) {
    if (auto doc = dynamic_cast<const TGIFImage*>(source)) {
        if (doc->FrameCount() == 0) CopyFrom(static_cast<const TGIFFrame*>(nullptr));
        else CopyFrom(&doc->FrameAt(std::max(doc->CurrentIndex(), 0)));
        return;
    }
    if (!source || source->Empty()) {
        CopyFrom(static_cast<const TGIFFrame*>(nullptr));
        return;
    }
    ResetToDefaults();
    TBitmap picture;
    bool fallback = false;
    if (auto b = dynamic_cast<const TBitmap*>(source)) {
        picture = *b; // shares the pixels; the monochrome form comes with the format
    } else {
        try {
            picture.Assign(source);
        } catch (const EConvertError&) {
            // Kinds that cannot become a bitmap (icons, metafiles) are drawn
            // onto see-through fuchsia and keyed out like a picture with alpha.
            // Drawn onto opaque fuchsia, the anti-aliased edges of a metafile
            // would be blended with it into pinkish pixels that no longer
            // match the transparent colour.
            fallback = true;
            // Every pixel starts as fuchsia with zero alpha, so undrawn pixels key out.
            picture = TBitmap(source->Width(), source->Height(), PixelFormat::pfDevice);
            picture.SetAlphaDefined(true);
            std::vector<uint32_t> clear(size_t(picture.Width()), 0x00FF00FFu);
            for (int y = 0; y < picture.Height(); ++y) picture.WriteRowBGRA(y, 0, picture.Width(), clear.data());
            TBitmapCanvas canvas(picture);
            canvas.Draw(0, 0, *source);
            if (!source->Transparent()) picture.SetAlphaDefined(false); // fuchsia where nothing was drawn
        }
    }
    // A picture with an alpha channel (a PNG with transparency) has no
    // transparent colour of its own: its see-through pixels become fuchsia,
    // which becomes the frame's transparent colour, as for an icon.
    if (picture.AlphaDefined() && KeyOutTransparentPixels(picture, fallback)) {
        bitmap_ = std::move(picture);
        transparency_ = clFuchsia;
        if (owner_) owner_->ScreenToFit();
        return;
    }
    bitmap_ = std::move(picture);
    if (source->Transparent()) {
        // A transparent bitmap brings its own colour. Other transparent graphics take the device
        // colour nearest fuchsia (fallback) or white.
        if (auto b = dynamic_cast<const TBitmap*>(source)) transparency_ = b->TransparentColor();
        else transparency_ = NearestDeviceColor(*bitmap_, fallback ? clFuchsia : clWhite);
    }
    if (owner_) owner_->ScreenToFit();
}

// CopyFrom resets delay, position, transparency, disposal and comment, so they are saved first and
// restored afterwards. The restored transparency overrides any fuchsia chosen by CopyFrom.
// Extension blocks are dropped, to be rebuilt by SyncGraphicControl.
void TGIFFrame::TakeNewPicture(const TBitmap& picture) {
    const uint16_t delay = delayMs_;
    const TPoint at = leftTop_;
    const TColor transparent = transparency_;
    const uint8_t disposal = disposal_;
    TextLines comment;
    if (const TextLines* lines = Comment()) comment = *lines;
    extensions_.reset();
    // The owner fits its screen once, not for every property put back here.
    TGIFImage* const owner = std::exchange(owner_, nullptr);
    CopyFrom(static_cast<const TGraphic*>(&picture));
    owner_ = owner;
    delayMs_ = delay;
    leftTop_ = at;
    transparency_ = transparent;
    disposal_ = disposal;
    if (!comment.empty()) SetCommentLines(comment);
}

// A document destination becomes a one-frame document. Any other graphic gets the decoded bitmap,
// and a bitmap destination also gets the transparent colour.
void TGIFFrame::CopyTo(TGraphic& dest) const {
    if (auto doc = dynamic_cast<TGIFImage*>(&dest)) {
        doc->CopyFrom(*this);
        return;
    }
    const TBitmap& b = DecodedBitmap();
    dest.Assign(&b);
    if (auto bmp = dynamic_cast<TBitmap*>(&dest); bmp && transparency_ != clNone) {
        bmp->SetTransparentColor(NearestDeviceColor(*bmp, transparency_));
        bmp->SetTransparent(true);
    }
}

// Throws when there is no picture. Indexed pictures keep their palette and indices. Others are
// mapped as gray for gray frames, else with the document's default method, else by frequency.
void TGIFFrame::EncodeFromBitmap() {
    if (!bitmap_ || bitmap_->Empty()) throw EGIFError(gif::ErrorKind::NothingToWrite);
    TBitmap indexed;
    if (bitmap_->HasPalette()) {
        indexed = *bitmap_;
    } else {
        const ColorMapping method = gray_ ? cmGray : owner_ ? owner_->DefaultColorMapping() : cmFrequency;
        indexed = MapTo8Bit(*bitmap_, method).bitmap;
        // Once mapped as gray, the frame keeps its gray flag for later encodes.
        if (method == cmGray) gray_ = true;
    }
    const int bits = indexed.BitsPerPixel();
    int count = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    if (count == 0) throw EGIFError(gif::ErrorKind::EncodeError);
    int codeBits = bits;
    if (bits == 8 && bitmap_->HasPalette()) {
        // A picture that kept a smaller table's indices (a turned or mirrored
        // frame of a 64-colour file) is written with that table's depth.
        uint8_t highest = 0;
        // Scanning stops once an index of 128 or more is seen, since all 8 bits are then needed.
        for (int y = 0; y < indexed.Height() && highest < 128; ++y) {
            const uint8_t* row = indexed.ConstScanLine(y);
            highest = std::max(highest, *std::max_element(row, row + indexed.Width()));
        }
        codeBits = BitsForColorCount(int(highest) + 1);
        count = 1 << codeBits;
    }
    // The encoder is called with interlacing off, so the flag must match.
    interlaced_ = false;

    auto item = std::make_shared<TGIFItem>();
    const auto& pal = indexed.Palette();
    item->palette.count = count;
    // Only `count` entries are written, and no more than the picture's palette holds.
    for (int i = 0; i < count && i < int(pal.size()); ++i)
        item->palette.Set(i, pal[size_t(i)].red, pal[size_t(i)].green, pal[size_t(i)].blue);
    const CodecProgress progress = ProgressOf(owner_);
    try {
        LzwEncode(indexed.ConstBits(), indexed.Width(), indexed.Height(), indexed.Stride(), bits, false, item->data,
                  progress, codeBits);
    } catch (const EAbort&) {
        ResetToDefaults();
        throw;
    }
    item->bitsPerPixel = uint8_t(BitsForColorCount(count));
    item->width = indexed.Width();
    item->height = indexed.Height();
    item_ = std::move(item);
    Touch();
    if (owner_) {
        // If the document already has a global table, this frame gets its own. Otherwise its table
        // becomes the global one, after UnshareHeader so clones sharing the header keep theirs.
        TGIFData& header = *owner_->header_;
        if (header.globalPalette.count > 0) {
            ownPalette_ = true;
        } else {
            owner_->UnshareHeader();
            owner_->header_->globalPalette = item_->palette;
            owner_->header_->bitsPerPixel = item_->bitsPerPixel;
            ownPalette_ = false;
        }
        owner_->GrowScreen(item_->width + leftTop_.x, item_->height + leftTop_.y);
    } else {
        ownPalette_ = true;
    }
}

// Does not encode; it only updates or adds the control block and removes empty remarks.
void TGIFFrame::SyncGraphicControl() {
    // Taken before the block is touched: the index the file gave stays while it holds the colour.
    const int index = TransparentIndex();
    TExtension* control = LastExtension(ekControl);
    if (!control && (delayMs_ > 0 || transparency_ != clNone || disposal_ != 0)) {
        if (!extensions_) extensions_.emplace();
        // A control block is added only when delay, transparency or disposal needs one. Byte 0 is
        // the block size 4.
        extensions_->push_back(TExtension{ekControl, {4, 0, 0, 0, 0, 0}, {}, false});
        control = &extensions_->back();
    }
    if (control) {
        auto& f = control->FixedPart;
        if (f.size() < 6) f.resize(6, 0);
        // Delay is stored in hundredths of a second, little-endian and truncated. Example: 3000 ms
        // gives 300, so f[2] = 44 and f[3] = 1; 15 ms gives 1.
        uint16_t delay = uint16_t(delayMs_ / 10);
        f[2] = uint8_t(delay);
        f[3] = uint8_t(delay >> 8);
        // Bit 0 of the packed byte is the transparent flag, and f[4] its index.
        if (index >= 0) {
            f[4] = uint8_t(index);
            f[1] |= 1;
        } else {
            f[1] &= uint8_t(~1);
        }
        // Bits 2 to 4 hold the disposal; mask 0xE3 keeps the other bits. Example: disposal 2 sets
        // 0x08.
        f[1] = uint8_t((f[1] & 0xE3) | ((disposal_ & 7) << 2));
    }
    if (extensions_) {
        // Walks backwards so that erasing does not shift indices still to be visited.
        for (size_t i = extensions_->size(); i-- > 0;) {
            const TExtension& e = (*extensions_)[i];
            if (e.kind == ekRemark && e.DataLines.empty()) extensions_->erase(extensions_->begin() + long(i));
        }
        // Any block left needs 89a.
        if (!extensions_->empty() && owner_) owner_->RaiseVersion(ver89a);
    }
}

} // namespace korbelt

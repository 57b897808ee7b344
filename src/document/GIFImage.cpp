/*
 * Holds a GIF document: an ordered list of owned frames, a header (global table, aspect, closing
 * comment) that copies share until UnshareHeader, the logical screen size, loop settings, version
 * and current frame index. The screen size grows as frames move or are encoded (GrowScreen). After
 * edits that may shrink it, it is marked stale and fully recomputed by FitScreenNow when next
 * read. Most edits end with Notify. Writing works on a copy built by the copy constructor, so the
 * document itself is not changed by saving. Frames reach back into the header and screen through
 * their owner pointer.
 */
#include "GIFImage.h"

#include "GifReader.h"
#include "gif/GifError.h"

#include "platform/Errors.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/Picture.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include <unistd.h>

namespace korbelt {

namespace {
// What the machine can give this process: its physical memory, or less when a
// control group caps the process.
size_t MachineMemoryBytes() {
    // 4 GiB is assumed when neither sysconf nor a control group tells anything.
    size_t bytes = size_t(4) << 30; // when nothing can be learnt
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) bytes = size_t(pages) * size_t(pageSize);
#endif
    // The first path is the cgroup v2 limit, the second the v1 one. The smaller of physical memory
    // and any limit read wins.
    for (const char* cap : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
        std::ifstream in(cap);
        unsigned long long limit = 0;
        if (in >> limit && limit > 0) bytes = std::min<unsigned long long>(bytes, limit); // "max" reads as nothing
    }
    return bytes;
}

// Computed once on first use and kept in a function-local static, which SetMaxAnimationPixelBytes
// overwrites. Example: 16 GiB of memory gives a 4 GiB limit.
size_t& AnimationPixelLimit() {
    // A quarter: opening an animation costs about 1.5 to 1.7 bytes per pixel
    // in all (the benchmark's figure), and the system and the rows the editor
    // draws need room beside it.
    static size_t limit = MachineMemoryBytes() / 4;
    return limit;
}
} // namespace

size_t TGIFImage::MaxAnimationPixelBytes() { return AnimationPixelLimit(); }
void TGIFImage::SetMaxAnimationPixelBytes(size_t bytes) { AnimationPixelLimit() = bytes; }

// New documents draw their frames transparently by default.
TGIFImage::TGIFImage() : header_(std::make_shared<TGIFData>()) { transparent_ = true; }

// The header pointer is copied, so the copy shares it until either calls UnshareHeader. Frames are
// cloned with CloneFrom, keeping their identities but owned by the copy; the base is
// default-constructed rather than copied.
TGIFImage::TGIFImage(const TGIFImage& other)
    : TGraphic(), header_(other.header_), version_(other.version_), currentIndex_(other.currentIndex_),
      logicalWidth_(other.logicalWidth_), logicalHeight_(other.logicalHeight_), screenStale_(other.screenStale_),
      backColor_(other.backColor_),
      loopOn_(other.loopOn_), loopCount_(other.loopCount_), damaged_(other.damaged_),
      colorMapping_(other.colorMapping_) {
    transparent_ = other.transparent_;
    PaletteModified = other.PaletteModified;
    frames_.reserve(other.frames_.size());
    for (const auto& f : other.frames_) {
        frames_.push_back(std::make_unique<TGIFFrame>(this));
        frames_.back()->CloneFrom(*f);
    }
}

// Rebuilds this document's frames as clones of `other`'s, sharing its header, then notifies once.
void TGIFImage::RestoreFrom(const TGIFImage& other) {
    if (&other == this) return;
    header_ = other.header_;
    version_ = other.version_;
    currentIndex_ = other.currentIndex_;
    logicalWidth_ = other.logicalWidth_;
    logicalHeight_ = other.logicalHeight_;
    screenStale_ = other.screenStale_;
    backColor_ = other.backColor_;
    loopOn_ = other.loopOn_;
    loopCount_ = other.loopCount_;
    damaged_ = other.damaged_;
    transparent_ = other.transparent_;
    PaletteModified = other.PaletteModified;
    frames_.clear();
    frames_.reserve(other.frames_.size());
    for (const auto& f : other.frames_) {
        frames_.push_back(std::make_unique<TGIFFrame>(this));
        frames_.back()->CloneFrom(*f);
    }
    Notify();
}

TGIFImage::~TGIFImage() {
    OnChange = nullptr;
    header_.reset();
    frames_.clear();
}

// Throws EListError for any index outside 0 to FrameCount() - 1.
TGIFFrame& TGIFImage::FrameAt(int index) const {
    if (index < 0 || index >= FrameCount()) throw EListError(Format("List index out of bounds (%d)", index));
    return *frames_[size_t(index)];
}

// Linear search by identity; -1 when no frame has it.
int TGIFImage::IndexOfFrame(uint64_t identity) const {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i]->Identity() == identity) return int(i);
    return -1;
}

// Clamps to -1 to FrameCount() - 1. Example: 7 with three frames becomes 2, -5 becomes -1.
void TGIFImage::SetCurrentIndex(int index) {
    index = std::clamp(index, -1, FrameCount() - 1);
    if (index == currentIndex_) return;
    currentIndex_ = index;
    PaletteModified = true;
    Notify();
}

// The current index is set before copying, so the new frame is current. The first frame gives 87a,
// a second one 89a.
int TGIFImage::AppendFrame(const TGraphic* picture) {
    frames_.push_back(std::make_unique<TGIFFrame>(this));
    currentIndex_ = FrameCount() - 1;
    frames_.back()->CopyFrom(picture);
    if (version_ == verNone) version_ = ver87a;
    if (FrameCount() > 1) version_ = ver89a;
    return FrameCount() - 1;
}

// Removing the last frame leaves the current index -1.
void TGIFImage::RemoveFrame(int index) {
    FrameAt(index); // index check
    frames_.erase(frames_.begin() + index);
    ScreenToFit();
    if (currentIndex_ >= FrameCount()) currentIndex_ = FrameCount() - 1;
    Notify();
}

void TGIFImage::RemoveFrames(int first, int count) {
    if (count <= 0) return;
    // Both ends are checked before anything is erased, so a bad range erases nothing.
    FrameAt(first); // index checks
    FrameAt(first + count - 1);
    frames_.erase(frames_.begin() + first, frames_.begin() + first + count);
    ScreenToFit();
    if (currentIndex_ >= FrameCount()) currentIndex_ = FrameCount() - 1;
    Notify();
}

void TGIFImage::ReverseFrameOrder() {
    std::reverse(frames_.begin(), frames_.end());
    Notify();
}

// The frame is taken out, then inserted at `to` in the shortened list. Example: from 0 to 2 turns
// A B C into B C A.
void TGIFImage::ShiftFrame(int from, int to) {
    FrameAt(from);
    FrameAt(to);
    auto frame = std::move(frames_[size_t(from)]);
    frames_.erase(frames_.begin() + from);
    frames_.insert(frames_.begin() + to, std::move(frame));
    currentIndex_ = to;
    Notify();
}

// The current index moves to the next frame, staying on the last. The screen is refitted lazily
// because the new picture may change its size.
void TGIFImage::ReplaceFramePicture(int index, const TBitmap& picture) {
    FrameAt(index).TakeNewPicture(picture);
    // Documents whose frames got new pictures have always been written as
    // 89a; files come out as they did.
    version_ = ver89a;
    currentIndex_ = std::min(index + 1, FrameCount() - 1);
    screenStale_ = true;
    Notify();
}

void TGIFImage::PutFramePicture(int index, const TBitmap& picture) {
    // Asked before replacing, while the frame still shows its old table.
    const bool global = UsesGlobalTable(index);
    ReplaceFramePicture(index, picture);
    EncodeFrame(index);
    // Encoding gives a frame a table of its own whenever the document has a
    // global one; a frame whose indices and palette were kept (a turn, a
    // mirror) still shows the global table and needs no copy of it.
    TGIFFrame& frame = *frames_[size_t(index)];
    if (global && frame.Item().palette == header_->globalPalette) frame.SetOwnPalette(false);
}

// A frame without a table of its own counts as using the global one when the document has no
// global table or the tables are equal.
bool TGIFImage::UsesGlobalTable(int index) const {
    const TGIFFrame& frame = FrameAt(index);
    if (frame.OwnPalette()) return false;
    const GifPalette& global = header_->globalPalette;
    return global.count == 0 || frame.Item().palette == global;
}

// Does not notify, and does not touch the logical size or the stale flag; callers notify. The loop
// count goes back to 1.
void TGIFImage::Reset() {
    header_ = std::make_shared<TGIFData>();
    frames_.clear();
    damaged_ = false;
    currentIndex_ = -1;
    backColor_ = clNone;
    loopCount_ = 1;
    loopOn_ = false;
    version_ = verNone;
}

// The screen size the file declares is kept in the header as well as in the document's own fields.
void TGIFImage::Adopt(ParsedGif&& parsed) {
    header_ = std::make_shared<TGIFData>(std::move(parsed.header));
    header_->declaredWidth = parsed.logicalWidth;
    header_->declaredHeight = parsed.logicalHeight;
    version_ = parsed.version;
    logicalWidth_ = parsed.logicalWidth;
    logicalHeight_ = parsed.logicalHeight;
    screenStale_ = false;
    backColor_ = parsed.backColor;
    loopOn_ = parsed.loopOn;
    loopCount_ = parsed.loopCount;
    frames_.clear();
    frames_.reserve(parsed.frames.size());
    for (ParsedFrame& f : parsed.frames) frames_.push_back(std::make_unique<TGIFFrame>(this, std::move(f)));
}

void TGIFImage::ClearDocument() {
    Reset();
    Notify();
}

void TGIFImage::SetBackgroundColor(TColor c) {
    if (c == backColor_) return;
    backColor_ = c;
    Notify();
}

void TGIFImage::SetLoopOn(bool on) {
    if (on == loopOn_) return;
    loopOn_ = on;
    Notify();
}

void TGIFImage::SetLoopCount(uint16_t count) {
    // Counts above 30000 are capped. Example: 40000 becomes 30000.
    count = std::min<uint16_t>(count, 30000);
    if (count == loopCount_) return;
    loopCount_ = count;
    Notify();
}

// Copy-on-write: a header shared with a clone or snapshot is copied before it is changed.
void TGIFImage::UnshareHeader() {
    if (header_.use_count() > 1) header_ = std::make_shared<TGIFData>(*header_);
}

void TGIFImage::SetClosingComment(const TextLines& lines) {
    UnshareHeader();
    header_->closingComment = lines;
}

// Only when the global table has more than two entries and every frame is encoded with a table of
// its own. The global table is then cut to two entries, entry 0 holding the background colour when
// there is one.
bool TGIFImage::ShrinkUnusedGlobalPalette() {
    const GifPalette& global = header_->globalPalette;
    if (global.count <= 2) return false;
    for (int i = 0; i < FrameCount(); ++i)
        if (!frames_[size_t(i)]->HasEncodedData() || UsesGlobalTable(i)) return false;
    GifPalette background;
    background.count = 2;
    if (backColor_ != clNone) background.Set(0, GetRValue(backColor_), GetGValue(backColor_), GetBValue(backColor_));
    UnshareHeader();
    header_->globalPalette = background;
    header_->bitsPerPixel = 1; // the table's size as the screen descriptor states it
    return true;
}

bool TGIFImage::HasDamage() const {
    return damaged_ || std::any_of(frames_.begin(), frames_.end(), [](const auto& f) { return f->IsDamaged(); });
}

// While the screen is stale, growing is skipped.
void TGIFImage::GrowScreen(int right, int bottom) {
    if (screenStale_) return; // the fitting to come takes every frame's extent
    logicalWidth_ = uint16_t(std::max<int>(logicalWidth_, right));
    logicalHeight_ = uint16_t(std::max<int>(logicalHeight_, bottom));
}

// Const but writes the cached size. Frames with an empty bitmap are decoded to learn their size.
void TGIFImage::FitScreenNow() const {
    int w = 0, h = 0;
    for (auto& f : frames_) {
        w = std::max(w, f->PixelWidth() + f->LeftTop().x);
        h = std::max(h, f->PixelHeight() + f->LeftTop().y);
    }
    logicalWidth_ = uint16_t(w);
    logicalHeight_ = uint16_t(h);
    screenStale_ = false;
}

int TGIFImage::LogicalWidth() const {
    if (IsEmpty()) return 0;
    FitScreenIfStale();
    return logicalWidth_;
}

int TGIFImage::LogicalHeight() const {
    if (IsEmpty()) return 0;
    FitScreenIfStale();
    return logicalHeight_;
}

// Only the current frame is looked at (frame 0 when none is current). Having a bitmap, even an
// empty one, makes the document non-empty.
bool TGIFImage::IsEmpty() const {
    if (frames_.empty()) return true;
    const TGIFFrame& f = *frames_[size_t(std::clamp(currentIndex_, 0, FrameCount() - 1))];
    if (f.HasBitmap()) return false;
    return !f.HasEncodedData();
}

void TGIFImage::ReportProgress(ProgressStage stage, int percent, const std::string& message) {
    if (OnProgress) OnProgress(stage, percent, message);
}

// A cancelled decode drops that frame and every one after it and marks the document damaged. Any
// other exception propagates.
void TGIFImage::DecodeFrames() {
    for (int i = 0; i < FrameCount(); ++i) {
        try {
            frames_[size_t(i)]->DecodedBitmap();
        } catch (const EAbort&) {
            frames_.erase(frames_.begin() + i, frames_.end());
            if (currentIndex_ >= FrameCount()) currentIndex_ = FrameCount() - 1;
            damaged_ = true;
            return;
        }
    }
}

// Only frames without encoded data are encoded. With `redecode`, a true-colour bitmap is replaced
// by a decode of the new image, and a cancelled decode is ignored. Every frame gets its control
// block synced.
void TGIFImage::EncodeOne(TGIFFrame& f, bool redecode) {
    if (!f.HasEncodedData()) {
        f.EncodeFromBitmap();
        if (redecode && f.bitmap_ && !f.bitmap_->HasPalette()) {
            // Show the mapped colours, as the file will.
            f.bitmap_.reset();
            try {
                f.DecodedBitmap();
            } catch (const EAbort&) {
            }
        }
    }
    f.SyncGraphicControl();
}

void TGIFImage::EncodeAll(bool redecode) {
    for (auto& f : frames_) EncodeOne(*f, redecode);
}

void TGIFImage::EncodeFrame(int index) { EncodeOne(FrameAt(index), true); }

// The document's header is shared, not copied. Each frame is copied with its owner cleared, so no
// per-frame screen fitting runs. Its own-table flag is then restored, since CopyFrom sets it when
// the owners differ.
void TGIFImage::CopyFrom(const TGraphic* source) {
    if (source == this) return;
    if (!source) {
        Reset();
        Notify();
        return;
    }
    if (auto doc = dynamic_cast<const TGIFImage*>(source)) {
        header_ = doc->header_;
        version_ = doc->version_;
        backColor_ = doc->backColor_;
        loopCount_ = doc->loopCount_;
        loopOn_ = doc->loopOn_;
        damaged_ = doc->damaged_;
        frames_.clear();
        for (const auto& sf : doc->frames_) {
            auto f = std::make_unique<TGIFFrame>(this);
            frames_.push_back(std::move(f));
            TGIFFrame& mine = *frames_.back();
            mine.owner_ = nullptr; // no screen fitting per frame: the size is copied below
            mine.CopyFrom(sf.get());
            mine.owner_ = this;
            mine.ownPalette_ = sf->ownPalette_;
        }
        logicalWidth_ = doc->logicalWidth_;
        logicalHeight_ = doc->logicalHeight_;
        screenStale_ = doc->screenStale_;
        currentIndex_ = doc->currentIndex_;
        Notify();
        return;
    }
    if (auto b = dynamic_cast<const TBitmap*>(source)) {
        Reset();
        AppendFrame(b);
        Notify();
        return;
    }
    // Only documents, bitmaps and null are accepted.
    ThrowAssignError(source, *this);
}

// Reset gives a fresh header, into which the source document's global table, depth and aspect are
// copied. The frame itself is marked as having its own table by its CopyFrom.
void TGIFImage::CopyFrom(const TGIFFrame& frame) {
    Reset();
    if (const TGIFImage* src = frame.Owner()) {
        header_->aspect = src->header_->aspect;
        header_->bitsPerPixel = src->header_->bitsPerPixel;
        header_->globalPalette = src->header_->globalPalette;
    }
    frames_.push_back(std::make_unique<TGIFFrame>(this));
    currentIndex_ = 0;
    frames_.back()->CopyFrom(&frame);
    if (version_ == verNone) version_ = ver87a;
    Notify();
}

// A document destination copies this document. Otherwise the current frame is copied, or frame 0's
// bitmap when none is current.
void TGIFImage::AssignTo(TGraphic& dest) const {
    if (auto doc = dynamic_cast<TGIFImage*>(&dest)) {
        doc->CopyFrom(this);
        return;
    }
    if (IsEmpty()) {
        dest.Assign(nullptr);
        return;
    }
    // Not empty, so there are frames; below 0 the current bitmap is frame 0's.
    if (currentIndex_ < 0) dest.Assign(&std::as_const(*frames_[0]).DecodedBitmap());
    else std::as_const(*frames_[size_t(currentIndex_)]).CopyTo(dest);
}

void TGIFImage::DrawTo(TCanvas& canvas, const TRect& rect) const {
    if (currentIndex_ >= 0 && currentIndex_ < FrameCount())
        std::as_const(*frames_[size_t(currentIndex_)]).PaintTo(canvas, rect, transparent_);
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) const { DrawTo(canvas, rect); }

// An empty document first gets one frame made from an empty bitmap, through CopyFrom and
// AppendFrame (which set the index to 0 again), so a reference is always returned.
TBitmap& TGIFImage::CurrentBitmap() {
    if (frames_.empty()) {
        currentIndex_ = 0;
        TBitmap empty;
        CopyFrom(&empty);
        return frames_[0]->DecodedBitmap();
    }
    int i = (currentIndex_ >= 0 && currentIndex_ < FrameCount()) ? currentIndex_ : 0;
    return frames_[size_t(i)]->DecodedBitmap();
}

// 0 whenever no frame is current, even if frames exist.
int TGIFImage::Width() const {
    if (IsEmpty() || currentIndex_ < 0 || currentIndex_ >= FrameCount()) return 0;
    return std::as_const(*frames_[size_t(currentIndex_)]).DecodedBitmap().Width();
}

int TGIFImage::Height() const {
    if (IsEmpty() || currentIndex_ < 0 || currentIndex_ >= FrameCount()) return 0;
    return std::as_const(*frames_[size_t(currentIndex_)]).DecodedBitmap().Height();
}

// The document cannot be resized: both setters always throw.
void TGIFImage::SetWidth(int) { throw EGIFError(gif::ErrorKind::CannotResize); }
void TGIFImage::SetHeight(int) { throw EGIFError(gif::ErrorKind::CannotResize); }

// True only when drawing with transparency is on and at least one frame has a transparent colour.
bool TGIFImage::Transparent() const {
    return transparent_ && std::any_of(frames_.begin(), frames_.end(),
                                       [](const auto& f) { return f->TransparencyColor() != clNone; });
}

// The colour table of the current frame: the one its encoded image uses (a
// decoded frame is a device bitmap that shows no palette of its own), else
// the palette of an indexed picture not yet encoded. Nothing is decoded.
std::vector<RGBQuad> TGIFImage::PaletteEntries() const {
    if (frames_.empty()) return {};
    const int i = (currentIndex_ >= 0 && currentIndex_ < FrameCount()) ? currentIndex_ : 0;
    return frames_[size_t(i)]->ColorTable();
}

// Entries are in blue, green, red order with a zero fourth byte; the count is clamped to 0 to 256.
std::vector<RGBQuad> TGIFFrame::ColorTable() const {
    if (HasEncodedData()) {
        const GifPalette& table = Item().palette;
        std::vector<RGBQuad> entries(size_t(std::clamp(table.count, 0, 256)));
        for (size_t e = 0; e < entries.size(); ++e) {
            const TColor c = table.ColorAt(int(e));
            entries[e] = RGBQuad{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
        return entries;
    }
    return HasBitmap() ? DecodedBitmap().Palette() : std::vector<RGBQuad>{};
}

// True if the colour is already in the table. Otherwise the highest entry that no pixel uses is
// overwritten with it. False when no entry is free, the picture is not indexed or there is no
// encoded image.
bool TGIFFrame::TakeColorIntoTable(TColor color) {
    if (color == clNone || !HasEncodedData()) return false;
    const TColor rgb = ColorToRGB(color);
    const GifPalette& table = item_->palette;
    if (table.Find(rgb) >= 0) return true;
    const TBitmap& picture = DecodedBitmap();
    if (picture.Empty() || !picture.IsIndexedStorage() || table.count <= 0) return false;
    std::vector<bool> used(size_t(table.count), false);
    std::vector<uint8_t> row(size_t(picture.Width()));
    for (int y = 0; y < picture.Height(); ++y) {
        picture.ReadRowIndices(y, 0, picture.Width(), row.data());
        for (const uint8_t index : row)
            if (index < used.size()) used[index] = true;
    }
    // From the end: tables are padded there.
    for (int e = table.count - 1; e >= 0; --e) {
        if (used[size_t(e)]) continue;
        // The item is copied first, so frames and clones sharing it keep the old table.
        auto item = std::make_shared<TGIFItem>(*item_);
        item->palette.Set(e, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        item_ = std::move(item);
        ownPalette_ = true; // a copy of the global table is the frame's own now
        Touch();
        return true;
    }
    return false;
}

// Writing encodes frames, fits the screen and rebuilds control blocks: that is
// done on a clone, which shares the frames' pixels and encoded images.
void TGIFImage::SaveToBytes(std::vector<uint8_t>& out) const { out = TGIFImage(*this).WriteGif(); }

// A static flag makes repeated calls do nothing. The same factory serves the file extension and
// both clipboard formats.
void RegisterGifDocumentFormat() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = PictureRegistry::Instance();
    r.RegisterFileFormat("gif", "CompuServe GIF Image", [] { return std::make_unique<TGIFImage>(); });
    r.RegisterClipboardFormat(kGifFileClipboardFormat, [] { return std::make_unique<TGIFImage>(); });
    r.RegisterClipboardFormat(kGifClipboardFormat, [] { return std::make_unique<TGIFImage>(); });
}

} // namespace korbelt

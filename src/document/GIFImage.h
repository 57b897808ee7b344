#pragma once
// The animation document: an ordered list of frames plus the animation-wide
// data of a GIF file. Copies share the header and the frames' encoded images.
#include "ColorMapping.h"
#include "GifTypes.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Graphic.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korbelt {

class TGIFImage;
struct ParsedFrame;
struct ParsedGif;

class TGIFFrame {
public:
    explicit TGIFFrame(TGIFImage* owner = nullptr);
    // A frame as read from a file: its encoded image and the properties the file gives.
    TGIFFrame(TGIFImage* owner, ParsedFrame&& parsed);
    ~TGIFFrame();
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    TGIFImage* Owner() const { return owner_; }

    // A number no other frame object and no other state of this frame ever
    // has: it changes whenever the picture, the position or the transparent
    // colour changes. Whatever is kept for a frame (a thumbnail, a preview)
    // is kept under it; addresses are reused once frames are freed, numbers are not.
    uint64_t Revision() const { return revision_; }
    // Which frame this is: the same in every copy of the document (the undo
    // states), through moves and new pictures; a frame made anew, a copy of a
    // frame included, gets a number no other frame has.
    uint64_t Identity() const { return identity_; }

    // --- properties (setters compare, store, raise the version where needed and notify) ---
    uint16_t DelayMs() const { return delayMs_; }
    void SetDelayMs(uint16_t ms);
    uint8_t DisposalMode() const { return disposal_; }
    void SetDisposalMode(uint8_t mode);
    Disposal DisposalMethod() const { return Disposal(disposal_); }
    void SetDisposalMode(Disposal mode) { SetDisposalMode(uint8_t(mode)); }
    TColor TransparencyColor() const { return transparency_; }
    void SetTransparencyColor(TColor c);
    // The index of the encoded image's palette whose pixels are transparent:
    // the one the graphic control names while it still holds the transparency
    // colour, else the first entry of that colour; -1 without transparency or
    // an encoded image. Another entry of the same colour stays opaque.
    int TransparentIndex() const;
    TPoint LeftTop() const { return leftTop_; }
    void SetLeftTop(int left, int top);

    bool IsInterlaced() const { return interlaced_; }
    bool IsDamaged() const { return damaged_; }
    bool IsGray() const { return gray_; }
    void SetIsGray(bool on) { gray_ = on; }
    bool OwnPalette() const { return ownPalette_; }
    void SetOwnPalette(bool on) { ownPalette_ = on; }

    // The decoded picture; decodes the encoded image on first use and keeps it.
    TBitmap& DecodedBitmap();
    const TBitmap& DecodedBitmap() const;
    bool HasBitmap() const { return bitmap_.has_value(); }
    // The colour table the frame is written with: the encoded image's, else
    // the palette of an indexed picture; empty while a true-colour picture
    // waits to be encoded (its table is made then).
    std::vector<RGBQuad> ColorTable() const;
    // Makes `color` an entry of the encoded frame's table, so that it can be
    // written (as the transparent colour): true when the table holds it or an
    // entry no pixel uses now holds it (the frame then keeps a table of its
    // own); false when every entry is used, or the frame is not encoded.
    bool TakeColorIntoTable(TColor color);
    int PixelWidth() const;
    int PixelHeight() const;

    // The lines of the last comment block, or nullptr when there is none.
    // Asking creates nothing, so showing a frame never adds a block to it.
    const TextLines* Comment() const;
    // The same lines to change; creates an empty comment when there is none.
    TextLines& CommentLines();
    void SetCommentLines(const TextLines& lines);

    void PaintTo(TCanvas& canvas, const TRect& rect, bool transparent) const;

    // nullptr: back to a fresh empty frame. Documents give their current frame.
    void CopyFrom(const TGIFFrame* source);
    void CopyFrom(const TGraphic* source);
    void CopyTo(TGIFFrame& dest) const { dest.CopyFrom(this); }
    void CopyTo(TGraphic& dest) const;

    // --- encoded form ---
    const TGIFItem& Item() const { return *item_; }
    const std::shared_ptr<TGIFItem>& SharedItem() const { return item_; }
    bool HasEncodedData() const { return item_->HasData(); }
    const std::vector<TExtension>* Extensions() const { return extensions_ ? &*extensions_ : nullptr; }

private:
    friend class TGIFImage;

    void Notify();
    void Decode() const; // fills the bitmap from the encoded image
    // The source's blocks other than comments (its graphic control and the
    // blocks kept as read) replace this frame's, in their order, so that a
    // copy writes what the source writes.
    void CopyBlocks(const TGIFFrame& source);
    // Every field but the owner, extensions included: frames of a cloned document.
    void CloneFrom(const TGIFFrame& other);
    void ResetToDefaults();
    // `picture` becomes the frame's picture, to be encoded; the frame keeps its
    // delay, position, comment, transparent colour and disposal, and drops its
    // other blocks (the graphic control is made anew when it is encoded).
    void TakeNewPicture(const TBitmap& picture);
    void Touch(); // a new revision
    void EncodeFromBitmap();       // encoding one frame
    void SyncGraphicControl();     // fields -> extension blocks
    TExtension* LastExtension(ExtKind kind);

    TGIFImage* owner_;
    // For a frame read from a file the bitmap is the decoded form of the
    // encoded image, made when first asked for; decoding also tells whether
    // the data are damaged.
    mutable std::optional<TBitmap> bitmap_;
    std::shared_ptr<TGIFItem> item_;
    std::optional<std::vector<TExtension>> extensions_;
    TPoint leftTop_;
    bool interlaced_ = false, gray_ = false, ownPalette_ = false;
    mutable bool damaged_ = false;
    TColor transparency_ = clNone;
    uint16_t delayMs_ = 0;
    uint8_t disposal_ = 0;
    uint64_t revision_;
    uint64_t identity_;
};

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;
    // A clone: the same header, frames with all their blocks, settings and
    // current frame; pixels and encoded images are shared until written.
    TGIFImage(const TGIFImage& other);
    TGIFImage& operator=(const TGIFImage&) = delete;
    // Becomes exactly what `other` is, as its copy would be (frames, their
    // blocks in their order, header, properties), keeping its own reactions
    // and colour mapping; notifies once. What undo puts back in place.
    void RestoreFrom(const TGIFImage& other);

    const char* ClassName() const override { return "TGIFImage"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TGIFImage>(*this); }

    // --- frames ---
    int FrameCount() const { return int(frames_.size()); }
    // The position of the frame with this identity, -1 when there is none.
    int IndexOfFrame(uint64_t identity) const;
    TGIFFrame& FrameAt(int index) const; // "List index out of bounds (%d)"
    int CurrentIndex() const { return currentIndex_; }
    void SetCurrentIndex(int index);
    int AppendFrame(const TGraphic* picture);
    void RemoveFrame(int index);
    // Frames first .. first + count - 1 go in one step (not one shift of the rest per frame).
    void RemoveFrames(int first, int count);
    void ShiftFrame(int from, int to);
    // The frames in the opposite order, each frame object kept.
    void ReverseFrameOrder();
    void ClearDocument();
    // Frame `index` gets `picture` in place: the frame object stays (so does
    // every other one, and no other frame is touched), with its delay,
    // position, comment, transparent colour and disposal. The new picture is
    // encoded when the document is, or by PutFramePicture. The frame after it
    // becomes current (the frame itself when it is the last); the logical
    // screen fits the frames again.
    void ReplaceFramePicture(int index, const TBitmap& picture);
    // ReplaceFramePicture, then encoded, with a table as large as its highest
    // index needs. A frame that used the global table and still shows it
    // (its indices and palette kept) goes on using it.
    void PutFramePicture(int index, const TBitmap& picture);
    // Frame `index` is written without a colour table of its own: it shows the
    // global table, or, in a document without one, the greys of a frame read
    // without any table.
    bool UsesGlobalTable(int index) const;

    // --- animation properties ---
    TColor BackgroundColor() const { return backColor_; }
    void SetBackgroundColor(TColor c);
    bool LoopOn() const { return loopOn_; }
    void SetLoopOn(bool on);
    uint16_t LoopCount() const { return loopCount_; }
    void SetLoopCount(uint16_t count);
    const TextLines& ClosingComment() const { return header_->closingComment; }
    void SetClosingComment(const TextLines& lines);
    GifVersion Version() const { return version_; }
    void SetVersion(GifVersion v) { version_ = v; }
    const TGIFData& Header() const { return *header_; }
    // How frames with true-colour pictures are mapped to 256 colours when they
    // are encoded. A setting of this document object, not of the animation it
    // holds: reading, clearing and copying another document keep it.
    ColorMapping DefaultColorMapping() const { return colorMapping_; }
    void SetDefaultColorMapping(ColorMapping method) { colorMapping_ = method; }

    bool HasDamage() const;
    int LogicalWidth() const;
    int LogicalHeight() const;
    void FitScreen() { FitScreenNow(); }
    bool IsEmpty() const;

    // --- codec ---
    // The most memory the decoded frames of one animation may take (one byte
    // per pixel); a file whose frames need more is refused while it is read,
    // before anything is decoded. A quarter of what the machine can give
    // unless changed (tests and fuzz targets lower it).
    static size_t MaxAnimationPixelBytes();
    static void SetMaxAnimationPixelBytes(size_t bytes);

    void DecodeFrames();
    void EncodeFrames() { EncodeAll(true); }
    // The same for one frame: what a command that gave frame `index` a new
    // picture needs, without a pass over every other frame.
    void EncodeFrame(int index);
    // When every frame is written with a table of its own, the global table
    // serves only the background colour: it shrinks to two entries holding it,
    // so frames reduced to a few colours are not followed by a dead 256-entry
    // table. False (nothing changed) while a frame still uses it or is not encoded.
    bool ShrinkUnusedGlobalPalette();
    // Replaces the document with the GIF data (the bytes up to the end).
    void ReadGif(const uint8_t* data, size_t size);
    void ReadGifFile(const std::string& path);
    // The length-prefixed form: a 32-bit little-endian count, then that many bytes of GIF data.
    void ReadGifWithLength(const uint8_t* data, size_t size, bool decodeFirstFrame);
    std::vector<uint8_t> WriteGif();
    std::vector<uint8_t> WriteGifWithLength();
    // Assembles the whole file first, then replaces the destination atomically.
    void WriteGifFile(const std::string& path);

    void CopyFrom(const TGraphic* source);
    void CopyFrom(const TGIFFrame& frame);
    void DrawTo(TCanvas& canvas, const TRect& rect) const;
    TBitmap& CurrentBitmap();
    bool SharesHeaderWith(const TGIFImage& other) const { return header_ == other.header_; }
    bool PaletteModified = false;

    // --- picture family ---
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return IsEmpty(); }
    int Width() const override;
    int Height() const override;
    void SetWidth(int) override;
    void SetHeight(int) override;
    bool Transparent() const override;
    std::vector<RGBQuad> PaletteEntries() const override;
    void Assign(const TGraphic* source) override { CopyFrom(source); }
    void AssignTo(TGraphic& dest) const override;
    void LoadFromBytes(const uint8_t* data, size_t size) override { ReadGif(data, size); }
    void SaveToBytes(std::vector<uint8_t>& out) const override;
    bool CanLoadClipboardFormat(const ClipboardData& clip) const override;
    void LoadFromClipboardFormat(const ClipboardData& clip) override;
    void SaveToClipboardFormat(ClipboardData& clip) const override;

    // Reports codec progress through OnProgress (stage, percentage, message).
    void ReportProgress(ProgressStage stage, int percent, const std::string& message = {});

private:
    friend class TGIFFrame;

    void Reset();
    void ReadGifData(const uint8_t* data, size_t size, bool decodeFirstFrame);
    // Takes over what a parse produced; the header and frames are replaced.
    void Adopt(ParsedGif&& parsed);
    void Notify() { Changed(); }
    void EncodeAll(bool redecode);
    void EncodeOne(TGIFFrame& f, bool redecode);
    void UnshareHeader();
    void RaiseVersion(GifVersion v) {
        if (version_ < v) version_ = v;
    }
    void GrowScreen(int right, int bottom);
    // The screen as the bounding box of the frames. After a frame got a new
    // picture the fitting waits until the size is asked for, so that giving
    // every frame a new picture is one pass over the frames, not one per frame.
    void FitScreenNow() const;
    void FitScreenIfStale() const {
        if (screenStale_) FitScreenNow();
    }
    // A frame came, went or got another picture: the screen is fitted when
    // next asked for, so building or thinning many frames stays linear.
    void ScreenToFit() { screenStale_ = true; }

    std::shared_ptr<TGIFData> header_;
    GifVersion version_ = verNone;
    std::vector<std::unique_ptr<TGIFFrame>> frames_;
    int currentIndex_ = -1;
    mutable uint16_t logicalWidth_ = 0, logicalHeight_ = 0;
    mutable bool screenStale_ = false;
    TColor backColor_ = clNone;
    bool loopOn_ = false;
    uint16_t loopCount_ = 1;
    bool damaged_ = false;
    ColorMapping colorMapping_ = cmFrequency;
};

// Registers the document for "gif" files and the "GIF Image" and "image/gif" clipboard formats.
void RegisterGifDocumentFormat();
// The whole document, length-prefixed: what instances of the editor exchange.
inline const char* const kGifClipboardFormat = "GIF Image";
// The same GIF data without the prefix, as other programs read and offer GIF pictures.
inline const char* const kGifFileClipboardFormat = "image/gif";

} // namespace korbelt

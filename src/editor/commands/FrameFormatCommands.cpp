// "Get frame format", "Set frame format", "Set format to all frames" and the
// Apply of their dialog.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "FrameFormat.h"
#include "editor/InterfaceTexts.h"
#include "editor/TPaletteForm.h"
#include "platform/picture/Palettes.h"

#include <algorithm>

namespace korbelt {

namespace {

// Disposal modes above this value are read as 0 by TakeFrameFormat and are clamped down to it by
// ApplyFrameFormat.
constexpr int kLastDisposalItem = int(kLastDisposal); // the inspector lists the named disposals
// 6553 hundredths times 10 is 65530 ms, which still fits the uint16_t delay (at most 65535); 6554
// would give 65540 and wrap around.
constexpr int kMaxHundredths = 6553; // what a delay in milliseconds can hold

// Keeps the window from refreshing after every single property of every
// frame; the caller refreshes once at the end.
class QuietDocument {
public:
    // The handler is moved out and doc.OnChange left empty until the destructor moves it back,
    // which also happens when an exception leaves the scope; copying is deleted so the handler is
    // restored exactly once.
    explicit QuietDocument(TGIFImage& doc) : doc_(doc), saved_(std::move(doc.OnChange)) { doc_.OnChange = nullptr; }
    ~QuietDocument() { doc_.OnChange = std::move(saved_); }
    QuietDocument(const QuietDocument&) = delete;
    QuietDocument& operator=(const QuietDocument&) = delete;

private:
    TGIFImage& doc_;
    std::function<void(TGraphic&)> saved_;
};

} // namespace

FrameFormatBuffer TakeFrameFormat(const TGIFFrame& frame) {
    FrameFormatBuffer format;
    // A mode past the inspector's list is stored as "0", for example kLastDisposalItem + 1 gives
    // "0".
    const int disposal = frame.DisposalMode() <= kLastDisposalItem ? frame.DisposalMode() : 0;
    // ApplyFrameFormat reads these by position. The delay is cut to hundredths, so 125 ms is
    // stored as "12" and written back as 120 ms. The colour is stored even when it is clNone, and
    // the flag says whether it counts.
    format.FormatValues = {QString::number(frame.LeftTop().x), QString::number(frame.LeftTop().y),
                           QString::number(frame.DelayMs() / 10), QString::number(disposal),
                           frame.TransparencyColor() != clNone ? QStringLiteral("1") : QStringLiteral("0"),
                           QString::number(uint32_t(frame.TransparencyColor()))};
    // Without a comment, FormatComment stays empty, and applying the comment then leaves the frame
    // with no lines.
    if (const TextLines* lines = frame.Comment())
        for (const std::string& line : *lines) format.FormatComment << QString::fromLatin1(line);
    return format;
}

TColor TransparencyInTable(TGIFFrame& frame, TColor color) {
    // Asking for no transparency leaves the colour table untouched.
    if (color == clNone) return color;
    const std::vector<RGBQuad> table = frame.ColorTable();
    // The table is copied before TakeColorIntoTable may change the frame's own table, so the
    // nearest entry is looked up in the table as it was.
    if (table.empty() || frame.TakeColorIntoTable(color)) return color;
    return ColorOf(table[size_t(NearestPaletteIndex(table, ColorToRGB(color)))]);
}

bool ApplyFrameFormat(const FrameFormatBuffer& format, const FrameFormatChoice& choice, TGIFFrame& frame) {
    const QStringList& v = format.FormatValues;
    // Fewer than six values means no Get has filled the buffer, or a Get found no current frame.
    if (v.size() < 6) return false;
    // Both coordinates are set in one call; a coordinate that was not chosen keeps the frame's own
    // value.
    if (choice.left || choice.top)
        frame.SetLeftTop(choice.left ? v[0].toInt() : frame.LeftTop().x, choice.top ? v[1].toInt() : frame.LeftTop().y);
    // toInt gives 0 for a value that is not a number; 7000 clamps to 6553, which is 65530 ms, and
    // -5 becomes 0.
    if (choice.duration) frame.SetDelayMs(uint16_t(std::clamp(v[2].toInt(), 0, kMaxHundredths) * 10));
    if (choice.disposal) frame.SetDisposalMode(uint8_t(std::clamp(v[3].toInt(), 0, kLastDisposalItem)));
    // Only the flag "1" sets a colour; any other flag value clears the transparency.
    if (choice.transparency)
        frame.SetTransparencyColor(v[4] == QLatin1String("1") ? TransparencyInTable(frame, TColor(v[5].toUInt())) : clNone);
    if (choice.comment) {
        TextLines lines;
        // toLatin1 mirrors the fromLatin1 used in TakeFrameFormat.
        for (const QString& line : format.FormatComment) lines.push_back(line.toLatin1().toStdString());
        frame.SetCommentLines(lines);
    }
    return true;
}

void GetFormatCommand(CommandContext& c) {
    FrameFormatBuffer& buffer = c.Session().FrameFormat();
    // The buffer is reset first, so a Get with no current frame leaves it empty and a later Apply
    // does nothing.
    buffer = {};
    const TGIFImage& doc = c.Document();
    if (doc.CurrentIndex() >= 0 && doc.CurrentIndex() < doc.FrameCount())
        buffer = TakeFrameFormat(doc.FrameAt(doc.CurrentIndex()));
}

// The row's undo step is the document as the dialog opens; Apply adds none.
void SetFormatCommand(CommandContext& c) { c.Window().ShowDialog(DialogId::FrameFormat); }
void SetFormatToAllCommand(CommandContext& c) { c.Window().ShowDialog(DialogId::FrameFormatToAll); }

QString ApplyFrameFormatCommand(CommandContext& c, const FrameFormatChoice& choice, bool toAll) {
    TGIFImage& doc = c.Document();
    const FrameFormatBuffer& format = c.Session().FrameFormat();
    // This repeats ApplyFrameFormat's check before anything else happens, so an empty buffer does
    // not mark the document modified.
    if (format.FormatValues.size() < 6 || doc.FrameCount() == 0) return {};
    if (!toAll && (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount())) return {};
    const bool transparent = choice.transparency && format.FormatValues[4] == QLatin1String("1");
    const TColor asked = TColor(format.FormatValues[5].toUInt());
    QList<int> moved; // frames whose table lacks the colour
    const auto apply = [&](int k) {
        TGIFFrame& frame = doc.FrameAt(k);
        ApplyFrameFormat(format, choice, frame);
        // A frame whose colour differs from the asked one after Apply had the nearest entry of its
        // table chosen by TransparencyInTable.
        if (transparent && frame.TransparencyColor() != asked) moved << k;
    };
    {
        // The quiet scope closes before NotifyChanged, so the single notification reaches the
        // restored handler.
        const QuietDocument quiet(doc);
        if (toAll) {
            for (int i = 0; i < doc.FrameCount(); ++i) apply(i);
            doc.SetCurrentIndex(doc.FrameCount() - 1);
        } else {
            apply(doc.CurrentIndex());
        }
    }
    c.Session().SetModified(true);
    c.Session().NotifyChanged();
    if (moved.isEmpty()) return {};
    // For one frame the message gives its 1-based number and both colours; for several frames only
    // the count and the asked colour, since each frame may have got a different nearest entry.
    if (moved.size() == 1)
        return c.Message(msgTransparencyMoved)
            .arg(moved.front() + 1)
            .arg(ColorToHtml(asked), ColorToHtml(doc.FrameAt(moved.front()).TransparencyColor()));
    return c.Message(msgTransparencyMovedInFrames).arg(moved.size()).arg(ColorToHtml(asked));
}

} // namespace korbelt

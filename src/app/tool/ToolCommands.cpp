#include "ToolCommands.h"

#include "document/FileReplace.h"
#include "document/GIFImage.h"
#include "document/gif/GifError.h"
#include "document/gif/Signature.h"
#include "effects/EffectImage.h"
#include "platform/Errors.h"
#include "optimizer/Optimizer.h"
#include "playback/FrameComposer.h"
#include "transform/Merge.h"
#include "transform/Resize.h"
#include "transform/Reverse.h"
#include "transform/FrameTransforms.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/Picture.h"
#include "platform/picture/QtImage.h"
#include "reduction/FrameReduction.h"
#include "reduction/GIFException.h"
#include "video/VideoExport.h"
#include "video/VideoImport.h"
#include "video/VideoModule.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>

namespace korbelt::tool {

namespace {

// ---------------------------------------------------------------------------
// How a run ends, and the one table that turns it into the exit status.

enum class Outcome {
    Done,
    Damaged,    // done, but an input had damaged frames
    Stopped,    // done as far as a limit allowed (import's size limit)
    Failed,     // an input could not be read or the output not written
    WrongUsage,
};

int ExitStatus(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done: return 0;
    case Outcome::Damaged:
    case Outcome::Stopped: return 1;
    case Outcome::Failed: return 2;
    case Outcome::WrongUsage: return 64;
    }
    return 2;
}

Outcome Worse(Outcome a, Outcome b) { return ExitStatus(b) > ExitStatus(a) ? b : a; }

// Wrong usage: the message, then exit status 64. Most of them point to the
// help; where the help would not tell the user more, they do not.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& what, bool pointToHelp = true)
        : std::runtime_error(what), pointToHelp(pointToHelp) {}
    bool pointToHelp;
};

// ---------------------------------------------------------------------------
// Files named on the command line; "-" is standard input or output.

bool IsStdio(const std::string& name) { return name == "-"; }

// Text from a file or a file name, made harmless for a terminal: control
// characters (C0, DEL, the C1 range encoded in UTF-8) and bytes that are no
// UTF-8 (a raw 0x9B starts an escape sequence on some terminals) become \xNN;
// printable UTF-8 stays as it is.
std::string TerminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char ch) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", ch);
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x80) {
            if (ch < 0x20 || ch == 0x7F) escape(ch);
            else out += char(ch);
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, 0 when there is none.
        size_t length = ch >= 0xC2 && ch <= 0xDF ? 2 : ch >= 0xE0 && ch <= 0xEF ? 3 : ch >= 0xF0 && ch <= 0xF4 ? 4 : 0;
        for (size_t k = 1; k < length; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
        const bool c1 = length == 2 && ch == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c1) {
            for (size_t k = 0; k < (c1 ? 2u : 1u); ++k) escape(static_cast<unsigned char>(text[i + k]));
            i += c1 ? 2 : 1;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// The codec's own errors keep the words the editor shows (and translates by
// their kind); on the command line, whatever the locale, they are English.
std::string InEnglish(std::string message) {
    using gif::ErrorKind;
    static const std::pair<ErrorKind, const char*> kEnglish[] = {
        {ErrorKind::UnknownVersion, "Unknown GIF image version"},
        {ErrorKind::BadColorCount, "Wrong number of colours; it must be a power of 2"},
        {ErrorKind::NothingToWrite, "No data to write as GIF"},
        {ErrorKind::EncodeError, "Error encoding data as GIF"},
        {ErrorKind::CannotResize, "Cannot resize the GIF image"},
    };
    for (const auto& [kind, english] : kEnglish)
        if (const size_t at = message.find(gif::TextOf(kind)); at != std::string::npos)
            message.replace(at, std::strlen(gif::TextOf(kind)), english);
    return message;
}

// What messages call an input or an output; standard input and output as
// gifsicle calls them.
std::string InputName(const std::string& name) { return IsStdio(name) ? "<stdin>" : TerminalSafe(name); }
std::string OutputName(const std::string& name) { return IsStdio(name) ? "<stdout>" : TerminalSafe(name); }

// Refused before anything is read: standard input holds one file, and GIF
// data on a terminal are only noise.
void CheckStdio(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs, const Streams& io) {
    if (std::count_if(inputs.begin(), inputs.end(), IsStdio) > 1)
        throw UsageError("standard input (-) can be read only once");
    if (io.outIsTerminal && std::any_of(outputs.begin(), outputs.end(), IsStdio))
        throw UsageError("standard output is a terminal; not writing binary data to it "
                         "(redirect it, or name a file instead of -)",
                         false);
}

std::vector<uint8_t> ReadInput(const std::string& name, std::istream& in) {
    if (!IsStdio(name)) return ReadWholeFile(name);
    std::vector<uint8_t> bytes;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (in.bad()) throw EReadError("Cannot read standard input");
    return bytes;
}

// The whole output at once, so that a run that fails writes nothing, to a
// file as to standard output.
void WriteOutput(const std::string& name, std::span<const uint8_t> bytes, std::ostream& out) {
    if (!IsStdio(name)) return WriteFileReplacing(name, bytes);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) throw EWriteError("Cannot write to standard output");
}

// The kinds of picture the loaders know by a file's extension only, told
// here by their first bytes. Kinds of the extended library are recognised
// by their content anyway: "" for them.
std::string PictureExtension(std::span<const uint8_t> b) {
    const auto starts = [&](std::initializer_list<uint8_t> magic) {
        return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
    };
    if (gif::HasGifSignature(b.data(), b.size())) return "gif";
    if (starts({'B', 'M'})) return "bmp";
    if (starts({0xFF, 0xD8, 0xFF})) return "jpg";
    if (starts({0, 0, 1, 0})) return "ico";
    if (starts({0xD7, 0xCD, 0xC6, 0x9A}) || starts({1, 0, 9, 0}) || starts({2, 0, 9, 0})) return "wmf";
    if (starts({1, 0, 0, 0}) && b.size() >= 44 && std::memcmp(b.data() + 40, " EMF", 4) == 0) return "emf";
    return "";
}

// A file for the loaders that want a name (pictures, videos): the named
// file itself, or standard input copied to a temporary file, named with the
// extension its content calls for when it is a picture.
class LocalFile {
public:
    enum Kind { Picture, Video };
    LocalFile(const std::string& name, Kind kind, std::istream& in) : path_(name) {
        if (!IsStdio(name)) return;
        const std::vector<uint8_t> bytes = ReadInput(name, in);
        std::string extension;
        if (kind == Picture) {
            extension = PictureExtension(bytes);
            if (extension.empty() && !RecogniseExtendedFormat(bytes.data(), bytes.size()))
                throw EReadError("<stdin>: no kind of picture recognised in its content; give a file name instead");
        }
        dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/korbelt-tool-XXXXXX");
        if (!dir_->isValid())
            throw EWriteError("Cannot make a temporary folder for standard input: " + dir_->errorString().toStdString());
        path_ = dir_->filePath(QStringLiteral("stdin")).toStdString() + (extension.empty() ? "" : "." + extension);
        WriteFileReplacing(path_, bytes);
    }
    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::string path_;
};

// ---------------------------------------------------------------------------
// Reading GIF data, and what counts as damaged.

// The reader's verdict on standard input names it; a file's own errors name
// the file where they need to.
void ReadGifInput(TGIFImage& doc, const std::string& name, std::istream& in) {
    const std::vector<uint8_t> bytes = ReadInput(name, in);
    if (!IsStdio(name)) return doc.ReadGif(bytes.data(), bytes.size());
    try {
        doc.ReadGif(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        throw EReadError(InputName(name) + ": " + e.what());
    }
}

// Reads the data and decodes every frame, so that every command refuses the
// same files: one whose frames cannot all be decoded cannot be read.
void Load(TGIFImage& doc, const std::string& name, std::istream& in) {
    ReadGifInput(doc, name, in);
    doc.DecodeFrames();
}

// Why data that could be read are not intact, or "" when they are: no frame
// (a file cut short before its first image, for instance), frames whose data
// were cut short or ended before their last pixel (`damagedFrames`), or whole
// frames followed by the description of one more that the data cut off.
std::string Damage(const TGIFImage& doc, const std::vector<int>& damagedFrames) {
    if (doc.FrameCount() == 0) return "no frame";
    if (damagedFrames.empty())
        return doc.HasDamage() ? "cut short after frame " + std::to_string(doc.FrameCount() - 1) : "";
    std::string frames;
    for (int i : damagedFrames) frames += (frames.empty() ? " " : ", ") + std::to_string(i);
    return (damagedFrames.size() == 1 ? "frame" : "frames") + frames + " of " + std::to_string(doc.FrameCount());
}

// The same for a document whose frames are decoded.
std::string Damage(const TGIFImage& doc) {
    std::vector<int> frames;
    for (int i = 0; i < doc.FrameCount(); ++i)
        if (doc.FrameAt(i).IsDamaged()) frames.push_back(i);
    return Damage(doc, frames);
}

// Every command works on a damaged input as far as it was read and says so
// in one line; the exit status then is 1.
Outcome Verdict(const std::string& damage, const std::string& name, std::ostream& err) {
    if (damage.empty()) return Outcome::Done;
    err << "korbelt-tool: " << InputName(name) << ": damaged (" << damage << ")\n";
    return Outcome::Damaged;
}

// ---------------------------------------------------------------------------
// Values of options and operands.

int NumberOption(const std::string& option, const std::string& value, int low, int high) {
    size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != value.size()) throw UsageError(option + " needs a whole number, not \"" + value + "\"");
    if (n < low || n > high)
        throw UsageError(option + " must be from " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
                         value);
    return n;
}

double SecondsOption(const std::string& option, const std::string& value) {
    size_t used = 0;
    double v = -1;
    try {
        v = std::stod(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != value.size() || !(v >= 0)) throw UsageError(option + " needs a number of seconds, 0 or more");
    return v;
}

ColorMapping MappingOption(const std::string& name) {
    static const std::pair<const char*, ColorMapping> names[] = {
        {"frequency", cmFrequency}, {"median-cut", cmMedianCut}, {"cut-784", cmCut784},
        {"cut-666", cmCut666},      {"tripel", cmTripel},        {"gray", cmGray}};
    for (const auto& [text, mapping] : names)
        if (name == text) return mapping;
    throw UsageError("unknown --mapping \"" + name + "\" (frequency, median-cut, cut-784, cut-666, tripel, gray)");
}

// A folder of PNG files cannot go to standard output.
void CheckFolder(const std::string& verb, const std::string& dir) {
    if (IsStdio(dir)) throw UsageError(verb + " writes PNG files into a folder; DIR cannot be - (use ./- for a folder of that name)");
}

// ---------------------------------------------------------------------------
// The commands. Each first reads its arguments (wrong usage is found before
// any file is touched, and before Qt starts) and gives back its work.

struct Arguments {
    std::vector<std::pair<std::string, std::string>> options; // in the order given; flags have ""
    std::vector<std::string> operands;
};

using Work = std::function<Outcome()>;

// Reads a picture file with the editor's rules; its errors name the input, and
// what the picture says about how it was read (a drawing scaled down) goes to
// `err` as a note.
void LoadPictureNamed(TPicture& picture, const std::string& path, const std::string& shownName, std::ostream& err) {
    try {
        LoadPictureFile(picture, path);
    } catch (const std::exception& e) {
        throw std::runtime_error(shownName + ": " + e.what());
    }
    if (picture.Graphic())
        if (const std::string note = picture.Graphic()->LoadNote(); !note.empty())
            err << "korbelt-tool: " << shownName << ": " << TerminalSafe(note) << "\n";
}

// Each picture becomes a frame the way the editor's Insert frame makes it.
Work Make(const Arguments& a, const Streams& io) {
    int delay = 0, disposal = 0;
    ColorMapping mapping = cmFrequency;
    for (const auto& [option, value] : a.options) {
        if (option == "--delay") delay = NumberOption(option, value, 0, 6553);
        else if (option == "--disposal") disposal = NumberOption(option, value, 0, 7);
        else mapping = MappingOption(value);
    }
    const std::vector<std::string> pictures(a.operands.begin(), a.operands.end() - 1);
    const std::string out = a.operands.back();
    CheckStdio(pictures, {out}, io);
    return [=, &io] {
        // The same kinds, registered in the same order, as in the editor.
        RegisterStandardPictureFormats();
        RegisterExtendedFormats();
        RegisterGifDocumentFormat();
        TGIFImage doc;
        doc.SetDefaultColorMapping(mapping);
        Outcome outcome = Outcome::Done;
        for (const std::string& name : pictures) {
            TPicture picture;
            const LocalFile file(name, LocalFile::Picture, io.in); // its errors name standard input
            LoadPictureNamed(picture, file.Path(), InputName(name), io.err);
            if (picture.Empty()) {
                io.err << "korbelt-tool: " << InputName(name) << ": the picture is empty; no frame made\n";
                outcome = Outcome::Damaged;
                continue;
            }
            const int index = doc.AppendFrame(picture.Graphic());
            doc.FrameAt(index).SetDelayMs(uint16_t(delay * 10));
            doc.FrameAt(index).SetDisposalMode(uint8_t(disposal));
            // Appending decoded the frames: their damage is known now.
            if (const auto* gif = dynamic_cast<const TGIFImage*>(picture.Graphic()); gif && gif->HasDamage())
                outcome = Worse(outcome, Verdict(Damage(*gif), name, io.err));
        }
        if (doc.FrameCount() == 0)
            throw std::runtime_error("no picture gave a frame; " + OutputName(out) + " not written");
        doc.EncodeFrames();
        WriteOutput(out, doc.WriteGif(), io.out);
        return outcome;
    };
}

std::string ColorText(TColor c) {
    if (c == clNone) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// Comment lines joined with " / ", with control bytes escaped, so each frame stays on one line.
std::string CommentText(const TextLines& lines) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += " / ";
        for (const char ch : line) {
            if (ch == '\r') out += "\\r";
            else if (ch == '\n') out += "\\n";
            else out += ch;
        }
    }
    return TerminalSafe(out);
}

Work Info(const Arguments& a, const Streams& io) {
    const std::string name = a.operands[0];
    return [=, &io] {
        TGIFImage doc;
        Load(doc, name, io.in);
        std::ostream& out = io.out;
        static const char* const versions[] = {"none", "87a", "89a"};
        out << "file: " << InputName(name) << "\n";
        out << "version: " << versions[doc.Version()] << "\n";
        // A file without frames still says what screen its header declares.
        out << "logical size: " << (doc.IsEmpty() ? doc.Header().declaredWidth : doc.LogicalWidth()) << " x "
            << (doc.IsEmpty() ? doc.Header().declaredHeight : doc.LogicalHeight()) << "\n";
        out << "loop: " << (doc.LoopOn() ? "on" : "off") << ", count " << doc.LoopCount()
            << (doc.LoopOn() && doc.LoopCount() == 0 ? " (forever)" : "") << "\n";
        out << "background: " << ColorText(doc.BackgroundColor()) << "\n";
        if (!doc.ClosingComment().empty()) out << "closing comment: " << CommentText(doc.ClosingComment()) << "\n";
        out << "frames: " << doc.FrameCount() << "\n";
        for (int i = 0; i < doc.FrameCount(); ++i) {
            TGIFFrame& f = doc.FrameAt(i);
            out << "frame " << i << ": " << f.PixelWidth() << " x " << f.PixelHeight() << " at (" << f.LeftTop().x
                << ", " << f.LeftTop().y << "), delay " << f.DelayMs() << " ms, disposal " << int(f.DisposalMode())
                << " (" << DisposalName(f.DisposalMethod()) << "), transparency "
                << ColorText(f.TransparencyColor()) << ", interlaced " << (f.IsInterlaced() ? "yes" : "no")
                << ", damaged " << (f.IsDamaged() ? "yes" : "no") << ", local palette "
                << (f.OwnPalette() ? "yes" : "no");
            if (const TextLines* c = f.Comment(); c && !c->empty()) out << ", comment \"" << CommentText(*c) << "\"";
            out << "\n";
        }
        return Verdict(Damage(doc), name, io.err);
    };
}

// The verdicts are what check prints; it adds no message of its own.
Work Check(const Arguments& a, const Streams& io) {
    const std::vector<std::string> names = a.operands;
    CheckStdio(names, {}, io);
    return [=, &io] {
        Outcome worst = Outcome::Done;
        for (const auto& name : names) {
            try {
                TGIFImage doc;
                Load(doc, name, io.in);
                const std::string damage = Damage(doc);
                if (!damage.empty()) {
                    io.out << InputName(name) << ": damaged (" << damage << ")\n";
                    worst = Worse(worst, Outcome::Damaged);
                } else {
                    io.out << InputName(name) << ": intact\n";
                }
            } catch (const std::exception& e) {
                std::string why = e.what();
                // Standard input's errors already name it.
                if (IsStdio(name) && why.rfind("<stdin>: ", 0) == 0) why.erase(0, 9);
                io.out << InputName(name) << ": cannot be read: " << TerminalSafe(InEnglish(why)) << "\n";
                worst = Outcome::Failed;
            }
        }
        return worst;
    };
}

// Each frame as it is stored: its own rectangle with its own colours, not the
// picture composed on the logical screen.

// Qt turns a PNG "quality" of 80 into zlib level 1.
constexpr int kFastPngQuality = 80;

// The folder by its name's bytes (a name need not be UTF-8), with its parents.
void MakeFolder(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dir), error);
    if (error || !std::filesystem::is_directory(std::filesystem::path(dir)))
        throw EWriteError(Format("Cannot create folder \"%s\"", dir.c_str()));
}

// DIR/NNNN.png, encoded in memory and written beside and renamed, so that a
// full disk leaves no cut picture.
void WriteNumberedPng(const std::string& dir, int i, const QImage& image, int quality = -1) {
    char png[32];
    std::snprintf(png, sizeof png, "/%04d.png", i);
    const std::string file = dir + png;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", quality)) throw EWriteError(Format("Cannot write file \"%s\"", file.c_str()));
    WriteFileReplacing(file, std::span(reinterpret_cast<const uint8_t*>(encoded.constData()), size_t(encoded.size())));
}

Work Frames(const Arguments& a, const Streams& io) {
    const std::string name = a.operands[0], dir = a.operands[1];
    CheckFolder("frames", dir);
    return [=, &io] {
        TGIFImage doc;
        Load(doc, name, io.in);
        MakeFolder(dir);
        for (int i = 0; i < doc.FrameCount(); ++i) WriteNumberedPng(dir, i, ToQImage(doc.FrameAt(i).DecodedBitmap()));
        return Verdict(Damage(doc), name, io.err);
    };
}


// What the player shows, frame after frame, as it plays from the first frame:
// each picture continues the one before, as on the screen. Where the key
// colour (the transparency colour of the frame the player starts on) shows,
// the pixels are transparent; drawn pixels of that colour stay opaque.
Work Compose(const Arguments& a, const Streams& io) {
    const std::string name = a.operands[0], dir = a.operands[1];
    CheckFolder("compose", dir);
    return [=, &io] {
        TGIFImage doc;
        Load(doc, name, io.in);
        const std::string damage = Damage(doc);
        if (doc.FrameCount() == 0) throw EReadError(Format("\"%s\" holds no frame", InputName(name).c_str()));
        MakeFolder(dir);
        doc.SetCurrentIndex(0); // the player starts on frame 0
        if (doc.LogicalWidth() < 1 || doc.LogicalHeight() < 1)
            throw EReadError(Format("\"%s\" has a logical screen without pixels", InputName(name).c_str()));
        TFrameComposer composer;
        // Without a key colour every pixel is opaque: the PNGs need no alpha channel.
        const bool keyed = ComposeStartOf(doc).key != clNone;
        const int width = doc.LogicalWidth(), height = doc.LogicalHeight();
        std::vector<uint32_t> pixels;
        for (int i = 0; i < doc.FrameCount(); ++i) {
            ComposedPixels(composer, doc, i, pixels);
            // The PNG is written straight from the composed pixels.
            const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4,
                               keyed ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            // The quickest zlib level: writing the PNGs, not composing, is most of the work.
            WriteNumberedPng(dir, i, image, kFastPngQuality);
        }
        return Verdict(damage, name, io.err);
    };
}

Work Roundtrip(const Arguments& a, const Streams& io) {
    const std::string in = a.operands[0], out = a.operands[1];
    CheckStdio({in}, {out}, io);
    return [=, &io] {
        TGIFImage doc;
        Load(doc, in, io.in);
        WriteOutput(out, doc.WriteGif(), io.out);
        return Verdict(Damage(doc), in, io.err);
    };
}

Work Resize(const Arguments& a, const Streams& io) {
    const int w = NumberOption("WIDTH", a.operands[0], 1, 65535), h = NumberOption("HEIGHT", a.operands[1], 1, 65535);
    const std::string in = a.operands[2], out = a.operands[3];
    CheckStdio({in}, {out}, io);
    return [=, &io] {
        TGIFImage doc;
        ReadGifInput(doc, in, io.in); // each frame is decoded when its turn comes, and its old picture freed
        if (doc.FrameCount() == 0) throw EReadError(Format("\"%s\" holds no frame", InputName(in).c_str()));
        const std::vector<int> damaged = ResizeAnimation(doc, w, h);
        WriteOutput(out, doc.WriteGif(), io.out);
        return Verdict(Damage(doc, damaged), in, io.err);
    };
}

Work Reverse(const Arguments& a, const Streams& io) {
    const std::string in = a.operands[0], out = a.operands[1];
    CheckStdio({in}, {out}, io);
    return [=, &io] {
        TGIFImage doc;
        Load(doc, in, io.in);
        if (doc.FrameCount() == 0) throw EReadError(Format("\"%s\" holds no frame", InputName(in).c_str()));
        const std::string damage = Damage(doc);
        TGIFImage source(doc);
        source.SetCurrentIndex(0); // the player starts on frame 0
        TFrameComposer composer;
        TurnOrder(doc, [&](int i) {
            const TBitmap& b = composer.Compose(source, i, true);
            return ComposedPicture{&b, composer.KeyColor()};
        });
        WriteOutput(out, doc.WriteGif(), io.out);
        return Verdict(damage, in, io.err);
    };
}

Work Merge(const Arguments& a, const Streams& io) {
    const std::string first = a.operands[0], second = a.operands[1], out = a.operands[2];
    CheckStdio({first, second}, {out}, io);
    return [=, &io] {
        TGIFImage doc, appended;
        Load(doc, first, io.in);
        Load(appended, second, io.in);
        const std::string damage = Damage(doc), appendedDamage = Damage(appended);
        AppendFramesOf(doc, appended);
        WriteOutput(out, doc.WriteGif(), io.out);
        return Worse(Verdict(damage, first, io.err), Verdict(appendedDamage, second, io.err));
    };
}

// The frames of the document changed one by one, written to OUT; everything
// else of the animation (looping, comments, the other properties) stays as read.
Outcome EditEveryFrame(TGIFImage& doc, const std::string& in, const std::string& out, const Streams& io,
                       const std::function<void(TGIFImage&, int)>& work) {
    const std::string damage = Damage(doc);
    for (int k = 0; k < doc.FrameCount(); ++k) work(doc, k);
    WriteOutput(out, doc.WriteGif(), io.out);
    return Verdict(damage, in, io.err);
}

Outcome EditEveryFrame(const std::string& in, const std::string& out, const Streams& io,
                       const std::function<void(TGIFImage&, int)>& work) {
    TGIFImage doc;
    Load(doc, in, io.in);
    return EditEveryFrame(doc, in, out, io, work);
}

// rotate, mirror, center and gray: the last two operands are IN and OUT.
Work Transform(const std::string& verb, const Arguments& a, const Streams& io) {
    const std::string in = a.operands[a.operands.size() - 2], out = a.operands.back();
    CheckStdio({in}, {out}, io);
    const auto edit = [](FrameEdit e) { return [e](TGIFImage& doc, int k) { ApplyFrameEdit(doc, k, e); }; };
    std::function<void(TGIFImage&, int)> work;
    if (verb == "rotate") {
        work = edit({PictureEdit::Turn, NumberOption("the angle", a.operands[0], -1000000, 1000000)});
    } else if (verb == "mirror") {
        const std::string& axis = a.operands[0];
        if (axis != "h" && axis != "v")
            throw UsageError("mirror takes h (left-right) or v (top-bottom), not \"" + axis + "\"");
        work = edit({axis == "h" ? PictureEdit::MirrorLeftRight : PictureEdit::MirrorTopBottom, 0});
    } else if (verb == "center") {
        work = [](TGIFImage& doc, int k) { CenterFrame(doc, k); };
    } else {
        work = edit({PictureEdit::Gray, 0});
    }
    return [=, &io] { return EditEveryFrame(in, out, io, work); };
}

struct ReduceChoice {
    reduction::ReductionMethod method = reduction::rdNone;
    int bits = 8;
};

ReduceChoice PaletteOption(const std::string& name) {
    using namespace reduction;
    static const std::pair<const char*, ReduceChoice> names[] = {
        {"none", {rdNone, 8}},       {"system20", {rdSystem20, 8}},     {"gray4", {rdSystemGray, 8}},
        {"gray256", {rdGrayScale, 8}}, {"mono", {rdMonochrome, 8}},     {"web", {rdWeb, 8}},
        {"octree8", {rdOctree, 3}},  {"octree16", {rdOctree, 4}},       {"octree32", {rdOctree, 5}},
        {"octree64", {rdOctree, 6}}, {"octree128", {rdOctree, 7}},      {"octree256", {rdOctree, 8}},
        {"octree-system", {rdOctreeSystem, 8}}};
    for (const auto& [text, choice] : names)
        if (name == text) return choice;
    throw UsageError("unknown palette \"" + name +
                     "\" (none, system20, gray4, gray256, mono, web, octree8, octree16, octree32, octree64, "
                     "octree128, octree256, octree-system)");
}

reduction::DitherMethod DitherOption(const std::string& name) {
    using namespace reduction;
    static const std::pair<const char*, DitherMethod> names[] = {
        {"nearest", dtNearest}, {"floyd-steinberg", dtFloydSteinberg}, {"stucki", dtStucki},
        {"sierra", dtSierra},   {"jarvis", dtJarvisJudiceNinke},     {"stevenson-arce", dtStevensonArce},
        {"burkes", dtBurkes}};
    for (const auto& [text, dither] : names)
        if (name == text) return dither;
    throw UsageError("unknown dither \"" + name +
                     "\" (nearest, floyd-steinberg, stucki, sierra, jarvis, stevenson-arce, burkes)");
}

// A picture reduced as the editor's colour reduction does it, except that
// two-colour pictures end up in the chosen palette too. The reduction's own
// errors come back saying where: `where` names the frame or the file.
template <typename Reduce>
TBitmap Reduced(const std::string& where, const reduction::ReductionSettings& settings, Reduce&& reduce) {
    try {
        return reduce();
    } catch (const reduction::GIFException& e) {
        const std::string why = settings.method == reduction::rdNone
                                    ? std::string("more than 256 colours; choose a palette other than none (") +
                                          e.what() + ")"
                                    : std::string(e.what());
        throw reduction::GIFException(where + ": " + why);
    }
}

Work Reduce(const Arguments& a, const Streams& io) {
    using reduction::TwoColourPictures;
    const ReduceChoice choice = PaletteOption(a.operands[0]);
    reduction::ReductionSettings settings;
    settings.method = choice.method;
    settings.reductionBits = choice.bits;
    settings.dither = DitherOption(a.operands[1]);
    const std::string in = a.operands[2], out = a.operands[3];
    CheckStdio({in}, {out}, io);
    return [=, &io] {
        // Standard input is read once, and then is a file like any other.
        const LocalFile file(in, LocalFile::Picture, io.in);
        if (gif::FileHasGifSignature(file.Path())) {
            TGIFImage animation;
            try {
                Load(animation, file.Path(), io.in);
            } catch (const std::exception& e) {
                if (!IsStdio(in)) throw;
                throw EReadError(InputName(in) + ": " + e.what());
            }
            return EditEveryFrame(animation, in, out, io, [&](TGIFImage& doc, int k) {
                const TGIFFrame& frame = doc.FrameAt(k);
                if (!frame.DecodedBitmap().Empty()) { // else nothing to reduce
                    doc.PutFramePicture(k, Reduced("frame " + std::to_string(k), settings, [&] {
                        return reduction::ReduceFrame(frame, settings, {}, TwoColourPictures::Reduced);
                    }));
                }
                // Once every frame has its own small table, a large global one is dead weight.
                if (k + 1 == doc.FrameCount()) doc.ShrinkUnusedGlobalPalette();
            });
        }
        RegisterStandardPictureFormats();
        RegisterExtendedFormats();
        TPicture picture;
        LoadPictureNamed(picture, file.Path(), InputName(in), io.err);
        if (picture.Empty()) throw EReadError(Format("\"%s\" holds no picture", InputName(in).c_str()));
        const TBitmap reduced = Reduced(InputName(in), settings, [&] {
            return reduction::ReducePicture(CopyToBitmap(*picture.Graphic()), clNone, settings, {},
                                            TwoColourPictures::Reduced);
        });
        TGIFImage doc;
        doc.AppendFrame(&reduced);
        doc.EncodeFrames();
        WriteOutput(out, doc.WriteGif(), io.out);
        return Outcome::Done;
    };
}

// One filter of the effect wizard on every frame. The noise runs on through
// the frames from the start, as in the editor, so a run is repeatable.
Work Effect(const Arguments& a, const Streams& io) {
    const int index = effects::EffectIndexByName(a.operands[0]);
    if (index < 0)
        throw UsageError("unknown effect \"" + a.operands[0] +
                         "\" (gaussian-blur, split-blur, add-mono-noise, add-color-noise, antialias, contrast, "
                         "lightness, darkness, saturation, mosaic, twist, tile, trace, solorize, posterize)");
    const int strength = NumberOption("the strength", a.operands[1], 0, 100);
    const std::string in = a.operands[2], out = a.operands[3];
    CheckStdio({in}, {out}, io);
    return [=, &io] {
        effects::TNoiseRandom noise;
        return EditEveryFrame(in, out, io, [&](TGIFImage& doc, int k) {
            TGIFFrame& frame = doc.FrameAt(k);
            const TBitmap& source = frame.DecodedBitmap();
            if (source.Empty()) return; // nothing to work on
            effects::TEffectImage image(noise);
            image.SetPicture(source);
            image.EffectByIndex(index, strength);
            const TBitmap picture = effects::WithSeeThroughKept(image.Picture(), source, frame.TransparencyColor(),
                                                                doc.DefaultColorMapping());
            doc.PutFramePicture(k, picture);
        });
    };
}

// The animation as the player shows it, for the video writer.
video::AnimationFrames FramesOf(TGIFImage& doc, TFrameComposer& composer) {
    doc.SetCurrentIndex(0); // the player starts on frame 0
    return video::AnimationFramesOf(
        doc, [&doc, &composer](int i, std::vector<uint32_t>& argb) { ComposedPixels(composer, doc, i, argb); });
}

Work Export(const Arguments& a, const Streams& io) {
    std::string codec;
    int quality = 5000, pixelFormat = 32;
    bool list = false;
    for (const auto& [option, value] : a.options) {
        if (option == "--list-codecs") {
            list = true;
        } else if (option == "--codec") {
            codec = value;
        } else if (option == "--quality") {
            static const std::pair<const char*, int> kQualities[] = {
                {"highest", 10000}, {"very-high", 9000}, {"high", 8000}, {"medium", 6000}, {"low", 4000}};
            const std::string& named = value; // a structured binding cannot be captured by every compiler
            const auto q = std::find_if(std::begin(kQualities), std::end(kQualities),
                                        [&named](const auto& k) { return named == k.first; });
            if (q == std::end(kQualities)) throw UsageError("--quality is highest, very-high, high, medium or low");
            quality = q->second;
        } else {
            pixelFormat = NumberOption("the pixel format", value, 1, 32);
            if (pixelFormat != 1 && pixelFormat != 4 && pixelFormat != 8 && pixelFormat != 24 && pixelFormat != 32)
                throw UsageError("--pixel-format is 1, 4, 8, 24 or 32");
        }
    }
    if (list) {
        if (a.options.size() != 1 || !a.operands.empty()) throw UsageError("--list-codecs stands alone");
        return [&io] {
            video::TAviWriter writer(video::LoadVideoBackend());
            for (const std::string& item : writer.FillCodecList()) io.out << item << "\n";
            return Outcome::Done;
        };
    }
    if (a.operands.size() != 2) throw UsageError("export needs [OPTION...] IN OUT");
    const std::string in = a.operands[0], outPath = a.operands[1];
    std::string ext = std::filesystem::path(outPath).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext != ".avi" && ext != ".mp4" && ext != ".webm" && ext != ".png" && ext != ".apng" && ext != ".webp")
        throw UsageError("the output is a file ending in .avi, .mp4, .webm, .png, .apng or .webp");
    CheckStdio({in}, {}, io);
    return [=, &io] {
        TGIFImage doc;
        Load(doc, in, io.in);
        if (doc.FrameCount() == 0 || doc.LogicalWidth() < 1 || doc.LogicalHeight() < 1)
            throw EReadError(Format("\"%s\" holds no frame to show", InputName(in).c_str()));
        const std::string damage = Damage(doc);
        const video::Backend& backend = video::LoadVideoBackend();
        TFrameComposer composer;
        const video::AnimationFrames frames = FramesOf(doc, composer);
        video::ExportResult result;
        if (ext == ".avi") {
            video::TAviWriter writer(backend);
            writer.filename = outPath;
            writer.PixelFormat = pixelFormat;
            writer.SetQuality(quality);
            if (!codec.empty()) {
                // The four-character code or the encoder's name.
                std::string fourcc = codec;
                for (const video::CodecEntry& c : backend.AviCodecs())
                    if (c.encoder == codec) fourcc = c.fourcc;
                writer.ChooseCodec(fourcc);
            }
            result = video::ExportAvi(writer, frames, {});
        } else {
            result = video::ExportTimed(backend, video::FormatOfName(outPath), outPath, quality, frames, {});
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", result.durationMs / 1000.0);
        io.out << result.path << ": " << result.frames << " frames, " << seconds << " s\n";
        return Verdict(damage, in, io.err);
    };
}

Work Import(const Arguments& a, const Streams& io) {
    video::ImportChoice choice;
    ColorMapping mapping = cmFrequency;
    for (const auto& [option, value] : a.options) {
        if (option == "--start") choice.start = SecondsOption(option, value);
        else if (option == "--end") choice.end = SecondsOption(option, value);
        else if (option == "--fps") choice.fps = NumberOption("--fps", value, 1, 60);
        else if (option == "--width") choice.width = NumberOption("--width", value, 1, 65535);
        else mapping = MappingOption(value);
    }
    if (choice.end >= 0 && choice.end <= choice.start) throw UsageError("--end must come after --start");
    const std::string in = a.operands[0], outPath = a.operands[1];
    CheckStdio({in}, {outPath}, io);
    return [=, &io] {
        const LocalFile file(in, LocalFile::Video, io.in);
        const video::Backend& backend = video::LoadVideoBackend();
        std::unique_ptr<video::Reader> reader = backend.OpenReader(file.Path(), choice.width);
        TGIFImage doc;
        doc.SetDefaultColorMapping(mapping);
        const video::ImportResult result = video::ImportFrames(*reader, choice, mapping, doc, {});
        if (result.frames == 0)
            throw EReadError(Format("\"%s\" gives no frame in that time", InputName(in).c_str()));
        doc.EncodeFrames();
        WriteOutput(outPath, doc.WriteGif(), io.out);
        int totalMs = 0;
        for (int k = 0; k < doc.FrameCount(); ++k) totalMs += doc.FrameAt(k).DelayMs();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", totalMs / 1000.0);
        // With the animation on standard output, the report goes beside it.
        std::ostream& report = IsStdio(outPath) ? io.err : io.out;
        report << OutputName(outPath) << ": " << result.frames << " frames, " << seconds << " s";
        if (result.limitReached) report << ", stopped at the size limit";
        report << "\n";
        return result.limitReached ? Outcome::Stopped : Outcome::Done;
    };
}

bool SameFile(const std::string& a, const std::string& b) {
    if (IsStdio(a) || IsStdio(b)) return false;
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

// The optimiser's result goes to OUT only when it is smaller and the input
// was read whole; otherwise OUT gets the input as it is.
Work Optimize(const Arguments& a, const Streams& io) {
    const bool thorough = !a.options.empty();
    const std::string in = a.operands[0], outPath = a.operands[1];
    CheckStdio({in}, {outPath}, io);
    return [=, &io] {
        const std::vector<uint8_t> input = ReadInput(in, io.in);
        const optimizer::OptimizeResult result = optimizer::OptimizeGifData(
            input, {}, thorough ? optimizer::Effort::Thorough : optimizer::Effort::Standard);
        const size_t newSize = result.encodeFailed ? result.oldSize : result.newSize;
        const int percent = result.encodeFailed ? 0 : result.ReductionPercent();
        // With the file on standard output, the report goes beside it.
        std::ostream& report = IsStdio(outPath) ? io.err : io.out;
        report << result.oldSize << " -> " << newSize << " bytes (" << percent << "%)";
        if (result.damaged) {
            report << ", not written: damaged input\n";
            return Outcome::Damaged;
        }
        if (result.encodeFailed) report << ", kept as it was: it cannot be written again";
        report << "\n";
        if (result.Worthwhile())
            WriteOutput(outPath, result.bytes, io.out);
        else if (!SameFile(in, outPath))
            WriteOutput(outPath, input, io.out);
        return Outcome::Done;
    };
}

// ---------------------------------------------------------------------------
// The table of commands, their options and their help.

struct KnownOption {
    std::string_view name;
    bool takesValue;
};

struct Verb {
    std::string_view name;
    std::string_view options;  // as the help shows them
    std::string_view operands; // as the help and the usage messages show them
    size_t minOperands, maxOperands;
    std::vector<KnownOption> known;
    std::string_view help;
    std::function<Work(const Arguments&, const Streams&)> prepare;
    // Fonts only where a picture may be a metafile (by its name, as the
    // loaders decide, or unknown yet on standard input).
    bool readsPictures = false;
};

constexpr size_t kAny = size_t(-1);

const std::vector<Verb>& Verbs() {
    const auto transform = [](std::string_view verb) {
        return [verb](const Arguments& a, const Streams& io) { return Transform(std::string(verb), a, io); };
    };
    static const std::vector<Verb> verbs = {
        {"info", "", "FILE", 1, 1, {},
         "the animation's version, logical size, looping, background colour and closing comment, and every "
         "frame's size, position, delay, disposal, transparency, interlacing, damage, colour table and comment",
         Info},
        {"check", "", "FILE...", 1, kAny, {},
         "decode every frame of each FILE and say whether it is intact, damaged (and where) or cannot be read; "
         "the exit status is the worst of them",
         Check},
        {"frames", "", "FILE DIR", 2, 2, {},
         "every frame's own rectangle in its own colours as DIR/0000.png, 0001.png, ... (DIR is created)",
         Frames},
        {"compose", "", "FILE DIR", 2, 2, {},
         "every frame as the player shows it, composed on the logical screen with the frames before it, as "
         "DIR/0000.png, 0001.png, ...; the key colour is transparent",
         Compose},
        {"roundtrip", "", "IN OUT", 2, 2, {}, "read IN, decode every frame, write it to OUT", Roundtrip},
        {"resize", "", "WIDTH HEIGHT IN OUT", 4, 4, {},
         "every frame and its position scaled so that the animation is WIDTH x HEIGHT (nearest neighbour: "
         "pixels repeated or dropped, never mixed)",
         Resize},
        {"reverse", "", "IN OUT", 2, 2, {},
         "the animation played backwards: frames that each cover the whole screen are only moved, otherwise "
         "the pictures the player shows are reversed",
         Reverse},
        {"merge", "", "IN1 IN2 OUT", 3, 3, {},
         "the frames of IN2 after those of IN1, their image data untouched", Merge},
        {"make", "[--delay HUNDREDTHS] [--disposal N] [--mapping NAME]", "PICTURE... OUT", 2, kAny,
         {{"--delay", true}, {"--disposal", true}, {"--mapping", true}},
         "an animation of the pictures (GIF, PNG, JPEG, BMP, ICO, EMF, WMF, TIFF, Targa, PCX, Photoshop, SGI, "
         "portable maps ...), one frame each, as the editor's Insert frame makes them; every frame gets "
         "--delay (0 to 6553 hundredths of a second) and --disposal (0 to 7)",
         Make, true},
        {"rotate", "", "ANGLE IN OUT", 3, 3, {},
         "every frame turned by ANGLE whole degrees, counter-clockwise (negative: clockwise); right angles "
         "only move pixels, other angles give white corners",
         transform("rotate")},
        {"mirror", "", "h|v IN OUT", 3, 3, {}, "every frame mirrored left-right (h) or top-bottom (v)",
         transform("mirror")},
        {"center", "", "IN OUT", 2, 2, {}, "every frame moved to the middle of the logical screen",
         transform("center")},
        {"gray", "", "IN OUT", 2, 2, {}, "every frame in grays; transparent pixels stay transparent",
         transform("gray")},
        {"reduce", "", "PALETTE DITHER IN OUT", 4, 4, {},
         "every frame of the GIF IN (or the one picture IN, of any kind make reads) reduced to PALETTE: none, "
         "system20, gray4, gray256, mono, web, octree8, octree16, octree32, octree64, octree128, octree256, "
         "octree-system; with DITHER: nearest, floyd-steinberg, stucki, sierra, jarvis, stevenson-arce, "
         "burkes; transparent pixels stay transparent, each frame gets the smallest table",
         Reduce, true},
        {"effect", "", "NAME STRENGTH IN OUT", 4, 4, {},
         "one of the effect wizard's filters on every frame, at STRENGTH 0 to 100 as the wizard's Effect box "
         "gives it; NAME as listed there, case and dashes free: gaussian-blur, split-blur, add-mono-noise, "
         "add-color-noise, antialias, contrast, lightness, darkness, saturation, mosaic, twist, tile, trace, "
         "solorize (or solarize), posterize; transparent pixels stay transparent",
         Effect},
        {"optimize", "[--thorough]", "IN OUT", 2, 2, {{"--thorough", false}},
         "IN made smaller without changing a picture, a delay or the looping: colour tables ordered by use, "
         "unchanged pixels made see-through, see-through borders cropped, needless blocks dropped; prints "
         "OLD -> NEW bytes (R%) (on standard error when OUT is -); OUT gets IN's bytes when nothing is gained; "
         "OUT may be IN; a damaged IN is not written (exit status 1); --thorough also tries every image "
         "several ways (see-through pixels, tables, code sizes, LZW table resets), on all cores",
         Optimize},
        {"export",
         "[--codec NAME] [--quality highest|very-high|high|medium|low] [--pixel-format 1|4|8|24|32]",
         "IN OUT", 0, 2,
         {{"--codec", true}, {"--quality", true}, {"--pixel-format", true}, {"--list-codecs", false}},
         "the animation as the player shows it, as a video; OUT is a file ending in .avi, .mp4, .webm, .png, "
         ".apng or .webp. AVI runs at 10 frames per second (a frame of d ms lasts d/100+1 of them), raw "
         "frames unless --codec names a compressor by its four-character code or name, 32 bits per pixel "
         "unless --pixel-format; MP4 (H.264), WebM (VP9), animated PNG (lossless) and WebP give every frame "
         "its own time, PNG and WebP keep transparency; prints the file, its frames and duration. "
         "export --list-codecs lists the compressors the AVI list offers",
         Export},
        {"import", "[--start SECONDS] [--end SECONDS] [--fps N] [--width W] [--mapping NAME]", "VIDEO OUT", 2, 2,
         {{"--start", true}, {"--end", true}, {"--fps", true}, {"--width", true}, {"--mapping", true}},
         "the frames of the first video stream of VIDEO (any file FFmpeg reads) as an animation looping for "
         "ever: from --start to --end, every frame or N per second (1 to 60), W pixels wide (the height "
         "follows); prints OUT, its frames and duration (on standard error when OUT is -); exit status 1 "
         "when it stopped at the size limit (the frames read so far are written)",
         Import},
    };
    return verbs;
}

const Verb* FindVerb(std::string_view name) {
    for (const Verb& v : Verbs())
        if (v.name == name) return &v;
    return nullptr;
}

// Help lines fit a terminal of 80 columns with the cursor still on the line.
constexpr size_t kHelpWidth = 79;

// `text` in lines of at most kHelpWidth columns: the first begins with
// `first`, the others with `indent` spaces. An option in brackets stays on
// one line with its value; a word longer than a line stands alone on its line.
std::string Wrapped(std::string_view text, const std::string& first, size_t indent) {
    std::string out, line = first;
    bool lineHasWord = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const size_t close = text[i] == '[' ? text.find(']', i) : std::string_view::npos;
        const size_t end = std::min(text.find(' ', close == std::string_view::npos ? i : close), text.size());
        const std::string_view word = text.substr(i, end - i);
        i = end;
        if (lineHasWord && line.size() + 1 + word.size() > kHelpWidth) {
            out += line + "\n";
            line = std::string(indent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord) line += ' ';
        line += word;
        lineHasWord = true;
    }
    return out + line + "\n";
}

// The column where the commands' descriptions begin.
constexpr size_t kDescriptionColumn = 23;

std::string Synopsis(const Verb& v) {
    std::string s(v.name);
    if (!v.options.empty()) s += " " + std::string(v.options);
    if (!v.operands.empty()) s += " " + std::string(v.operands);
    return s;
}

const char* const kConventions =
    "Files: - as an input reads standard input, as an output writes standard output (never to a "
    "terminal); ./- names a file called -. Options come before the files and the output file comes last; "
    "after -- every argument is a file, so -- -x.gif names a file. A number after an option is its value, "
    "negative or not; --name=value works too. --mapping chooses how pictures with more than 256 colours "
    "are mapped: frequency (default), median-cut, cut-784, cut-666, tripel, gray.";
const char* const kExitStatus =
    "Exit status: 0 done; 1 done, but an input had damaged frames (import: it stopped at the size limit); "
    "2 an input could not be read or the output not written; 64 wrong usage.";

std::string Help() {
    std::string out = "usage: korbelt-tool COMMAND [OPTION...] FILE...\n"
                      "       korbelt-tool help [COMMAND] | --help | -h | --version\n"
                      "Commands (korbelt-tool help COMMAND, or COMMAND --help, shows one):\n";
    for (const Verb& v : Verbs()) {
        const std::string synopsis = "  " + Synopsis(v);
        if (synopsis.size() + 2 <= kDescriptionColumn) {
            out += Wrapped(v.help, synopsis + std::string(kDescriptionColumn - synopsis.size(), ' '),
                           kDescriptionColumn);
        } else {
            out += Wrapped(Synopsis(v), "  ", 3 + v.name.size());
            out += Wrapped(v.help, std::string(kDescriptionColumn, ' '), kDescriptionColumn);
        }
    }
    return out + Wrapped(kConventions, "", 0) + Wrapped(kExitStatus, "", 0);
}

std::string VerbHelp(const Verb& v) {
    std::string help(v.help);
    help[0] = char(std::toupper(static_cast<unsigned char>(help[0])));
    return Wrapped(Synopsis(v), "usage: korbelt-tool ", 21 + v.name.size()) + Wrapped(help + ".", "  ", 2) +
           Wrapped(kConventions, "", 0) + Wrapped(kExitStatus, "", 0);
}

bool IsHelpOption(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// An argument that begins with "-" and is no number (a negative angle is a
// value) and not "-" alone (standard input or output).
bool LooksLikeOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])) && arg[1] != '.';
}

// Options are taken wherever they stand before "--", as gifsicle and
// ImageMagick take them, so a file name beginning with "-" is caught as an
// unknown option rather than read; after "--" every argument is a file.
// Returns nothing when the command's help was asked for.
std::optional<Arguments> ReadArguments(const Verb& verb, const std::vector<std::string>& args) {
    Arguments a;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            a.operands.insert(a.operands.end(), args.begin() + long(i) + 1, args.end());
            break;
        }
        if (!LooksLikeOption(arg)) {
            a.operands.push_back(arg);
            continue;
        }
        if (IsHelpOption(arg)) return std::nullopt;
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto known = std::find_if(verb.known.begin(), verb.known.end(),
                                        [&](const KnownOption& o) { return o.name == name; });
        if (known == verb.known.end()) {
            if (arg.rfind("--", 0) == 0) throw UsageError("unknown option " + name + " of " + std::string(verb.name));
            throw UsageError("unknown option " + arg + " of " + std::string(verb.name) +
                             " (a file name beginning with - goes after --)");
        }
        if (!known->takesValue) {
            if (equals != std::string::npos) throw UsageError(name + " takes no value");
            a.options.emplace_back(name, "");
        } else if (equals != std::string::npos) {
            a.options.emplace_back(name, arg.substr(equals + 1));
        } else {
            if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
            a.options.emplace_back(name, args[++i]);
        }
    }
    const size_t n = a.operands.size();
    if (n < verb.minOperands || n > verb.maxOperands)
        throw UsageError(std::string(verb.name) + " needs " + std::string(verb.operands));
    return a;
}

QtNeeds NeedsOf(const Verb& verb, const Arguments& a) {
    if (!verb.readsPictures) return QtNeeds::Core;
    // make: every operand but OUT; reduce: IN.
    const auto first = verb.name == "make" ? a.operands.begin() : a.operands.end() - 2;
    for (auto name = first; name != a.operands.end() - 1; ++name) {
        const std::string ext = LowerExtension(*name);
        if (IsStdio(*name) || ext == "emf" || ext == "wmf") return QtNeeds::Fonts;
    }
    return QtNeeds::Core;
}

void PrintUsageError(const UsageError& e, const Verb* verb, std::ostream& err) {
    err << "korbelt-tool: " << TerminalSafe(e.what()) << "\n";
    if (!e.pointToHelp) return;
    err << "Try 'korbelt-tool --help'";
    if (verb) err << " or 'korbelt-tool help " << verb->name << "'";
    err << ".\n";
}

Outcome RunVerb(const std::vector<std::string>& args, const Streams& io) {
    const std::string& command = args[0];
    if (IsHelpOption(command) || command == "help") {
        if (args.size() > 2) throw UsageError("help takes one command at most");
        if (args.size() == 1) {
            io.out << Help();
            return Outcome::Done;
        }
        const Verb* verb = FindVerb(args[1]);
        if (!verb) throw UsageError("no command \"" + args[1] + "\" to help with");
        io.out << VerbHelp(*verb);
        return Outcome::Done;
    }
    if (command == "--version") {
        if (args.size() > 1) throw UsageError("--version takes nothing after it");
        io.out << "korbelt-tool " << KORBELT_VERSION << "\n";
        return Outcome::Done;
    }
    if (LooksLikeOption(command)) throw UsageError("unknown option " + command + "; the command comes first");
    const Verb* verb = FindVerb(command);
    if (!verb) throw UsageError("unknown command \"" + command + "\"");
    Work work;
    std::optional<Arguments> arguments;
    try {
        arguments = ReadArguments(*verb, args);
        if (arguments) work = verb->prepare(*arguments, io);
    } catch (const UsageError& e) {
        PrintUsageError(e, verb, io.err);
        return Outcome::WrongUsage;
    }
    if (!arguments) {
        io.out << VerbHelp(*verb);
        return Outcome::Done;
    }
    if (io.startQt) io.startQt(NeedsOf(*verb, *arguments));
    try {
        return work();
    } catch (const std::exception& e) {
        io.err << "korbelt-tool: " << TerminalSafe(InEnglish(e.what())) << "\n";
        return Outcome::Failed;
    }
}

} // namespace

int Run(const std::vector<std::string>& args, const Streams& io) {
    Outcome outcome;
    if (args.empty()) {
        PrintUsageError(UsageError("no command given"), nullptr, io.err);
        outcome = Outcome::WrongUsage;
    } else {
        try {
            outcome = RunVerb(args, io);
        } catch (const UsageError& e) {
            PrintUsageError(e, nullptr, io.err);
            outcome = Outcome::WrongUsage;
        }
    }
    // What was printed must have arrived: a full disk or a closed pipe is a
    // failure, not a success with a cut report.
    io.out.flush();
    if (!io.out && outcome != Outcome::WrongUsage) {
        io.err << "korbelt-tool: cannot write to standard output\n";
        outcome = Worse(outcome, Outcome::Failed);
    }
    return ExitStatus(outcome);
}

} // namespace korbelt::tool

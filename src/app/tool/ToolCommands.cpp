#include "ToolCommands.h"

#include "document/FileReplace.h"
#include "document/GIFImage.h"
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

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>

namespace korbelt::tool {

namespace {
const char* const kUsage =
    "usage: korbelt-tool COMMAND [OPTION...] FILE...\n"
    "       korbelt-tool --help | --version\n"
    "  info FILE            the animation's properties and every frame's\n"
    "  check FILE...        decode every frame\n"
    "  frames FILE DIR      every frame's own rectangle as DIR/0000.png, 0001.png, ...\n"
    "  compose FILE DIR     every frame as the player shows it, on the logical screen, as\n"
    "                       DIR/0000.png, 0001.png, ...; the key colour is transparent\n"
    "  roundtrip IN OUT     read IN, decode every frame, write it to OUT\n"
    "  resize WIDTH HEIGHT IN OUT\n"
    "                       every frame and its position scaled so that the animation is WIDTH x HEIGHT\n"
    "                       (nearest neighbour: pixels repeated or dropped, never mixed)\n"
    "  reverse IN OUT       the animation played backwards\n"
    "  merge IN1 IN2 OUT    the frames of IN2 after those of IN1, their image data untouched\n"
    "  make [--delay HUNDREDTHS] [--disposal N] [--mapping NAME] PICTURE... OUT.gif\n"
    "                       an animation of the pictures (GIF, PNG, JPEG, BMP, ICO, EMF, WMF, TIFF,\n"
    "                       Targa, PCX, Photoshop, SGI, portable maps ...), one frame each, as the\n"
    "                       editor's Insert frame makes them\n"
    "  rotate ANGLE IN OUT  every frame turned by ANGLE whole degrees, counter-clockwise (negative:\n"
    "                       clockwise); right angles only move pixels, other angles give white corners\n"
    "  mirror h|v IN OUT    every frame mirrored left-right (h) or top-bottom (v)\n"
    "  center IN OUT        every frame moved to the middle of the logical screen\n"
    "  gray IN OUT          every frame in grays; transparent pixels stay transparent\n"
    "  reduce PALETTE DITHER IN OUT\n"
    "                       every frame of the GIF IN (or the one picture IN, of any kind make reads)\n"
    "                       reduced to PALETTE: none, system20, gray4, gray256, mono, web, octree8,\n"
    "                       octree16, octree32, octree64, octree128, octree256, octree-system; with\n"
    "                       DITHER: nearest, floyd-steinberg, stucki, sierra, jarvis, stevenson-arce,\n"
    "                       burkes; transparent pixels stay transparent, each frame gets the smallest table\n"
    "  effect NAME STRENGTH IN OUT\n"
    "                       one of the effect wizard's filters on every frame, at STRENGTH 0 to 100 as\n"
    "                       the wizard's Effect box gives it; NAME as listed there, case and dashes free:\n"
    "                       gaussian-blur, split-blur, add-mono-noise, add-color-noise, antialias,\n"
    "                       contrast, lightness, darkness, saturation, mosaic, twist, tile, trace,\n"
    "                       solorize (or solarize), posterize; transparent pixels stay transparent\n"
    "  optimize [--thorough] IN OUT\n"
    "                       IN made smaller without changing a picture, a delay or the looping: colour\n"
    "                       tables ordered by use, unchanged pixels made see-through, see-through\n"
    "                       borders cropped, needless blocks dropped; prints OLD -> NEW bytes (R%);\n"
    "                       OUT gets IN's bytes when nothing is gained; OUT may be IN; a damaged IN\n"
    "                       is not written (exit status 1); --thorough also tries every image several\n"
    "                       ways (see-through pixels, tables, code sizes, LZW table resets), on all cores\n"
    "  export [--codec NAME] [--quality highest|very-high|high|medium|low] [--pixel-format 1|4|8|24|32]\n"
    "         IN.gif OUT.avi|.mp4|.webm|.png|.apng|.webp\n"
    "                       the animation as the player shows it, as a video: AVI at 10 frames per second\n"
    "                       (a frame of d ms lasts d/100+1 of them; raw frames unless --codec names a\n"
    "                       compressor by its four-character code or name; 32 bits per pixel unless\n"
    "                       --pixel-format); MP4 (H.264), WebM (VP9), animated PNG (lossless) and WebP with\n"
    "                       every frame's own time, PNG and WebP with transparency; prints the file, its\n"
    "                       frames and duration\n"
    "  export --list-codecs the compressors the AVI list offers\n"
    "  import [--start SECONDS] [--end SECONDS] [--fps N] [--width W] [--mapping NAME] VIDEO OUT.gif\n"
    "                       the frames of the first video stream of VIDEO (any file FFmpeg reads) as an\n"
    "                       animation looping for ever: from --start to --end, every frame or N per second\n"
    "                       (1..60), W pixels wide (the height follows); exit 1 when it stopped at the size\n"
    "                       limit (the frames read so far are written)\n"
    "Conventions: options come before the files, the output file comes last; a number after an option\n"
    "is its value, negative or not. --mapping chooses how pictures with more than 256 colours are\n"
    "mapped: frequency (default), median-cut, cut-784, cut-666, tripel, gray.\n"
    "Exit status: 0 done; 1 done, but an input had damaged frames; 2 an input could not be read or the\n"
    "output not written; 64 wrong usage.\n";

// Wrong usage: the message, then exit status 64.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

ColorMapping MappingOption(const std::string& name) {
    static const std::pair<const char*, ColorMapping> names[] = {
        {"frequency", cmFrequency}, {"median-cut", cmMedianCut}, {"cut-784", cmCut784},
        {"cut-666", cmCut666},      {"tripel", cmTripel},        {"gray", cmGray}};
    for (const auto& [text, mapping] : names)
        if (name == text) return mapping;
    throw UsageError("unknown --mapping \"" + name + "\" (frequency, median-cut, cut-784, cut-666, tripel, gray)");
}

// Reads a picture file with the editor's rules; its errors name the file, and what the
// picture says about how it was read (a drawing scaled down) goes to `err` as a note.
void LoadPictureNamed(TPicture& picture, const std::string& path, std::ostream& err) {
    try {
        LoadPictureFile(picture, path);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    if (picture.Graphic())
        if (const std::string note = picture.Graphic()->LoadNote(); !note.empty())
            err << "korbelt-tool: " << path << ": " << note << "\n";
}

// Each picture becomes a frame the way the editor's Insert frame makes it.
int Make(const std::vector<std::string>& args, std::ostream& err) {
    // The same kinds, registered in the same order, as in the editor.
    RegisterStandardPictureFormats();
    RegisterExtendedFormats();
    RegisterGifDocumentFormat();
    int delay = 0, disposal = 0;
    ColorMapping mapping = cmFrequency;
    size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
        const std::string& value = args[i + 1];
        if (option == "--delay") delay = NumberOption(option, value, 0, 6553);
        else if (option == "--disposal") disposal = NumberOption(option, value, 0, 7);
        else if (option == "--mapping") mapping = MappingOption(value);
        else throw UsageError("unknown option " + option);
    }
    if (args.size() - i < 2) throw UsageError("make needs at least one picture and the output file");
    const std::string out = args.back();
    TGIFImage doc;
    doc.SetDefaultColorMapping(mapping);
    bool damaged = false;
    for (; i + 1 < args.size(); ++i) {
        TPicture picture;
        LoadPictureNamed(picture, args[i], err);
        if (picture.Empty()) {
            err << "korbelt-tool: " << args[i] << ": the picture is empty; no frame made\n";
            damaged = true;
            continue;
        }
        if (const auto* gif = dynamic_cast<const TGIFImage*>(picture.Graphic()); gif && gif->HasDamage()) damaged = true;
        const int index = doc.AppendFrame(picture.Graphic());
        doc.FrameAt(index).SetDelayMs(uint16_t(delay * 10));
        doc.FrameAt(index).SetDisposalMode(uint8_t(disposal));
    }
    if (doc.FrameCount() == 0) throw std::runtime_error("no picture gave a frame; " + out + " not written");
    doc.EncodeFrames();
    doc.WriteGifFile(out);
    return damaged ? 1 : 0;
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
        for (unsigned char ch : line) {
            if (ch == '\r') out += "\\r";
            else if (ch == '\n') out += "\\n";
            else if (ch < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", ch);
                out += buf;
            } else out += char(ch);
        }
    }
    return out;
}

// Reads the file and decodes every frame, so that every command refuses the
// same files: one whose frames cannot all be decoded cannot be read.
void Load(TGIFImage& doc, const std::string& path) {
    doc.ReadGifFile(path);
    doc.DecodeFrames();
}

// Why a file that could be read is not intact, or "" when it is: it holds no
// frame (a file cut short before its first image, for instance), frames whose
// data were cut short or ended before their last pixel, or whole frames
// followed by the description of one more that the data cut off.
std::string Damage(TGIFImage& doc) {
    if (doc.FrameCount() == 0) return "no frame";
    std::string frames;
    int count = 0;
    for (int i = 0; i < doc.FrameCount(); ++i)
        if (doc.FrameAt(i).IsDamaged()) {
            frames += (count++ ? ", " : " ") + std::to_string(i);
        }
    if (count == 0)
        return doc.HasDamage() ? "cut short after frame " + std::to_string(doc.FrameCount() - 1) : "";
    return (count == 1 ? "frame" : "frames") + frames + " of " + std::to_string(doc.FrameCount());
}

int Info(const std::string& path, std::ostream& out) {
    TGIFImage doc;
    Load(doc, path);
    static const char* const versions[] = {"none", "87a", "89a"};
    out << "file: " << path << "\n";
    out << "version: " << versions[doc.Version()] << "\n";
    out << "logical size: " << doc.LogicalWidth() << " x " << doc.LogicalHeight() << "\n";
    out << "loop: " << (doc.LoopOn() ? "on" : "off") << ", count " << doc.LoopCount()
        << (doc.LoopOn() && doc.LoopCount() == 0 ? " (forever)" : "") << "\n";
    out << "background: " << ColorText(doc.BackgroundColor()) << "\n";
    if (!doc.ClosingComment().empty()) out << "closing comment: " << CommentText(doc.ClosingComment()) << "\n";
    out << "frames: " << doc.FrameCount() << "\n";
    for (int i = 0; i < doc.FrameCount(); ++i) {
        TGIFFrame& f = doc.FrameAt(i);
        out << "frame " << i << ": " << f.PixelWidth() << " x " << f.PixelHeight() << " at (" << f.LeftTop().x
            << ", " << f.LeftTop().y << "), delay " << f.DelayMs() << " ms, disposal " << int(f.DisposalMode())
            << " (" << DisposalName(f.DisposalMethod()) << "), transparency " << ColorText(f.TransparencyColor())
            << ", interlaced " << (f.IsInterlaced() ? "yes" : "no") << ", damaged " << (f.IsDamaged() ? "yes" : "no")
            << ", local palette " << (f.OwnPalette() ? "yes" : "no");
        if (const TextLines* c = f.Comment(); c && !c->empty()) out << ", comment \"" << CommentText(*c) << "\"";
        out << "\n";
    }
    return 0;
}

int Check(const std::vector<std::string>& paths, std::ostream& out) {
    int worst = 0;
    for (const auto& path : paths) {
        try {
            TGIFImage doc;
            Load(doc, path);
            const std::string damage = Damage(doc);
            if (!damage.empty()) {
                out << path << ": damaged (" << damage << ")\n";
                worst = std::max(worst, 1);
            } else {
                out << path << ": intact\n";
            }
        } catch (const std::exception& e) {
            out << path << ": cannot be read: " << e.what() << "\n";
            worst = 2;
        }
    }
    return worst;
}

// Each frame as it is stored: its own rectangle with its own colours, not the
// picture composed on the logical screen.
int Frames(const std::string& path, const std::string& dir) {
    TGIFImage doc;
    Load(doc, path);
    if (!QDir().mkpath(QString::fromStdString(dir)))
        throw EWriteError(Format("Cannot create folder \"%s\"", dir.c_str()));
    for (int i = 0; i < doc.FrameCount(); ++i) {
        QImage image = ToQImage(doc.FrameAt(i).DecodedBitmap());
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.png", i);
        std::string file = dir + name;
        if (!image.save(QString::fromStdString(file), "PNG"))
            throw EWriteError(Format("Cannot write file \"%s\"", file.c_str()));
    }
    return 0;
}

// Qt turns a PNG "quality" of 80 into zlib level 1.
constexpr int kFastPngQuality = 80;

// What the player shows, frame after frame, as it plays from the first frame:
// each picture continues the one before, as on the screen. Where the key
// colour (the transparency colour of the frame the player starts on) shows,
// the pixels are transparent; drawn pixels of that colour stay opaque.
int Compose(const std::string& path, const std::string& dir) {
    TGIFImage doc;
    Load(doc, path);
    const std::string damage = Damage(doc);
    if (doc.FrameCount() == 0) throw EReadError(Format("\"%s\" holds no frame", path.c_str()));
    if (!QDir().mkpath(QString::fromStdString(dir)))
        throw EWriteError(Format("Cannot create folder \"%s\"", dir.c_str()));
    doc.SetCurrentIndex(0); // the player starts on frame 0
    if (doc.LogicalWidth() < 1 || doc.LogicalHeight() < 1)
        throw EReadError(Format("\"%s\" has a logical screen without pixels", path.c_str()));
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
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.png", i);
        const std::string file = dir + name;
        // The quickest zlib level: writing the PNGs, not composing, is most of the work.
        if (!image.save(QString::fromStdString(file), "PNG", kFastPngQuality))
            throw EWriteError(Format("Cannot write file \"%s\"", file.c_str()));
    }
    return damage.empty() ? 0 : 1;
}

int Resize(const std::string& width, const std::string& height, const std::string& in, const std::string& outPath) {
    const int w = NumberOption("WIDTH", width, 1, 65535), h = NumberOption("HEIGHT", height, 1, 65535);
    TGIFImage doc;
    doc.ReadGifFile(in); // each frame is decoded when its turn comes, and its old picture freed
    if (doc.FrameCount() == 0) throw EReadError(Format("\"%s\" holds no frame", in.c_str()));
    ResizeAnimation(doc, w, h);
    doc.WriteGifFile(outPath);
    return 0;
}

int Reverse(const std::string& in, const std::string& outPath) {
    TGIFImage doc;
    doc.ReadGifFile(in);
    if (doc.FrameCount() == 0) throw EReadError(Format("\"%s\" holds no frame", in.c_str()));
    TGIFImage source(doc);
    source.SetCurrentIndex(0); // the player starts on frame 0
    TFrameComposer composer;
    TurnOrder(doc, [&](int i) {
        const TBitmap& b = composer.Compose(source, i, true);
        return ComposedPicture{&b, composer.KeyColor()};
    });
    doc.WriteGifFile(outPath);
    return 0;
}

int Merge(const std::string& first, const std::string& second, const std::string& outPath) {
    TGIFImage doc;
    doc.ReadGifFile(first);
    MergeGifFile(doc, second);
    doc.WriteGifFile(outPath);
    return 0;
}

// The frames of IN changed one by one, written to OUT; everything else of
// the animation (looping, comments, the other properties) stays as read.
int EditEveryFrame(const std::string& in, const std::string& outPath, const std::function<void(TGIFImage&, int)>& work) {
    TGIFImage doc;
    Load(doc, in);
    const bool damaged = !Damage(doc).empty();
    for (int k = 0; k < doc.FrameCount(); ++k) work(doc, k);
    doc.WriteGifFile(outPath);
    return damaged ? 1 : 0;
}

int Transform(const std::vector<std::string>& args) {
    const std::string& verb = args[0];
    const auto edit = [](FrameEdit e) { return [e](TGIFImage& doc, int k) { ApplyFrameEdit(doc, k, e); }; };
    if (verb == "rotate") {
        if (args.size() != 4) throw UsageError("rotate needs ANGLE IN OUT");
        const int angle = NumberOption("the angle", args[1], -1000000, 1000000);
        return EditEveryFrame(args[2], args[3], edit({PictureEdit::Turn, angle}));
    }
    if (verb == "mirror") {
        if (args.size() != 4) throw UsageError("mirror needs h or v, IN and OUT");
        if (args[1] != "h" && args[1] != "v") throw UsageError("mirror takes h (left-right) or v (top-bottom), not \"" + args[1] + "\"");
        return EditEveryFrame(args[2], args[3],
                              edit({args[1] == "h" ? PictureEdit::MirrorLeftRight : PictureEdit::MirrorTopBottom, 0}));
    }
    if (args.size() != 3) throw UsageError(verb + " needs IN OUT");
    if (verb == "center") return EditEveryFrame(args[1], args[2], [](TGIFImage& doc, int k) { CenterFrame(doc, k); });
    return EditEveryFrame(args[1], args[2], edit({PictureEdit::Gray, 0}));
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

int Reduce(const std::vector<std::string>& args, std::ostream& err) {
    using reduction::TwoColourPictures;
    if (args.size() != 5) throw UsageError("reduce needs PALETTE DITHER IN OUT");
    const ReduceChoice choice = PaletteOption(args[1]);
    reduction::ReductionSettings settings;
    settings.method = choice.method;
    settings.reductionBits = choice.bits;
    settings.dither = DitherOption(args[2]);
    const std::string& in = args[3];
    const std::string& outPath = args[4];
    if (gif::FileHasGifSignature(in)) {
        return EditEveryFrame(in, outPath, [&](TGIFImage& doc, int k) {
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
    LoadPictureNamed(picture, in, err);
    if (picture.Empty()) throw EReadError(Format("\"%s\" holds no picture", in.c_str()));
    const TBitmap reduced = Reduced(in, settings, [&] {
        return reduction::ReducePicture(CopyToBitmap(*picture.Graphic()), clNone, settings, {},
                                        TwoColourPictures::Reduced);
    });
    TGIFImage doc;
    doc.AppendFrame(&reduced);
    doc.EncodeFrames();
    doc.WriteGifFile(outPath);
    return 0;
}

// One filter of the effect wizard on every frame. The noise runs on through
// the frames from the start, as in the editor, so a run is repeatable.
int Effect(const std::vector<std::string>& args) {
    if (args.size() != 5) throw UsageError("effect needs NAME STRENGTH IN OUT");
    const int index = effects::EffectIndexByName(args[1]);
    if (index < 0)
        throw UsageError("unknown effect \"" + args[1] +
                         "\" (gaussian-blur, split-blur, add-mono-noise, add-color-noise, antialias, contrast, "
                         "lightness, darkness, saturation, mosaic, twist, tile, trace, solorize, posterize)");
    const int strength = NumberOption("the strength", args[2], 0, 100);
    effects::TNoiseRandom noise;
    return EditEveryFrame(args[3], args[4], [&](TGIFImage& doc, int k) {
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
}

// The animation as the player shows it, for the video writer.
video::AnimationFrames FramesOf(TGIFImage& doc, TFrameComposer& composer) {
    doc.SetCurrentIndex(0); // the player starts on frame 0
    return video::AnimationFramesOf(
        doc, [&doc, &composer](int i, std::vector<uint32_t>& argb) { ComposedPixels(composer, doc, i, argb); });
}

int Export(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() == 2 && args[1] == "--list-codecs") {
        video::TAviWriter writer(video::LoadVideoBackend());
        for (const std::string& item : writer.FillCodecList()) out << item << "\n";
        return 0;
    }
    std::string codec;
    int quality = 5000, pixelFormat = 32;
    size_t i = 1;
    for (; i + 2 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--codec") {
            codec = value;
        } else if (option == "--quality") {
            static const std::pair<const char*, int> kQualities[] = {
                {"highest", 10000}, {"very-high", 9000}, {"high", 8000}, {"medium", 6000}, {"low", 4000}};
            const auto q = std::find_if(std::begin(kQualities), std::end(kQualities),
                                        [&](const auto& k) { return value == k.first; });
            if (q == std::end(kQualities)) throw UsageError("--quality is highest, very-high, high, medium or low");
            quality = q->second;
        } else if (option == "--pixel-format") {
            pixelFormat = NumberOption("the pixel format", value, 1, 32);
            if (pixelFormat != 1 && pixelFormat != 4 && pixelFormat != 8 && pixelFormat != 24 && pixelFormat != 32)
                throw UsageError("--pixel-format is 1, 4, 8, 24 or 32");
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    if (args.size() - i != 2) throw UsageError("export needs [OPTION...] IN.gif OUT");
    const std::string& in = args[i];
    const std::string& outPath = args[i + 1];
    std::string ext = std::filesystem::path(outPath).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext != ".avi" && ext != ".mp4" && ext != ".webm" && ext != ".png" && ext != ".apng" && ext != ".webp")
        throw UsageError("the output is .avi, .mp4, .webm, .png, .apng or .webp");
    TGIFImage doc;
    Load(doc, in);
    if (doc.FrameCount() == 0 || doc.LogicalWidth() < 1 || doc.LogicalHeight() < 1)
        throw EReadError(Format("\"%s\" holds no frame to show", in.c_str()));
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
    out << result.path << ": " << result.frames << " frames, " << seconds << " s\n";
    return 0;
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

int Import(const std::vector<std::string>& args, std::ostream& out) {
    video::ImportChoice choice;
    ColorMapping mapping = cmFrequency;
    size_t i = 1;
    for (; i + 2 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--start") choice.start = SecondsOption(option, value);
        else if (option == "--end") choice.end = SecondsOption(option, value);
        else if (option == "--fps") choice.fps = NumberOption("--fps", value, 1, 60);
        else if (option == "--width") choice.width = NumberOption("--width", value, 1, 65535);
        else if (option == "--mapping") mapping = MappingOption(value);
        else throw UsageError("unknown option " + option);
    }
    if (args.size() - i != 2) throw UsageError("import needs [OPTION...] VIDEO OUT.gif");
    if (choice.end >= 0 && choice.end <= choice.start) throw UsageError("--end must come after --start");
    const std::string& in = args[i];
    const std::string& outPath = args[i + 1];
    const video::Backend& backend = video::LoadVideoBackend();
    std::unique_ptr<video::Reader> reader = backend.OpenReader(in, choice.width);
    TGIFImage doc;
    doc.SetDefaultColorMapping(mapping);
    const video::ImportResult result = video::ImportFrames(*reader, choice, mapping, doc, {});
    if (result.frames == 0) throw EReadError(Format("\"%s\" gives no frame in that time", in.c_str()));
    doc.EncodeFrames();
    doc.WriteGifFile(outPath);
    int totalMs = 0;
    for (int k = 0; k < doc.FrameCount(); ++k) totalMs += doc.FrameAt(k).DelayMs();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", totalMs / 1000.0);
    out << outPath << ": " << result.frames << " frames, " << seconds << " s";
    if (result.limitReached) out << ", stopped at the size limit";
    out << "\n";
    return result.limitReached ? 1 : 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

// The optimiser's result goes to OUT only when it is smaller and the input
// was read whole; otherwise OUT gets the input as it is.
int Optimize(const std::vector<std::string>& args, std::ostream& out) {
    // Options come before the files: a first argument starting with "--" is one.
    const bool option = args.size() > 1 && args[1].rfind("--", 0) == 0;
    const bool thorough = option && args[1] == "--thorough";
    if (args.size() != (option ? 4u : 3u) || (option && !thorough))
        throw UsageError("optimize needs [--thorough] IN OUT");
    const std::string& in = args[args.size() - 2];
    const std::string& outPath = args.back();
    const std::vector<uint8_t> input = ReadWholeFile(in);
    const optimizer::OptimizeResult result = optimizer::OptimizeGifData(
        input, {}, thorough ? optimizer::Effort::Thorough : optimizer::Effort::Standard);
    const size_t newSize = result.encodeFailed ? result.oldSize : result.newSize;
    const int percent = result.encodeFailed ? 0 : result.ReductionPercent();
    out << result.oldSize << " -> " << newSize << " bytes (" << percent << "%)";
    if (result.damaged) {
        out << ", not written: damaged input\n";
        return 1;
    }
    if (result.encodeFailed) out << ", kept as it was: it cannot be written again";
    out << "\n";
    if (result.Worthwhile())
        WriteFileReplacing(outPath, result.bytes);
    else if (!SameFile(in, outPath))
        WriteFileReplacing(outPath, input);
    return 0;
}

int Roundtrip(const std::string& in, const std::string& outPath) {
    TGIFImage doc;
    Load(doc, in);
    doc.WriteGifFile(outPath);
    return 0;
}
} // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 64;
    }
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "help") {
        out << kUsage;
        return 0;
    }
    if (cmd == "--version") {
        out << "korbelt-tool " << KORBELT_VERSION << "\n";
        return 0;
    }
    try {
        if (cmd == "make") return Make({args.begin() + 1, args.end()}, err);
        if (cmd == "info" && args.size() == 2) return Info(args[1], out);
        if (cmd == "check" && args.size() >= 2) return Check({args.begin() + 1, args.end()}, out);
        if (cmd == "frames" && args.size() == 3) return Frames(args[1], args[2]);
        if (cmd == "compose" && args.size() == 3) return Compose(args[1], args[2]);
        if (cmd == "roundtrip" && args.size() == 3) return Roundtrip(args[1], args[2]);
        if (cmd == "optimize") return Optimize(args, out);
        if (cmd == "export") return Export(args, out);
        if (cmd == "import") return Import(args, out);
        if (cmd == "resize" && args.size() == 5) return Resize(args[1], args[2], args[3], args[4]);
        if (cmd == "reverse" && args.size() == 3) return Reverse(args[1], args[2]);
        if (cmd == "merge" && args.size() == 4) return Merge(args[1], args[2], args[3]);
        if (cmd == "reduce") return Reduce(args, err);
        if (cmd == "rotate" || cmd == "mirror" || cmd == "center" || cmd == "gray") return Transform(args);
        if (cmd == "effect") return Effect(args);
    } catch (const UsageError& e) {
        err << "korbelt-tool: " << e.what() << "\n" << kUsage;
        return 64;
    } catch (const std::exception& e) {
        err << "korbelt-tool: " << e.what() << "\n";
        return 2;
    }
    err << kUsage;
    return 64;
}

} // namespace korbelt::tool

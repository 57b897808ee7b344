#include "ToolCommands.h"

#include "document/GIFImage.h"
#include "platform/Errors.h"
#include "platform/picture/QtImage.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <ostream>

namespace korbelt::tool {

namespace {
const char* const kUsage =
    "usage: korbelt-tool COMMAND ...\n"
    "  info FILE            the animation's properties and every frame's\n"
    "  check FILE...        decode every frame; exit 0 intact, 1 damaged, 2 unreadable\n"
    "  frames FILE DIR      every frame's own rectangle as DIR/0000.png, 0001.png, ...\n"
    "  roundtrip IN OUT     read IN, decode every frame, write it to OUT\n";

std::string ColorText(TColor c) {
    if (c == clNone) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

const char* DisposalName(int mode) {
    static const char* const names[] = {"Undefined", "Leave", "Restore Background", "Restore Previous"};
    return mode < 4 ? names[mode] : "Reserved";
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

const TextLines* FrameComment(const TGIFFrame& f) {
    const auto* ext = f.Extensions();
    if (!ext) return nullptr;
    for (auto it = ext->rbegin(); it != ext->rend(); ++it)
        if (it->kind == ekRemark) return &it->DataLines;
    return nullptr;
}

// Reads the file and decodes every frame, so that every command refuses the
// same files: one whose frames cannot all be decoded cannot be read.
void Load(TGIFImage& doc, const std::string& path) {
    doc.ReadGifFile(path);
    doc.DecodeFrames();
}

// Why a file that could be read is not intact, or "" when it is: it holds no
// frame (a file cut short before its first image, for instance), or frames whose
// data were cut short or ended before their last pixel.
std::string Damage(TGIFImage& doc) {
    if (doc.FrameCount() == 0) return "no frame";
    std::string frames;
    int count = 0;
    for (int i = 0; i < doc.FrameCount(); ++i)
        if (doc.FrameAt(i).IsDamaged()) {
            frames += (count++ ? ", " : " ") + std::to_string(i);
        }
    if (count == 0) return "";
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
            << " (" << DisposalName(f.DisposalMode()) << "), transparency " << ColorText(f.TransparencyColor())
            << ", interlaced " << (f.IsInterlaced() ? "yes" : "no") << ", damaged " << (f.IsDamaged() ? "yes" : "no")
            << ", local palette " << (f.OwnPalette() ? "yes" : "no");
        if (const TextLines* c = FrameComment(f); c && !c->empty()) out << ", comment \"" << CommentText(*c) << "\"";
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
    try {
        if (cmd == "info" && args.size() == 2) return Info(args[1], out);
        if (cmd == "check" && args.size() >= 2) return Check({args.begin() + 1, args.end()}, out);
        if (cmd == "frames" && args.size() == 3) return Frames(args[1], args[2]);
        if (cmd == "roundtrip" && args.size() == 3) return Roundtrip(args[1], args[2]);
    } catch (const std::exception& e) {
        err << "korbelt-tool: " << e.what() << "\n";
        return 2;
    }
    err << kUsage;
    return 64;
}

} // namespace korbelt::tool

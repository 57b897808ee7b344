// Writing the document as GIF data. Frames read from a file keep their
// compressed bytes; only frames made from pictures are encoded.
#include "GIFImage.h"
#include "gif/ErrorTexts.h"
#include "gif/GifError.h"
#include "platform/Errors.h"

#include "FileReplace.h"

#include <QSaveFile>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace korbelt {

namespace {

// The global table as written. A background colour the table lacks (one
// chosen for a new animation) is added after its entries, where no frame's
// index reaches; a full table is written as the background colour alone, and
// the frames that showed it carry it as a table of their own.
struct WrittenGlobal {
    GifPalette table;
    int backIndex = 0;
    bool framesGoLocal = false;
};

WrittenGlobal GlobalAsWritten(const TGIFImage& doc) {
    const GifPalette& table = doc.Header().globalPalette;
    const TColor background = doc.BackgroundColor();
    WrittenGlobal out{table};
    if (background == clNone) return out;
    if (const int found = table.Find(background); found >= 0) {
        out.backIndex = found;
        return out;
    }
    if (table.count > 0 && table.count < 256) {
        out.backIndex = out.table.count++;
        out.table.Set(out.backIndex, GetRValue(background), GetGValue(background), GetBValue(background));
        return out;
    }
    // Without a global table, frames that have none either show greys: a table now would recolour them.
    if (table.count == 0)
        for (int i = 0; i < doc.FrameCount(); ++i)
            if (doc.UsesGlobalTable(i)) return out;
    out.table = {};
    out.table.count = 2;
    out.table.Set(0, GetRValue(background), GetGValue(background), GetBValue(background));
    out.framesGoLocal = true;
    return out;
}

// Assembles the bytes of a document that is ready to be written: every frame
// encoded, its graphic control synchronised and the screen fitted.
class Assembler {
public:
    explicit Assembler(const TGIFImage& doc) : doc_(doc) {}

    std::vector<uint8_t> Run() {
        const TGIFData& header = doc_.Header();
        Text(gif::kSignature);
        Text(doc_.Version() == ver89a ? gif::kVersion89a : gif::kVersion87a);
        Word(doc_.LogicalWidth());
        Word(doc_.LogicalHeight());
        written_ = GlobalAsWritten(doc_);
        const GifPalette& global = written_.table;
        const int globalBits = global.count > 0 ? BitsForColorCount(global.count) : 0;
        if (global.count > 0) {
            // The size the descriptor states; a table made for the background states its own.
            const int h = std::clamp<int>(global == header.globalPalette ? header.bitsPerPixel : globalBits, 1, 8);
            Byte(uint8_t(gif::kColorTableFlag + ((globalBits - 1) << gif::kColorResolutionShift) + (h - 1)));
            Byte(uint8_t(written_.backIndex));
        } else {
            Byte(0);
            Byte(0);
        }
        Byte(header.aspect);
        if (global.count > 0) Table(global, globalBits);

        if (doc_.LoopOn() && doc_.FrameCount() > 1) {
            Byte(gif::kExtensionIntroducer);
            Byte(gif::kApplicationLabel);
            Byte(gif::kApplicationBlockSize);
            Text(gif::kNetscapeLoopId);
            Byte(gif::kLoopSubBlockSize);
            Byte(gif::kLoopSubBlockId);
            Word(doc_.LoopCount());
            Byte(gif::kBlockTerminator);
        }

        for (int i = 0; i < doc_.FrameCount(); ++i) Frame(i);
        for (const TExtension& e : header.trailingBlocks) Extension(e);

        if (!header.closingComment.empty()) {
            Byte(gif::kExtensionIntroducer);
            Byte(gif::kCommentLabel);
            Lines(header.closingComment);
            Byte(gif::kBlockTerminator);
        }
        Byte(gif::kTrailer);
        return std::move(out_);
    }

private:
    void Byte(uint8_t b) { out_.push_back(b); }
    void Word(int v) {
        out_.push_back(uint8_t(v));
        out_.push_back(uint8_t(v >> 8));
    }
    void Bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
    void Text(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void Lines(const TextLines& lines) {
        for (const auto& line : lines) {
            const size_t n = std::min(line.size(), gif::kMaxSubBlock);
            if (n == 0) continue;
            Byte(uint8_t(n));
            Bytes(reinterpret_cast<const uint8_t*>(line.data()), n);
        }
    }
    // A colour table always holds a power of two entries in the file; missing ones are black.
    void Table(const GifPalette& p, int bits) {
        const size_t entries = size_t(1) << bits;
        const size_t have = std::min(entries, size_t(p.count));
        Bytes(p.rgb.data(), have * 3);
        out_.insert(out_.end(), (entries - have) * 3, 0);
    }

    void Extension(const TExtension& e) {
        Byte(gif::kExtensionIntroducer);
        Byte(e.Label());
        Bytes(e.FixedPart.data(), e.FixedPart.size());
        if (e.kind != ekControl) {
            Lines(e.DataLines);
            Byte(gif::kBlockTerminator);
        }
    }

    void Frame(int index) {
        const TGIFFrame& f = doc_.FrameAt(index);
        if (const auto* extensions = f.Extensions())
            for (const TExtension& e : *extensions) Extension(e);
        const TGIFItem& item = f.Item();
        // The table's size follows the palette; read and encoded frames
        // already carry the matching bits per pixel.
        const int b = BitsForColorCount(item.palette.count);
        // A frame read without any colour table shows greys; once another
        // frame has given the document a global table, it needs its own.
        const bool local = written_.framesGoLocal || !doc_.UsesGlobalTable(index);
        Byte(gif::kImageSeparator);
        Word(f.LeftTop().x & 0xFFFF);
        Word(f.LeftTop().y & 0xFFFF);
        Word(item.width);
        Word(item.height);
        Byte(uint8_t((local ? gif::kColorTableFlag + b - 1 : 0) + (f.IsInterlaced() ? gif::kInterlaceFlag : 0)));
        if (local) Table(item.palette, b);
        Bytes(item.data.data(), item.data.size());
        // Data cut short when read lack their terminator: close them, or the
        // blocks after this frame would be read as its image data.
        if (!EndsWithTerminator(item.data)) Byte(gif::kBlockTerminator);
    }

    static bool EndsWithTerminator(const std::vector<uint8_t>& data) {
        size_t pos = 1; // after the minimum code size byte
        while (pos < data.size()) {
            if (data[pos] == 0) return pos + 1 == data.size();
            pos += 1 + size_t(data[pos]);
        }
        return data.empty();
    }

    const TGIFImage& doc_;
    WrittenGlobal written_;
    std::vector<uint8_t> out_;
};

} // namespace

std::vector<uint8_t> TGIFImage::WriteGif() {
    if (frames_.empty()) throw EGIFError(gif::ErrorKind::NothingToWrite);
    EncodeAll(false);
    if (!header_->closingComment.empty() || !header_->trailingBlocks.empty()) RaiseVersion(ver89a);
    FitScreen();
    return Assembler(*this).Run();
}

std::vector<uint8_t> TGIFImage::WriteGifWithLength() {
    std::vector<uint8_t> gif = WriteGif();
    std::vector<uint8_t> out;
    out.reserve(gif.size() + 4);
    const uint32_t n = uint32_t(gif.size());
    out.insert(out.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    out.insert(out.end(), gif.begin(), gif.end());
    return out;
}

void TGIFImage::WriteGifFile(const std::string& path) { WriteFileReplacing(path, WriteGif()); }

#if defined(Q_OS_UNIX)

namespace {

// Every byte, through interrupted and short writes: how many went, errno
// telling why when not all did.
size_t WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            break;
        }
        done += size_t(n);
    }
    return done;
}

std::string Reason() { return std::strerror(errno); }

} // namespace

// The name is used as the bytes it is, never through a text encoding, so a
// file whose name is not UTF-8 is written under that very name.
void WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes) {
    const auto fail = [&](const char* format, const std::string& reason) {
        throw EWriteError(Format(format, path.c_str(), reason.c_str()));
    };
    // A symbolic link stays: its target is what gets replaced.
    std::string target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode))) {
        // A pipe or a character device (/dev/null, a terminal) takes the bytes
        // as they come; renaming a file over it would destroy the node.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) fail(gif::text::kCannotCreateFile, Reason());
        const bool ok = WriteAll(fd, bytes) == bytes.size();
        const std::string reason = ok ? std::string() : Reason();
        ::close(fd);
        if (!ok) fail(gif::text::kCannotWriteFile, reason);
        return;
    }
    if (exists && !S_ISREG(old.st_mode)) fail(gif::text::kCannotWriteFile, "it is not a regular file");

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail(gif::text::kCannotCreateFile, Reason());
    std::string reason;
    // A full disk (or a file size limit) cuts the writing short: said as such.
    if (const size_t written = WriteAll(fd, bytes); written != bytes.size())
        reason = written > 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT
                     ? Format(gif::text::kShortWrite, static_cast<long long>(written), bytes.size())
                     : Reason();
    // No fsync: the rename keeps a crash of the program (kill -9 included)
    // from ever showing a cut file, as before, and syncing every picture of
    // `frames` cost seconds per thousand.
    // The replaced file's mode and owner, exactly; a new file the mode the
    // user's umask gives new files.
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to give away: keep ours */ }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (reason.empty() && ::fchmod(fd, mode) != 0) reason = Reason();
    if (::close(fd) != 0 && reason.empty()) reason = Reason();
    if (reason.empty() && ::rename(temp.c_str(), target.c_str()) != 0) reason = Reason();
    if (!reason.empty()) {
        ::unlink(temp.c_str());
        fail(gif::text::kCannotWriteFile, reason);
    }
}

#else

void WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes) {
    // Unbuffered, so that a short write (a full disk) shows in the count
    // written: flushing a buffer at commit would drop it silently and commit a
    // truncated file.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EWriteError(
            Format(gif::text::kCannotCreateFile, path.c_str(), file.errorString().toStdString().c_str()));
    const qint64 written = file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    std::string reason;
    if (written != qint64(bytes.size()))
        reason = written >= 0 && file.error() == QFileDevice::NoError
                     ? Format(gif::text::kShortWrite, static_cast<long long>(written), bytes.size())
                     : file.errorString().toStdString();
    else if (!file.commit())
        reason = file.errorString().toStdString();
    if (!reason.empty()) throw EWriteError(Format(gif::text::kCannotWriteFile, path.c_str(), reason.c_str()));
}

#endif

} // namespace korbelt

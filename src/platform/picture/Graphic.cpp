/*
 * Supplies the default behaviour of TGraphic. Any operation a subclass does not override raises
 * EInvalidGraphicOperation or EConvertError, naming the class through ClassName. File loading and
 * saving sit on the byte virtuals: LoadFromFile reads the whole file and then calls LoadFromBytes,
 * and SaveToFile calls SaveToBytes and then writes the bytes. ClipboardData keeps its formats as
 * ordered name/bytes pairs, with at most one entry per name when filled through Set.
 */
#include "Graphic.h"

#include "../Errors.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace korbelt {

const std::vector<uint8_t>* ClipboardData::Find(const std::string& name) const {
    for (const auto& [n, bytes] : formats)
        if (n == name) return &bytes;
    return nullptr;
}

// An existing name is replaced in place, keeping its position in the offer order; a new name is
// appended.
void ClipboardData::Set(const std::string& name, std::vector<uint8_t> bytes) {
    for (auto& [n, b] : formats)
        if (n == name) {
            b = std::move(bytes);
            return;
        }
    formats.emplace_back(name, std::move(bytes));
}

TGraphic::~TGraphic() = default;

void TGraphic::SetWidth(int) { throw EInvalidGraphicOperation(Format("Cannot change the size of a %s", ClassName())); }
void TGraphic::SetHeight(int) { throw EInvalidGraphicOperation(Format("Cannot change the size of a %s", ClassName())); }

void ThrowAssignError(const TGraphic* source, const TGraphic& dest) {
    throw EConvertError(Format("Cannot assign a %s to a %s", source ? source->ClassName() : "nil", dest.ClassName()));
}

// Copying is dispatched twice: the source's AssignTo decides, so a subclass that knows the target
// overrides AssignTo. A null source is reported as "nil".
void TGraphic::Assign(const TGraphic* source) {
    if (source) source->AssignTo(*this);
    else ThrowAssignError(source, *this);
}

void TGraphic::AssignTo(TGraphic& dest) const { ThrowAssignError(this, dest); }

void TGraphic::SaveToBytes(std::vector<uint8_t>&) const {
    throw EInvalidGraphicOperation(Format("Cannot save a %s", ClassName()));
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    // A folder opens as a stream here, and its "end" lies exabytes away.
    std::error_code ignored;
    // If the status query itself fails, the error is ignored and the open below reports the
    // problem instead.
    if (std::filesystem::is_directory(path, ignored))
        throw EReadError(Format("Cannot read file \"%s\": it is a folder", path.c_str()));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EReadError(Format("Cannot open file \"%s\"", path.c_str()));
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg returns -1 when the position cannot be found.
    if (size < 0) throw EReadError(Format("Cannot read file \"%s\"", path.c_str()));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file skips the read and returns an empty vector.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw EReadError(Format("Cannot read file \"%s\"", path.c_str()));
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw EWriteError(Format("Cannot create file \"%s\"", path.c_str()));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a failed final write shows up in the stream state tested
    // next.
    out.close();
    if (!out) throw EWriteError(Format("Cannot write file \"%s\"", path.c_str()));
}

void TGraphic::LoadFromFile(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    LoadFromBytes(bytes.data(), bytes.size());
}

void TGraphic::SaveToFile(const std::string& path) const {
    std::vector<uint8_t> bytes;
    SaveToBytes(bytes);
    WriteWholeFile(path, bytes);
}

bool TGraphic::CanLoadClipboardFormat(const ClipboardData&) const { return false; }
void TGraphic::LoadFromClipboardFormat(const ClipboardData&) { throw EInvalidGraphic("Unsupported clipboard format"); }
void TGraphic::SaveToClipboardFormat(ClipboardData&) const {
    throw EInvalidGraphicOperation(Format("Cannot put a %s on the clipboard", ClassName()));
}

} // namespace korbelt

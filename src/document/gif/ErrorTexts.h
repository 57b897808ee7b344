#pragma once
// The texts of the errors the GIF codec and the animation document raise.
// Users read them in error boxes, so each is written once, here.
namespace korbelt::gif::text {

inline constexpr const char* kUnknownVersion = "Неизвестная версия изображения GIF";
inline constexpr const char* kBadColorCount = "Неверное число цветов; должно быть степенью числа 2";
inline constexpr const char* kNothingToWrite = "Нет данных для записи в формате GIF";
inline constexpr const char* kEncodeError = "Ошибка кодировки данных в формат GIF";
inline constexpr const char* kCannotResize = "Невозможно изменить размер изображения GIF";
// The stream's own error: the data end inside a block that must be whole.
inline constexpr const char* kStreamRead = "Stream read error";
// Printf templates.
inline constexpr const char* kPictureTooLarge = "Not enough memory for a picture of %d x %d pixels";
inline constexpr const char* kAnimationTooLarge =
    "Not enough memory for this animation: its first %d frames already need %llu MB, more than the %llu MB "
    "it may take";
inline constexpr const char* kCannotCreateFile = "Cannot create file \"%s\": %s";
inline constexpr const char* kCannotWriteFile = "Cannot write file \"%s\": %s";
inline constexpr const char* kShortWrite = "only %lld of %zu bytes could be written (is the disk full?)";

} // namespace korbelt::gif::text

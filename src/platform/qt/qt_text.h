#pragma once

#include <QString>
#include <string>

// The program's 16-bit text and Qt's are both UTF-16: conversions copy the units.
namespace platform {

inline QString toQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string toU16String(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

}  // namespace platform

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string encodeUtf8(std::u16string_view text);                        // unpaired surrogates become U+FFFD
std::optional<std::string> encodeUtf8Exactly(std::u16string_view text);  // nothing for an unpaired surrogate
std::optional<std::u16string> decodeUtf8(std::string_view bytes);        // nothing unless valid UTF-8
// Each byte as Windows-1252; its five undefined bytes become the control characters of the same value.
std::u16string decodeWindows1252(std::string_view bytes);
std::u16string fromAscii(std::string_view text);
// Bytes of a name from outside, as the program shows them: valid UTF-8 as it
// stands, anything else byte by byte as Windows-1252.
std::u16string decodeShownName(std::string_view bytes);
// The text with the ASCII capitals A to Z in lower case and every other unit
// as it stands, whatever the locale: for names and extensions.
std::u16string lowerAscii(std::u16string_view text);
std::string lowerAscii(std::string_view text);

}  // namespace platform

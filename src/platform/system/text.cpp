#include "platform/system/text.h"

#include <array>

namespace platform {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

template <typename Char>
std::basic_string<Char> lowerAsciiOf(std::basic_string_view<Char> text) {
  std::basic_string<Char> lower(text);
  for (Char& c : lower) {
    if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
  }
  return lower;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
}

struct Utf8Lead {
  int length = 0;  // 0: not a lead byte
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
};

// The second byte's narrower ranges rule out overlong forms, encoded
// surrogates and code points above U+10FFFF.
Utf8Lead utf8Lead(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

// 0x80 to 0x9F; the rest of Windows-1252 is Latin-1.
constexpr std::array<char16_t, 32> windows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<std::string> encodeUtf8Exactly(std::u16string_view text, bool replaceUnpaired) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      if (!replaceUnpaired) return std::nullopt;
      appendUtf8(out, replacementCharacter);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace

std::string encodeUtf8(std::u16string_view text) { return *encodeUtf8Exactly(text, true); }

std::optional<std::string> encodeUtf8Exactly(std::u16string_view text) { return encodeUtf8Exactly(text, false); }

std::optional<std::u16string> decodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    const Utf8Lead form = utf8Lead(lead);
    if (form.length == 0 || i + form.length > bytes.size()) return std::nullopt;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < form.secondMin || second > form.secondMax) return std::nullopt;
    char32_t code = lead & (0x7F >> form.length);
    for (int k = 1; k < form.length; ++k) {
      const auto byte = static_cast<unsigned char>(bytes[i + k]);
      if (!isContinuation(byte)) return std::nullopt;
      code = (code << 6) | (byte & 0x3F);
    }
    appendUtf16(out, code);
    i += form.length;
  }
  return out;
}

std::u16string decodeWindows1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x80 && byte <= 0x9F ? windows1252High[byte - 0x80] : static_cast<char16_t>(byte);
  }
  return out;
}

std::u16string decodeShownName(std::string_view bytes) {
  if (auto decoded = decodeUtf8(bytes)) return *decoded;
  return decodeWindows1252(bytes);
}

std::u16string fromAscii(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::u16string lowerAscii(std::u16string_view text) { return lowerAsciiOf(text); }
std::string lowerAscii(std::string_view text) { return lowerAsciiOf(text); }

}  // namespace platform

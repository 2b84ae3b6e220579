#include "platform/system/text.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace platform {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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

std::u16string decodeNarrowResult(const std::string& text) {
  auto decoded = decodeUtf8(text);
  return decoded ? *decoded : decodeWindows1252(text);
}

// One conversion of a format: "%-8.3ld" and what follows the '%'.
struct Conversion {
  std::string spec = "%";
  std::string lengthModifier;
  char type = 0;
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
};

bool isFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int readNumber(const char16_t*& cursor) {
  int value = 0;
  while (isDigit(*cursor)) value = value * 10 + (*cursor++ - u'0');
  return value;
}

class Formatter {
 public:
  Formatter(const char16_t* format, va_list args) : cursor_(format) { va_copy(args_, args); }
  ~Formatter() { va_end(args_); }
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  std::u16string run() {
    while (*cursor_) {
      if (*cursor_ != u'%') {
        out_ += *cursor_++;
        continue;
      }
      ++cursor_;
      formatConversion(readConversion());
    }
    return out_;
  }

 private:
  // Width and precision may come from the arguments ('*'), as in the C library.
  Conversion readConversion() {
    Conversion c;
    while (isFlag(*cursor_)) {
      if (*cursor_ == u'-') c.leftAlign = true;
      c.spec += static_cast<char>(*cursor_++);
    }
    if (*cursor_ == u'*') {
      ++cursor_;
      c.width = va_arg(args_, int);
      if (c.width < 0) {
        c.leftAlign = true;
        c.width = -c.width;
        c.spec += '-';
      }
      c.spec += std::to_string(c.width);
    } else if (isDigit(*cursor_)) {
      c.width = readNumber(cursor_);
      c.spec += std::to_string(c.width);
    }
    if (*cursor_ == u'.') {
      ++cursor_;
      c.precision = *cursor_ == u'*' ? (++cursor_, va_arg(args_, int)) : readNumber(cursor_);
      if (c.precision >= 0) c.spec += "." + std::to_string(c.precision);
    }
    while (*cursor_ == u'h' || *cursor_ == u'l' || *cursor_ == u'L' || *cursor_ == u'z' || *cursor_ == u'j' ||
           *cursor_ == u't') {
      c.lengthModifier += static_cast<char>(*cursor_++);
    }
    if (*cursor_ > 0 && *cursor_ < 0x80) c.type = static_cast<char>(*cursor_++);
    return c;
  }

  void formatConversion(const Conversion& c) {
    switch (c.type) {
      case '%':
        out_ += u'%';
        break;
      case 'S':
        appendPadded(c, narrowText(va_arg(args_, const char*)));
        break;
      case 's':
        appendPadded(c, wideText(va_arg(args_, const char16_t*)));
        break;
      case 'c':
        appendPadded(c, std::u16string(1, static_cast<char16_t>(va_arg(args_, int))));
        break;
      case 'C':
        appendPadded(c, decodeWindows1252(std::string(1, static_cast<char>(va_arg(args_, int)))));
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        formatInteger(c);
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        formatFloating(c);
        break;
      case 'p':
        out_ += narrow(c.spec + "p", va_arg(args_, void*));
        break;
      default:
        // Not a conversion this formatter knows: shown as written, consuming no argument.
        out_ += u'%';
        out_ += fromAscii(c.spec.substr(1) + c.lengthModifier);
        if (c.type) out_ += static_cast<char16_t>(c.type);
        break;
    }
  }

  std::u16string narrowText(const char* text) {
    return text ? decodeWindows1252(std::string_view(text)) : std::u16string();
  }

  std::u16string wideText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

  void appendPadded(const Conversion& c, std::u16string text) {
    if (c.precision >= 0 && text.size() > static_cast<std::size_t>(c.precision)) text.resize(c.precision);
    const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
    const std::u16string padding(width > text.size() ? width - text.size() : 0, u' ');
    out_ += c.leftAlign ? text + padding : padding + text;
  }

  void formatInteger(const Conversion& c) {
    const std::string spec = c.spec + c.lengthModifier + c.type;
    const bool isSigned = c.type == 'd' || c.type == 'i';
    if (c.lengthModifier == "ll" || c.lengthModifier == "j") {
      out_ += isSigned ? narrow(spec, va_arg(args_, long long)) : narrow(spec, va_arg(args_, unsigned long long));
    } else if (c.lengthModifier == "l" || c.lengthModifier == "z" || c.lengthModifier == "t") {
      out_ += isSigned ? narrow(spec, va_arg(args_, long)) : narrow(spec, va_arg(args_, unsigned long));
    } else {
      out_ += isSigned ? narrow(spec, va_arg(args_, int)) : narrow(spec, va_arg(args_, unsigned));
    }
  }

  void formatFloating(const Conversion& c) {
    if (c.lengthModifier == "L") {
      out_ += narrow(c.spec + "L" + c.type, va_arg(args_, long double));
    } else {
      out_ += narrow(c.spec + c.type, va_arg(args_, double));
    }
  }

  template <typename Value>
  static std::u16string narrow(const std::string& spec, Value value) {
    const int length = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec.c_str(), value);
    text.resize(static_cast<std::size_t>(length));
    return decodeNarrowResult(text);
  }

  const char16_t* cursor_;
  va_list args_;
  std::u16string out_;
};

}  // namespace

std::string encodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(out, replacementCharacter);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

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

std::u16string fromAscii(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::u16string formatText(const char16_t* format, ...) {
  if (!format) return {};
  va_list args;
  va_start(args, format);
  std::u16string text = Formatter(format, args).run();
  va_end(args);
  return text;
}

}  // namespace platform

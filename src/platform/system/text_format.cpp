#include "platform/system/text_format.h"

#include <charconv>

#include "platform/system/text.h"

namespace platform {
namespace {

// std::to_chars never looks at the locale.
template <typename Value, typename... Style>
std::u16string charsOf(Value value, Style... style) {
  std::array<char, 400> digits;  // the longest fixed form of a double with one decimal
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value, style...);
  return fromAscii(std::string_view(digits.data(), result.ptr));
}

}  // namespace

FormatArgument::FormatArgument(const char* text)
    : conversion_(Conversion::NarrowText), shown_(text ? decodeWindows1252(text) : std::u16string()) {}

FormatArgument::FormatArgument(double value)
    : conversion_(Conversion::OneDecimal), shown_(charsOf(value, std::chars_format::fixed, 1)) {}

std::u16string FormatArgument::integerText(long long value) { return charsOf(value); }
std::u16string FormatArgument::integerText(unsigned long long value) { return charsOf(value); }

std::u16string formatArguments(std::u16string_view format, std::span<const FormatArgument> arguments) {
  std::u16string out;
  std::size_t next = 0;
  std::size_t copied = 0;
  for (std::size_t at = format.find(u'%'); at != std::u16string_view::npos; at = format.find(u'%', copied)) {
    out += format.substr(copied, at - copied);
    const ConversionAt found = conversionAt(format, at);
    copied = at + found.length;
    if (found.conversion == Conversion::Percent) {
      out += u'%';
    } else if (next < arguments.size() && arguments[next].conversion() == found.conversion) {
      out += arguments[next++].shown();
    } else {
      out += format.substr(at, found.length);  // not a conversion, or no argument of its type
    }
  }
  out += format.substr(copied);
  return out;
}

}  // namespace platform

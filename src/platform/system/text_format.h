#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The program's 16-bit formats: %S takes 8-bit text shown as Windows-1252 (a
// null pointer shows as empty), %d an integer, %.1f a number with one decimal,
// always with a decimal point whatever the locale; %% is a percent sign.
// Anything else after a '%' is shown as written. A format whose conversions do
// not take its arguments, in number and type, does not compile.
namespace platform {

enum class Conversion { None, NarrowText, Integer, OneDecimal, Percent };

// The conversion that starts with the '%' at format[at], and how many units it spans.
struct ConversionAt {
  Conversion conversion;
  std::size_t length;
};

constexpr ConversionAt conversionAt(std::u16string_view format, std::size_t at) {
  const std::u16string_view rest = format.substr(at);
  if (rest.starts_with(u"%S")) return {Conversion::NarrowText, 2};
  if (rest.starts_with(u"%d")) return {Conversion::Integer, 2};
  if (rest.starts_with(u"%.1f")) return {Conversion::OneDecimal, 4};
  if (rest.starts_with(u"%%")) return {Conversion::Percent, 2};
  return {Conversion::None, 1};
}

template <typename Value>
concept FormatInteger =
    std::integral<Value> && !std::same_as<Value, bool> && !std::same_as<Value, char> &&
    !std::same_as<Value, signed char> && !std::same_as<Value, unsigned char> && !std::same_as<Value, char8_t> &&
    !std::same_as<Value, char16_t> && !std::same_as<Value, char32_t> && !std::same_as<Value, wchar_t>;

// The conversion that shows an argument of this type; None for a type no conversion takes.
template <typename Argument>
constexpr Conversion conversionFor() {
  using Value = std::decay_t<Argument>;
  if constexpr (std::same_as<Value, const char*> || std::same_as<Value, char*>) {
    return Conversion::NarrowText;
  } else if constexpr (FormatInteger<Value>) {
    return Conversion::Integer;
  } else if constexpr (std::floating_point<Value>) {
    return Conversion::OneDecimal;
  } else {
    return Conversion::None;
  }
}

// Whether the conversions of format take exactly these arguments, in order.
constexpr bool conversionsTake(std::u16string_view format, std::span<const Conversion> arguments) {
  std::size_t next = 0;
  for (std::size_t at = format.find(u'%'); at != std::u16string_view::npos; at = format.find(u'%', at)) {
    const ConversionAt found = conversionAt(format, at);
    at += found.length;
    if (found.conversion == Conversion::None || found.conversion == Conversion::Percent) continue;
    if (next == arguments.size() || arguments[next] != found.conversion) return false;
    ++next;
  }
  return next == arguments.size();
}

template <typename... Arguments>
constexpr bool formatFits(std::u16string_view format) {
  const std::array<Conversion, sizeof...(Arguments)> conversions{conversionFor<Arguments>()...};
  return conversionsTake(format, conversions);
}

// Not constexpr: reaching it while a format is checked stops the compilation.
void formatDoesNotFitItsArguments();

template <typename... Arguments>
class FormatString {
 public:
  consteval FormatString(const char16_t* format) : text_(format) {
    if (!formatFits<Arguments...>(text_)) formatDoesNotFitItsArguments();
  }
  constexpr std::u16string_view text() const { return text_; }

 private:
  std::u16string_view text_;
};

// One argument, already shown as its conversion shows it.
class FormatArgument {
 public:
  FormatArgument(const char* text);
  template <FormatInteger Integer>
  FormatArgument(Integer value) : conversion_(Conversion::Integer) {
    if constexpr (std::is_signed_v<Integer>) {
      shown_ = integerText(static_cast<long long>(value));
    } else {
      shown_ = integerText(static_cast<unsigned long long>(value));
    }
  }
  FormatArgument(double value);

  Conversion conversion() const { return conversion_; }
  const std::u16string& shown() const { return shown_; }

 private:
  static std::u16string integerText(long long value);
  static std::u16string integerText(unsigned long long value);

  Conversion conversion_;
  std::u16string shown_;
};

// Puts the shown arguments in place of the conversions, in order.
std::u16string formatArguments(std::u16string_view format, std::span<const FormatArgument> arguments);

template <typename... Arguments>
std::u16string formatText(FormatString<std::type_identity_t<Arguments>...> format, const Arguments&... arguments) {
  const std::array<FormatArgument, sizeof...(Arguments)> shown{FormatArgument(arguments)...};
  return formatArguments(format.text(), shown);
}

}  // namespace platform

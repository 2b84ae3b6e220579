#include "playlist/display_name.h"

std::u16string DisplayName(std::u16string_view path) {
  const std::size_t lastBackslash = path.rfind(u'\\');
  return std::u16string(lastBackslash == std::u16string_view::npos ? path : path.substr(lastBackslash + 1));
}

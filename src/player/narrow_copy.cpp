/*
 * Measures the path, has platform::hostPath convert it, then copies the bytes, cut to the buffer's
 * bound.
 */
#include "player/narrow_copy.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/window/paths.h"

void NarrowCopy(const char16_t* source, char* destination, std::int32_t count) {
  if (count <= 0) return;
  // Without a zero in its first count - 1 units, source is cut there; a count of 1 gives empty
  // text.
  const std::int32_t textUnits = static_cast<std::int32_t>(std::find(source, source + count - 1, u'\0') - source);
  const std::string hostName = platform::hostPath(std::u16string_view(source, textUnits));
  // UTF-8 never takes more than three bytes for one 16-bit unit.
  const std::size_t length = std::min(hostName.size(), static_cast<std::size_t>(3 * textUnits));
  std::memcpy(destination, hostName.data(), length);
  destination[length] = '\0';
}

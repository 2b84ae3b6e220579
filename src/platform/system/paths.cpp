#include "platform/system/paths.h"

#include <algorithm>

#include "platform/system/text.h"

namespace platform {

std::u16string hostPathText(std::u16string_view programPath) {
  std::u16string withSlashes(programPath);
  std::replace(withSlashes.begin(), withSlashes.end(), u'\\', u'/');
  return withSlashes;
}

std::string hostPath(std::u16string_view programPath) {
  return encodeUtf8Exactly(hostPathText(programPath)).value_or(std::string());
}

std::optional<std::u16string> programPath(std::string_view hostPath) {
  // A backslash inside a host name would turn into a separator and name another
  // file; the system would end the name at a zero byte and open another one.
  if (hostPath.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return std::nullopt;
  auto path = decodeUtf8(hostPath);
  if (!path) return std::nullopt;
  std::replace(path->begin(), path->end(), u'/', u'\\');
  return path;
}

}  // namespace platform

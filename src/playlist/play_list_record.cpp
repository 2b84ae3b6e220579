#include "playlist/play_list_record.h"

#include <algorithm>

#include "platform/system/text.h"

std::optional<std::size_t> encodePlayListRecord(std::u16string_view path, PlayListRecordBuffer& record) {
  std::u16string withZeros(path);
  for (std::size_t i = 0; i < withZeros.size(); ++i) {
    // The same unit ends a surrogate pair, such as that of U+10000.
    const bool lowHalf = i > 0 && withZeros[i - 1] >= 0xD800 && withZeros[i - 1] <= 0xDBFF;
    if (withZeros[i] == zeroByteInPath && !lowHalf) withZeros[i] = u'\0';
  }
  const std::string bytes = platform::encodeUtf8(withZeros);
  if (bytes.size() > playListRecordMaxLength) return std::nullopt;
  record[0] = static_cast<unsigned char>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), record.begin() + 1);
  return bytes.size() + 1;
}

std::u16string decodePlayListPath(std::string_view characters) {
  std::u16string path = platform::decodeShownName(characters);
  std::replace(path.begin(), path.end(), u'\0', zeroByteInPath);
  return path;
}

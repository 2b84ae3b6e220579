#include "playlist/play_list_record.h"

#include <algorithm>

#include "platform/system/text.h"

std::optional<std::size_t> encodePlayListRecord(std::u16string_view path, PlayListRecordBuffer& record) {
  const std::string bytes = platform::encodeUtf8(path);
  if (bytes.size() > playListRecordMaxLength) return std::nullopt;
  record[0] = static_cast<unsigned char>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), record.begin() + 1);
  return bytes.size() + 1;
}

std::u16string decodePlayListPath(std::string_view characters) {
  return platform::decodeShownName(characters.substr(0, characters.find('\0')));
}

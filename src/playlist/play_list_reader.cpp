#include "playlist/play_list_reader.h"

#include <string_view>

#include "playlist/play_list_record.h"

PlayListContent readPlayList(const PlayListByteSource& read, std::size_t capacity) {
  PlayListContent content;
  PlayListRecordBuffer record;
  for (;;) {
    if (read(record.data(), 1) != 1) return content;
    const std::uint32_t length = record[0];
    if (read(record.data(), length) != length) {
      content.end = PlayListEnd::CutShort;
      return content;
    }
    // Only a whole record is an entry beyond the play list's room; a cut one is not.
    if (content.paths.size() == capacity) {
      content.end = PlayListEnd::OverCapacity;
      return content;
    }
    content.paths.push_back(decodePlayListPath(std::string_view(reinterpret_cast<const char*>(record.data()), length)));
  }
}

// libFuzzer target: any file content read as a play list.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "playlist/play_list_reader.h"
#include "playlist/play_list_record.h"

namespace {

constexpr std::size_t capacity = 50;

void require(bool condition) {
  if (!condition) std::abort();
}

// A path read from a file must come back unchanged from its own record.
void requireRoundTrip(const std::u16string& path) {
  PlayListRecordBuffer record;
  const auto size = encodePlayListRecord(path, record);
  if (!size) return;
  require(record[0] == *size - 1);
  const std::string_view characters(reinterpret_cast<const char*>(record.data()) + 1, *size - 1);
  require(decodePlayListPath(characters) == path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t offset = 0;
  const PlayListContent content = readPlayList(
      [&](void* buffer, std::uint32_t count) {
        const std::size_t copied = std::min<std::size_t>(count, size - offset);
        if (copied > 0) std::memcpy(buffer, data + offset, copied);
        offset += copied;
        return static_cast<std::uint32_t>(copied);
      },
      capacity);
  require(content.paths.size() <= capacity);
  require(content.end == PlayListEnd::OverCapacity ? content.paths.size() == capacity : offset == size);
  for (const auto& path : content.paths) {
    require(path.size() <= playListRecordMaxLength);
    require(path.find(u'\0') == std::u16string::npos);
    requireRoundTrip(path);
  }
  return 0;
}

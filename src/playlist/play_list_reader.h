#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where reading a play list file stopped.
enum class PlayListEnd {
  Complete,      // the file ended after a whole record, or held none
  CutShort,      // the file ended inside a record
  OverCapacity,  // a whole record follows the last one the play list has room for
};

struct PlayListContent {
  std::vector<std::u16string> paths;  // the whole records read, in file order
  PlayListEnd end = PlayListEnd::Complete;
};

// Copies up to `count` bytes of the file into `buffer`; fewer at its end.
using PlayListByteSource = std::function<std::uint32_t(void* buffer, std::uint32_t count)>;

// Reads records until the file ends or `capacity` paths are read and another
// whole record follows.
PlayListContent readPlayList(const PlayListByteSource& read, std::size_t capacity);

#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A record of a play list file: a length byte N, then the N bytes of the path.
// A path of ASCII characters takes one byte per character; other paths are
// stored as UTF-8, N counting bytes.
inline constexpr std::size_t playListRecordMaxLength = 255;

// Holds one record while it is written, or the N characters and a zero after
// them while it is read.
using PlayListRecordBuffer = std::array<unsigned char, playListRecordMaxLength + 1>;

// Puts the record of `path` into `record` and answers its size in bytes;
// nothing when the stored path would be over 255 bytes.
std::optional<std::size_t> encodePlayListRecord(std::u16string_view path, PlayListRecordBuffer& record);

// The path that a record's character bytes stand for. They end at the first
// zero byte; valid UTF-8 is read as UTF-8, anything else byte by byte as
// Windows-1252, so files written by older programs still load.
std::u16string decodePlayListPath(std::string_view characters);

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

// Holds one record while it is written, or its N character bytes while it is read.
using PlayListRecordBuffer = std::array<unsigned char, playListRecordMaxLength + 1>;

// A zero byte inside a record stands in the path as this unit, an unpaired
// surrogate: a host name would end at the zero and name another file, while
// this path names none (platform::hostPath), and saving writes the zero back.
inline constexpr char16_t zeroByteInPath = 0xDC00;

// Puts the record of `path` into `record` and answers its size in bytes;
// nothing when the stored path would be over 255 bytes.
std::optional<std::size_t> encodePlayListRecord(std::u16string_view path, PlayListRecordBuffer& record);

// The path that a record's character bytes stand for: valid UTF-8 is read as
// UTF-8, anything else byte by byte as Windows-1252, so files written by older
// programs still load; each zero byte becomes zeroByteInPath.
std::u16string decodePlayListPath(std::string_view characters);

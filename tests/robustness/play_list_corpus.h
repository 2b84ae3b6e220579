#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bad play list files, made at run time, and what loading each must give.
namespace robustness {

using Bytes = std::vector<std::uint8_t>;

struct PlayListFile {
  std::string name;  // a file name that says what is wrong with it
  Bytes bytes;
};

// Cut, oversized (more than 50 records, records of 255 bytes), random and
// zero-filled files, and records of zero, control and high bytes. The same
// seed gives the same files.
std::vector<PlayListFile> badPlayLists(std::uint64_t seed);

// What a load keeps of a file, by the format alone: records of a length byte
// and that many bytes, read until the file ends or a whole record finds the play list full.
struct ExpectedLoad {
  std::vector<std::string> characters;  // the bytes of each record kept
  bool selectsFirst = false;            // the file ended after a whole record or was full
  bool overCapacity = false;            // another whole record follows the last one kept
};

ExpectedLoad expectedLoad(const Bytes& file, std::size_t capacity);

// True when every byte is 0x01 to 0x7F, which a load takes as the character of the same value.
bool isAscii(const std::string& characters);

}  // namespace robustness

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the structures of an XM or IT file begin and end, read from the file
// itself: the places where a cut-short copy stops inside or between them.
namespace robustness {

// Every header and table end, the start, middle and end of each pattern,
// instrument and sample header, and three places inside each sample's data:
// its middle, inside its last kilobyte and one byte before its end. Sorted,
// each once, all inside the file. Empty for other formats.
std::vector<std::size_t> structureCuts(const std::vector<std::uint8_t>& module);

}  // namespace robustness

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/format_writers.h"

// Where the structures of an XM, IT, MTM or OKT file begin and end, read from the file
// itself: the places where a cut-short copy stops inside or between them.
namespace robustness {

// Every header and table end, the start, middle and end of each pattern,
// instrument and sample header (or chunk), and three places inside each
// sample's data: its middle, inside its last kilobyte and one byte before its
// end. Sorted, each once, all inside the file. Empty for other formats.
std::vector<std::size_t> structureCuts(const std::vector<std::uint8_t>& module);

// A count, length or offset of the format's header (for OKT, each chunk's
// length and first word): where a damaged copy puts the extremes.
using test_support::HeaderField;

// Those of MOD, S3M, XM, IT, MTM and OKT files, inside the file; empty for other formats.
std::vector<HeaderField> headerFields(const std::vector<std::uint8_t>& module);

}  // namespace robustness

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Small well-formed modules of the formats the module writer does not write,
// each with the places of its structures as it was written: where the
// damaged corpus cuts copies short and which header fields it sets to their
// extremes. Written from the formats' public descriptions.
namespace test_support {

// A count, length or offset of a format's header.
struct HeaderField {
  std::size_t offset;
  std::size_t width;  // bytes
};

struct LaidOutModule {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> boundaries;  // where each structure begins, ends, and the middle of its data
  std::vector<HeaderField> fields;      // counts, lengths and offsets
  std::string loader;                   // how the library names the format; empty: bytes it cannot play
};

// The seed names of these modules, one per format: "generated.669", ...
std::vector<std::string> laidOutSeedNames();

// Whether the name is one of laidOutSeedNames.
bool isLaidOutSeed(const std::string& name);

// The module of that name.
LaidOutModule laidOutModule(const std::string& name);

}  // namespace test_support

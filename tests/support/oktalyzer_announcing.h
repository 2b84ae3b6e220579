#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// An Oktalyzer file of 8 channels and 4 pattern bodies that announces
// `patterns` patterns: with 8193 the loader's track count (patterns times
// channels, in 16 bits) comes to 8, and every body after the first writes its
// tracks past the block of 8. Written by the format's public description.
std::vector<std::uint8_t> oktalyzerAnnouncing(std::uint16_t patterns);

// Why the installed library cannot be judged on the file of 8193 patterns,
// having the fix of its track count; empty where it still overflows.
std::string trackCountFixedInInstalledLibrary();

}  // namespace test_support

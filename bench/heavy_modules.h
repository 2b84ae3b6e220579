#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

// Modules that make the mixer work hard, written by the project's module
// writer: every channel sounds on every row, with long looped samples of
// changing pitch and volume. Each lasts several minutes before it ends.
struct HeavyModule {
  const char* classKey;
  const char* fileName;
  const char* what;
  std::function<std::vector<std::uint8_t>()> bytes;
};

// 32-channel XM, 16-channel IT of 99 samples, 16-channel XM of 128 samples.
const std::vector<HeavyModule>& heavyModules();

// Writes every heavy module into folder; false when one cannot be written.
bool writeHeavyModules(const std::filesystem::path& folder);

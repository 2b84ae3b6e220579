#pragma once

#include <mikmod.h>

#include <cstdint>
#include <vector>

// The module library as the program sets it up: the program's driver first,
// then the library's no-sound driver, and every loader.
namespace test_support {

void registerDriversAndLoaders();

// Back to the library's defaults, with the driver chosen afresh at the next MikMod_Init.
void restoreLibrarySettings();

// A four-channel ProTracker module holding a square tone on every channel that
// jumps back to its start after each pattern: it sounds without a pause, forever.
std::vector<std::uint8_t> endlessToneModule();

MODULE* loadModule(const std::vector<std::uint8_t>& bytes);

}  // namespace test_support

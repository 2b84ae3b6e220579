#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A time as players show it: minutes and seconds ("4:05"), hours when there are any ("1:02:03").
std::u16string TimeText(std::int64_t us);

// The position slider's tooltip: the time heard and the song's length, "1:23 / 4:05",
// or "1:23 / ?" while the length is not known.
std::u16string ElapsedAndLengthText(std::int64_t elapsedUs, std::optional<std::int64_t> lengthUs);

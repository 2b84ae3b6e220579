#pragma once

#include <cstdint>
#include <string>

// A time within a song as players show it, in whole seconds: "0:07", "4:05", "75:30".
std::u16string songTimeText(std::int64_t microseconds);

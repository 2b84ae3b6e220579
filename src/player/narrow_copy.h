#pragma once

#include <cstdint>

// Writes the host file name of the zero-ended path in source (at most count
// units, its zero included) to destination, zero-ended: backslashes become
// slashes and the text is UTF-8, so a name outside ASCII opens the file it
// names. destination holds 3 × (count - 1) + 1 bytes. A count of 0 or less
// writes nothing.
void NarrowCopy(const char16_t* source, char* destination, std::int32_t count);

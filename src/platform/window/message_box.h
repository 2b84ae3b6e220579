#pragma once

#include <string>

namespace platform {

inline constexpr unsigned MB_OK = 0;

// A modal message with an OK button under the caption "Loomtune"; answers IDOK.
int MessageBox(const std::u16string& text, unsigned type = MB_OK);

}  // namespace platform

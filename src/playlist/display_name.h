#pragma once

#include <string>
#include <string_view>

// What the list box shows for a path: the text after its last backslash, the
// whole path when it has none, empty when it ends with one. A forward slash is
// an ordinary character.
std::u16string DisplayName(std::u16string_view path);

#pragma once

#include <string>
#include <vector>

namespace platform {

// Files handed to the program from outside its own dialogs: named on the
// command line, passed on by another start of the program, or dropped on a
// window.
struct HandedFiles {
  std::vector<std::u16string> paths;  // in the program's form, in the order given
  // Names that cannot be put in the program's form, as the user gave them.
  std::vector<std::u16string> refusedNames;
};

}  // namespace platform

#pragma once

#include <QString>
#include <optional>
#include <string>

namespace platform {

// A host path as Qt gives it (from a file dialog, the command line, another
// start of the program, a drop) in the program's form; nothing for a name Qt
// could not decode, or one that has no program form.
std::optional<std::u16string> programPathOf(const QString& hostPath);

}  // namespace platform

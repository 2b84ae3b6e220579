#pragma once

#include <QString>

namespace desktop {

// The measuring helper, where it is installed relative to the program's own
// binary (the libexec folder beside its bin folder); the build tree keeps
// the same layout.
QString measuringHelperFile();

}  // namespace desktop

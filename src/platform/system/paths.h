#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The program keeps paths in the handheld's form: "\home\ann\tune.xm".
// The host path is that with slashes, as the desktop shows it to the user;
// the host file name is the host path encoded as UTF-8. A path with an
// unpaired surrogate, which no host name decodes to (a play list keeps a zero
// byte of a record so), names no host file: its host name is empty, which
// every file operation refuses.
std::u16string hostPathText(std::u16string_view programPath);
std::string hostPath(std::u16string_view programPath);

// Nothing when the host path cannot be put in the program's form:
// a name containing a backslash or a zero byte, or bytes that are not valid UTF-8.
std::optional<std::u16string> programPath(std::string_view hostPath);

}  // namespace platform

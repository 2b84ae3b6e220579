#include "platform/window/path_refusal.h"

#include "platform/system/text.h"

namespace platform {

std::u16string fileNameTooLongMessage(std::size_t maxLength) {
  return fromAscii("The file name is too long (more than " + std::to_string(maxLength) + " characters).");
}

std::u16string fileNameUnusableMessage() {
  return u"This file name cannot be used: it contains a backslash or characters that are not valid UTF-8.";
}

std::optional<std::u16string> refusalFor(const std::optional<std::u16string>& programPath, std::size_t maxLength) {
  if (!programPath) return fileNameUnusableMessage();
  if (programPath->size() > maxLength) return fileNameTooLongMessage(maxLength);
  return std::nullopt;
}

}  // namespace platform

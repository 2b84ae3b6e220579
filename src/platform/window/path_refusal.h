#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Why a file dialog does not hand out a picked file. Both window backends show
// the same texts.
namespace platform {

std::u16string fileNameTooLongMessage(std::size_t maxLength);
std::u16string fileNameUnusableMessage();

// The message for a picked path the program cannot take: one that has no
// program form (nothing in programPath), or whose program form is longer than
// maxLength units. Nothing when the path can be handed out.
std::optional<std::u16string> refusalFor(const std::optional<std::u16string>& programPath, std::size_t maxLength);

}  // namespace platform

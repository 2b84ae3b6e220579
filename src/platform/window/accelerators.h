#pragma once

#include <cstdint>
#include <string>

// Keyboard accelerators of a window, as the handheld's accelerator tables
// give them: a virtual key with its modifiers, and the command it runs.
namespace platform {

// Modifiers.
inline constexpr std::uint8_t FSHIFT = 0x04;
inline constexpr std::uint8_t FCONTROL = 0x08;
inline constexpr std::uint8_t FALT = 0x10;

// Virtual keys beside the letters and digits, whose keys are their capital ASCII codes.
inline constexpr std::uint16_t VK_UP = 0x26;
inline constexpr std::uint16_t VK_DOWN = 0x28;
inline constexpr std::uint16_t VK_INSERT = 0x2D;
inline constexpr std::uint16_t VK_DELETE = 0x2E;

struct Accelerator {
  std::uint8_t modifiers;  // exactly these are held
  std::uint16_t key;
  int command;
};

// The key as a user is told it: "X", "Ctrl+Q", "Alt+Up", "Insert".
std::u16string acceleratorText(const Accelerator& accelerator);

}  // namespace platform

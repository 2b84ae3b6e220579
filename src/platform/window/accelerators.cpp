#include "platform/window/accelerators.h"

namespace platform {
namespace {

std::u16string keyName(std::uint16_t key) {
  switch (key) {
    case VK_UP:
      return u"Up";
    case VK_DOWN:
      return u"Down";
    case VK_INSERT:
      return u"Insert";
    case VK_DELETE:
      return u"Delete";
    default:
      return std::u16string(1, static_cast<char16_t>(key));  // letters and digits are their own names
  }
}

}  // namespace

std::u16string acceleratorText(const Accelerator& accelerator) {
  std::u16string text;
  if (accelerator.modifiers & FCONTROL) text += u"Ctrl+";
  if (accelerator.modifiers & FALT) text += u"Alt+";
  if (accelerator.modifiers & FSHIFT) text += u"Shift+";
  return text + keyName(accelerator.key);
}

}  // namespace platform

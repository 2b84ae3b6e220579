#include "platform/window/message_box.h"

#include "platform/window/backend.h"

namespace platform {

int MessageBox(const std::u16string& text, unsigned) {
  WindowSystem* system = windowSystem();
  return system ? system->messageBox(text, u"Loomtune") : IDOK;
}

}  // namespace platform

#include "platform/window/popup_menu.h"

namespace platform {

int TrackPopupMenu(const std::vector<MenuItem>& items) {
  WindowSystem* system = windowSystem();
  return system && !items.empty() ? system->popupMenu(items) : 0;
}

}  // namespace platform

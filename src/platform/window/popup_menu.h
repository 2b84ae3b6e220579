#pragma once

#include <vector>

#include "platform/window/backend.h"

namespace platform {

// Shows the items as a popup menu under the pointer and waits for the user;
// answers the id of the item picked, 0 when the menu was closed without one.
int TrackPopupMenu(const std::vector<MenuItem>& items);

}  // namespace platform

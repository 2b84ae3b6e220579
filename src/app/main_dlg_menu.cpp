#include <vector>

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "app/strip_commands.h"
#include "platform/window/popup_menu.h"

namespace {

int menuItemOf(StripCell cell) { return resource::firstCellItem + cellNumber(cell); }

}  // namespace

// The strips' commands with their keys, so that every key can be found from
// the window; then the sound settings.
void CMainDlg::OnContextMenu(platform::Point) {
  std::vector<platform::MenuItem> items;
  for (StripCell cell : commandCells) {
    if (cell == StripCell::Open) items.push_back({});
    items.push_back({.id = menuItemOf(cell), .text = cellName(cell), .shortcut = cellKeysText(cell)});
  }
  items.push_back({});
  const std::vector<platform::MenuItem> sound = SoundMenuItems();
  items.insert(items.end(), sound.begin(), sound.end());
  const int picked = platform::TrackPopupMenu(items);
  for (StripCell cell : commandCells) {
    if (picked == menuItemOf(cell)) {
      RunCellCommand(cellNumber(cell));
      return;
    }
  }
  PickSoundMenuItem(picked);
}

/*
 * Runs the real main window on a headless backend and turns strip cells into client points that a
 * test can press. The body runs as a dialog script inside the modal call, and tapCell reads the
 * strip rectangles from the live dialog.
 */
#include "support/headless_main_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/program_resources.h"

namespace test_support {
namespace {

// Middle of cell `index` of a grid of `size`-pixel cells over `length` pixels from `start`.
int gridCellCentre(int start, int length, int size, int index) {
  // The last cell may be cut off by the end of the strip: with start 10, length 50, size 20 and
  // index 2, it covers 40 to 49, so the centre is 54.
  const int first = index * size;
  const int last = std::min(first + size, length) - 1;
  return start + (first + last) / 2;
}

}  // namespace

HeadlessProgramWindows::HeadlessProgramWindows() : platform::HeadlessWindowSystem(programResources()) {
  platform::installWindowSystem(this);
}

HeadlessProgramWindows::~HeadlessProgramWindows() {
  // Another window system installed since then stays in place.
  if (platform::windowSystem() == this) platform::installWindowSystem(nullptr);
}

int withMainWindow(platform::HeadlessWindowSystem& system, const MainWindowBody& body, KeptStateStore* keptState) {
  CMainDlg dialog(nullptr);
  dialog.m_keptState = keptState;
  bool ran = false;
  system.onNextDialog([&](platform::HeadlessDialog& window) {
    ran = true;
    body(dialog, window);
    // A body that has already ended the window keeps its own result.
    if (!window.isEnded()) dialog.EndDialog(platform::IDOK);
  });
  const int result = dialog.DoModal();
  EXPECT_TRUE(ran) << "the main window did not open";
  return result;
}

platform::Point cellCentre(const CMainDlg& dialog, StripCell cell) {
  const int number = cellNumber(cell);
  const int firstPlayListCell = cellNumber(StripCell::Open);
  if (number >= firstPlayListCell) {
    const platform::Rect& strip = dialog.m_playListRect;
    // The right edge is exclusive, hence the minus one.
    return {(strip.left + strip.right - 1) / 2,
            gridCellCentre(strip.top, strip.height(), playListCellHeight, number - firstPlayListCell)};
  }
  const platform::Rect& strip = dialog.m_transportRect;
  return {gridCellCentre(strip.left, strip.width(), transportCellWidth, number), (strip.top + strip.bottom - 1) / 2};
}

void tapCell(const CMainDlg& dialog, platform::HeadlessDialog& window, StripCell cell) {
  const platform::Point centre = cellCentre(dialog, cell);
  window.press(centre);
  window.release(centre);
}

}  // namespace test_support

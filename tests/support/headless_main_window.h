#pragma once

#include <functional>

#include "app/main_dlg.h"
#include "app/strip_cells.h"
#include "platform/headless/headless_window_system.h"

namespace test_support {

// A headless window system with the program's resources, installed as the
// window backend for as long as it lives.
class HeadlessProgramWindows : public platform::HeadlessWindowSystem {
 public:
  HeadlessProgramWindows();
  ~HeadlessProgramWindows() override;
};

using MainWindowBody = std::function<void(CMainDlg&, platform::HeadlessDialog&)>;

// Runs a real CMainDlg modally on `system` (which must be the installed backend)
// and calls `body` while the window is open. A window that body leaves open is
// then ended with IDOK. Answers DoModal's result.
// The main window takes the next dialog script itself: queue scripts for the
// dialogs that body opens from inside body.
// keptState, when given, is where the window keeps its list and settings, as the desktop gives it one.
int withMainWindow(platform::HeadlessWindowSystem& system, const MainWindowBody& body,
                   KeptStateStore* keptState = nullptr);

// Centre of a strip cell in the main window's client pixels.
platform::Point cellCentre(const CMainDlg& dialog, StripCell cell);

// Press and release at the centre of a strip cell.
void tapCell(const CMainDlg& dialog, platform::HeadlessDialog& window, StripCell cell);

}  // namespace test_support

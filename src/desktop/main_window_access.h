#pragma once

#include <functional>

class CMainApp;
class CMainDlg;
class QDialog;

// What the session bus asks of the main window, done on the window thread.
namespace desktop {

// Runs the action once the event being handled is done, from whichever
// message loop of the window thread runs then, if the main window is still
// open. Nothing the action shows holds up the caller's answer on the bus.
void runOnMainWindow(CMainApp& app, std::function<void(CMainDlg&)> action);

// Brings the main window, and a dialog open over it, to the front.
void raiseMainWindow(CMainDlg& window);

// The options dialog or its About box while either is shown over the window:
// what would start a song from outside waits until it is finished. Null when
// starts may go ahead.
QDialog* dialogHoldingStarts(CMainDlg& window);

// Cancels every dialog open over the main window, as Escape would.
void cancelDialogsOver(CMainDlg& window);

}  // namespace desktop

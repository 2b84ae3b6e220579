#pragma once

#include <mikmod.h>

class CMainDlg;

// Puts the module's positions on the position slider and its name and sample
// count in the information text. With no module the slider goes to 0 and the
// text is emptied.
void ShowModule(CMainDlg& window, const MODULE* module);

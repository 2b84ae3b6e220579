#pragma once

#include "platform/window/dialog.h"

// The About box: everything it shows is in its template; its OK button ends it.
class CAboutDlg : public platform::Dialog {
 public:
  explicit CAboutDlg(platform::Dialog* parent);
};

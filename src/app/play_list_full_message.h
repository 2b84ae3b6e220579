#pragma once

#include <string>

#include "app/main_dlg.h"
#include "platform/system/text_format.h"

// What the user is told when a file finds no room in the play list.
inline std::u16string playListFullMessage() {
  return platform::formatText(u"The play list is full (%d entries).\nRemove an entry to add another file.",
                              CMainDlg::playListCapacity);
}

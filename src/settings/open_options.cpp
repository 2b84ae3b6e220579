#include "app/main_dlg.h"
#include "settings/options_dlg.h"

// No song plays while the options are open; the new values apply from the next start of a song.
void CMainDlg::OpenOptions() {
  COptionsDlg dialog(nullptr);
  StopAndRewind();
  dialog.DoModal();
}

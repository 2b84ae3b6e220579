/*
 * Plays the list entry beside the selected one, without wrapping around.
 */
#include "app/main_dlg.h"

void CMainDlg::PlayPrevious() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected == 0) return;
  // PlaySelected reads the selection back from the list, so it moves first.
  m_list.SetCurSel(selected - 1);
  PlaySelected();
}

void CMainDlg::PlayNext() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected + 1 == m_list.GetCount()) return;
  m_list.SetCurSel(selected + 1);
  PlaySelected();
}

#include "app/main_app.h"

#include "app/main_dlg.h"

bool CMainApp::InitInstance() {
  CMainDlg dialog(nullptr);
  dialog.m_mediaControls = m_mediaControls;
  dialog.m_songTimings = m_songTimings;
  dialog.m_clearance = m_clearance;
  dialog.m_entryObserver = m_entryObserver;
  dialog.m_keptState = m_keptState;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return false;
}

#include "app/main_app.h"

#include "app/main_dlg.h"

bool CMainApp::InitInstance() {
  CMainDlg dialog(nullptr);
  dialog.m_mediaControls = m_mediaControls;
  dialog.m_keptState = m_keptState;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return false;
}

#include "app/main_app.h"

#include "app/main_dlg.h"

bool CMainApp::InitInstance() {
  CMainDlg dialog(nullptr);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return false;
}

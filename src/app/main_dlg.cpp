#include "app/main_dlg.h"

#include "app/resource_ids.h"

CMainDlg::CMainDlg(platform::Dialog* parent)
    : platform::Dialog(resource::mainDialog, parent),
      m_transportRect{},
      m_playListRect{},
      m_hIcon(platform::LoadIcon(resource::applicationIcon)),
      m_pressedCell(-1) {}

CMainDlg::~CMainDlg() {
  if (m_clearance) m_clearance->removeObserver(static_cast<ClearanceObserver&>(*this));
}

void CMainDlg::DoDataExchange(platform::DataExchange& exchange) {
  platform::Dialog::DoDataExchange(exchange);
  platform::DDX_Control(exchange, resource::transportStrip, m_transportStrip);
  platform::DDX_Control(exchange, resource::playListStrip, m_playListStrip);
  platform::DDX_Control(exchange, resource::playList, m_list);
  platform::DDX_Control(exchange, resource::positionSlider, m_positionSlider);
}

bool CMainDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  SetIcon(m_hIcon, true);
  SetIcon(m_hIcon, false);
  CenterWindow();
  m_list.DragAcceptFiles(true);
  SetCellKeys();
  m_positionSlider.SetToolTipSource([this] { return SliderToolTip(); });
  InitPlayer();
  RestoreKeptState();
  // Taken once, in client coordinates, so presses need no shift into the strips' frame.
  m_transportRect = m_transportStrip.GetWindowRect();
  m_playListRect = m_playListStrip.GetWindowRect();
  DescribeControls();
  return true;  // the focus goes to the first tab stop, the position slider
}

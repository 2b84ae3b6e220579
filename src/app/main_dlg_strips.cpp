#include <array>

#include "app/main_dlg.h"
#include "app/strip_cells.h"

int CMainDlg::CellAt(platform::Point point) const {
  int cell = -1;
  if (m_transportRect.contains(point)) cell = (point.x - m_transportRect.left) / transportCellWidth;
  // Tested second: a point on both strips would take the play-list cell.
  if (m_playListRect.contains(point))
    cell = (point.y - m_playListRect.top) / playListCellHeight + cellNumber(StripCell::Open);
  return cell;
}

void CMainDlg::OnLButtonDown(unsigned flags, platform::Point point) {
  const int cell = CellAt(point);
  if (cell != -1) m_pressedCell = cell;
  platform::Dialog::OnLButtonDown(flags, point);
}

// A command runs when the release lands on the cell of the last press that
// landed on a cell; the release itself never changes that cell.
void CMainDlg::OnLButtonUp(unsigned flags, platform::Point point) {
  const int cell = CellAt(point);
  if (cell != -1 && cell == m_pressedCell) RunCellCommand(cell);
  platform::Dialog::OnLButtonUp(flags, point);
}

void CMainDlg::RunCellCommand(int cell) {
  using Command = void (CMainDlg::*)();
  struct CellCommand {
    StripCell cell;
    Command command;
  };
  static constexpr std::array<CellCommand, 12> commands{{
      {StripCell::Play, &CMainDlg::PlaySelected},
      {StripCell::Pause, &CMainDlg::StopAndRewind},
      {StripCell::Rewind, &CMainDlg::PlayPrevious},
      {StripCell::FastForward, &CMainDlg::PlayNext},
      {StripCell::List, &CMainDlg::OpenOptions},
      {StripCell::Stop, &CMainDlg::OnOK},
      {StripCell::Open, &CMainDlg::LoadPlayList},
      {StripCell::Save, &CMainDlg::SavePlayList},
      {StripCell::Plus, &CMainDlg::AddFile},
      {StripCell::Minus, &CMainDlg::RemoveSelected},
      {StripCell::ArrowUp, &CMainDlg::MoveUp},
      {StripCell::ArrowDown, &CMainDlg::MoveDown},
  }};
  for (const CellCommand& entry : commands) {
    if (cellNumber(entry.cell) == cell) (this->*entry.command)();
  }
  KeepListAndSettings();
}

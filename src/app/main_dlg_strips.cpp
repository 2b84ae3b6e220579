#include <array>

#include "app/main_dlg.h"

// The strips follow a fixed grid, not their drawn frame lines.
namespace {

constexpr int transportCellWidth = 36;
constexpr int playListCellHeight = 24;
constexpr int firstPlayListCell = 10;

}  // namespace

int CMainDlg::CellAt(platform::Point point) const {
  int cell = -1;
  if (m_transportRect.contains(point)) cell = (point.x - m_transportRect.left) / transportCellWidth;
  // Tested second: a point on both strips would take the play-list cell.
  if (m_playListRect.contains(point)) cell = (point.y - m_playListRect.top) / playListCellHeight + firstPlayListCell;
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
    int cell;
    Command command;
  };
  static constexpr std::array<CellCommand, 12> commands{{
      {0, &CMainDlg::PlaySelected},
      {1, &CMainDlg::StopAndRewind},
      {2, &CMainDlg::PlayPrevious},
      {3, &CMainDlg::PlayNext},
      {4, &CMainDlg::OpenOptions},
      {5, &CMainDlg::OnOK},
      {10, &CMainDlg::LoadPlayList},
      {11, &CMainDlg::SavePlayList},
      {12, &CMainDlg::AddFile},
      {13, &CMainDlg::RemoveSelected},
      {14, &CMainDlg::MoveUp},
      {15, &CMainDlg::MoveDown},
  }};
  for (const CellCommand& entry : commands) {
    if (entry.cell == cell) (this->*entry.command)();
  }
}

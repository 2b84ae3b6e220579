#include <array>
#include <vector>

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

// The keys of desktop music players. The pause cell stops and rewinds, and
// the stop cell ends the program: both C (pause) and V (stop) take the pause
// cell, and the stop cell has Ctrl+Q beside Enter's OK handling.
void CMainDlg::SetCellKeys() {
  using platform::FALT;
  using platform::FCONTROL;
  auto key = [](std::uint8_t modifiers, std::uint16_t code, StripCell cell) {
    return platform::Accelerator{modifiers, code, cellNumber(cell)};
  };
  SetAccelerators({
      key(0, 'Z', StripCell::Rewind),
      key(0, 'X', StripCell::Play),
      key(0, 'C', StripCell::Pause),
      key(0, 'V', StripCell::Pause),
      key(0, 'B', StripCell::FastForward),
      key(FCONTROL, 'P', StripCell::List),
      key(FCONTROL, 'Q', StripCell::Stop),
      key(FCONTROL, 'O', StripCell::Open),
      key(FCONTROL, 'S', StripCell::Save),
      key(0, platform::VK_INSERT, StripCell::Plus),
      key(0, platform::VK_DELETE, StripCell::Minus),
      key(FALT, platform::VK_UP, StripCell::ArrowUp),
      key(FALT, platform::VK_DOWN, StripCell::ArrowDown),
  });
}

void CMainDlg::OnAccelerator(int command) { RunCellCommand(command); }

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

#include <array>
#include <vector>

#include "app/main_dlg.h"
#include "app/strip_cells.h"
#include "app/strip_commands.h"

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

void CMainDlg::SetCellKeys() { SetAccelerators(cellKeys()); }

// The cells' areas follow CellAt's grid: the last transport cell takes the
// strip's rest, and the play-list strip's bottom rows are no cell.
platform::Rect CMainDlg::CellArea(StripCell cell) const {
  const int number = cellNumber(cell);
  if (onTransportStrip(cell)) {
    const int left = m_transportRect.left + number * transportCellWidth;
    const int right = cell == StripCell::Stop ? m_transportRect.right : left + transportCellWidth;
    return {left, m_transportRect.top, right, m_transportRect.bottom};
  }
  const int top = m_playListRect.top + (number - cellNumber(StripCell::Open)) * playListCellHeight;
  return {m_playListRect.left, top, m_playListRect.right, top + playListCellHeight};
}

// What the pointer and assistive technology are told of the window's
// controls: the strips' cells by their commands and keys, and names for the
// controls whose text says nothing.
void CMainDlg::DescribeControls() {
  std::vector<platform::PictureCell> transport;
  std::vector<platform::PictureCell> playList;
  for (StripCell cell : commandCells) {
    platform::PictureCell described{.command = cellNumber(cell),
                                    .area = CellArea(cell),
                                    .name = cellName(cell),
                                    .toolTip = cellToolTip(cell),
                                    .keys = cellKeyTexts(cell)};
    (onTransportStrip(cell) ? transport : playList).push_back(std::move(described));
  }
  m_transportStrip.SetAccessibleName(u"Playback");
  m_transportStrip.SetCells(std::move(transport));
  m_playListStrip.SetAccessibleName(u"Play list editing");
  m_playListStrip.SetCells(std::move(playList));
  m_list.SetAccessibleName(u"Play list");
  m_positionSlider.SetAccessibleName(u"Song position");
}

// As the commands themselves decide: without a selection, or a neighbour in
// the direction asked, they do nothing; stop and rewind needs a song.
bool CMainDlg::CanRunCell(int cell) const {
  const int selected = m_list.GetCurSel();
  const bool chosen = selected != platform::LB_ERR;
  const bool hasPrevious = chosen && selected > 0;
  const bool hasNext = chosen && selected + 1 < m_list.GetCount();
  switch (static_cast<StripCell>(cell)) {
    case StripCell::Play:
    case StripCell::Minus:
      return chosen;
    case StripCell::Pause:
      return m_playback && m_playback->playing();
    case StripCell::Rewind:
    case StripCell::ArrowUp:
      return hasPrevious;
    case StripCell::FastForward:
    case StripCell::ArrowDown:
      return hasNext;
    default:
      return !cellName(static_cast<StripCell>(cell)).empty();
  }
}

void CMainDlg::OnCellPressed(int, int command) { RunCellCommand(command); }

bool CMainDlg::OnCellUsable(int, int command) { return CanRunCell(command); }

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

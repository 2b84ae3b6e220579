#pragma once

#include <array>
#include <string>

#include "platform/window/dialog.h"

// The main window: the play list, the information text, the position slider
// and the two picture strips whose cells are the program's buttons.
class CMainDlg : public platform::Dialog {
 public:
  static constexpr int playListCapacity = 50;

  explicit CMainDlg(platform::Dialog* parent);
  ~CMainDlg() override;

  int CellAt(platform::Point point) const;  // -1 when on neither strip

  // Playback.
  void InitPlayer();
  void PlaySelected();
  void StopAndRewind();
  void PlayPrevious();
  void PlayNext();

  // Play list editing.
  void AddFile();
  void RemoveSelected();
  void MoveUp();
  void MoveDown();

  // Play list files.
  void LoadPlayList();
  void SavePlayList();

  // Settings.
  void OpenOptions();

  platform::Rect m_transportRect;
  platform::Rect m_playListRect;
  platform::StaticText m_transportStrip;
  platform::StaticText m_playListStrip;
  platform::ListBox m_list;
  platform::TrackBar m_positionSlider;
  platform::Icon m_hIcon;
  int m_pressedCell;
  std::array<std::u16string, playListCapacity> m_paths;

 protected:
  void DoDataExchange(platform::DataExchange& exchange) override;
  bool OnInitDialog() override;
  void OnLButtonDown(unsigned flags, platform::Point point) override;
  void OnLButtonUp(unsigned flags, platform::Point point) override;

 private:
  void RunCellCommand(int cell);
};

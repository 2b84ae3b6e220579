#pragma once

#include "platform/window/dialog.h"

// "Sound": the stereo separation on a track bar, stored into SoundSettings the
// moment it moves, as the options dialog stores the buffer settings.
class CSoundDlg : public platform::Dialog {
 public:
  explicit CSoundDlg(platform::Dialog* parent);
  ~CSoundDlg() override;

  platform::TrackBar m_separationSlider;

 protected:
  void DoDataExchange(platform::DataExchange& exchange) override;
  bool OnInitDialog() override;
  void OnHScroll(unsigned code, unsigned position, platform::TrackBar* bar) override;
};

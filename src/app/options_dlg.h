#pragma once

#include "platform/window/dialog.h"

// "Song Options": two track bars that edit BufferSettings. A value is stored the
// moment its track bar moves; closing the dialog keeps whatever was set last.
class COptionsDlg : public platform::Dialog {
 public:
  explicit COptionsDlg(platform::Dialog* parent);
  ~COptionsDlg() override;

  platform::TrackBar m_refillSlider;
  platform::TrackBar m_bufferSlider;

 protected:
  void DoDataExchange(platform::DataExchange& exchange) override;
  bool OnInitDialog() override;
  void OnHScroll(unsigned code, unsigned position, platform::TrackBar* bar) override;
  void OnCommand(int controlId) override;

 private:
  void OnAbout();
};

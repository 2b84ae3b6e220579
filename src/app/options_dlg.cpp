#include "app/options_dlg.h"

#include <cstdint>
#include <string>

#include "app/about_dlg.h"
#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "platform/system/text_format.h"
#include "settings/buffer_settings.h"

namespace {

// The page the track bar had while its range reached 100 %; the default, a
// fifth of the range, would now be 15.
constexpr int refillPageSize = 16;

// The tenth shown comes from the single-precision product: 850 ms shows 0.9s.
double bufferSeconds(std::int32_t bufferMs) {
  const float seconds = static_cast<float>(bufferMs) * 0.001f;
  return static_cast<double>(seconds);
}

std::u16string bufferValueText(std::int32_t bufferMs) {
  return platform::formatText(u"%.1fs", bufferSeconds(bufferMs));
}

std::u16string refillValueText(std::int32_t refillPercent) { return platform::formatText(u"%d%%", refillPercent); }

}  // namespace

COptionsDlg::COptionsDlg(platform::Dialog* parent) : platform::Dialog(resource::optionsDialog, parent) {}

COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::DoDataExchange(platform::DataExchange& exchange) {
  platform::Dialog::DoDataExchange(exchange);
  platform::DDX_Control(exchange, resource::refillSlider, m_refillSlider);
  platform::DDX_Control(exchange, resource::bufferSlider, m_bufferSlider);
}

bool COptionsDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  SetWindowText(u"Song Options");

  // The explanations always name the defaults, never the current values.
  const std::u16string bufferExplanation = platform::formatText(
      u"Higher values may make the player more reliable, but increase the delay.  Default is %.1f seconds.",
      bufferSeconds(defaultBufferMs));
  const std::u16string refillExplanation = platform::formatText(
      u"Determines how much of the buffer gets played before it's refilled.  Lower values may may make the player "
      u"more reliable.  Default is %d%%.",
      defaultRefillPercent);

  m_bufferSlider.SetRange(minimumBufferMs, maximumBufferMs, false);
  m_bufferSlider.SetPos(BufferSettings.bufferMs);
  m_refillSlider.SetRange(minimumRefillPercent, maximumRefillPercent, false);
  m_refillSlider.SetPageSize(refillPageSize);
  m_refillSlider.SetPos(BufferSettings.refillPercent);

  SetDlgItemText(resource::bufferExplanation, bufferExplanation);
  SetDlgItemText(resource::refillExplanation, refillExplanation);
  SetDlgItemText(resource::bufferValue, bufferValueText(BufferSettings.bufferMs));
  SetDlgItemText(resource::refillValue, refillValueText(BufferSettings.refillPercent));
  return true;
}

// Runs for every notification, each step of a drag included. The position is read
// from the track bar itself, so the stored value is always the one it shows.
void COptionsDlg::OnHScroll(unsigned code, unsigned position, platform::TrackBar* bar) {
  if (bar == &m_bufferSlider) {
    BufferSettings.bufferMs = m_bufferSlider.GetPos();
    SetDlgItemText(resource::bufferValue, bufferValueText(BufferSettings.bufferMs));
  } else if (bar == &m_refillSlider) {
    BufferSettings.refillPercent = m_refillSlider.GetPos();
    SetDlgItemText(resource::refillValue, refillValueText(BufferSettings.refillPercent));
  }
  platform::Dialog::OnHScroll(code, position, bar);
}

void COptionsDlg::OnCommand(int controlId) {
  if (controlId == resource::aboutButton) {
    OnAbout();
  } else {
    platform::Dialog::OnCommand(controlId);
  }
}

void COptionsDlg::OnAbout() {
  CAboutDlg about(nullptr);
  about.DoModal();
}

// No song plays while the options are open; the new values apply from the next start of a song.
void CMainDlg::OpenOptions() {
  COptionsDlg dialog(nullptr);
  StopAndRewind();
  m_optionsOpen = true;
  dialog.DoModal();
  m_optionsOpen = false;
}

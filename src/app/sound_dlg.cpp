/*
 * Edits the sound settings from two places: a dialog with one track bar for the stereo separation,
 * and the sound items of the main window's popup menu. Both show what mixingSoundSettings()
 * returns and write the user's choice to SoundSettings. Choosing a separation or switching
 * interpolation also clears the matching value in PlaybackSettings.
 */
#include "app/sound_dlg.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "platform/system/text_format.h"
#include "settings/kept_state.h"
#include "settings/playback_settings.h"
#include "settings/sound_settings.h"

namespace {

constexpr int separationPageSize = 10;

std::u16string separationValueText(std::int32_t percent) { return platform::formatText(u"%d%%", percent); }

}  // namespace

CSoundDlg::CSoundDlg(platform::Dialog* parent) : platform::Dialog(resource::soundDialog, parent) {}

CSoundDlg::~CSoundDlg() = default;

void CSoundDlg::DoDataExchange(platform::DataExchange& exchange) {
  platform::Dialog::DoDataExchange(exchange);
  platform::DDX_Control(exchange, resource::separationSlider, m_separationSlider);
}

// Shows what is heard, the command line's choice for this run included.
bool CSoundDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  const std::int32_t separation = mixingSoundSettings().separationPercent;
  // The range goes first, because a track bar holds its position within the range it has at that
  // moment.
  m_separationSlider.SetRange(minimumSeparationPercent, maximumSeparationPercent, false);
  m_separationSlider.SetPageSize(separationPageSize);
  m_separationSlider.SetPos(separation);
  SetDlgItemText(resource::separationValue, separationValueText(separation));
  return true;
}

// The user's own choice takes over from the command line's.
void CSoundDlg::OnHScroll(unsigned code, unsigned position, platform::TrackBar* bar) {
  if (bar == &m_separationSlider) {
    SoundSettings.separationPercent = m_separationSlider.GetPos();
    PlaybackSettings.separationPercent.reset();
    SetDlgItemText(resource::separationValue, separationValueText(SoundSettings.separationPercent));
  }
  platform::Dialog::OnHScroll(code, position, bar);
}

// What the song playing sounds like stays until the next song starts.
std::vector<platform::MenuItem> CMainDlg::SoundMenuItems() const {
  const SoundSettingsRecord heard = mixingSoundSettings();
  return {
      {.id = resource::separationItem, .text = u"Stereo separation..."},
      {.id = resource::interpolationItem,
       .text = u"Interpolated mixing",
       .checkable = true,
       .checked = heard.interpolate},
      {.id = resource::noiseReductionItem,
       .text = u"Noise reduction",
       .checkable = true,
       .checked = heard.noiseReduction},
      {.id = resource::keepItem,
       .text = u"Keep the list and settings",
       .checkable = true,
       .checked = Keeping.listAndSettings},
  };
}

void CMainDlg::PickSoundMenuItem(int id) {
  const SoundSettingsRecord heard = mixingSoundSettings();
  switch (id) {
    case resource::separationItem: {
      CSoundDlg dialog(nullptr);
      // Blocks until the dialog closes, so KeepListAndSettings below runs with the final
      // separation.
      dialog.DoModal();
      break;
    }
    case resource::interpolationItem:
      // The new value is the opposite of what is heard, not of what is stored. With false stored
      // but interpolation turned on for this run, heard is true: the pick stores false and clears
      // the run's flag, where negating the stored value would have left it on.
      SoundSettings.interpolate = !heard.interpolate;
      PlaybackSettings.interpolate = false;
      break;
    case resource::noiseReductionItem:
      SoundSettings.noiseReduction = !heard.noiseReduction;
      break;
    case resource::keepItem:
      SetKeeping(!Keeping.listAndSettings);
      // Returns past the KeepListAndSettings call, which only the separation, interpolation and
      // noise reduction items reach.
      return;
    default:
      return;
  }
  KeepListAndSettings();
}

#include "settings/playback_settings.h"

PlaybackSettingsRecord PlaybackSettings{.repeat = false, .separationPercent = std::nullopt, .interpolate = false};

SoundSettingsRecord mixingSoundSettings() {
  SoundSettingsRecord mixing = SoundSettings;
  if (PlaybackSettings.separationPercent) mixing.separationPercent = *PlaybackSettings.separationPercent;
  mixing.interpolate = mixing.interpolate || PlaybackSettings.interpolate;
  return mixing;
}

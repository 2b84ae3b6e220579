#pragma once

#include <cstdint>
#include <optional>

#include "settings/sound_settings.h"

// How songs are played, as the user chose when starting the program; kept for the whole run.
struct PlaybackSettingsRecord {
  bool repeat;  // songs that loop play on for ever, as the module library plays them
  // The command line's sound for this run, over SoundSettings until the user
  // changes that setting in the window; never kept.
  std::optional<std::int32_t> separationPercent;
  bool interpolate;
};

extern PlaybackSettingsRecord PlaybackSettings;

// What the library mixes with: SoundSettings, with this run's choices over them.
SoundSettingsRecord mixingSoundSettings();

#pragma once

// How songs are played, as the user chose when starting the program; kept for the whole run.
struct PlaybackSettingsRecord {
  bool repeat;  // songs that loop play on for ever, as the module library plays them
};

extern PlaybackSettingsRecord PlaybackSettings;

#pragma once

#include <optional>
#include <string>

#include "settings/buffer_settings.h"
#include "settings/sound_settings.h"

// Whether the list and settings are kept across runs: off at every start
// unless a start finds them kept.
struct KeepingRecord {
  bool listAndSettings;
};

inline KeepingRecord Keeping{.listAndSettings = false};

// The settings kept, with the play list's selection (-1: none).
struct KeptSettings {
  BufferSettingsRecord buffer;
  SoundSettingsRecord sound;
  int selection;
};

// Where the list and settings are kept: the settings in a file of the user's
// configuration, the play list as a play list file in the user's data. The
// desktop gives one to the main window; without it nothing is kept.
class KeptStateStore {
 public:
  virtual ~KeptStateStore() = default;
  // The settings kept, or nothing when none are kept or the file cannot be
  // used (which is then left as it is).
  virtual std::optional<KeptSettings> readSettings() = 0;
  virtual bool writeSettings(const KeptSettings& settings) = 0;
  // The program path of the kept play list; its folder is made if missing.
  virtual std::u16string listPath() = 0;
  // Removes both files, so that the next start is a first start.
  virtual void forget() = 0;
  // Tells the user, out of the window's way (on standard error).
  virtual void tell(const std::u16string& text) = 0;
};

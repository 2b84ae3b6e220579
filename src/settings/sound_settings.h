#pragma once

#include "settings/sound_settings_record.h"

// The sound settings as the user set them in the window: each start of the
// library takes a copy, so a change is heard from the next song started, as
// the buffer settings are.
inline SoundSettingsRecord SoundSettings = defaultSoundSettings;

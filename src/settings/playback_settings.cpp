#include "settings/playback_settings.h"

PlaybackSettingsRecord PlaybackSettings{.repeat = false};

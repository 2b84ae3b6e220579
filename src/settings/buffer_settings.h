#pragma once

#include "settings/buffer_settings_record.h"

// The buffer settings as the options dialog sets them; set to the defaults at
// every start. A song takes a copy when it starts.
inline BufferSettingsRecord BufferSettings{defaultBufferMs, defaultRefillPercent};

#include "settings/buffer_settings.h"

BufferSettingsRecord BufferSettings{defaultBufferMs, defaultRefillPercent};

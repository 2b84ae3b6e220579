#pragma once

#include <mikmod.h>

// The one rule of where a song ends, for the driver, the song-end watch and
// the playback owner alike; it lives with the driver, the lowest of them, so
// that none includes upwards.
//
// A song has ended once it stands past its last position: the library plays
// no more of it, neither when it gets there by itself nor when the watch puts it there.
inline bool songHasEnded(const MODULE& module) noexcept { return module.sngpos >= module.numpos; }

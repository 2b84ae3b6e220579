#pragma once

#include <optional>

#include "player/module_library.h"
#include "player/song_timing.h"

// How long the song in a module file plays, as the player plays it: loaded
// as the player loads it (screening and repairs included), mixed through the
// program's driver with the song-end watch in front of the library, into a
// device that plays nothing and takes no time. The mixing rate is low, since
// only the timing counts, and songs last as long at any rate.
//
// Starts and shuts down the module library: for a process of its own, as the
// library's state is global. Nothing when the file gives no module or the
// library does not start.
std::optional<SongTiming> measureSong(const char* fileName);
std::optional<SongTiming> measureSong(const ModuleBytes& bytes);  // bytes screened before

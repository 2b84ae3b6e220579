#pragma once

#include <mikmod.h>

#include <cstdint>

#include "platform/window/file_chooser_request.h"
#include "player/song_end_watch.h"

// A play-list path is at most 259 16-bit units; with its terminating zero it
// fills a buffer of this many units.
inline constexpr std::int32_t pathBufferUnits = static_cast<std::int32_t>(platform::MAX_PATH);

// Its host file name is UTF-8: at most three bytes for each unit, and the zero.
inline constexpr std::int32_t fileNameBytes = 3 * (pathBufferUnits - 1) + 1;

// The playback owner's record of what plays.
struct PlayerStateRecord {
  MODULE* module;                // owned; null when the last load gave none
  char fileName[fileNameBytes];  // host file name of the entry played last, zero-ended
  SongRun run;                   // what the song has played since it started or the user moved it
};

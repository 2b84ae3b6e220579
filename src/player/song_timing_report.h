#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "player/song_timing.h"

// How the measuring helper hands a song's timing to the player, one fact a line:
//   positions 3
//   start 0 0
//   start 2 5120000
//   length 9600000
// A position never reached has no start line.
std::string songTimingReport(const SongTiming& timing);

// The timing in a report; nothing when any line is not of the report's form,
// a start names a position the song lacks, or the length is missing.
std::optional<SongTiming> readSongTimingReport(std::string_view report);

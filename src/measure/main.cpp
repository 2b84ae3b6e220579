// loomtune-measure FILE: how long the song in a module file plays in
// Loomtune, and when each of its positions starts, as a timing report
// (player/song_timing_report.h) on standard output. The player runs it in the
// background for each play-list entry. Exits 1 when the file holds no module
// that the player plays, 2 when not called with one file name.
#include <sys/resource.h>

#include <cstdio>
#include <optional>

#include "player/song_measurement.h"
#include "player/song_timing_report.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: loomtune-measure FILE\n", stderr);
    return 2;
  }
  // Measuring waits for nothing, the sound that plays meanwhile does.
  setpriority(PRIO_PROCESS, 0, 19);
  const std::optional<SongTiming> timing = measureSong(argv[1]);
  if (!timing) {
    std::fprintf(stderr, "loomtune-measure: %s: no module that Loomtune plays\n", argv[1]);
    return 1;
  }
  std::fputs(songTimingReport(*timing).c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

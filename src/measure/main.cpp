// loomtune-measure: how long the song in a module plays in Loomtune, and when
// each of its positions starts. The module comes on standard input (the
// player opens the file and hands over the descriptor, never a name); the
// helper confines itself before it reads a byte (measure/confinement.h).
// Standard output gets the digest of the bytes read, at once, as a line
//   digest <SHA-256 in hexadecimal>
// and then, once the song has been mixed to its end, the timing report
// (player/song_timing_report.h). Exits 1 when the input holds no module that
// the player plays, 2 when called with arguments, 3 when it cannot confine itself.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "measure/confinement.h"
#include "player/module_digest.h"
#include "player/module_library.h"
#include "player/module_screening.h"
#include "player/song_measurement.h"
#include "player/song_timing_report.h"

namespace {

int noModule() {
  constexpr char text[] = "loomtune-measure: no module that Loomtune plays\n";
  writeAll(STDERR_FILENO, text, sizeof text - 1);
  return 1;
}

// A test build leaves the screening out, to show the confinement against the faults that it knows.
bool passesScreening([[maybe_unused]] const std::vector<char>& bytes) {
#if defined(LOOMTUNE_MEASURE_UNSCREENED)
  return true;
#else
  const auto* unsignedBytes = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return moduleRefusal(std::span(unsignedBytes, bytes.size())).empty();
#endif
}

bool report(const std::string& text) { return writeAll(STDOUT_FILENO, text.data(), text.size()); }

}  // namespace

int main(int argc, char*[]) {
  if (argc != 1) {
    std::fputs("usage: loomtune-measure <MODULE\n", stderr);
    return 2;
  }
  // Measuring waits for nothing, the sound that plays meanwhile does.
  setpriority(PRIO_PROCESS, 0, 19);
  if (holdsMoreThan(STDIN_FILENO, moduleFileLimit)) return noModule();
  if (!confineToMeasuring({})) return 3;
  const std::optional<std::vector<char>> bytes = readBounded(STDIN_FILENO, moduleFileLimit);
  if (!bytes) return noModule();
  // Told before the mixing, so that a song still mixing at the player's cap is known to have loaded cleanly.
  if (!report("digest " + moduleDigest(*bytes) + '\n')) return 1;
  if (!passesScreening(*bytes)) return noModule();
  const std::optional<SongTiming> timing = measureSong(*bytes);
  if (!timing) return noModule();
  return report(songTimingReport(*timing)) ? 0 : 1;
}

// Writes two songs of one steady tone each into the folder given on the
// command line, for tests that check a recording of the sound: low.mod at C-2
// (261.6 Hz) and high.mod at G-2 (392 Hz). Each sounds for 3.24 s and is then
// silent for the last 600 ms of the song. The next song follows on the same
// device behind all of it: in a recording, each song's sound lasts exactly
// 3.24 s, and the next one starts 600 ms after it.
#include <cstdio>
#include <filesystem>

#include "support/module_writer.h"

namespace {

constexpr int effectSetVolume = 0xC;
constexpr int ticksPerRow = 3;  // 60 ms at the default tempo
constexpr int silentRows = 10;

// One position of 64 rows; the note sounds once, its looped wave goes on
// unbroken, and the last `silentRows` rows are silent.
test_support::ModuleSpec toneSong(const char* name, int note) {
  test_support::Pattern pattern;
  pattern.rows[0][0] = {.effect = test_support::effectSpeed, .parameter = ticksPerRow};
  pattern.rows[0][1] = {.note = note, .sample = 1};
  pattern.rows[test_support::rowsPerPattern - silentRows][1] = {.effect = effectSetVolume, .parameter = 0};
  return {.songName = name,
          .samples = {{.name = "square", .waveform = test_support::Waveform::Square}},
          .patterns = {pattern},
          .orders = {0}};
}

bool writeSong(const std::filesystem::path& path, const char* name, int note) {
  return test_support::writeFile(path, test_support::protrackerFile(toneSong(name, note)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const bool written = writeSong(folder / "low.mod", "Low song", 13) && writeSong(folder / "high.mod", "High song", 20);
  return written ? 0 : 1;
}

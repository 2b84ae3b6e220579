// Writes songs of one steady tone each into the folder given on the command
// line, for tests that check a recording of the sound:
// - low.mod at C-2 (261.6 Hz) and high.mod at G-2 (392 Hz). Each sounds for
//   3.24 s and is then silent for the last 600 ms of the song; the next song
//   follows on the same device behind all of it, so in a recording the next
//   one starts 600 ms after the first one's sound.
// - steady.mod at C-2, loud for 20 positions of 64 rows (77 s), the note
//   struck again at each one: a level that stays, for tests of the volume.
// - bright.mod: a triangle wave of eight points at B-3, 3951 Hz, for 10 s:
//   a sample played back slower than the mixing rate, whose sound the
//   mixer's interpolation and low-pass filter change.
// - with "seams" after the folder: seam-1.mod to seam-8.mod, of C-2 and G-2 in
//   turn, loud up to their last row, of 40 to 64 rows of 60 ms (so that their
//   ends fall at different points of the player's period). "seams" prints each
//   one's tone and length as HZ:LENGTH_MS, in order.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// The tone sounds up to the end of row `rows`, where the song breaks to a
// position it does not have: it ends there, on its loudest.
test_support::ModuleSpec seamSong(const char* name, int note, int rows) {
  test_support::Pattern pattern;
  pattern.rows[0][0] = {.effect = test_support::effectSpeed, .parameter = ticksPerRow};
  pattern.rows[0][1] = {.note = note, .sample = 1};
  if (rows < test_support::rowsPerPattern) pattern.rows[rows - 1][0] = {.effect = test_support::effectPatternBreak};
  return {.songName = name,
          .samples = {{.name = "square", .waveform = test_support::Waveform::Square}},
          .patterns = {pattern},
          .orders = {0}};
}

test_support::ModuleSpec steadySong(const char* name, int note) {
  constexpr int positions = 20;
  test_support::Pattern pattern;
  pattern.rows[0][0] = {.effect = test_support::effectSpeed, .parameter = ticksPerRow};
  pattern.rows[0][1] = {.note = note, .sample = 1};
  return {.songName = name,
          .samples = {{.name = "square", .waveform = test_support::Waveform::Square}},
          .patterns = {pattern},
          .orders = std::vector<int>(positions, 0)};
}

// The note sounds once in channel 2, hard right in a ProTracker module, and
// plays on over every position.
test_support::ModuleSpec brightSong() {
  test_support::Pattern pattern;
  pattern.rows[0][0] = {.effect = test_support::effectSpeed, .parameter = 6};
  pattern.rows[0][1] = {.note = 36, .sample = 1};
  test_support::Pattern held;
  return {.songName = "Bright song",
          .samples = {{.name = "triangle", .waveform = test_support::Waveform::Triangle, .cycleBytes = 8}},
          .patterns = {pattern, held},
          .orders = {0, 1, 1, 1, 1, 1, 1, 1}};
}

bool writeSong(const std::filesystem::path& path, const test_support::ModuleSpec& song) {
  return test_support::writeFile(path, test_support::protrackerFile(song));
}

constexpr int lowNote = 13, highNote = 20;
constexpr double lowHz = 261.6, highHz = 392.0;
constexpr int rowMs = 60;

bool writeSeamSongs(const std::filesystem::path& folder) {
  constexpr std::array<int, 8> rows{64, 57, 50, 43, 61, 54, 47, 40};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const bool low = k % 2 == 0;
    const std::string name = "seam-" + std::to_string(k + 1) + ".mod";
    if (!writeSong(folder / name, seamSong(name.c_str(), low ? lowNote : highNote, rows[k]))) return false;
    std::printf("%s%.1f:%d", k == 0 ? "" : " ", low ? lowHz : highHz, rows[k] * rowMs);
  }
  std::puts("");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool seams = argc == 3 && std::string(argv[2]) == "seams";
  if (argc != 2 && !seams) {
    std::fprintf(stderr, "usage: %s FOLDER [seams]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  if (seams) return writeSeamSongs(folder) ? 0 : 1;
  const bool written = writeSong(folder / "low.mod", toneSong("Low song", lowNote)) &&
                       writeSong(folder / "high.mod", toneSong("High song", highNote)) &&
                       writeSong(folder / "steady.mod", steadySong("Steady song", lowNote)) &&
                       writeSong(folder / "bright.mod", brightSong());
  return written ? 0 : 1;
}

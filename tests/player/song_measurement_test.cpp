// Songs measured as the player plays them: the length of one pass and when
// each position starts, from small songs whose timing is known.
#include "player/song_measurement.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player/module_library.h"
#include "player/song_timing_report.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

using namespace test_support;

// The driver looks for the song's end every 256 frames (12 ms at the
// measuring rate), and the measurement at the position after every 4-ms
// buffer; a tick at the measuring rate is rounded to a whole frame.
constexpr std::int64_t toleranceUs = 30'000;
constexpr std::int64_t startToleranceUs = 5'000;

struct TimedSong {
  const char* name;
  ModuleSpec module;
  std::int64_t lengthUs;
  std::vector<std::int64_t> startsUs;
};

void PrintTo(const TimedSong& song, std::ostream* out) { *out << song.name; }

// A song whose last position jumps back to its first: it would start over there.
ModuleSpec jumpingBack() {
  ModuleSpec module = shortSong({.positionCount = 3});
  Pattern last = module.patterns.front();
  last.rows[3][3] = {.effect = effectPositionJump, .parameter = 0};
  module.patterns.push_back(last);
  module.orders = {0, 0, 1};
  return module;
}

// Four positions of four ticks at 150 beats per minute (16.7 ms a tick):
// starts that fall between the ticks of the default tempo.
ModuleSpec fastTempo() {
  ModuleSpec module = shortSong({.positionCount = 4});
  module.patterns.front().rows[0][2] = {.effect = effectSpeed, .parameter = 150};
  return module;
}

// A song that jumps from its first position over the second to the third.
ModuleSpec jumpingOver() {
  ModuleSpec module = shortSong({.positionCount = 3});
  Pattern first = module.patterns.front();
  first.rows[3][3] = {.effect = effectPositionJump, .parameter = 2};
  module.patterns.push_back(first);
  module.orders = {1, 0, 0};
  return module;
}

class SongMeasurement : public ::testing::TestWithParam<TimedSong> {
 protected:
  TemporaryFolder folder;
};

// At the default tempo a tick lasts 20 ms.
TEST_P(SongMeasurement, GivesTheLengthOfOnePassAndWhenEachPositionStarts) {
  const std::string path = folder.hostPath("song.mod");
  ASSERT_TRUE(writeFile(path, protrackerFile(GetParam().module)));
  const std::optional<SongTiming> timing = measureSong(path.c_str());
  ASSERT_TRUE(timing);
  EXPECT_NEAR(static_cast<double>(timing->lengthUs), static_cast<double>(GetParam().lengthUs), toleranceUs);
  ASSERT_EQ(timing->positionStartUs.size(), GetParam().startsUs.size());
  for (std::size_t position = 0; position < GetParam().startsUs.size(); ++position) {
    if (GetParam().startsUs[position] < 0) {
      EXPECT_EQ(timing->positionStartUs[position], -1) << "position " << position;
    } else {
      EXPECT_NEAR(static_cast<double>(timing->positionStartUs[position]),
                  static_cast<double>(GetParam().startsUs[position]), startToleranceUs)
          << "position " << position;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ShortSongs, SongMeasurement,
    ::testing::Values(TimedSong{"three_positions", shortSong({.positionCount = 3}), 240'000, {0, 80'000, 160'000}},
                      TimedSong{"slow_rows",
                                shortSong({.positionCount = 2, .rowsPerPosition = 8, .ticksPerRow = 3}),
                                960'000,
                                {0, 480'000}},
                      TimedSong{"fast_tempo", fastTempo(), 266'667, {0, 66'667, 133'333, 200'000}},
                      TimedSong{"jumping_back", jumpingBack(), 240'000, {0, 80'000, 160'000}},
                      TimedSong{"jumping_over", jumpingOver(), 160'000, {0, -1, 80'000}}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(SongMeasurementFailure, GivesNothingForAFileWithoutAModule) {
  TemporaryFolder folder;
  const std::string text = folder.hostPath("notes.mod");
  ASSERT_TRUE(writeFile(text, std::vector<std::uint8_t>(2000, 'x')));
  EXPECT_FALSE(measureSong(text.c_str()));
  EXPECT_FALSE(measureSong(folder.hostPath("missing.mod").c_str()));
  EXPECT_FALSE(measureSong(folder.path().c_str())) << "a folder";
}

// A song's bytes at the start of 2 GiB that take no room on the disk: read
// whole, they would take the helper seconds and 2 GiB.
TEST(SongMeasurementFailure, GivesNothingForAFileTooLargeForAModuleWithoutReadingIt) {
  TemporaryFolder folder;
  const std::string large = folder.hostPath("large.mod");
  ASSERT_TRUE(writeFile(large, protrackerFile(shortSong({}))));
  std::filesystem::resize_file(large, std::uintmax_t{2} << 30);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_FALSE(measureSong(large.c_str()));
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(static_cast<std::size_t>(after.ru_maxrss - before.ru_maxrss) * 1024, moduleFileLimit);
}

TEST(SongTimingReport, ReadsBackWhatItWrites) {
  const SongTiming timing{.lengthUs = 84'172'698, .positionStartUs = {0, -1, 5'120'000}};
  const std::string report = songTimingReport(timing);
  EXPECT_EQ(report, "positions 3\nstart 0 0\nstart 2 5120000\nlength 84172698\n");
  const std::optional<SongTiming> read = readSongTimingReport(report);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->lengthUs, timing.lengthUs);
  EXPECT_EQ(read->positionStartUs, timing.positionStartUs);
}

TEST(SongTimingReport, RefusesAnythingElse) {
  for (const char* report :
       {"", "positions 2\n", "length 5\n", "positions 2\nstart 2 0\nlength 5\n", "positions 2\nstart 0 -4\nlength 5\n",
        "positions 2\nlength -5\n", "positions 2\nlength 5 6\n", "positions 2\nlength 5\nstart 0 0\n",
        "positions 2\nlength five\n", "positions 99999999\nlength 5\n", "positions 1\npositions 1\nlength 5\n",
        "loomtune-measure: no module\n"}) {
    EXPECT_FALSE(readSongTimingReport(report)) << report;
  }
}

}  // namespace

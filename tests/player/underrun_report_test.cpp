// Dry spells of the device inside a song are written to standard error, one
// line each, with the buffer settings in force; nothing else is written while
// the player plays.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <string>

#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using platform::HeadlessDialog;

test_support::ShortSong longSong(const std::string& name) {
  return {.songName = name, .sampleCount = 2, .positionCount = 40, .ticksPerRow = 6};
}

std::string dryLine(int bufferMs, int refillPercent) {
  return "loomtune: the sound ran dry (buffer size " + std::to_string(bufferMs) + " ms, refill rate " +
         std::to_string(refillPercent) + " %)\n";
}

std::string repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

struct DrySpellCase {
  const char* name;
  int bufferMs;
  int refillPercent;
  int drySpells;  // one in each period
};

class UnderrunReport : public PlayerFixture, public ::testing::WithParamInterface<DrySpellCase> {};

TEST_P(UnderrunReport, IsOneLineForEachDrySpellWithTheSettingsInForce) {
  const DrySpellCase& test = GetParam();
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, song);
    BufferSettings.bufferMs = test.bufferMs;
    BufferSettings.refillPercent = test.refillPercent;
    test_support::tapCell(dialog, window, StripCell::Play);
    ::testing::internal::CaptureStderr();
    playOnePeriod();
    playOnePeriod();
    for (int i = 0; i < test.drySpells; ++i) {
      output.runDry();
      playOnePeriod();
    }
    playOnePeriod();
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              repeated(dryLine(test.bufferMs, test.refillPercent), test.drySpells));
    EXPECT_TRUE(windows.messages.empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Settings, UnderrunReport,
                         ::testing::Values(DrySpellCase{"NoneWhileItPlaysOn", 800, 75, 0},
                                           DrySpellCase{"OneAtTheDefaults", 800, 75, 1},
                                           DrySpellCase{"OneInEachOfTwoPeriods", 800, 75, 2},
                                           DrySpellCase{"OneAtTheSmallestSettings", 500, 20, 1},
                                           DrySpellCase{"OneAtTheLargestSettings", 3000, 95, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Songs follow each other without a gap; only when the buffer settings have
// changed does the device play the ended song out and run dry before the
// library starts again. That is no underrun, neither in that song nor in the next.
using UnderrunReportAroundSongs = PlayerFixture;

TEST_F(UnderrunReportAroundSongs, TheEndOfASongBeforeARestartIsNoUnderrun) {
  const std::string quick = writeSong("quick.mod", {.songName = "Quick"});
  const std::string after = writeSong("after.mod", longSong("After"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, quick);
    addFile(dialog, after);
    dialog.m_list.SetCurSel(0);
    test_support::tapCell(dialog, window, StripCell::Play);  // the quick song is mixed to its end
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(Player_Active());
    BufferSettings.bufferMs = 1000;
    output.runDry();  // the quick song's last buffer has played
    playOnePeriod();  // the next entry follows on the library started again
    ASSERT_EQ(dialog.m_list.GetCurSel(), 1);
    ASSERT_TRUE(Player_Active());
    playOnePeriod();
    playOnePeriod();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  });
}

}  // namespace
}  // namespace player_test

// Songs end when they would start over: through the real controller, the real
// module library and the scripted device, with small songs of the module
// writer whose positions each last about two seconds, so that every tick (one
// second of sound) sees each position on the slider.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "player/player_state.h"
#include "settings/playback_settings.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using platform::HeadlessDialog;
using test_support::Cell;
using test_support::ModuleSpec;
using test_support::Pattern;

constexpr int positionRows = 16;
constexpr int lastRow = positionRows - 1;  // where the plain pattern breaks to the next position

// Far more ticks than any of these songs lasts; a song still on after them plays on for ever.
constexpr int tickLimit = 60;

// An effect put into one row of one pattern; the plain pattern leaves channel 2 free, and channel 1 after row 0.
struct Effect {
  int pattern;
  int row;
  Cell cell;
  int channel = 2;
};

Cell jumpTo(int position) { return {.effect = test_support::effectPositionJump, .parameter = position}; }
Cell loopStart() { return {.effect = test_support::effectExtended, .parameter = test_support::extendedPatternLoop}; }
Cell loopBack(int times) {
  return {.effect = test_support::effectExtended, .parameter = test_support::extendedPatternLoop + times};
}
// ProTracker writes the row of a pattern break as two decimal digits.
Cell breakToRow(int row) { return {.effect = test_support::effectPatternBreak, .parameter = row / 10 * 16 + row % 10}; }

// Sixteen rows at six ticks a row, about two seconds; the last row breaks to the next position.
Pattern plainPattern() {
  return test_support::shortSong(
             {.sampleCount = 1, .positionCount = 1, .rowsPerPosition = positionRows, .ticksPerRow = 6})
      .patterns.front();
}

ModuleSpec songWith(const std::string& name, const std::vector<int>& orders, const std::vector<Effect>& effects) {
  ModuleSpec song = test_support::shortSong({.songName = name, .sampleCount = 1});
  const int patterns =
      1 + std::max(*std::max_element(orders.begin(), orders.end()),
                   effects.empty()
                       ? 0
                       : std::max_element(effects.begin(), effects.end(), [](const Effect& a, const Effect& b) {
                           return a.pattern < b.pattern;
                         })->pattern);
  song.patterns.assign(static_cast<std::size_t>(patterns), plainPattern());
  for (const Effect& effect : effects) {
    song.patterns[static_cast<std::size_t>(effect.pattern)]
        .rows[static_cast<std::size_t>(effect.row)][static_cast<std::size_t>(effect.channel)] = effect.cell;
  }
  song.orders = orders;
  return song;
}

std::string playingSongName() {
  return PlayerState.module && PlayerState.module->songname ? PlayerState.module->songname : "";
}

// ProTracker's restart byte follows the song name, 31 sample headers and the
// song length; the writer stores 127 there, which names no restart position.
constexpr std::size_t restartByteOffset = 20 + 31 * 30 + 1;
constexpr std::uint8_t noRestart = 127;

class SongEndFixture : public PlayerFixture {
 protected:
  ~SongEndFixture() override { PlaybackSettings.repeat = false; }

  // The song, then a short one that follows it in the play list; the song is selected.
  void addSongAndFollower(CMainDlg& dialog, const ModuleSpec& song, std::uint8_t restartByte = noRestart) {
    std::vector<std::uint8_t> bytes = test_support::protrackerFile(song);
    bytes[restartByteOffset] = restartByte;
    addFile(dialog, writeModule("song.mod", bytes));
    addFile(dialog, writeSong("follower.mod", {.songName = "Follower"}));
    dialog.m_list.SetCurSel(0);
  }

  // Plays tick by tick while the song is on, at most `ticks` of them, noting each
  // position the slider shows: the positions the song played, in order.
  std::vector<int> playWhileOn(CMainDlg& dialog, int ticks) {
    std::vector<int> positions = {dialog.m_positionSlider.GetPos()};
    for (int tick = 0; tick < ticks && Player_Active(); ++tick) {
      playOnePeriod();
      const int position = dialog.m_positionSlider.GetPos();
      if (position < PlayerState.module->numpos && positions.back() != position) {
        positions.push_back(position);
      }
    }
    return positions;
  }

  // With the song ended, the next tick moves the play list on.
  void expectTheFollowerNext(CMainDlg& dialog) {
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), PlayerState.module->numpos) << "the slider stands at the end";
    playOnePeriod();
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(playingSongName(), "Follower");
    EXPECT_TRUE(Player_Active());
  }
};

struct EndCase {
  const char* name;
  ModuleSpec song;
  std::vector<int> positionsPlayed;  // until the song ends
  bool loopsWithRepeat;              // with --repeat the library plays it on for ever
  std::uint8_t restartByte = noRestart;
};

void PrintTo(const EndCase& endCase, std::ostream* out) { *out << endCase.name; }

class SongEnd : public SongEndFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SongEnd, EndsAfterThePositionsItPlaysOnceAndTheListMovesOn) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addSongAndFollower(dialog, GetParam().song, GetParam().restartByte);
    dialog.PlaySelected();
    ASSERT_TRUE(Player_Active());

    EXPECT_EQ(playWhileOn(dialog, tickLimit), GetParam().positionsPlayed);
    ASSERT_FALSE(Player_Active()) << "still playing after " << tickLimit << " s";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    expectTheFollowerNext(dialog);
  });
}

TEST_P(SongEnd, WithRepeatPlaysAsTheLibraryPlaysIt) {
  PlaybackSettings.repeat = true;
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addSongAndFollower(dialog, GetParam().song, GetParam().restartByte);
    dialog.PlaySelected();

    const std::vector<int> positions = playWhileOn(dialog, tickLimit);
    if (GetParam().loopsWithRepeat) {
      EXPECT_TRUE(Player_Active()) << "ended after " << positions.size() << " positions";
      playOnePeriod();
      EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "the list moved on";
      EXPECT_EQ(playingSongName(), GetParam().song.songName);
    } else {
      EXPECT_EQ(positions, GetParam().positionsPlayed);
      EXPECT_FALSE(Player_Active());
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    WriterSongs, SongEnd,
    ::testing::Values(
        EndCase{"simply_ends", songWith("Simple", {0, 0, 0}, {}), {0, 1, 2}, false},
        EndCase{"jumps_back", songWith("Back", {0, 0, 1}, {{1, lastRow, jumpTo(0)}}), {0, 1, 2}, true},
        EndCase{"jumps_back_to_its_own_position",
                songWith("Itself", {0, 0, 1}, {{1, lastRow, jumpTo(2)}}),
                {0, 1, 2},
                true},
        EndCase{"restart_position_past_the_last_order", songWith("Restart", {0, 0, 0}, {}), {0, 1, 2}, false, 5},
        EndCase{"jumps_forward", songWith("Forward", {0, 1, 0, 0}, {{1, lastRow, jumpTo(3)}}), {0, 1, 3}, false},
        // Row 4 of position 1 goes on at row 8 of the same position, which has not played yet.
        EndCase{"jumps_forward_inside_its_position",
                songWith("Ahead", {0, 1, 0}, {{1, 4, jumpTo(1)}, {1, 4, breakToRow(8), 1}}),
                {0, 1, 2},
                false},
        EndCase{"loops_a_pattern_inside_its_position",
                songWith("Pattern loop", {0, 1, 0}, {{1, 2, loopStart()}, {1, 6, loopBack(2)}}),
                {0, 1, 2},
                false},
        // Position 0 jumps to 2, 3 jumps back to 1, which has not played: it plays, and 2 after it again ends it.
        EndCase{"jumps_back_to_a_position_not_played_yet",
                songWith("Unplayed", {1, 0, 0, 2}, {{1, lastRow, jumpTo(2)}, {2, lastRow, jumpTo(1)}}),
                {0, 2, 3, 1},
                true}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

using SongEndWithWrap = SongEndFixture;

// The library's own wrap, which no module of this library's loaders asks for,
// takes a song round to its restart position at its end.
TEST_F(SongEndWithWrap, ASongTheLibraryWrapsRoundEndsWhereItWouldStartAgain) {
  for (const bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "with --repeat" : "without --repeat");
    PlaybackSettings.repeat = repeat;
    runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
      addSongAndFollower(dialog, songWith("Wrapped", {0, 0, 0}, {}));
      dialog.PlaySelected();
      PlayerState.module->wrap = 1;

      const std::vector<int> positions = playWhileOn(dialog, tickLimit);
      if (repeat) {
        EXPECT_TRUE(Player_Active()) << "ended after " << positions.size() << " positions";
        EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
      } else {
        EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
        ASSERT_FALSE(Player_Active());
        expectTheFollowerNext(dialog);
      }
    });
    shutDownLibrary();
  }
}

// The user moves the slider at `movedAt` to `movedTo`: the song is judged from there on.
struct SeekCase {
  const char* name;
  int movedAt;
  int movedTo;
  std::vector<int> positionsAfterTheMove;  // until the song ends
};

void PrintTo(const SeekCase& seekCase, std::ostream* out) { *out << seekCase.name; }

class SongEndAfterASeek : public SongEndFixture, public ::testing::WithParamInterface<SeekCase> {};

// Four positions; the last jumps back to the first.
TEST_P(SongEndAfterASeek, CountsFromThePositionTheUserChose) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addSongAndFollower(dialog, songWith("Moved", {0, 0, 0, 1}, {{1, lastRow, jumpTo(0)}}));
    dialog.PlaySelected();
    int ticks = 0;
    while (PlayerState.module->sngpos < GetParam().movedAt && ticks++ < tickLimit) playOnePeriod();
    ASSERT_EQ(PlayerState.module->sngpos, GetParam().movedAt);

    window.moveTrackBar(resource::positionSlider, GetParam().movedTo);
    EXPECT_EQ(playWhileOn(dialog, tickLimit), GetParam().positionsAfterTheMove);
    ASSERT_FALSE(Player_Active());
    expectTheFollowerNext(dialog);
  });
}

INSTANTIATE_TEST_SUITE_P(Slider, SongEndAfterASeek,
                         ::testing::Values(SeekCase{"back_is_no_loop", 2, 0, {0, 1, 2, 3}},
                                           SeekCase{"forward_starts_the_count_there", 1, 3, {3, 0, 1, 2}}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

}  // namespace
}  // namespace player_test

// Songs end when they would start over: through the real playback owner, the real
// module library and the scripted device, with small songs of the module
// writer, in each of its formats, whose positions each last about two seconds,
// so that each position is shown on the slider as the song mixes.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/resource_ids.h"
#include "player/seek_target.h"
#include "settings/buffer_settings.h"
#include "settings/playback_settings.h"
#include "support/fake_song_timings.h"
#include "support/playback_events.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using platform::HeadlessDialog;
using test_support::Cell;
using test_support::ModuleSpec;
using test_support::Pattern;
using test_support::PlaybackEvents;

constexpr int positionRows = 16;
constexpr int lastRow = positionRows - 1;  // where the plain pattern breaks to the next position

// Far more ticks than any of these songs lasts; a song still on after them plays on for ever.
constexpr int tickLimit = 60;

// An effect put into one row of one pattern; the plain pattern leaves channel 2 free, channel 1 after row 0
// and channel 3 before its last row.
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
  int highestPattern = *std::max_element(orders.begin(), orders.end());
  for (const Effect& effect : effects) highestPattern = std::max(highestPattern, effect.pattern);
  song.patterns.assign(static_cast<std::size_t>(highestPattern + 1), plainPattern());
  for (const Effect& effect : effects) {
    song.patterns[static_cast<std::size_t>(effect.pattern)]
        .rows[static_cast<std::size_t>(effect.row)][static_cast<std::size_t>(effect.channel)] = effect.cell;
  }
  song.orders = orders;
  return song;
}

struct Format {
  const char* name;
  const char* extension;
  std::vector<std::uint8_t> (*write)(const ModuleSpec&);
};

const Format protracker{"mod", ".mod", test_support::protrackerFile};
const Format screamTracker{"s3m", ".s3m", test_support::screamTrackerFile};
const Format fastTracker{"xm", ".xm", test_support::fastTrackerFile};
const Format impulseTracker{"it", ".it", test_support::impulseTrackerFile};

std::string playingSongName(const CMainDlg& dialog) {
  const MODULE* module = dialog.m_playback->module();
  return module && module->songname ? module->songname : "";
}

class SongEndFixture : public PlayerFixture {
 protected:
  ~SongEndFixture() override { PlaybackSettings.repeat = false; }

  // The song, then a short one that follows it in the play list; the song is selected.
  void addSongAndFollower(CMainDlg& dialog, const ModuleSpec& song, const Format& format = protracker) {
    addFile(dialog, writeModule(std::string("song") + format.extension, format.write(song)));
    addFile(dialog, writeSong("follower.mod", {.songName = "Follower"}));
    dialog.m_list.SetCurSel(0);
  }

  struct Played {
    std::vector<int> positions;  // each position the slider showed, in order
    int last = -1;               // the position shown last, the end's included
    bool ended = false;
  };

  // Plays period by period until the song that plays has ended, at most
  // `periods` of them, noting each position the slider is moved to for it.
  Played playUntilItEnds(CMainDlg& dialog, int periods) {
    const int positionCount = dialog.m_playback->module()->numpos;
    Played played{.positions = {dialog.m_positionSlider.GetPos()}};
    // The end is told after the window has handed over the follower.
    PlaybackEvents events(*dialog.m_playback, [&] {
      const PlaybackEvents::Event& event = events.events.back();
      if (event.kind == PlaybackEvents::Kind::SongEnded || event.kind == PlaybackEvents::Kind::SongStarted) {
        played.ended = true;
      }
      if (played.ended || event.kind != PlaybackEvents::Kind::PositionMoved) return;
      played.last = dialog.m_positionSlider.GetPos();
      if (played.last < positionCount && played.positions.back() != played.last) {
        played.positions.push_back(played.last);
      }
    });
    for (int period = 0; period < periods && !played.ended; ++period) playOnePeriod();
    return played;
  }

  // The song ended at its end, and the play list moved on behind it.
  void expectTheFollowerNext(CMainDlg& dialog, const Played& played, int positionCount) {
    EXPECT_EQ(played.last, positionCount) << "the slider did not reach the end";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(playingSongName(dialog), "Follower");
  }
};

struct EndCase {
  const char* name;
  ModuleSpec song;
  std::vector<int> positionsPlayed;  // until the song ends
  bool loopsWithRepeat;              // with --repeat the library plays it on for ever
};

void PrintTo(const EndCase& endCase, std::ostream* out) { *out << endCase.name; }
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class SongEnd : public SongEndFixture, public ::testing::WithParamInterface<std::tuple<EndCase, Format>> {
 protected:
  const EndCase& endCase() const { return std::get<0>(GetParam()); }
  void addTheSong(CMainDlg& dialog) { addSongAndFollower(dialog, endCase().song, std::get<1>(GetParam())); }
};

TEST_P(SongEnd, EndsAfterThePositionsItPlaysOnceAndTheListMovesOn) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addTheSong(dialog);
    dialog.PlaySelected();
    ASSERT_TRUE(Player_Active());
    const int positionCount = dialog.m_playback->module()->numpos;

    const Played played = playUntilItEnds(dialog, tickLimit);
    EXPECT_EQ(played.positions, endCase().positionsPlayed);
    ASSERT_TRUE(played.ended) << "still playing after " << tickLimit << " periods";
    expectTheFollowerNext(dialog, played, positionCount);
  });
}

TEST_P(SongEnd, WithRepeatPlaysAsTheLibraryPlaysIt) {
  PlaybackSettings.repeat = true;
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addTheSong(dialog);
    dialog.PlaySelected();

    const Played played = playUntilItEnds(dialog, tickLimit);
    if (endCase().loopsWithRepeat) {
      EXPECT_FALSE(played.ended) << "ended after " << played.positions.size() << " positions";
      EXPECT_TRUE(Player_Active());
      EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "the list moved on";
      EXPECT_EQ(playingSongName(dialog), endCase().song.songName);
    } else {
      EXPECT_EQ(played.positions, endCase().positionsPlayed);
      EXPECT_TRUE(played.ended);
    }
  });
}

// The same in every format of the module writer.
const std::vector<EndCase> endCases = {
    {"simply_ends", songWith("Simple", {0, 0, 0}, {}), {0, 1, 2}, false},
    {"jumps_back", songWith("Back", {0, 0, 1}, {{1, lastRow, jumpTo(0)}}), {0, 1, 2}, true},
    {"jumps_back_to_its_own_position", songWith("Itself", {0, 0, 1}, {{1, lastRow, jumpTo(2)}}), {0, 1, 2}, true},
    {"jumps_forward", songWith("Forward", {0, 1, 0, 0}, {{1, lastRow, jumpTo(3)}}), {0, 1, 3}, false},
    // Row 4 of position 1 goes on at row 8 of the same position, which has not played yet.
    {"jumps_forward_inside_its_position",
     songWith("Ahead", {0, 1, 0}, {{1, 4, jumpTo(1)}, {1, 4, breakToRow(8), 3}}),
     {0, 1, 2},
     false},
    {"loops_a_pattern_inside_its_position",
     songWith("Pattern loop", {0, 1, 0}, {{1, 2, loopStart()}, {1, 6, loopBack(2)}}),
     {0, 1, 2},
     false},
    // Position 0 jumps to 2, 3 jumps back to 1, which has not played: it plays, and 2 after it again ends it.
    {"jumps_back_to_a_position_not_played_yet",
     songWith("Unplayed", {1, 0, 0, 2}, {{1, lastRow, jumpTo(2)}, {2, lastRow, jumpTo(1)}}),
     {0, 2, 3, 1},
     true},
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<EndCase, Format>>& testParam) {
  return std::string(std::get<1>(testParam.param).name) + "_" + std::get<0>(testParam.param).name;
}

INSTANTIATE_TEST_SUITE_P(WriterSongs, SongEnd,
                         ::testing::Combine(::testing::ValuesIn(endCases),
                                            ::testing::Values(protracker, screamTracker, fastTracker, impulseTracker)),
                         caseName);

// Only XM files name a restart position, in the two bytes at 66 of their header.
// The library reads one inside the orders and takes 0 for one past the last, but
// plays a song once: either changes nothing, with or without --repeat.
struct RestartCase {
  const char* name;
  int written;
  int read;  // the library's reppos
};

void PrintTo(const RestartCase& restartCase, std::ostream* out) { *out << restartCase.name; }

class SongEndWithARestartPosition : public SongEndFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(SongEndWithARestartPosition, EndsAfterTheLastPosition) {
  std::vector<std::uint8_t> bytes = test_support::fastTrackerFile(songWith("Restart", {0, 0, 0}, {}));
  bytes.at(66) = static_cast<std::uint8_t>(GetParam().written);
  bytes.at(67) = 0;
  const std::string song = writeModule("restart.xm", bytes);
  for (const bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "with --repeat" : "without --repeat");
    PlaybackSettings.repeat = repeat;
    runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
      addFile(dialog, song);
      addFile(dialog, writeSong("follower.mod", {.songName = "Follower"}));
      dialog.m_list.SetCurSel(0);
      dialog.PlaySelected();
      ASSERT_EQ(dialog.m_playback->module()->reppos, GetParam().read);

      const Played played = playUntilItEnds(dialog, tickLimit);
      EXPECT_EQ(played.positions, (std::vector<int>{0, 1, 2}));
      ASSERT_TRUE(played.ended);
      expectTheFollowerNext(dialog, played, 3);
    });
    shutDownLibrary();
  }
}

INSTANTIATE_TEST_SUITE_P(Xm, SongEndWithARestartPosition,
                         ::testing::Values(RestartCase{"inside_the_orders", 1, 1},
                                           RestartCase{"past_the_last_order", 5, 0}),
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
      dialog.m_playback->module()->wrap = 1;

      const Played played = playUntilItEnds(dialog, tickLimit);
      if (repeat) {
        EXPECT_FALSE(played.ended) << "ended after " << played.positions.size() << " positions";
        EXPECT_TRUE(Player_Active());
        EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
      } else {
        EXPECT_EQ(played.positions, (std::vector<int>{0, 1, 2}));
        ASSERT_TRUE(played.ended);
        expectTheFollowerNext(dialog, played, 3);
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
    while (dialog.m_playback->module()->sngpos < GetParam().movedAt && ticks++ < tickLimit) playOnePeriod();
    ASSERT_EQ(dialog.m_playback->module()->sngpos, GetParam().movedAt);

    window.moveTrackBar(resource::positionSlider, GetParam().movedTo);
    const Played played = playUntilItEnds(dialog, tickLimit);
    EXPECT_EQ(played.positions, GetParam().positionsAfterTheMove);
    ASSERT_TRUE(played.ended);
    expectTheFollowerNext(dialog, played, 4);
  });
}

INSTANTIATE_TEST_SUITE_P(Slider, SongEndAfterASeek,
                         ::testing::Values(SeekCase{"back_to_the_start_is_no_loop", 2, 0, {0, 1, 2, 3}},
                                           // Position 0 played before 1: the jump back to it still ends the song.
                                           SeekCase{"back_keeps_what_played_before", 2, 1, {1, 2, 3}},
                                           // Positions 0 to 2 would have played before 3.
                                           SeekCase{"forward_ends_where_the_song_ends", 1, 3, {3}}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

// Positions of sixteen rows at six ticks of 20 ms (125 BPM).
constexpr std::int64_t positionUs = 16 * 6 * 20'000;

// A song moved to six seconds before its end, by the media controls or the slider.
struct TimedSeekCase {
  const char* name;
  void (*seek)(CMainDlg& dialog, HeadlessDialog& window, std::int64_t us, int position);
};

void PrintTo(const TimedSeekCase& seekCase, std::ostream* out) { *out << seekCase.name; }

class SongEndAfterATimedSeek : public SongEndFixture, public ::testing::WithParamInterface<TimedSeekCase> {};

// Six positions; the last jumps back to the second, which has played: the song
// ends after the last, at 11.52 s, however far into it the user moved it.
TEST_P(SongEndAfterATimedSeek, EndsAtTheSongsEnd) {
  const ModuleSpec song = songWith("Sought", {0, 0, 0, 0, 0, 1}, {{1, lastRow, jumpTo(1)}});
  const std::string path = writeModule("sought.mod", test_support::protrackerFile(song));
  SongTiming timing{.lengthUs = 6 * positionUs, .positionStartUs = {}};
  for (std::int64_t position = 0; position < 6; ++position) timing.positionStartUs.push_back(position * positionUs);
  test_support::FakeSongTimings timings;
  timings.makeKnown(path, timing);
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.m_songTimings = &timings;
    addFile(dialog, path);
    dialog.PlaySelected();
    playOnePeriod();
    const std::int64_t soughtUs = timing.lengthUs - 6'000'000;
    const auto target = seekTargetAt(timing, soughtUs);
    ASSERT_TRUE(target);
    GetParam().seek(dialog, window, soughtUs, target->position);

    Playback& playback = *dialog.m_playback;
    std::int64_t heardUs = 0;  // the song's time heard before the period that ends it
    Played played{.positions = {}};
    for (int period = 0; period < tickLimit && playback.playing(); ++period) {
      output.completeAll();
      heardUs = playback.playedUs();
      playOnePeriod();
      const int position = playback.module()->sngpos;
      if (position < 6 && (played.positions.empty() || played.positions.back() != position)) {
        played.positions.push_back(position);
      }
    }
    dialog.m_songTimings = nullptr;
    ASSERT_FALSE(playback.playing()) << "still playing after " << tickLimit << " periods";
    // The media controls' seek plays silently up to the time asked, as far as the next position here.
    ASSERT_FALSE(played.positions.empty());
    EXPECT_GE(played.positions.front(), target->position);
    EXPECT_TRUE(std::is_sorted(played.positions.begin(), played.positions.end()))
        << "went back to position " << played.positions.back();
    EXPECT_EQ(played.positions.back(), 5);
    const std::int64_t periodUs = std::int64_t{PlaybackTimerPeriod(BufferSettings)} * 1000;
    EXPECT_LE(heardUs, timing.lengthUs);
    EXPECT_GE(heardUs, timing.lengthUs - 2 * periodUs) << "ended early";
  });
}

INSTANTIATE_TEST_SUITE_P(
    Seeks, SongEndAfterATimedSeek,
    ::testing::Values(TimedSeekCase{"media_controls", [](CMainDlg& dialog, HeadlessDialog&, std::int64_t us,
                                                         int) { ASSERT_TRUE(dialog.SeekToTime(us)); }},
                      TimedSeekCase{"slider",
                                    [](CMainDlg&, HeadlessDialog& window, std::int64_t, int position) {
                                      window.moveTrackBar(resource::positionSlider, position);
                                    }}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Position 0 jumps to 2, 3 jumps back to 1, which has not played yet, and 2
// after it again ends the song: its positions start at 0, 5.76, 1.92 and 3.84 s.
TEST_P(SongEndAfterATimedSeek, PlaysWhatTheSongPlaysAfterThePositionWhenItsPositionsGoOutOfOrder) {
  const ModuleSpec song = songWith("Unplayed", {1, 0, 0, 2}, {{1, lastRow, jumpTo(2)}, {2, lastRow, jumpTo(1)}});
  const std::string path = writeModule("unplayed.mod", test_support::protrackerFile(song));
  const SongTiming timing{.lengthUs = 4 * positionUs,
                          .positionStartUs = {0, 3 * positionUs, positionUs, 2 * positionUs}};
  test_support::FakeSongTimings timings;
  timings.makeKnown(path, timing);
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.m_songTimings = &timings;
    addFile(dialog, path);
    dialog.PlaySelected();
    playOnePeriod();
    GetParam().seek(dialog, window, 2 * positionUs + 10'000, 3);

    const Played played = playUntilItEnds(dialog, tickLimit);
    dialog.m_songTimings = nullptr;
    ASSERT_TRUE(played.ended) << "still playing after " << tickLimit << " periods";
    EXPECT_EQ(played.positions, (std::vector<int>{3, 1}));
  });
}

using SongEndOfADamagedSong = SongEndFixture;

// A damaged file can give a pattern no rows, which the library would count
// rows in for ever: the song goes on past it and ends.
TEST_F(SongEndOfADamagedSong, APatternWithNoRowsIsPassedOver) {
  std::vector<std::uint8_t> bytes = test_support::impulseTrackerFile(songWith("Rowless", {0, 1, 0}, {}));
  // The pattern offsets follow the header's 192 bytes, the orders and the instrument and sample offsets.
  const auto word = [&bytes](std::size_t at) { return std::size_t{bytes.at(at)} | std::size_t{bytes.at(at + 1)} << 8; };
  const std::size_t offsets = 192 + word(32) + 4 * (word(34) + word(36));
  const std::size_t second = word(offsets + 4) | word(offsets + 6) << 16;
  bytes.at(second + 2) = 0;  // its row count
  bytes.at(second + 3) = 0;
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addFile(dialog, writeModule("rowless.it", bytes));
    addFile(dialog, writeSong("follower.mod", {.songName = "Follower"}));
    dialog.m_list.SetCurSel(0);
    dialog.PlaySelected();
    ASSERT_EQ(dialog.m_playback->module()->pattrows[1], 0);

    const Played played = playUntilItEnds(dialog, tickLimit);
    ASSERT_TRUE(played.ended) << "still playing after " << tickLimit << " periods";
    EXPECT_EQ(played.positions, (std::vector<int>{0, 1, 2}));
    expectTheFollowerNext(dialog, played, 3);
  });
}

}  // namespace
}  // namespace player_test

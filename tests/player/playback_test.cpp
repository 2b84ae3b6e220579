#include "player/playback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mikmod.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <tuple>
#include <vector>

#include "app/resource_ids.h"
#include "player/module_screening.h"
#include "player/player_state.h"
#include "settings/buffer_settings.h"
#include "support/crafted_modules.h"
#include "support/playback_events.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using platform::HeadlessDialog;
using platform::WaveCall;
using test_support::PlaybackEvents;
using test_support::ShortSong;

// 40 positions of 4 rows at speed 6: about half a second each, 19 s in all.
ShortSong longSong(const std::string& name) {
  return {.songName = name, .sampleCount = 2, .positionCount = 40, .rowsPerPosition = 4, .ticksPerRow = 6};
}

ShortSong quickSong(const std::string& name) { return {.songName = name}; }

std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string playingSongName(const CMainDlg& dialog) {
  const MODULE* module = dialog.m_playback->module();
  return module && module->songname ? module->songname : "";
}

class PlaybackTest : public PlayerFixture {
 protected:
  // Adds the two songs and plays one: the entry `selected`, or without it the
  // entry the adding leaves selected, the second.
  void addTwoSongsAndPlay(CMainDlg& dialog, const std::string& first, const std::string& second,
                          std::optional<int> selected = std::nullopt) {
    addFile(dialog, first);
    addFile(dialog, second);
    if (selected) dialog.m_list.SetCurSel(*selected);
    dialog.PlaySelected();
  }
};

// Mixing period and device buffer length that a play sets up from the buffer settings.
struct BufferCase {
  std::int32_t bufferMs;
  std::int32_t refillPercent;
  std::uint32_t bufferLengthMs;
  unsigned periodMs;
};

void PrintTo(const BufferCase& settings, std::ostream* out) {
  *out << settings.bufferMs << " ms, " << settings.refillPercent << " %";
}

class PlaybackArithmetic : public PlayerFixture, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(PlaybackArithmetic, BufferLengthIsAQuarterAndThePeriodTheRefillShare) {
  const BufferCase& settings = GetParam();
  const std::string song = writeSong("song.mod", longSong("Arithmetic"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addFile(dialog, song);
    BufferSettings.bufferMs = settings.bufferMs;
    BufferSettings.refillPercent = settings.refillPercent;
    output.clearCalls();

    dialog.PlaySelected();

    EXPECT_EQ(dialog.m_playback->mixingPeriod(), settings.periodMs);
    const auto prepares = output.callsOf(WaveCall::PrepareHeader);
    ASSERT_EQ(prepares.size(), 5u);
    const std::uint32_t bytesPerMillisecond4 = 44100 * 4;  // 16-bit stereo frames at 44100 Hz
    for (const auto& prepare : prepares) {
      EXPECT_EQ(prepare.bufferLength, bytesPerMillisecond4 * settings.bufferLengthMs / 1000);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Settings, PlaybackArithmetic,
                         ::testing::Values(BufferCase{800, 75, 200, 600}, BufferCase{850, 33, 212, 280},
                                           BufferCase{500, 20, 125, 100}, BufferCase{3000, 95, 750, 2850}));

TEST_F(PlaybackTest, StartingTheWindowSetsTheDefaultsAndStartsTheLibraryWithNothingMixing) {
  BufferSettings = {1234, 42};
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    EXPECT_EQ(BufferSettings.bufferMs, 800);
    EXPECT_EQ(BufferSettings.refillPercent, 75);
    ASSERT_NE(dialog.m_playback, nullptr);
    EXPECT_EQ(deviceOpens(), 1u) << "the library plays through the program's driver";
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    EXPECT_EQ(dialog.m_playback->module(), nullptr);
  });
}

// A device whose pull changes is opened anew, and a sound server takes 50 to
// 200 ms for that: the window's start and the first song open it alike.
TEST_F(PlaybackTest, TheWindowsStartAndItsFirstSongOpenTheDeviceWithOnePull) {
  const std::string song = writeSong("song.mod", quickSong("First"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addFile(dialog, song);
    dialog.PlaySelected();
    const auto opens = output.callsOf(WaveCall::Open);
    ASSERT_EQ(opens.size(), 2u);
    for (const auto& open : opens) {
      EXPECT_EQ(open.pullFrames, 4096u) << "within half of the default settings' slack of 200 ms";
    }
  });
}

TEST_F(PlaybackTest, PlayWithoutASelectionDoesNothing) {
  const std::string song = writeSong("song.mod", quickSong("Unplayed"));
  for (const bool withEntries : {false, true}) {
    SCOPED_TRACE(withEntries ? "entries, none selected" : "empty list");
    runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
      if (withEntries) {
        addFile(dialog, song);
        addFile(dialog, song);
        dialog.m_list.SetCurSel(-1);
      }
      dialog.SetDlgItemText(resource::informationText, u"as it was");
      output.clearCalls();

      test_support::tapCell(dialog, window, StripCell::Play);
      windows.advance(5000);

      EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
      EXPECT_EQ(informationText(window), u"as it was");
      EXPECT_TRUE(output.calls().empty()) << "the library was restarted";
      EXPECT_FALSE(Player_Active());
    });
  }
}

TEST_F(PlaybackTest, PlayShowsTheModuleAndStartsMixing) {
  const std::string song =
      writeModule("intro.s3m", test_support::screamTrackerFile(test_support::shortSong(
                                   {.songName = "Intro", .sampleCount = 12, .positionCount = 7, .ticksPerRow = 6})));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, song);

    test_support::tapCell(dialog, window, StripCell::Play);

    EXPECT_EQ(informationText(window), u"Module name: Intro\nNumber of samples: 12");
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMin(), 0);
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 7);
    EXPECT_EQ(dialog.m_positionSlider.GetPageSize(), 10);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 600u);
    EXPECT_EQ(output.countOf(WaveCall::Write), 5u) << "the play fills the device's buffers at once";
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(dialog.m_playback->fileName(), song);
  });
}

TEST_F(PlaybackTest, AModuleWithoutANameShowsAnEmptyName) {
  const std::string song = writeSong("nameless.mod", {.songName = ""});
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, song);
    dialog.PlaySelected();
    // Every ProTracker file has 31 sample slots.
    EXPECT_EQ(informationText(window), u"Module name: \nNumber of samples: 31");
  });
}

TEST_F(PlaybackTest, SongNameBytesShowAsWindows1252) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.ShowModule({.loaded = true, .name = "Caf\xe9 \x80", .positions = 9, .samples = 3});

    EXPECT_EQ(informationText(window), u"Module name: Caf\u00e9 \u20ac\nNumber of samples: 3");
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 9);
  });
}

TEST_F(PlaybackTest, FilesNamedOutsideAsciiPlay) {
  const std::string subfolder = "M\u00fasica \u65e5\u672c";
  std::filesystem::create_directory(folder.path() / test_support::utf8Path(subfolder));
  // The low bytes of U+0141 and U+0100 would name "A" and end the name.
  const std::vector<std::string> names = {"caf\u00e9.mod", "\u0141\u00f3d\u017a.mod", "\u65e5\u672c.mod", "\u0100.mod"};
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    paths.push_back(writeSong(subfolder + "/" + name, longSong("Song " + std::to_string(paths.size()))));
  }
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const std::string& path : paths) addFile(dialog, path);
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
      SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
      dialog.m_list.SetCurSel(i);
      dialog.PlaySelected();
      EXPECT_TRUE(Player_Active());
      EXPECT_EQ(informationText(window), informationFor(u16("Song " + std::to_string(i)), 31));
    }
  });
}

TEST_F(PlaybackTest, EachPeriodMovesTheSliderWithTheSong) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addFile(dialog, song);
    dialog.PlaySelected();
    int last = 0;
    for (int period = 0; period < 6; ++period) {
      playOnePeriod();
      const int position = dialog.m_positionSlider.GetPos();
      EXPECT_EQ(position, dialog.m_playback->module()->sngpos);
      EXPECT_GE(position, last);
      last = position;
    }
    // Each period mixes about a second: two positions of this song.
    EXPECT_GE(last, 8);
    EXPECT_LT(last, 40);
    EXPECT_TRUE(Player_Active());
  });
}

TEST_F(PlaybackTest, TheEndOfASongPlaysTheFollowingEntryBehindItsLastSound) {
  const std::string first = writeSong("first.mod", quickSong("First"));
  const std::string second = writeSong("second.mod", longSong("Second"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addTwoSongsAndPlay(dialog, first, second, 0);  // the whole song is mixed at once
    EXPECT_FALSE(Player_Active());
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "the advance came inside the play";
    const std::size_t opens = deviceOpens();
    const std::size_t resets = output.countOf(WaveCall::Reset);

    windows.advance(0);  // the window thread's loop hears of the end
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(deviceOpens(), opens) << "the library was restarted between the songs";
    EXPECT_EQ(output.countOf(WaveCall::Reset), resets) << "the end of the first song was cut";
    EXPECT_EQ(playingSongName(dialog), "Second");
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Second", 31));
  });
}

TEST_F(PlaybackTest, AfterTheLastEntryNothingPlaysUntilPlayStartsItAgain) {
  const std::string first = writeSong("first.mod", quickSong("First"));
  const std::string last = writeSong("last.mod", quickSong("Last"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addTwoSongsAndPlay(dialog, first, last);
    for (int period = 0; period < 5; ++period) playOnePeriod();
    const std::size_t opens = deviceOpens();
    for (int period = 0; period < 5; ++period) playOnePeriod();

    EXPECT_EQ(deviceOpens(), opens) << "something played after the last entry";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_FALSE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Last", 31));

    const std::size_t writes = output.countOf(WaveCall::Write);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_EQ(deviceOpens(), opens + 1);
    EXPECT_GT(output.countOf(WaveCall::Write), writes) << "the song was not mixed";
    EXPECT_EQ(playingSongName(dialog), "Last");
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
  });
}

TEST_F(PlaybackTest, TheAdvanceGoesByTheSelectionNotByTheSongPlaying) {
  const std::string x = writeSong("x.mod", quickSong("X"));
  const std::string y = writeSong("y.mod", quickSong("Y"));
  const std::string z = writeSong("z.mod", quickSong("Z"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, x);
    addFile(dialog, y);
    addFile(dialog, z);
    dialog.m_list.SetCurSel(1);
    dialog.PlaySelected();
    dialog.RemoveSelected();  // Z, now the last entry, takes the selection
    ASSERT_EQ(dialog.m_list.GetCurSel(), 1);
    const std::size_t opens = deviceOpens();

    for (int period = 0; period < 4; ++period) playOnePeriod();

    EXPECT_EQ(deviceOpens(), opens) << "Z was played";
    EXPECT_EQ(informationText(window), informationFor(u"Y", 31));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
  });
}

TEST_F(PlaybackTest, WithNoSelectionTheAdvanceStartsAtTheFirstEntry) {
  const std::string first = writeSong("first.mod", longSong("First"));
  const std::string second = writeSong("second.mod", quickSong("Second"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addTwoSongsAndPlay(dialog, first, second);  // the second
    dialog.m_list.SetCurSel(-1);
    playOnePeriod();
    playOnePeriod();
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    EXPECT_EQ(playingSongName(dialog), "First");
  });
}

TEST_F(PlaybackTest, MovingTheSliderSeeksAtTheNextPeriod) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, song);
    dialog.PlaySelected();
    playOnePeriod();
    ASSERT_LT(dialog.m_positionSlider.GetPos(), 5);

    window.moveTrackBar(resource::positionSlider, 30);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 30);
    EXPECT_LT(dialog.m_playback->module()->sngpos, 5) << "the song moved before the next period";
    playOnePeriod();

    EXPECT_GE(dialog.m_playback->module()->sngpos, 30);
    EXPECT_LE(dialog.m_playback->module()->sngpos, 33);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), dialog.m_playback->module()->sngpos);
    const int afterSeek = dialog.m_playback->module()->sngpos;
    playOnePeriod();
    EXPECT_GT(dialog.m_playback->module()->sngpos, afterSeek) << "the song goes on from there";
    EXPECT_TRUE(Player_Active());
  });
}

TEST_F(PlaybackTest, MovingTheSliderToItsRightEndEndsTheSongAndTheListMovesOn) {
  const std::string first = writeSong("first.mod", longSong("First"));
  const std::string second = writeSong("second.mod", longSong("Second"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addTwoSongsAndPlay(dialog, first, second, 0);
    playOnePeriod();

    window.moveTrackBar(resource::positionSlider, 40);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    PlaybackEvents events(*dialog.m_playback);
    playOnePeriod();
    EXPECT_EQ(events.count(PlaybackEvents::Kind::SongEnded), 1u);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(playingSongName(dialog), "Second");
    EXPECT_TRUE(Player_Active());
  });
}

TEST_F(PlaybackTest, PauseThenPlayStartsTheSelectedEntryFromItsStart) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, song);
    dialog.PlaySelected();
    for (int period = 0; period < 3; ++period) playOnePeriod();
    const int pausedAt = dialog.m_playback->module()->sngpos;
    ASSERT_GT(pausedAt, 0);

    test_support::tapCell(dialog, window, StripCell::Pause);
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    EXPECT_FALSE(Player_Active());
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    ASSERT_NE(dialog.m_playback->module(), nullptr);
    EXPECT_EQ(playingSongName(dialog), "Long") << "the file is loaded again, unstarted";
    const std::size_t writes = output.countOf(WaveCall::Write);
    windows.advance(5000);
    EXPECT_EQ(output.countOf(WaveCall::Write), writes) << "sound was mixed while paused";

    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    playOnePeriod();
    EXPECT_LT(dialog.m_playback->module()->sngpos, pausedAt) << "playback resumed where it was paused";
  });
}

TEST_F(PlaybackTest, PauseAfterSelectingAnotherEntryReloadsTheFileLastPlayed) {
  const std::string played = writeSong("played.mod", longSong("Played"));
  const std::string other = writeModule(
      "other.s3m", test_support::screamTrackerFile(test_support::shortSong({.songName = "Other", .positionCount = 5})));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addTwoSongsAndPlay(dialog, played, other, 0);
    playOnePeriod();
    playOnePeriod();
    window.tapListEntry(resource::playList, 1);

    test_support::tapCell(dialog, window, StripCell::Pause);

    EXPECT_EQ(playingSongName(dialog), "Played");
    EXPECT_FALSE(Player_Active());
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 40);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(informationText(window), informationFor(u"Played", 31));
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
  });
}

TEST_F(PlaybackTest, PauseAfterARefusedFileTellsTheRefusalOnlyOnce) {
  const test_support::CraftedModule crafted = test_support::craftedModuleOfAnUnfixedFault();
  const std::string refused = writeModule("refused" + crafted.extension, crafted.crafted);
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, refused);
    ::testing::internal::CaptureStderr();
    dialog.PlaySelected();
    test_support::tapCell(dialog, window, StripCell::Pause);
    test_support::tapCell(dialog, window, StripCell::Pause);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "loomtune: not playing " + refused + ": " + moduleRefusal(crafted.crafted) + "\n");
    EXPECT_EQ(dialog.m_playback->module(), nullptr) << "a refused file is refused again when paused";
  });
}

TEST_F(PlaybackTest, PauseBeforeAnythingPlayedRestartsTheLibraryWithNoModule) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    const std::size_t opens = deviceOpens();
    test_support::tapCell(dialog, window, StripCell::Pause);
    EXPECT_EQ(deviceOpens(), opens + 1);
    EXPECT_EQ(dialog.m_playback->module(), nullptr);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    windows.advance(5000);
    EXPECT_FALSE(Player_Active());
  });
}

TEST_F(PlaybackTest, PreviousAndNextStepTheSelectionAndPlay) {
  std::vector<std::string> songs;
  for (const char* name : {"Zero", "One", "Two"})
    songs.push_back(writeSong(std::string(name) + ".mod", longSong(name)));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const std::string& song : songs) addFile(dialog, song);
    dialog.m_list.SetCurSel(1);

    test_support::tapCell(dialog, window, StripCell::FastForward);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 2);
    EXPECT_EQ(playingSongName(dialog), "Two");

    test_support::tapCell(dialog, window, StripCell::Rewind);
    test_support::tapCell(dialog, window, StripCell::Rewind);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    EXPECT_EQ(playingSongName(dialog), "Zero");
    EXPECT_TRUE(Player_Active());
  });
}

struct NoNeighbourCase {
  const char* label;
  int selection;  // -1: none
  StripCell cell;
};

void PrintTo(const NoNeighbourCase& command, std::ostream* out) { *out << command.label; }

class NoNeighbour : public PlayerFixture, public ::testing::WithParamInterface<NoNeighbourCase> {};

TEST_P(NoNeighbour, ChangesNothingAndThePlayingModuleGoesOn) {
  std::vector<std::string> songs;
  for (const char* name : {"Zero", "One", "Two"})
    songs.push_back(writeSong(std::string(name) + ".mod", longSong(name)));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const std::string& song : songs) addFile(dialog, song);
    dialog.m_list.SetCurSel(GetParam().selection < 0 ? 1 : GetParam().selection);
    dialog.PlaySelected();
    playOnePeriod();
    dialog.m_list.SetCurSel(GetParam().selection);
    MODULE* playing = dialog.m_playback->module();
    const int position = playing->sngpos;
    const std::size_t opens = deviceOpens();

    test_support::tapCell(dialog, window, GetParam().cell);

    EXPECT_EQ(dialog.m_list.GetCurSel(), GetParam().selection);
    EXPECT_EQ(deviceOpens(), opens);
    EXPECT_EQ(dialog.m_playback->module(), playing);
    EXPECT_TRUE(Player_Active());
    playOnePeriod();
    EXPECT_GT(playing->sngpos, position);
  });
}

INSTANTIATE_TEST_SUITE_P(Commands, NoNeighbour,
                         ::testing::Values(NoNeighbourCase{"PreviousAtTheFirst", 0, StripCell::Rewind},
                                           NoNeighbourCase{"NextAtTheLast", 2, StripCell::FastForward},
                                           NoNeighbourCase{"PreviousWithoutSelection", -1, StripCell::Rewind},
                                           NoNeighbourCase{"NextWithoutSelection", -1, StripCell::FastForward}),
                         [](const auto& testParam) { return std::string(testParam.param.label); });

TEST_F(PlaybackTest, EditingThePlayListNeitherStopsNorRestartsTheSong) {
  const std::string playing = writeSong("playing.mod", longSong("Playing"));
  const std::string other = writeSong("other.mod", longSong("Other"));
  const std::string list = (folder.path() / "list.mpl").string();
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addTwoSongsAndPlay(dialog, other, playing);
    playOnePeriod();
    MODULE* module = dialog.m_playback->module();
    const std::size_t opens = deviceOpens();

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"add", [&] { addFile(dialog, other); }},
        {"move up", [&] { dialog.MoveUp(); }},
        {"move down", [&] { dialog.MoveDown(); }},
        {"save",
         [&] {
           windows.answerNextFileDialog(list);
           dialog.SavePlayList();
         }},
        {"load",
         [&] {
           windows.answerNextFileDialog(list);
           dialog.LoadPlayList();
         }},
        {"remove",
         [&] {
           dialog.m_list.SetCurSel(1);
           dialog.RemoveSelected();
         }},
    };
    for (const auto& [label, edit] : edits) {
      SCOPED_TRACE(label);
      const int position = module->sngpos;
      edit();
      EXPECT_EQ(deviceOpens(), opens);
      EXPECT_EQ(dialog.m_playback->module(), module);
      EXPECT_TRUE(Player_Active());
      EXPECT_NE(dialog.m_playback->mixingPeriod(), 0u);
      playOnePeriod();
      EXPECT_GT(module->sngpos, position);
    }
    EXPECT_TRUE(windows.messages.empty());
  });
}

TEST_F(PlaybackTest, TheAdvancePassesOverAMissingFileAndOneOfNoKnownFormat) {
  const std::string first = writeSong("first.mod", quickSong("First"));
  const std::string missing = writeSong("missing.mod", quickSong("Missing"));
  const std::string garbage = writeModule("garbage.mod", std::vector<std::uint8_t>(3000, 0x5A));
  const std::string last = writeSong("last.mod", longSong("Last"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const std::string& path : {first, missing, garbage, last}) addFile(dialog, path);
    std::filesystem::remove(missing);
    dialog.m_list.SetCurSel(0);
    dialog.PlaySelected();
    // Each entry shows as it starts; one without a module shows none.
    std::vector<std::tuple<int, bool, std::u16string, int>> shown;
    PlaybackEvents events(*dialog.m_playback, [&] {
      if (events.events.back().kind != PlaybackEvents::Kind::SongStarted) return;
      shown.emplace_back(dialog.m_list.GetCurSel(), dialog.m_playback->module() != nullptr, informationText(window),
                         dialog.m_positionSlider.GetRangeMax());
    });
    playOnePeriod();

    const std::vector<std::tuple<int, bool, std::u16string, int>> expected = {
        {1, false, u"", 0}, {2, false, u"", 0}, {3, true, informationFor(u"Last", 31), 40}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 3);
    EXPECT_EQ(playingSongName(dialog), "Last");
    EXPECT_TRUE(Player_Active());
    EXPECT_TRUE(windows.messages.empty());
  });
}

}  // namespace
}  // namespace player_test

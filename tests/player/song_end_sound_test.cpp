// A song that ends by itself sounds the same, byte for byte, whether the watch
// for songs that start over sits in front of the library's player or the
// library plays alone (as with --repeat).
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/playback_settings.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using test_support::Cell;
using test_support::ModuleSpec;

// Longer than any of these songs, in ticks of one second of sound.
constexpr int tickLimit = 300;

// Songs of the module writer that move about without ever playing a position twice.
ModuleSpec writerSong(const std::string& kind) {
  ModuleSpec song = test_support::shortSong(
      {.songName = kind, .sampleCount = 2, .positionCount = 4, .rowsPerPosition = 16, .ticksPerRow = 3});
  song.patterns.push_back(song.patterns.front());
  std::vector<Cell>& row = song.patterns.back().rows[6];
  if (kind == "pattern loop") {
    song.patterns.back().rows[2][2] = {.effect = test_support::effectExtended,
                                       .parameter = test_support::extendedPatternLoop};
    row[2] = {.effect = test_support::effectExtended, .parameter = test_support::extendedPatternLoop + 3};
  } else if (kind == "jump forward") {
    row[2] = {.effect = test_support::effectPositionJump, .parameter = 3};
  } else if (kind == "jump past the end") {
    row[2] = {.effect = test_support::effectPositionJump, .parameter = 9};
  }
  song.orders = {0, 1, 0, 0};
  return song;
}

// The routine the library calls on each tick; no tick runs while it is asked.
MikMod_player_t currentPlayerRoutine() {
  const MikMod_player_t routine = MikMod_RegisterPlayer(nullptr);
  MikMod_RegisterPlayer(routine);
  return routine;
}

class SoundOfASongThatEnds : public PlayerFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  ~SoundOfASongThatEnds() override { PlaybackSettings.repeat = false; }

  std::string modulePath() {
    const std::string& name = GetParam();
    if (name.find('/') != std::string::npos) return name;
    return writeModule("song.mod", test_support::protrackerFile(writerSong(name)));
  }

  struct Rendering {
    std::vector<char> sound;
    bool ended = false;
  };

  // Every byte the device is given from play until the song has ended, or
  // for the ticks of the limit.
  Rendering render(const std::string& path, bool watched) {
    PlaybackSettings.repeat = !watched;
    Rendering rendering;
    std::vector<char>& sound = rendering.sound;
    runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
      playerRoutines.push_back(currentPlayerRoutine());
      addFile(dialog, path);
      output.clearCalls();
      dialog.PlaySelected();
      for (int tick = 0; tick < tickLimit && Player_Active(); ++tick) {
        playOnePeriod();
        // A buffer holds what was mixed into it until the next tick mixes it again.
        for (const platform::RecordedWaveCall& write : output.callsOf(platform::WaveCall::Write)) {
          sound.insert(sound.end(), write.header->data, write.header->data + write.bufferLength);
        }
        output.clearCalls();
      }
      rendering.ended = !Player_Active();
    });
    shutDownLibrary();
    return rendering;
  }

  std::vector<MikMod_player_t> playerRoutines;  // of each render
};

TEST_P(SoundOfASongThatEnds, IsTheSameWithTheWatchAsWithTheLibraryAlone) {
  const std::string path = modulePath();
  ASSERT_TRUE(std::filesystem::exists(path)) << "install tecnoballz-data and bomberclone-data";
  const Rendering aloneRendering = render(path, false);
  // The library's own reading of a real song says whether it ends: a later
  // version may play a jump of it back (area4-game.mod, in 3.3.16).
  if (!aloneRendering.ended && path == GetParam()) {
    GTEST_SKIP() << "the installed libmikmod plays this song on past " << tickLimit << " s by itself";
  }
  EXPECT_TRUE(aloneRendering.ended) << "alone: still playing after " << tickLimit << " s";
  const Rendering watchedRendering = render(path, true);
  EXPECT_TRUE(watchedRendering.ended) << "watched: still playing after " << tickLimit << " s";
  const std::vector<char>& alone = aloneRendering.sound;
  const std::vector<char>& watched = watchedRendering.sound;
  ASSERT_EQ(playerRoutines.size(), 2u);
  EXPECT_NE(playerRoutines[0], playerRoutines[1]) << "the watch was not in front of the library's player";
  ASSERT_GT(alone.size(), 44100u * 4) << "less than a second of sound";
  EXPECT_EQ(watched.size(), alone.size());
  EXPECT_TRUE(watched == alone) << "the sound differs";
}

INSTANTIATE_TEST_SUITE_P(Songs, SoundOfASongThatEnds,
                         ::testing::Values("plain", "pattern loop", "jump forward", "jump past the end",
                                           "/usr/share/games/tecnoballz/musics/high-score.mod",
                                           "/usr/share/games/tecnoballz/musics/area4-game.mod",
                                           "/usr/share/games/bomberclone/music/mario_is_a_weenie.xm"),
                         [](const auto& testParam) {
                           std::string name = std::filesystem::path(testParam.param).stem().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace player_test

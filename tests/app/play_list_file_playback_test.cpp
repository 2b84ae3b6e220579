/*
 * Checks how play list files and playback affect each other: saving and loading a list must not
 * disturb the song being played, and a damaged record must not start a different song. The tests
 * use real module files written to a temporary folder, and a recorded wave output whose call
 * counts show whether the device was reopened or reset.
 */
#include <gtest/gtest.h>
#include <mikmod.h>

#include <fstream>
#include <string>

#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/player_fixture.h"

namespace {

using platform::WaveCall;

using PlayListFilePlaybackTest = player_test::PlayerFixture;

// Loading and saving, each with its dialog open over several ticks, while a song plays.
TEST_F(PlayListFilePlaybackTest, SongPlaysOnThroughLoadAndSave) {
  // 40 positions of 4 rows at 6 ticks make 960 ticks, which keeps the song going through all the
  // dialogs.
  const std::string song =
      writeSong("song.mod", {.songName = "long", .positionCount = 40, .rowsPerPosition = 4, .ticksPerRow = 6});
  const std::string list = (folder.path() / "list.mpl").string();
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    addFile(dialog, song);
    dialog.PlaySelected();
    MODULE* const playing = dialog.m_playback->module();
    ASSERT_NE(playing, nullptr);
    // These counts are taken once the song plays, so any later open or reset would mean that
    // playback was interrupted.
    const auto opens = deviceOpens();
    const auto resets = output.countOf(WaveCall::Reset);
    output.completeAll();  // the device has played what the play queued: there is room to mix into
    const auto writes = output.countOf(WaveCall::Write);
    // Each file dialog stays open for three timer periods, which gives the playback timer time to
    // fire while it is up.
    windows.setModalDuration(3 * static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));

    // An unchanged module pointer together with unchanged device counts rules out a stop followed
    // by a quick restart of the same song.
    const auto stillPlaying = [&](const char* step) {
      SCOPED_TRACE(step);
      EXPECT_EQ(dialog.m_playback->module(), playing);
      EXPECT_TRUE(Player_Active());
      EXPECT_NE(dialog.m_playback->mixingPeriod(), 0u);
      EXPECT_EQ(deviceOpens(), opens);
      EXPECT_EQ(output.countOf(WaveCall::Reset), resets);
    };
    windows.answerNextFileDialog(list);
    dialog.SavePlayList();
    stillPlaying("saved");
    windows.answerNextFileDialog(std::nullopt);
    dialog.LoadPlayList();
    stillPlaying("load cancelled, list kept");
    EXPECT_EQ(dialog.m_list.GetCount(), 1);
    // Reads back the list saved above, so the playing song's entry is replaced while it plays.
    windows.answerNextFileDialog(list);
    dialog.LoadPlayList();
    stillPlaying("loaded");
    EXPECT_EQ(dialog.m_list.GetCount(), 1);
    EXPECT_GT(output.countOf(WaveCall::Write), writes) << "the mixing went on while the dialogs were open";
  });
  EXPECT_TRUE(windows.messages.empty());
}

// The bytes before a record's zero byte name a song that must not play in its place.
TEST_F(PlayListFilePlaybackTest, ARecordWithAZeroByteNeverPlaysAnotherFile) {
  const std::string song = writeSong("song.mod", {.songName = "prefix", .positionCount = 40});
  // The explicit length of 4 keeps the zero byte; without it the string would end before its first
  // character.
  const std::string path = song + std::string("\0.xm", 4);
  const std::string list = (folder.path() / "list.mpl").string();
  std::ofstream(list, std::ios::binary) << static_cast<char>(path.size()) << path;
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    windows.answerNextFileDialog(list);
    dialog.LoadPlayList();
    // The record is still kept as an entry. Only playing it fails, leaving no module loaded.
    ASSERT_EQ(dialog.m_list.GetCount(), 1);
    dialog.PlaySelected();
    EXPECT_EQ(dialog.m_playback->module(), nullptr);
    EXPECT_NE(std::string(dialog.m_playback->fileName()), song);
  });
}

}  // namespace

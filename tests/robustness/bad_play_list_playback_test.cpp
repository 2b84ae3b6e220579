// What a bad play list file gives is played like any other list: every entry
// that names no module is passed over in turn, and the player keeps working.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <string>
#include <vector>

#include "player/playback.h"
#include "robustness/play_list_corpus.h"
#include "robustness/scramble.h"
#include "support/playback_events.h"
#include "support/player_fixture.h"

namespace robustness {
namespace {

using platform::HeadlessDialog;
using player_test::informationFor;
using test_support::PlaybackEvents;

constexpr char16_t overCapacityMessage[] =
    u"A play list holds 50 entries: only the first 50 entries of the file were loaded.";

using BadPlayListPlayback = player_test::PlayerFixture;

TEST_F(BadPlayListPlayback, EveryEntryIsPassedOverAndAGoodListPlaysAfterwards) {
  const std::vector<PlayListFile> files = badPlayLists(seedFor("play lists"));
  const std::string song = writeSong("song.mod", {.songName = "Song", .positionCount = 20, .ticksPerRow = 6});
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const PlayListFile& file : files) {
      SCOPED_TRACE(file.name);
      const ExpectedLoad expected = expectedLoad(file.bytes, CMainDlg::playListCapacity);
      windows.messages.clear();
      windows.answerNextFileDialog(writeModule(file.name, file.bytes));
      test_support::tapCell(dialog, window, StripCell::Open);
      ASSERT_EQ(dialog.m_list.GetCount(), static_cast<int>(expected.characters.size()));
      EXPECT_EQ(windows.messages.size(), expected.overCapacity ? 1u : 0u);
      if (dialog.m_list.GetCount() == 0) continue;

      const std::size_t opens = deviceOpens();
      std::vector<int> started;
      PlaybackEvents events(*dialog.m_playback, [&] {
        if (events.events.back().kind != PlaybackEvents::Kind::SongStarted) return;
        const int entry = dialog.m_list.GetCurSel();
        started.push_back(entry);
        EXPECT_EQ(dialog.m_playback->module(), nullptr) << "entry " << entry << " loaded a module";
        EXPECT_EQ(informationText(window), u"");
        EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 0);
      });
      dialog.m_list.SetCurSel(0);
      test_support::tapCell(dialog, window, StripCell::Play);
      for (int period = 0; period < dialog.m_list.GetCount() + 1; ++period) playOnePeriod();

      std::vector<int> inTurn(static_cast<std::size_t>(dialog.m_list.GetCount()));
      for (std::size_t entry = 0; entry < inTurn.size(); ++entry) inTurn[entry] = static_cast<int>(entry);
      EXPECT_EQ(started, inTurn) << "the entries were not tried once each, in turn";
      EXPECT_EQ(dialog.m_list.GetCurSel(), dialog.m_list.GetCount() - 1) << "the advance went past the last entry";
      EXPECT_EQ(deviceOpens(), opens + 1) << "the advance started the device again";
      EXPECT_EQ(windows.messages.size(), expected.overCapacity ? 1u : 0u);
      test_support::tapCell(dialog, window, StripCell::Pause);
      EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    }

    windows.messages.clear();
    windows.answerNextFileDialog(writeModule("good.mpl", {}));
    test_support::tapCell(dialog, window, StripCell::Open);
    addFile(dialog, song);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Song", 31));
    EXPECT_TRUE(windows.messages.empty());
  });
}

}  // namespace
}  // namespace robustness

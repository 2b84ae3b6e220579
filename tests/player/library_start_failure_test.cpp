#include <gtest/gtest.h>
#include <mikmod.h>

#include "platform/system/text.h"
#include "player/playback_controller.h"
#include "player/player_state.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using platform::HeadlessDialog;

std::u16string failureMessage(int error) {
  return u"Can't open the sound output:\n" + platform::decodeWindows1252(MikMod_strerror(error));
}

test_support::ShortSong song(const std::string& name) {
  return {.songName = name, .sampleCount = 2, .positionCount = 40, .ticksPerRow = 6};
}

class LibraryStartFailureTest : public PlayerFixture {
 protected:
  // After a start that failed: no tick, no module, the slider at its start.
  static void expectRestsStopped(const CMainDlg& dialog, HeadlessDialog& window) {
    EXPECT_FALSE(window.timerRunning(playbackTimerId));
    EXPECT_EQ(PlayerState.module, nullptr);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
  }

  // After a play that failed: resting stopped, and no song shown.
  void expectShowsNoSong(const CMainDlg& dialog, HeadlessDialog& window) const {
    expectRestsStopped(dialog, window);
    EXPECT_EQ(informationText(window), u"");
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 0);
  }
};

TEST_F(LibraryStartFailureTest, AFailedStartAtOpeningSaysNothingAndTheFirstPlayTriesAgainAndReports) {
  const std::string path = writeSong("tune.mod", song("Tune"));
  output.refuseOpen(platform::MMSYSERR_NODRIVER);
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    EXPECT_TRUE(windows.messages.empty());
    addFile(dialog, path);
    // Timers would tick while the message box is open.
    windows.setModalDuration(10000);
    const std::size_t opens = deviceOpens();

    test_support::tapCell(dialog, window, StripCell::Play);

    EXPECT_EQ(deviceOpens(), opens + 1) << "play did not try the device again";
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0], failureMessage(MMERR_OPENING_AUDIO));
    expectShowsNoSong(dialog, window);
    windows.advance(10000);
    EXPECT_EQ(windows.messages.size(), 1u);

    output.refuseOpen(platform::MMSYSERR_NOERROR);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Tune", 31));
    EXPECT_EQ(windows.messages.size(), 1u);
  });
}

TEST_F(LibraryStartFailureTest, ADeviceGoneBetweenSongsIsReportedOnceAndThePlayerRestsStopped) {
  const std::string first = writeSong("first.mod", {.songName = "First"});
  const std::string second = writeSong("second.mod", song("Second"));
  const std::string third = writeSong("third.mod", song("Third"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, first);
    addFile(dialog, second);
    addFile(dialog, third);
    dialog.m_list.SetCurSel(0);
    dialog.PlaySelected();
    playOnePeriod();
    ASSERT_FALSE(Player_Active());
    output.setDeviceCount(0);
    windows.setModalDuration(10000);

    playOnePeriod();  // the advance to the second entry finds no device

    ASSERT_EQ(windows.messages.size(), 1u) << "one box for each entry";
    EXPECT_EQ(windows.messages[0], failureMessage(MMERR_DETECTING_DEVICE));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    expectShowsNoSong(dialog, window);
    windows.advance(10000);
    EXPECT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);

    output.setDeviceCount(1);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Second", 31));
  });
}

TEST_F(LibraryStartFailureTest, PauseWithNoDeviceRestsStoppedSilentlyAndPlayReports) {
  const std::string path = writeSong("tune.mod", song("Tune"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, path);
    dialog.PlaySelected();
    playOnePeriod();
    output.setDeviceCount(0);

    test_support::tapCell(dialog, window, StripCell::Pause);
    EXPECT_TRUE(windows.messages.empty());
    expectRestsStopped(dialog, window);

    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_EQ(windows.messages.size(), 1u);
    EXPECT_FALSE(Player_Active());
  });
}

}  // namespace
}  // namespace player_test

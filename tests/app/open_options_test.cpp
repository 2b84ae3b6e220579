// The options button of a real main window, playing through the real module
// library into a scripted waveform output.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <string>

#include "app/resource_ids.h"
#include "platform/audio/scripted_wave_output.h"
#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/headless_main_window.h"
#include "support/player_fixture.h"

namespace {

using platform::HeadlessDialog;
using platform::WaveCall;
using test_support::tapCell;

// Bytes of one device buffer for a buffer length, at 16-bit stereo 44100 Hz.
std::uint32_t bufferBytes(std::int32_t bufferMs) {
  // 44100 frames of 4 bytes a second, for a quarter of the buffer length. The quarter is cut to
  // whole milliseconds first: 800 ms gives 200 ms and 35280 bytes, 2000 ms gives 500 ms and 88200
  // bytes.
  return 44100u * 4u * static_cast<std::uint32_t>(bufferMs / 4) / 1000u;
}

// The cast is unchecked, so the control with this id has to be a track bar.
int sliderPosition(HeadlessDialog& window) {
  return static_cast<platform::TrackBarPeer*>(window.control(resource::positionSlider))->position();
}

using OpenOptions = player_test::PlayerFixture;

// The song is long enough, at about 20 seconds, that it cannot simply run out during the simulated
// 5 seconds and make the silence checks pass by themselves.
TEST_F(OpenOptions, StopsTheSoundBeforeTheDialogAndTheNextPlayUsesTheNewValues) {
  // 40 positions of about half a second each.
  const std::string song =
      writeSong("long.mod", {.songName = "Options", .sampleCount = 2, .positionCount = 40, .ticksPerRow = 6});
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, song);
    tapCell(dialog, window, StripCell::Play);
    for (int tick = 0; tick < 3; ++tick) playOnePeriod();
    ASSERT_TRUE(Player_Active());
    // The slider must have left 0 first, or finding it at 0 during the dialog would prove nothing.
    ASSERT_GT(sliderPosition(window), 0);
    const std::size_t opensBefore = deviceOpens();

    // Mixing that still went on would run while the dialog is open.
    windows.setModalDuration(5000);
    bool mixingWhileOpen = true;
    bool playingWhileOpen = true;
    int sliderWhileOpen = -1;
    // Apart from writesWhileOpen, these variables start with values that the checks below reject,
    // so a script that never ran cannot pass unnoticed.
    std::size_t queuedWhileOpen = 99;
    std::size_t writesWhileOpen = 0;
    std::size_t opensByTheStop = 0;
    windows.onNextDialog([&](HeadlessDialog& options) {
      mixingWhileOpen = dialog.m_playback->mixingPeriod() != 0;
      playingWhileOpen = Player_Active();
      sliderWhileOpen = sliderPosition(window);
      queuedWhileOpen = output.queuedBuffers();
      // The opens are counted before clearCalls() drops the recorded calls. From there on, only
      // writes made during the rest of the script are counted.
      opensByTheStop = deviceOpens() - opensBefore;
      output.clearCalls();
      options.moveTrackBar(resource::bufferSlider, 2000);
      options.moveTrackBar(resource::refillSlider, 50);
      options.pressEscape();
      writesWhileOpen = output.countOf(WaveCall::Write);
    });
    tapCell(dialog, window, StripCell::List);

    EXPECT_EQ(windows.dialogsShown.back(), resource::optionsDialog);
    EXPECT_FALSE(mixingWhileOpen);
    EXPECT_FALSE(playingWhileOpen);
    EXPECT_EQ(sliderWhileOpen, 0);
    EXPECT_EQ(queuedWhileOpen, 0u) << "the device still had sound queued";
    EXPECT_EQ(writesWhileOpen, 0u);
    // The stop restarted the library once, with the values from before the dialog.
    EXPECT_EQ(opensByTheStop, 1u);

    // Closing does not start playback again; nothing is mixed or written.
    output.clearCalls();
    windows.advance(5000);
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    EXPECT_FALSE(Player_Active());
    EXPECT_EQ(output.countOf(WaveCall::Write), 0u);
    EXPECT_EQ(output.countOf(WaveCall::Open), 0u);
    EXPECT_EQ(BufferSettings.bufferMs, 2000);
    EXPECT_EQ(BufferSettings.refillPercent, 50);

    tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    // The new refill value applied to the new length: 50 % of 2000 ms.
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 1000u);
    const auto prepares = output.callsOf(WaveCall::PrepareHeader);
    // The calls were cleared after the dialog closed, so these five headers belong to this tap on
    // Play. Each must be 88200 bytes long.
    ASSERT_EQ(prepares.size(), 5u);
    for (const auto& prepare : prepares) EXPECT_EQ(prepare.bufferLength, bufferBytes(2000));
  });
  EXPECT_EQ(windows.unscriptedDialogs, 0);
}

TEST_F(OpenOptions, TheStopUsesTheValuesFromBeforeTheDialog) {
  const std::string song = writeSong("short.mod", {.songName = "Before"});
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, song);
    tapCell(dialog, window, StripCell::Play);
    // Drops the headers prepared by Play, so that those found later can only come from opening the
    // options.
    output.clearCalls();
    windows.onNextDialog([&](HeadlessDialog& options) {
      options.moveTrackBar(resource::bufferSlider, 3000);
      options.pressCloseButton();
    });
    tapCell(dialog, window, StripCell::List);

    // Only the stop opened the device, before the dialog, with 800 ms.
    const auto prepares = output.callsOf(WaveCall::PrepareHeader);
    ASSERT_EQ(prepares.size(), 5u);
    // 35280 bytes each. Had the restart come after the dialog had stored 3000 ms, they would be
    // 132300 bytes.
    for (const auto& prepare : prepares) EXPECT_EQ(prepare.bufferLength, bufferBytes(800));
    EXPECT_EQ(BufferSettings.bufferMs, 3000);
  });
}

// Opening the options also stops playback, and here there is none to stop. The dialog must still
// appear, show the 800 ms default and leave the main window open when Enter closes it.
TEST_F(OpenOptions, WithNothingPlayedYetTheDialogStillOpens) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    int shownBuffer = 0;
    windows.onNextDialog([&](HeadlessDialog& options) {
      shownBuffer = static_cast<platform::TrackBarPeer*>(options.control(resource::bufferSlider))->position();
      options.pressEnter();
    });
    tapCell(dialog, window, StripCell::List);
    EXPECT_EQ(shownBuffer, 800);
    EXPECT_FALSE(window.isEnded());
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
  });
  EXPECT_EQ(windows.dialogsShown, (std::vector<int>{resource::mainDialog, resource::optionsDialog}));
}

}  // namespace

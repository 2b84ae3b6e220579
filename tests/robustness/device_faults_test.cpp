// Faults of the sound device under the whole player: the main window, the
// playback owner, the output driver and the module library, playing into the
// scripted device. Whatever fails, the player says so at most once for each
// thing the user does, leaves nothing mixing, and plays again once the device
// is healthy.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "driver/winwave_driver.h"
#include "platform/system/text.h"
#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/counting_memory.h"
#include "support/player_fixture.h"

namespace robustness {
namespace {

using platform::HeadlessDialog;
using platform::ScriptedWaveOutput;
using platform::WaveCall;
using player_test::informationFor;
using test_support::CountingMemory;
using test_support::ShortSong;

// How long a message box stays open on the test clock: mixing left running
// would go on inside it.
constexpr unsigned messageOpenMs = 5000;

std::u16string failureMessage(int error) {
  return u"Can't open the sound output:\n" + platform::decodeWindows1252(WinWave_ErrorText(error));
}

struct DeviceFault {
  const char* name;
  std::function<void(ScriptedWaveOutput&)> inject;
  std::function<void(ScriptedWaveOutput&)> heal;
  int error;   // the library's error number the user is told
  bool lasts;  // every start fails until healed; otherwise only the next one
};

void PrintTo(const DeviceFault& fault, std::ostream* out) { *out << fault.name; }

DeviceFault openRefused(const char* name, platform::WaveResult result, int error) {
  return {name, [result](ScriptedWaveOutput& output) { output.refuseOpen(result); },
          [](ScriptedWaveOutput& output) { output.refuseOpen(platform::MMSYSERR_NOERROR); }, error, true};
}

DeviceFault prepareRefused(const char* name, platform::WaveResult result, int atPrepare, int error) {
  return {name, [result, atPrepare](ScriptedWaveOutput& output) { output.refusePrepare(result, atPrepare); },
          [](ScriptedWaveOutput&) {}, error, false};
}

DeviceFault allocationFails(const char* name, int atAllocation) {
  return {name, [atAllocation](ScriptedWaveOutput&) { CountingMemory::refuse(atAllocation); },
          [](ScriptedWaveOutput&) {}, MMERR_OUT_OF_MEMORY, false};
}

const DeviceFault faults[] = {
    openRefused("OpenRefusedNoDriver", platform::MMSYSERR_NODRIVER, MMERR_OPENING_AUDIO),
    openRefused("OpenRefusedBadFormat", platform::WAVERR_BADFORMAT, MMERR_WINMM_FORMAT),
    openRefused("OpenRefusedAllocated", platform::MMSYSERR_ALLOCATED, MMERR_WINMM_ALLOCATED),
    openRefused("OpenRefusedUnknown", platform::MMSYSERR_ERROR, MMERR_WINMM_UNKNOWN),
    prepareRefused("FirstPrepareRefused", platform::MMSYSERR_NOMEM, 1, MMERR_OUT_OF_MEMORY),
    prepareRefused("LastPrepareRefused", platform::MMSYSERR_INVALHANDLE, 5, MMERR_WINMM_HANDLE),
    allocationFails("FirstAllocationFails", 1),
    allocationFails("ThirdAllocationFails", 3),
    {"DeviceGone", [](ScriptedWaveOutput& output) { output.setDeviceCount(0); },
     [](ScriptedWaveOutput& output) { output.setDeviceCount(1); }, MMERR_DETECTING_DEVICE, true},
};

// What the user does when the fault strikes.
enum class Action { OpenWindow, Play, Next, Previous, Advance, Pause, Options };

const char* nameOf(Action action) {
  switch (action) {
    case Action::OpenWindow:
      return "OpenWindow";
    case Action::Play:
      return "Play";
    case Action::Next:
      return "Next";
    case Action::Previous:
      return "Previous";
    case Action::Advance:
      return "Advance";
    case Action::Pause:
      return "Pause";
    case Action::Options:
      return "Options";
  }
  return "";
}

void PrintTo(Action action, std::ostream* out) { *out << nameOf(action); }

// Actions that start a song tell the user when the device fails; opening the
// window, pausing and the options rest stopped without a word.
bool startsASong(Action action) {
  return action != Action::OpenWindow && action != Action::Pause && action != Action::Options;
}

// The song the fault hits, and the one the window selects afterwards.
constexpr int firstEntry = 0;   // mixed to its end at the play
constexpr int middleEntry = 1;  // the song every action gets to
constexpr int lastEntry = 2;

ShortSong longSong(const std::string& name) {
  return {.songName = name, .sampleCount = 2, .positionCount = 40, .ticksPerRow = 6};
}

class DeviceFaultFixture : public player_test::PlayerFixture {
 protected:
  DeviceFaultFixture() { CountingMemory::install(); }
  ~DeviceFaultFixture() override { CountingMemory::uninstall(); }

  void addSongs(CMainDlg& dialog) {
    addFile(dialog, writeSong("first.mod", {.songName = "First"}));
    addFile(dialog, writeSong("middle.mod", longSong("Middle")));
    addFile(dialog, writeSong("last.mod", longSong("Last")));
  }

  void play(CMainDlg& dialog, HeadlessDialog& window, int entry) {
    dialog.m_list.SetCurSel(entry);
    const std::size_t writes = output.countOf(WaveCall::Write);
    test_support::tapCell(dialog, window, StripCell::Play);
    ASSERT_NE(dialog.m_playback->module(), nullptr);
    ASSERT_GT(output.countOf(WaveCall::Write), writes);
  }

  // A play with the device healthy plays the selected entry, and the next period mixes into the device.
  void expectPlays(CMainDlg& dialog, HeadlessDialog& window, const std::u16string& songName) {
    const std::size_t messages = windows.messages.size();
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(songName, 31));
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
    const std::size_t writes = output.countOf(WaveCall::Write);
    playOnePeriod();
    EXPECT_GT(output.countOf(WaveCall::Write), writes) << "nothing reached the device";
    EXPECT_EQ(windows.messages.size(), messages);
  }
};

class DeviceFaults : public DeviceFaultFixture, public ::testing::WithParamInterface<std::tuple<DeviceFault, Action>> {
 protected:
  // Brings the player to where the action selects the middle entry, and does it.
  void strike(CMainDlg& dialog, HeadlessDialog& window, const DeviceFault& fault, Action action) {
    switch (action) {
      case Action::OpenWindow:
        dialog.m_list.SetCurSel(middleEntry);
        return;
      case Action::Play:
        play(dialog, window, lastEntry);
        dialog.m_list.SetCurSel(middleEntry);
        fault.inject(output);
        test_support::tapCell(dialog, window, StripCell::Play);
        return;
      case Action::Next:
        play(dialog, window, firstEntry);
        fault.inject(output);
        test_support::tapCell(dialog, window, StripCell::FastForward);
        return;
      case Action::Previous:
        play(dialog, window, lastEntry);
        fault.inject(output);
        test_support::tapCell(dialog, window, StripCell::Rewind);
        return;
      case Action::Advance:
        // The advance starts the device again only for settings changed
        // since the song started.
        play(dialog, window, firstEntry);
        ASSERT_FALSE(Player_Active());
        BufferSettings.bufferMs = 1000;
        fault.inject(output);
        playOnePeriod();
        return;
      case Action::Pause:
        play(dialog, window, middleEntry);
        fault.inject(output);
        test_support::tapCell(dialog, window, StripCell::Pause);
        return;
      case Action::Options:
        play(dialog, window, middleEntry);
        fault.inject(output);
        windows.onNextDialog([](HeadlessDialog& options) { options.pressEscape(); });
        test_support::tapCell(dialog, window, StripCell::List);
        return;
    }
  }
};

TEST_P(DeviceFaults, AreToldAtMostOnceAndThePlayerPlaysOnceTheDeviceIsHealthy) {
  const auto& [fault, action] = GetParam();
  if (action == Action::OpenWindow) fault.inject(output);
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    EXPECT_TRUE(windows.messages.empty()) << "opening the window told the user";
    addSongs(dialog);
    windows.setModalDuration(messageOpenMs);

    strike(dialog, window, fault, action);

    const std::vector<std::u16string> told = {failureMessage(fault.error)};
    if (startsASong(action)) {
      EXPECT_EQ(windows.messages, told);
      EXPECT_EQ(informationText(window), u"");
      EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 0);
    } else {
      EXPECT_TRUE(windows.messages.empty());
    }
    EXPECT_EQ(dialog.m_list.GetCurSel(), middleEntry);
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u) << "mixing runs after a failed start";
    EXPECT_EQ(dialog.m_playback->module(), nullptr);
    EXPECT_FALSE(Player_Active());
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    EXPECT_FALSE(output.isOpen()) << "the device was left open";
    EXPECT_EQ(CountingMemory::held(), 0u) << "buffers of the failed start were kept";

    // Nothing happens by itself afterwards.
    const std::size_t messages = windows.messages.size();
    windows.advance(10 * static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
    EXPECT_EQ(windows.messages.size(), messages);
    EXPECT_EQ(dialog.m_list.GetCurSel(), middleEntry);

    if (fault.lasts) {
      // Each play tries the device again and says so once more.
      test_support::tapCell(dialog, window, StripCell::Play);
      ASSERT_EQ(windows.messages.size(), messages + 1);
      EXPECT_EQ(windows.messages.back(), told.front());
      EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
      EXPECT_FALSE(Player_Active());
      fault.heal(output);
    }
    expectPlays(dialog, window, u"Middle");
  });
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<DeviceFault, Action>>& info) {
  return std::string(std::get<0>(info.param).name) + "At" + nameOf(std::get<1>(info.param));
}

// Every fault at every action but one: with no device at all when the window
// opens, the library takes its no-sound driver, and the player plays silently
// until a device appears (the player's own tests of the library start).
std::vector<std::tuple<DeviceFault, Action>> faultCases() {
  std::vector<std::tuple<DeviceFault, Action>> cases;
  for (const DeviceFault& fault : faults) {
    for (const Action action : {Action::OpenWindow, Action::Play, Action::Next, Action::Previous, Action::Advance,
                                Action::Pause, Action::Options}) {
      if (action == Action::OpenWindow && std::string_view(fault.name) == "DeviceGone") continue;
      cases.emplace_back(fault, action);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, DeviceFaults, ::testing::ValuesIn(faultCases()), caseName);

// A device that goes on playing for a while after its reset: each restart
// waits for it in steps of 10 ms, and the next song plays.
class StillPlayingAtClose : public DeviceFaultFixture, public ::testing::WithParamInterface<int> {};

TEST_P(StillPlayingAtClose, TheRestartWaitsForTheDeviceAndTheNextSongPlays) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addSongs(dialog);
    play(dialog, window, firstEntry);
    output.answerStillPlaying(GetParam());
    output.clearCalls();

    test_support::tapCell(dialog, window, StripCell::FastForward);

    const auto sleeps = output.callsOf(WaveCall::Sleep);
    EXPECT_EQ(sleeps.size(), static_cast<std::size_t>(GetParam()));
    for (const auto& sleep : sleeps) EXPECT_EQ(sleep.milliseconds, 10u);
    EXPECT_TRUE(windows.messages.empty());
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Middle", 31));
    EXPECT_EQ(CountingMemory::held(), 5u) << "the buffers of the device closed late were kept";
    playOnePeriod();
    EXPECT_GT(output.countOf(WaveCall::Write), 0u);
  });
}

INSTANTIATE_TEST_SUITE_P(Closes, StillPlayingAtClose, ::testing::Values(1, 3, 40));

// A device lost in the middle of a song, whether the output still lists it or
// not: the next period says so once and stops as pause does; nothing happens by
// itself afterwards, and the next play tries the device again.
struct LostDevice {
  const char* name;
  bool listed;  // the output still counts the device
};

void PrintTo(const LostDevice& lost, std::ostream* out) { *out << lost.name; }

class DeviceLost : public DeviceFaultFixture, public ::testing::WithParamInterface<LostDevice> {};

TEST_P(DeviceLost, IsToldOnceAndThePlayerStopsAsPauseDoes) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addSongs(dialog);
    windows.setModalDuration(messageOpenMs);
    play(dialog, window, middleEntry);
    playOnePeriod();
    playOnePeriod();
    ASSERT_GT(dialog.m_positionSlider.GetPos(), 0);
    const std::size_t opens = deviceOpens();

    output.loseDevice();
    if (!GetParam().listed) output.setDeviceCount(0);
    playOnePeriod();

    EXPECT_EQ(windows.messages, std::vector<std::u16string>{failureMessage(MMERR_OPENING_AUDIO)});
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    EXPECT_FALSE(Player_Active());
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    EXPECT_EQ(dialog.m_list.GetCurSel(), middleEntry);
    EXPECT_EQ(output.isOpen(), GetParam().listed) << "the stop did not reopen the device as pause does";
    windows.advance(10 * static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
    EXPECT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(dialog.m_list.GetCurSel(), middleEntry);

    output.setDeviceCount(1);
    expectPlays(dialog, window, u"Middle");
    EXPECT_GT(deviceOpens(), opens);
  });
}

INSTANTIATE_TEST_SUITE_P(Outputs, DeviceLost,
                         ::testing::Values(LostDevice{"StillListed", true}, LostDevice{"GoneFromTheList", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A device that stops giving buffers back: each period finds the ring full and
// mixes nothing, the song stands still, and pause and play start afresh.
TEST_F(DeviceFaultFixture, ADeviceThatStopsGivingBuffersBackStallsTheSongUntilTheUserStartsItAgain) {
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addSongs(dialog);
    play(dialog, window, middleEntry);
    playOnePeriod();
    windows.advance(static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
    const std::size_t writes = output.countOf(WaveCall::Write);
    const int position = dialog.m_positionSlider.GetPos();

    windows.advance(20 * static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
    EXPECT_EQ(output.countOf(WaveCall::Write), writes) << "the ring was written past its five buffers";
    EXPECT_EQ(output.queuedBuffers(), 5u);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), position);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(dialog.m_list.GetCurSel(), middleEntry);

    test_support::tapCell(dialog, window, StripCell::Pause);
    EXPECT_EQ(output.queuedBuffers(), 0u);
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    expectPlays(dialog, window, u"Middle");
    EXPECT_TRUE(windows.messages.empty());
  });
}

}  // namespace
}  // namespace robustness

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/scripted_driver_test.h"
#include "support/counting_memory.h"
#include "support/forwarding_wave_output.h"

namespace audio_test {
namespace {

using platform::RecordedWaveCall;
using platform::WaveCall;
using test_support::CountingMemory;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Field;

using WinWaveFailureTest = ScriptedDriverTest;

constexpr UWORD modeWithoutSoftwareMixing = DMODE_16BITS | DMODE_STEREO | DMODE_SURROUND;

std::vector<WaveCall> kinds(const std::vector<RecordedWaveCall>& calls) {
  std::vector<WaveCall> found;
  for (const RecordedWaveCall& call : calls) found.push_back(call.call);
  return found;
}

// Every refused open leaves the device closed with nothing allocated, so the
// library's Exits that follow only shut the mixer down.
TEST_F(WinWaveFailureTest, ARefusedOpenReportsTheLibrarysErrorForTheResult) {
  struct Case {
    platform::WaveResult result;
    int error;
  };
  const Case cases[] = {
      {platform::MMSYSERR_BADDEVICEID, 60}, {platform::MMSYSERR_ALLOCATED, 59},  {platform::MMSYSERR_INVALHANDLE, 58},
      {platform::MMSYSERR_NODRIVER, 18},    {platform::MMSYSERR_NOMEM, 2},       {platform::WAVERR_BADFORMAT, 61},
      {platform::MMSYSERR_ERROR, 62},       {platform::WAVERR_STILLPLAYING, 62}, {0xFFFF, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "result " << c.result);
    EXPECT_EQ(WinWave_MapError(c.result), c.error);

    CountingMemory::install(0);
    test_support::restoreLibrarySettings();
    md_mode = modeWithoutSoftwareMixing;
    device.refuseOpen(c.result);
    device.clearCalls();

    EXPECT_NE(MikMod_Init(""), 0);
    EXPECT_EQ(MikMod_errno, c.error);
    EXPECT_THAT(kinds(device.calls()), ElementsAre(WaveCall::DeviceCount, WaveCall::Open));
    EXPECT_EQ(WinWaveState.device, nullptr);
    EXPECT_TRUE(CountingMemory::allocated().empty());
    EXPECT_EQ(md_mode, modeWithoutSoftwareMixing);
  }
}

TEST_F(WinWaveFailureTest, AFailedThirdAllocationIsUndoneByTheFollowingExit) {
  CountingMemory::install(3);
  md_mode = modeWithoutSoftwareMixing;

  EXPECT_NE(MikMod_Init(""), 0);

  EXPECT_EQ(MikMod_errno, MMERR_OUT_OF_MEMORY);
  EXPECT_EQ(md_mode, modeWithoutSoftwareMixing);
  const auto prepares = device.callsOf(WaveCall::PrepareHeader);
  ASSERT_EQ(prepares.size(), 2u);
  EXPECT_EQ(prepares[0].header, &WinWaveState.headers[0]);
  EXPECT_EQ(prepares[1].header, &WinWaveState.headers[1]);
  const auto unprepares = device.callsOf(WaveCall::UnprepareHeader);
  ASSERT_EQ(unprepares.size(), 2u);
  EXPECT_EQ(unprepares[0].header, &WinWaveState.headers[0]);
  EXPECT_EQ(unprepares[1].header, &WinWaveState.headers[1]);
  EXPECT_EQ(CountingMemory::allocated().size(), 2u);
  EXPECT_EQ(CountingMemory::released(), CountingMemory::allocated());
  EXPECT_EQ(device.calls().back().call, WaveCall::Close) << "the second Exit only shuts the mixer down";
  EXPECT_EQ(device.countOf(WaveCall::Close), 1u);
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(WinWaveState.device, nullptr);
  EXPECT_THAT(WinWaveState.buffers, Each(nullptr));

  device.clearCalls();
  WinWave_Exit();
  EXPECT_TRUE(device.calls().empty());
}

TEST_F(WinWaveFailureTest, ARefusedPreparationReleasesTheBufferItCouldNotPrepare) {
  CountingMemory::install(0);
  device.refusePrepare(platform::MMSYSERR_INVALHANDLE, 3);

  EXPECT_NE(MikMod_Init(""), 0);

  EXPECT_EQ(MikMod_errno, 58);
  EXPECT_EQ(device.countOf(WaveCall::PrepareHeader), 3u);
  const auto unprepares = device.callsOf(WaveCall::UnprepareHeader);
  ASSERT_EQ(unprepares.size(), 2u);
  EXPECT_EQ(unprepares[1].header, &WinWaveState.headers[1]);
  EXPECT_EQ(CountingMemory::allocated().size(), 3u);
  EXPECT_EQ(CountingMemory::released(), CountingMemory::allocated());
  EXPECT_EQ(device.countOf(WaveCall::Close), 1u);
  EXPECT_EQ(WinWaveState.device, nullptr);
}

// The scripted device, and while a close answers "still playing" it goes on
// reading every buffer written to it, as a device that is still playing does.
class DeviceReadingUntilClosed final : public test_support::ForwardingWaveOutput {
 public:
  explicit DeviceReadingUntilClosed(platform::ScriptedWaveOutput& device) : ForwardingWaveOutput(device) {}

  platform::WaveResult write(platform::WaveOutHandle handle, platform::WaveHeader* header,
                             std::uint32_t size) noexcept override {
    written_.push_back(header);
    return ForwardingWaveOutput::write(handle, header, size);
  }
  platform::WaveResult close(platform::WaveOutHandle handle) noexcept override {
    const platform::WaveResult result = ForwardingWaveOutput::close(handle);
    if (result == platform::WAVERR_STILLPLAYING) readWrittenBuffers();
    return result;
  }

  int readsWhileStillPlaying() const { return reads_; }

 private:
  void readWrittenBuffers() noexcept {
    for (const platform::WaveHeader* header : written_)
      for (std::uint32_t i = 0; i < header->bufferLength; ++i) checksum_ += static_cast<unsigned char>(header->data[i]);
    ++reads_;
  }

  std::vector<platform::WaveHeader*> written_;
  unsigned checksum_ = 0;
  int reads_ = 0;
};

class WinWaveExitTest : public ScriptedDriverTest {
 protected:
  void SetUp() override {
    ScriptedDriverTest::SetUp();
    platform::installWaveOutput(&readingDevice);
  }

  DeviceReadingUntilClosed readingDevice{device};
};

// Under AddressSanitizer a buffer released too early is a use after free in the device's reads.
TEST_F(WinWaveExitTest, RetriesTheCloseEvery10MsAndReleasesTheBuffersOnlyOnceClosed) {
  CountingMemory::install(0);
  std::vector<bool> openAtRelease;
  CountingMemory::observeReleases([&] { openAtRelease.push_back(device.isOpen()); });
  startTone();
  MikMod_Update();
  Player_Stop();
  Player_Free(module);
  module = nullptr;
  device.answerStillPlaying(2);
  device.clearCalls();

  MikMod_Exit();

  std::vector<RecordedWaveCall> closing;
  for (const RecordedWaveCall& call : device.calls())
    if (call.call == WaveCall::Close || call.call == WaveCall::Sleep) closing.push_back(call);
  ASSERT_EQ(closing.size(), 5u);
  EXPECT_THAT(kinds(closing),
              ElementsAre(WaveCall::Close, WaveCall::Sleep, WaveCall::Close, WaveCall::Sleep, WaveCall::Close));
  EXPECT_EQ(closing[0].result, platform::WAVERR_STILLPLAYING);
  EXPECT_EQ(closing[2].result, platform::WAVERR_STILLPLAYING);
  EXPECT_EQ(closing[4].result, platform::MMSYSERR_NOERROR);
  EXPECT_EQ(closing[1].milliseconds, 10u);
  EXPECT_EQ(closing[3].milliseconds, 10u);
  EXPECT_EQ(readingDevice.readsWhileStillPlaying(), 2);
  EXPECT_EQ(CountingMemory::released(), CountingMemory::allocated());
  EXPECT_THAT(openAtRelease, ElementsAre(false, false, false, false, false));
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(WinWaveState.device, nullptr);
  EXPECT_THAT(WinWaveState.buffers, Each(nullptr));
}

}  // namespace
}  // namespace audio_test

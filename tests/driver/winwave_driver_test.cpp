#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/scripted_driver_test.h"
#include "support/counting_memory.h"
#include "support/forwarding_wave_output.h"

namespace audio_test {
namespace {

using platform::WaveCall;
using test_support::CountingMemory;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Field;

// What the driver record makes of the driver inside the library; its
// operations show in the tests below, by what they do to the device.
TEST(WinWaveDriverRecord, TheLibraryListsTheDriverFirstByItsVersionAndFindsItByItsAlias) {
  test_support::registerDriversAndLoaders();
  CHAR* drivers = MikMod_InfoDriver();
  ASSERT_NE(drivers, nullptr);
  EXPECT_THAT(drivers, ::testing::StartsWith(" 1 Windows waveform-audio driver v0.1\n 2 "));
  MikMod_free(drivers);
  EXPECT_EQ(MikMod_DriverFromAlias(const_cast<CHAR*>("winmm")), 1);
}

// With no reset operation of its own, a reset of the library closes the
// device and opens it again, with buffers prepared afresh.
using WinWaveResetTest = ScriptedDriverTest;

TEST_F(WinWaveResetTest, AResetOfTheLibraryClosesAndReopensTheDevice) {
  ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
  device.clearCalls();

  ASSERT_EQ(MikMod_Reset(const_cast<CHAR*>("")), 0) << MikMod_strerror(MikMod_errno);

  std::vector<WaveCall> calls;
  for (const platform::RecordedWaveCall& call : device.calls())
    if (call.call != WaveCall::DeviceCount) calls.push_back(call.call);
  // Each of the five buffers is unprepared before the close and prepared again after the open.
  std::vector<WaveCall> expected;
  for (int buffer = 0; buffer < 5; ++buffer) expected.push_back(WaveCall::UnprepareHeader);
  expected.push_back(WaveCall::Close);
  expected.push_back(WaveCall::Open);
  for (int buffer = 0; buffer < 5; ++buffer) expected.push_back(WaveCall::PrepareHeader);
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(device.isOpen());
  EXPECT_EQ(md_driver, &WinWave_Driver);
}

using WinWaveInitTest = ScriptedDriverTest;

// The device format and buffer size follow md_mode and md_mixfreq; Init adds
// software mixing of music and effects to md_mode.
TEST_F(WinWaveInitTest, OpensTheMapperForTheLibrarysFormatAndPreparesFiveBuffers) {
  struct Case {
    UWORD mode;
    UWORD mixfreq;
    std::int32_t milliseconds;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint16_t blockAlign;
    std::uint32_t bufferBytes;
  };
  const Case cases[] = {
      {DMODE_16BITS | DMODE_STEREO | DMODE_SURROUND, 44100, 120, 2, 16, 4, 21168},
      {DMODE_16BITS | DMODE_STEREO | DMODE_SURROUND, 44100, 125, 2, 16, 4, 22050},
      {DMODE_16BITS | DMODE_STEREO, 44100, 200, 2, 16, 4, 35280},
      {DMODE_16BITS | DMODE_STEREO, 44100, 750, 2, 16, 4, 132300},
      {DMODE_16BITS, 22050, 100, 1, 16, 2, 4410},
      {DMODE_STEREO, 11025, 125, 2, 8, 2, 2756},
      {0, 8000, 33, 1, 8, 1, 264},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.mixfreq << " Hz, " << c.milliseconds << " ms");
    test_support::restoreLibrarySettings();
    md_mode = c.mode;
    md_mixfreq = c.mixfreq;
    WinWave_SetBufferLength(c.milliseconds);
    device.clearCalls();

    ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);

    const auto opens = device.callsOf(WaveCall::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].deviceId, platform::WAVE_MAPPER);
    EXPECT_EQ(opens[0].callback, &WinWave_DoneCallback);
    EXPECT_EQ(opens[0].instance, 0u);
    EXPECT_EQ(opens[0].flags, platform::CALLBACK_FUNCTION);
    const platform::WaveFormat& format = opens[0].format;
    EXPECT_EQ(format.formatTag, platform::WAVE_FORMAT_PCM);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.samplesPerSecond, c.mixfreq);
    EXPECT_EQ(format.averageBytesPerSecond, c.mixfreq * c.blockAlign);
    EXPECT_EQ(format.blockAlign, c.blockAlign);
    EXPECT_EQ(format.bitsPerSample, c.bits);
    EXPECT_EQ(format.extraSize, 0);
    EXPECT_EQ(WinWaveState.device, device.handle());
    EXPECT_EQ(WinWaveState.bufferBytes, c.bufferBytes);

    const auto prepares = device.callsOf(WaveCall::PrepareHeader);
    ASSERT_EQ(prepares.size(), 5u);
    for (int k = 0; k < WINWAVE_BUFFERS; ++k) {
      EXPECT_EQ(prepares[k].header, &WinWaveState.headers[k]);
      EXPECT_EQ(prepares[k].headerSize, sizeof(platform::WaveHeader));
      EXPECT_EQ(prepares[k].bufferLength, c.bufferBytes);
      EXPECT_EQ(WinWaveState.headers[k].data, reinterpret_cast<char*>(WinWaveState.buffers[k]));
      EXPECT_TRUE(WinWaveState.headers[k].flags & platform::WHDR_PREPARED);
    }
    EXPECT_EQ(md_mode, c.mode | DMODE_SOFT_SNDFX | DMODE_SOFT_MUSIC);
    MikMod_Exit();
  }
}

TEST_F(WinWaveInitTest, TheFirstInitUsesBuffersOf120MsAndTheSetterAppliesFromTheNextInit) {
  ASSERT_EQ(MikMod_Init(""), 0);
  EXPECT_EQ(WinWaveState.bufferBytes, 21168u);

  WinWave_SetBufferLength(200);
  module = test_support::loadModule(test_support::endlessToneModule());
  Player_Start(module);
  MikMod_Update();
  EXPECT_THAT(writes(), Each(Field(&platform::RecordedWaveCall::bufferLength, 21168u)))
      << "an open device keeps its buffers";

  Player_Stop();
  Player_Free(module);  // while the library runs, as a restart does
  module = nullptr;
  MikMod_Exit();
  device.clearCalls();
  ASSERT_EQ(MikMod_Init(""), 0);
  EXPECT_EQ(WinWaveState.bufferBytes, 35280u);
  EXPECT_THAT(device.callsOf(WaveCall::PrepareHeader), Each(Field(&platform::RecordedWaveCall::bufferLength, 35280u)));
}

TEST_F(WinWaveInitTest, WithoutAWaveformOutputTheLibraryPlaysThroughNoSound) {
  device.setDeviceCount(0);

  ASSERT_EQ(MikMod_Init(""), 0);
  EXPECT_EQ(md_driver, &drv_nos);
  EXPECT_STREQ(md_driver->Name, "No Sound");
  module = test_support::loadModule(test_support::endlessToneModule());
  ASSERT_NE(module, nullptr);
  Player_Start(module);
  MikMod_Update();
  EXPECT_TRUE(Player_Active());
  EXPECT_EQ(device.countOf(WaveCall::Open), 0u);
  EXPECT_EQ(device.countOf(WaveCall::Write), 0u);
}

TEST_F(WinWaveInitTest, ADeviceGoneByTheNextInitIsNotOpened) {
  ASSERT_EQ(MikMod_Init(""), 0);
  MikMod_Exit();
  device.setDeviceCount(0);
  device.clearCalls();

  EXPECT_EQ(MikMod_Init(""), 1) << "the Init fails: no device detected";
  EXPECT_EQ(MikMod_errno, MMERR_DETECTING_DEVICE);
  EXPECT_NE(md_driver, &WinWave_Driver);
  EXPECT_EQ(device.countOf(WaveCall::Open), 0u);
}

using WinWaveUpdateTest = ScriptedDriverTest;

TEST_F(WinWaveUpdateTest, TopsTheDeviceUpToFiveBuffersInRingOrderWithMixedSound) {
  startTone();
  MikMod_Update();
  auto written = writes();
  ASSERT_EQ(written.size(), 5u);
  for (int k = 0; k < WINWAVE_BUFFERS; ++k) {
    EXPECT_EQ(written[k].header, &WinWaveState.headers[k]);
    EXPECT_EQ(written[k].bufferLength, 21168u);
  }
  EXPECT_EQ(WinWaveState.queuedCount.load(), 5);
  const char* sound = WinWaveState.headers[0].data;
  EXPECT_TRUE(std::any_of(sound, sound + 21168, [](char byte) { return byte != 0; })) << "the tone is mixed in";

  device.clearCalls();
  EXPECT_TRUE(device.completeNext());
  EXPECT_TRUE(device.completeNext());
  MikMod_Update();
  written = writes();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].header, &WinWaveState.headers[0]);
  EXPECT_EQ(written[1].header, &WinWaveState.headers[1]);
  EXPECT_EQ(WinWaveState.nextBuffer, 2);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 5);
}

TEST_F(WinWaveUpdateTest, WithFiveBuffersQueuedMixesAndWritesNothing) {
  startTone();
  MikMod_Update();
  const auto position = module->sngpos * 256 + module->patpos;
  device.clearCalls();

  MikMod_Update();

  EXPECT_EQ(device.calls().size(), 0u);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 5);
  EXPECT_EQ(WinWaveState.nextBuffer, 0);
  EXPECT_EQ(module->sngpos * 256 + module->patpos, position) << "nothing was mixed";
}

TEST_F(WinWaveUpdateTest, At125MsEveryBufferIsWrittenTwoBytesShortOfItsSize) {
  WinWave_SetBufferLength(125);
  startTone();
  ASSERT_EQ(WinWaveState.bufferBytes, 22050u);

  MikMod_Update();
  device.completeAll();
  MikMod_Update();

  const auto written = writes();
  ASSERT_EQ(written.size(), 10u);
  EXPECT_THAT(written, Each(Field(&platform::RecordedWaveCall::bufferLength, 22048u)));
}

TEST_F(WinWaveUpdateTest, ABufferSmallerThanOneFrameQueuesNothing) {
  md_mixfreq = 500;
  WinWave_SetBufferLength(1);
  startTone();
  ASSERT_EQ(WinWaveState.bufferBytes, 2u);

  MikMod_Update();
  MikMod_Update();

  EXPECT_EQ(device.countOf(WaveCall::Write), 0u);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 0);
  EXPECT_EQ(WinWaveState.nextBuffer, 0);
}

// A device that drains at once: each write first hands back every buffer
// written before it, as a device would from its own thread while Update runs.
class DrainingWaveOutput final : public test_support::ForwardingWaveOutput {
 public:
  explicit DrainingWaveOutput(platform::ScriptedWaveOutput& device) : ForwardingWaveOutput(device), device_(device) {}
  platform::WaveResult write(platform::WaveOutHandle handle, platform::WaveHeader* header,
                             std::uint32_t size) noexcept override {
    device_.completeAll();
    return ForwardingWaveOutput::write(handle, header, size);
  }

 private:
  platform::ScriptedWaveOutput& device_;
};

class WinWaveDrainingTest : public ScriptedDriverTest {
 protected:
  void SetUp() override {
    ScriptedDriverTest::SetUp();
    platform::installWaveOutput(&draining);
  }

  DrainingWaveOutput draining{device};
};

TEST_F(WinWaveDrainingTest, UpdateMixesAtMostFiveBuffersWhileTheDeviceGivesThemBack) {
  startTone();

  MikMod_Update();
  EXPECT_EQ(device.countOf(WaveCall::Write), 5u);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 1);
  MikMod_Update();
  EXPECT_EQ(device.countOf(WaveCall::Write), 10u);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 1);
}

TEST_F(WinWaveUpdateTest, TheCallbackCountsOnlyBuffersGivenBack) {
  startTone();
  MikMod_Update();
  ASSERT_EQ(WinWaveState.queuedCount.load(), 5);

  WinWave_DoneCallback(device.handle(), platform::WOM_OPEN, 0, 0, 0);
  WinWave_DoneCallback(device.handle(), platform::WOM_CLOSE, 0, 0, 0);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 5);
  device.completeNext();
  EXPECT_EQ(WinWaveState.queuedCount.load(), 4);
}

using WinWaveStopTest = ScriptedDriverTest;

TEST_F(WinWaveStopTest, StopResetsTheDeviceAndExitReleasesEveryBufferAndCloses) {
  CountingMemory::install(0);
  startTone();
  MikMod_Update();
  device.clearCalls();

  Player_Stop();
  EXPECT_THAT(device.calls(), ElementsAre(Field(&platform::RecordedWaveCall::call, WaveCall::Reset)));
  EXPECT_EQ(WinWaveState.queuedCount.load(), 0);
  EXPECT_EQ(device.queuedBuffers(), 0u);

  Player_Free(module);
  module = nullptr;
  device.clearCalls();
  MikMod_Exit();

  const auto unprepares = device.callsOf(WaveCall::UnprepareHeader);
  ASSERT_EQ(unprepares.size(), 5u);
  for (int k = 0; k < WINWAVE_BUFFERS; ++k) EXPECT_EQ(unprepares[k].header, &WinWaveState.headers[k]);
  EXPECT_EQ(CountingMemory::released(), CountingMemory::allocated());
  EXPECT_EQ(CountingMemory::released().size(), 5u);
  EXPECT_THAT(device.callsOf(WaveCall::Close),
              ElementsAre(Field(&platform::RecordedWaveCall::result, platform::MMSYSERR_NOERROR)));
  EXPECT_EQ(device.countOf(WaveCall::Sleep), 0u);
  EXPECT_EQ(WinWaveState.device, nullptr);
  EXPECT_THAT(WinWaveState.buffers, Each(nullptr));
  EXPECT_FALSE(device.isOpen());
}

TEST_F(WinWaveStopTest, PlayStartAfterPlayStopWithoutInitGoesOnFromTheNextBuffer) {
  startTone();
  MikMod_Update();
  device.completeNext();
  device.completeNext();
  MikMod_Update();
  ASSERT_EQ(WinWaveState.nextBuffer, 2);

  MikMod_DisableOutput();
  EXPECT_EQ(WinWaveState.queuedCount.load(), 0);
  device.clearCalls();
  MikMod_EnableOutput();
  MikMod_Update();

  const auto written = writes();
  ASSERT_EQ(written.size(), 5u);
  const int expectedRing[] = {2, 3, 4, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(written[i].header, &WinWaveState.headers[expectedRing[i]]);
  EXPECT_EQ(device.countOf(WaveCall::Open), 0u);
  EXPECT_EQ(device.countOf(WaveCall::PrepareHeader), 0u);
}

}  // namespace
}  // namespace audio_test

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/scripted_driver_test.h"

namespace audio_test {
namespace {

using WinWaveConcurrencyTest = ScriptedDriverTest;

// The device's thread gives buffers back while the window thread mixes and
// writes: every buffer written is counted once and given back once.
TEST_F(WinWaveConcurrencyTest, CompletionsFromAnotherThreadNeitherLoseNorDoubleACount) {
  constexpr std::size_t bufferCount = 20000;
  WinWave_SetBufferLength(1);
  startTone();

  std::atomic<bool> writing{true};
  std::size_t completed = 0;
  std::thread deviceThread([&] {
    while (writing.load() || device.queuedBuffers() > 0) {
      if (device.completeNext())
        ++completed;
      else
        std::this_thread::yield();
    }
  });

  std::uint16_t highest = 0;
  while (device.countOf(platform::WaveCall::Write) < bufferCount) {
    MikMod_Update();
    highest = std::max(highest, WinWaveState.queuedCount.load());
  }
  writing.store(false);
  deviceThread.join();

  const std::size_t written = device.countOf(platform::WaveCall::Write);
  EXPECT_EQ(completed, written);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 0);
  EXPECT_LE(highest, WINWAVE_BUFFERS);
  device.clearCalls();
  MikMod_Update();
  EXPECT_EQ(device.countOf(platform::WaveCall::Write), 5u) << "the driver still writes after the run";
}

}  // namespace
}  // namespace audio_test

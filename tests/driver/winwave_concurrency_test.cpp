#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "driver/scripted_driver_test.h"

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
  std::atomic<std::size_t> completed{0};
  std::thread deviceThread([&] {
    while (writing.load() || device.queuedBuffers() > 0) {
      if (device.completeNext())
        completed.fetch_add(1);
      else
        std::this_thread::yield();
    }
  });

  std::uint16_t highest = 0;
  for (std::size_t written = 0; written < bufferCount;) {
    MikMod_Update();
    highest = std::max(highest, WinWaveState.queuedCount.load());
    const std::size_t before = written;
    written = device.countOf(platform::WaveCall::Write);
    // Everything given back and still counted as queued: the driver would never write again.
    if (written == before && completed.load() == written && WinWaveState.queuedCount.load() != 0) break;
  }
  writing.store(false);
  deviceThread.join();

  const std::size_t written = device.countOf(platform::WaveCall::Write);
  EXPECT_GE(written, bufferCount);
  EXPECT_EQ(completed.load(), written);
  EXPECT_EQ(WinWaveState.queuedCount.load(), 0);
  EXPECT_LE(highest, WINWAVE_BUFFERS);
  device.clearCalls();
  MikMod_Update();
  EXPECT_EQ(device.countOf(platform::WaveCall::Write), 5u) << "the driver still writes after the run";
}

}  // namespace
}  // namespace audio_test

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "driver/winwave_driver.h"
#include "driver/winwave_state.h"
#include "platform/audio/sdl_wave_output.h"
#include "support/disk_audio_file.h"
#include "support/forwarding_wave_output.h"
#include "support/library_session.h"

namespace audio_test {
namespace {

using namespace platform;

// Passes every call on to the real output and keeps count of what came back.
class CountingWaveOutput final : public test_support::ForwardingWaveOutput {
 public:
  using ForwardingWaveOutput::ForwardingWaveOutput;

  WaveResult open(WaveOutHandle* device, std::uint32_t id, const WaveFormat* format, WaveOutCallback callback,
                  std::uintptr_t instance, std::uint32_t flags) noexcept override {
    callback_ = callback;
    instance_ = instance;
    return ForwardingWaveOutput::open(device, id, format, relay, reinterpret_cast<std::uintptr_t>(this), flags);
  }
  WaveResult write(WaveOutHandle device, WaveHeader* header, std::uint32_t size) noexcept override {
    ++writes;
    return ForwardingWaveOutput::write(device, header, size);
  }
  WaveResult close(WaveOutHandle device) noexcept override {
    const WaveResult result = ForwardingWaveOutput::close(device);
    closeAnswers.push_back(result);
    return result;
  }
  void sleep(std::uint32_t milliseconds) noexcept override {
    ++sleeps;
    ForwardingWaveOutput::sleep(milliseconds);
  }

  bool waitForGivenBack(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return givenBack_ >= count; });
  }
  int givenBack() {
    std::lock_guard lock(mutex_);
    return givenBack_;
  }

  int writes = 0;
  int sleeps = 0;
  std::vector<WaveResult> closeAnswers;

 private:
  static void relay(WaveOutHandle device, std::uint32_t message, std::uintptr_t instance, std::uintptr_t first,
                    std::uintptr_t second) noexcept {
    auto* self = reinterpret_cast<CountingWaveOutput*>(instance);
    self->callback_(device, message, self->instance_, first, second);
    if (message != WOM_DONE) return;
    std::lock_guard lock(self->mutex_);
    ++self->givenBack_;
    self->changed_.notify_all();
  }

  WaveOutCallback callback_ = nullptr;
  std::uintptr_t instance_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  int givenBack_ = 0;
};

struct Frame {
  std::int16_t left;
  std::int16_t right;
};

std::vector<Frame> framesOf(const std::vector<unsigned char>& bytes) {
  std::vector<Frame> frames(bytes.size() / sizeof(Frame));
  std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(Frame));
  return frames;
}

// The real program's path: the library mixes, the driver queues five buffers
// of 200 ms on SDL, whose disk backend plays them into a file in real time.
TEST(WinWaveDiskPlayback, PlaysAboutOneSecondOfTheModuleAndClosesAtOnce) {
  TemporaryFolder folder;
  const auto file = folder.path() / "out.raw";
  playIntoFile(file);
  SdlWaveOutput sdl;
  CountingWaveOutput output(sdl);
  installWaveOutput(&output);
  test_support::registerDriversAndLoaders();
  test_support::restoreLibrarySettings();
  WinWave_SetBufferLength(200);

  ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
  ASSERT_EQ(md_driver, &WinWave_Driver);
  MODULE* module = test_support::loadModule(test_support::endlessToneModule());
  ASSERT_NE(module, nullptr);
  Player_Start(module);
  MikMod_Update();
  ASSERT_EQ(output.writes, 5);

  EXPECT_TRUE(output.waitForGivenBack(5));
  EXPECT_EQ(WinWaveState.queuedCount.load(), 0);
  Player_Stop();
  Player_Free(module);
  MikMod_Exit();
  EXPECT_EQ(output.givenBack(), output.writes);
  EXPECT_EQ(output.closeAnswers, std::vector<WaveResult>{MMSYSERR_NOERROR});
  EXPECT_EQ(output.sleeps, 0);
  EXPECT_EQ(sdl.underrunCount(), 1u) << "the queue ran dry once, after the last buffer";
  sdl.shutdown();
  installWaveOutput(nullptr);

  const auto frames = framesOf(readBytes(file));
  const auto sounding = [](const Frame& frame) { return frame.left != 0 || frame.right != 0; };
  const auto first = std::find_if(frames.begin(), frames.end(), sounding);
  const auto last = std::find_if(frames.rbegin(), frames.rend(), sounding);
  ASSERT_NE(first, frames.end()) << "the file holds sound";
  const auto span = std::distance(first, last.base());
  EXPECT_NEAR(static_cast<double>(span), 44100.0, 441.0) << "one second of sound at 44100 Hz";
  EXPECT_GE(std::count_if(first, last.base(), sounding), span * 99 / 100) << "without gaps";
  EXPECT_TRUE(std::any_of(first, last.base(), [](const Frame& frame) { return frame.right != 0; }))
      << "both channels sound";
}

}  // namespace
}  // namespace audio_test

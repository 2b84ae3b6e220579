// What the program's driver relies on from a waveform output, checked on
// every backend: the scripted device the tests use and SDL (dummy backend).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "notice_log.h"
#include "platform/audio/scripted_wave_output.h"
#include "platform/audio/sdl_wave_output.h"
#include "wave_buffer.h"

namespace audio_test {
namespace {

using namespace platform;

// A backend as the contract meets it: how to make one, and how to let it play
// what is queued until `count` buffers have come back.
struct Backend {
  const char* name;
  std::unique_ptr<WaveOutputFront> (*make)();
  bool (*playUntilGivenBack)(WaveOutputFront& output, NoticeLog& log, std::size_t count);
  bool playsOnItsOwnThread;
};

void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

// The scripted device plays when the test says so, on the test's thread.
const Backend scripted{"Scripted",
                       []() -> std::unique_ptr<WaveOutputFront> { return std::make_unique<ScriptedWaveOutput>(); },
                       [](WaveOutputFront& output, NoticeLog& log, std::size_t count) {
                         static_cast<ScriptedWaveOutput&>(output).completeAll();
                         return log.of(WOM_DONE).size() >= count;
                       },
                       false};

// SDL plays on its own audio thread, in real time.
const Backend sdl{"Sdl",
                  []() -> std::unique_ptr<WaveOutputFront> {
                    setenv("SDL_AUDIODRIVER", "dummy", 1);
                    return std::make_unique<SdlWaveOutput>();
                  },
                  [](WaveOutputFront&, NoticeLog& log, std::size_t count) { return log.waitFor(WOM_DONE, count); },
                  true};

class WaveOutputContract : public ::testing::TestWithParam<Backend> {
 protected:
  WaveResult open(const WaveFormat& format) {
    return output.open(&handle, WAVE_MAPPER, &format, NoticeLog::callback, log.instance(), CALLBACK_FUNCTION);
  }
  void prepareAndWrite(Buffer& buffer) {
    ASSERT_EQ(output.prepareHeader(handle, &buffer.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
    ASSERT_EQ(output.write(handle, &buffer.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  }
  bool playUntilGivenBack(std::size_t count) { return GetParam().playUntilGivenBack(output, log, count); }

  NoticeLog log;
  std::unique_ptr<WaveOutputFront> made = GetParam().make();
  WaveOutputFront& output = *made;
  WaveOutHandle handle = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Backends, WaveOutputContract, ::testing::Values(scripted, sdl),
                         [](const ::testing::TestParamInfo<Backend>& testParam) {
                           return std::string(testParam.param.name);
                         });

TEST_P(WaveOutputContract, OpensOnlyPlainPcmInOneOrTwoChannelsOf8Or16Bits) {
  const struct {
    const char* what;
    WaveFormat format;
    WaveResult result;
  } cases[] = {
      {"16-bit stereo", stereo16(44100), MMSYSERR_NOERROR},
      {"8-bit mono", mono8(8000), MMSYSERR_NOERROR},
      {"not PCM", {3, 2, 44100, 352800, 8, 32, 0}, WAVERR_BADFORMAT},
      {"24-bit", {WAVE_FORMAT_PCM, 2, 44100, 264600, 6, 24, 0}, WAVERR_BADFORMAT},
      {"six channels", {WAVE_FORMAT_PCM, 6, 44100, 529200, 12, 16, 0}, WAVERR_BADFORMAT},
      {"block align of another format", {WAVE_FORMAT_PCM, 2, 44100, 176400, 2, 16, 0}, WAVERR_BADFORMAT},
      {"no rate", stereo16(0), WAVERR_BADFORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    handle = nullptr;
    EXPECT_EQ(open(c.format), c.result);
    if (c.result != MMSYSERR_NOERROR) continue;
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(output.close(handle), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(log.of(WOM_OPEN).size(), 2u);
  EXPECT_EQ(log.of(WOM_CLOSE).size(), 2u);
}

TEST_P(WaveOutputContract, RefusesASecondOpenAndOtherCallbackKinds) {
  const WaveFormat format = stereo16(44100);
  WaveOutHandle other = nullptr;
  EXPECT_EQ(output.open(&other, WAVE_MAPPER, &format, NoticeLog::callback, 0, 0x00050000), MMSYSERR_INVALFLAG);
  ASSERT_EQ(open(format), MMSYSERR_NOERROR);
  EXPECT_EQ(output.open(&other, WAVE_MAPPER, &format, NoticeLog::callback, 0, CALLBACK_FUNCTION), MMSYSERR_ALLOCATED);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(output.close(other), MMSYSERR_INVALHANDLE);
}

TEST_P(WaveOutputContract, TellsAFaultOnlyOfItsOwnOpenDevice) {
  const WaveOutHandle stranger = reinterpret_cast<WaveOutHandle>(&log);
  EXPECT_EQ(output.deviceFault(stranger), MMSYSERR_INVALHANDLE);
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  EXPECT_EQ(output.deviceFault(handle), MMSYSERR_NOERROR) << "a device that plays is not lost";
  EXPECT_EQ(output.deviceFault(stranger), MMSYSERR_INVALHANDLE);
  ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(output.deviceFault(handle), MMSYSERR_INVALHANDLE);
}

TEST_P(WaveOutputContract, PlaysBuffersInTheOrderWrittenAndGivesEachBackOnce) {
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  Buffer first(4410, 1), second(2, 2), third(8822, 3);
  prepareAndWrite(first);
  prepareAndWrite(second);
  prepareAndWrite(third);

  ASSERT_TRUE(playUntilGivenBack(3));
  const auto done = log.of(WOM_DONE);
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[0].header, &first.header);
  EXPECT_EQ(done[1].header, &second.header);
  EXPECT_EQ(done[2].header, &third.header);
  EXPECT_EQ(done[0].thread != std::this_thread::get_id(), GetParam().playsOnItsOwnThread)
      << "notices come from the thread that plays";
  for (const Buffer* buffer : {&first, &second, &third})
    EXPECT_EQ(buffer->header.flags & (WHDR_DONE | WHDR_INQUEUE | WHDR_PREPARED), WHDR_DONE | WHDR_PREPARED);
  EXPECT_EQ(output.close(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(log.of(WOM_DONE).size(), 3u);
}

TEST_P(WaveOutputContract, ResetGivesBackEveryQueuedBufferInOrderBeforeItReturns) {
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  std::vector<std::unique_ptr<Buffer>> buffers;
  for (int i = 0; i < 3; ++i) {
    buffers.push_back(std::make_unique<Buffer>(44100 * 4 * 10, 1));  // ten seconds each
    prepareAndWrite(*buffers.back());
  }
  EXPECT_EQ(output.close(handle), WAVERR_STILLPLAYING);
  EXPECT_EQ(output.unprepareHeader(handle, &buffers[0]->header, sizeof(WaveHeader)), WAVERR_STILLPLAYING);

  EXPECT_EQ(output.reset(handle), MMSYSERR_NOERROR);

  const auto done = log.of(WOM_DONE);
  ASSERT_EQ(done.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(done[i].header, &buffers[i]->header);
    EXPECT_EQ(done[i].thread, std::this_thread::get_id());
    EXPECT_EQ(buffers[i]->header.flags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  }
  EXPECT_EQ(output.underrunCount(), 0u) << "a reset is no underrun";
  EXPECT_EQ(output.unprepareHeader(handle, &buffers[0]->header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  EXPECT_FALSE(buffers[0]->header.flags & WHDR_PREPARED);
  EXPECT_EQ(output.close(handle), MMSYSERR_NOERROR);
}

TEST_P(WaveOutputContract, WritesOnlyPreparedBuffersOfItsOwnDeviceAndEachOnceAtATime) {
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  Buffer buffer(44100 * 4 * 10, 1);
  EXPECT_EQ(output.write(handle, &buffer.header, sizeof(WaveHeader)), WAVERR_UNPREPARED);
  EXPECT_EQ(output.prepareHeader(handle, &buffer.header, 32), MMSYSERR_INVALPARAM);
  EXPECT_EQ(output.prepareHeader(nullptr, &buffer.header, sizeof(WaveHeader)), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(output.reset(nullptr), MMSYSERR_INVALHANDLE);
  EXPECT_TRUE(log.of(WOM_DONE).empty());

  prepareAndWrite(buffer);
  EXPECT_EQ(output.write(handle, &buffer.header, sizeof(WaveHeader)), WAVERR_STILLPLAYING);
  EXPECT_EQ(output.queuedBuffers(), 1u);
  EXPECT_EQ(output.reset(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(log.of(WOM_DONE).size(), 1u);
}

// A backend whose device takes what the test says, a few bytes at a time.
class HandPulledOutput final : public WaveOutputFront {
 public:
  std::vector<std::uint8_t> take(std::uint32_t bytes) {
    std::vector<std::uint8_t> taken(bytes);
    pull(taken.data(), bytes);
    return taken;
  }

 protected:
  std::uint32_t countDevices() noexcept override { return 1; }
  WaveResult openDevice(std::uint32_t, const WaveFormat&) noexcept override { return MMSYSERR_NOERROR; }
  WaveResult closeDevice() noexcept override { return MMSYSERR_NOERROR; }
  void sleepFor(std::uint32_t) noexcept override {}
};

TEST(WaveOutputFront, PullsAcrossBuffersAndCountsWhatIsLeftAndEachDrySpellOnce) {
  HandPulledOutput output;
  NoticeLog log;
  WaveOutHandle handle = nullptr;
  const WaveFormat format = stereo16(44100);
  ASSERT_EQ(output.open(&handle, WAVE_MAPPER, &format, NoticeLog::callback, log.instance(), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  Buffer first(100, 1), second(50, 2);
  for (Buffer* buffer : {&first, &second}) {
    ASSERT_EQ(output.prepareHeader(handle, &buffer->header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
    ASSERT_EQ(output.write(handle, &buffer->header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(output.unplayedBytes(), 150u);

  EXPECT_EQ(output.take(30), std::vector<std::uint8_t>(30, 1));
  EXPECT_EQ(output.unplayedBytes(), 120u);
  EXPECT_TRUE(log.of(WOM_DONE).empty());

  std::vector<std::uint8_t> across(70, 1);
  across.insert(across.end(), 10, 2);
  EXPECT_EQ(output.take(80), across);
  EXPECT_EQ(output.unplayedBytes(), 40u);
  ASSERT_EQ(log.of(WOM_DONE).size(), 1u);
  EXPECT_EQ(log.of(WOM_DONE)[0].header, &first.header);

  std::vector<std::uint8_t> dry(40, 2);
  dry.insert(dry.end(), 20, 0);
  EXPECT_EQ(output.take(60), dry) << "the rest is silence";
  EXPECT_EQ(output.unplayedBytes(), 0u);
  EXPECT_EQ(output.take(60), std::vector<std::uint8_t>(60, 0));
  EXPECT_EQ(output.underrunCount(), 1u) << "one dry spell, however long";
  EXPECT_EQ(output.close(handle), MMSYSERR_NOERROR);
}

// The settings' slack halved, as the playback owner gives it: 100 ms at the
// defaults, 200 at 500 ms / 20 %, 75 at 3000 ms / 95 %.
TEST(WaveOutputPull, TakesTheLargestPowerOfTwoWithinTheLimitUpTo4096Frames) {
  struct Case {
    std::uint32_t limitMs, rate, frames;
  };
  for (const Case& pull : {Case{0, 44100, 1024}, Case{0, 22050, 512}, Case{100, 44100, 4096}, Case{200, 44100, 4096},
                           Case{75, 44100, 2048}, Case{30, 44100, 1024}, Case{100, 22050, 2048}, Case{1, 44100, 64}}) {
    EXPECT_EQ(platform::pullFramesWithin(pull.limitMs, pull.rate), pull.frames)
        << pull.limitMs << " ms at " << pull.rate << " Hz";
  }
}

// A backend that plays only when the test says so, as the pause meets it: what
// it plays of the queued buffer before the pause, what a held device gives
// while paused, and what it gives once restarted.
struct PausingBackend {
  const char* name;
  std::unique_ptr<WaveOutputFront> (*make)();
  void (*beforePause)(WaveOutputFront& output);
  void (*whilePaused)(WaveOutputFront& output, WaveOutHandle handle);
  void (*afterRestart)(WaveOutputFront& output, WaveOutHandle handle);
};

void PrintTo(const PausingBackend& backend, std::ostream* out) { *out << backend.name; }

HandPulledOutput& handPulled(WaveOutputFront& output) { return static_cast<HandPulledOutput&>(output); }
ScriptedWaveOutput& scriptedOf(WaveOutputFront& output) { return static_cast<ScriptedWaveOutput&>(output); }

// Pulled a few bytes at a time: a held device plays silence from where it was held.
const PausingBackend handPulledPausing{
    "HandPulled", []() -> std::unique_ptr<WaveOutputFront> { return std::make_unique<HandPulledOutput>(); },
    [](WaveOutputFront& output) { EXPECT_EQ(handPulled(output).take(40), std::vector<std::uint8_t>(40, 7)); },
    [](WaveOutputFront& output, WaveOutHandle handle) {
      EXPECT_EQ(handPulled(output).take(500), std::vector<std::uint8_t>(500, 0)) << "a held device plays silence";
      EXPECT_EQ(output.unplayedBytes(handle), 60u) << "and keeps what it holds";
      EXPECT_EQ(output.underrunCount(), 0u) << "holding is not running dry";
    },
    [](WaveOutputFront& output, WaveOutHandle) {
      std::vector<std::uint8_t> rest(60, 7);
      rest.insert(rest.end(), 10, 0);
      EXPECT_EQ(handPulled(output).take(70), rest) << "from the byte where it was held";
      EXPECT_EQ(output.underrunCount(), 1u);
    }};

// Completed a whole buffer at a time: a held device completes none.
const PausingBackend scriptedPausing{
    "Scripted", []() -> std::unique_ptr<WaveOutputFront> { return std::make_unique<ScriptedWaveOutput>(); },
    [](WaveOutputFront&) {},
    [](WaveOutputFront& output, WaveOutHandle) {
      EXPECT_FALSE(scriptedOf(output).completeNext());
      EXPECT_EQ(scriptedOf(output).countOf(WaveCall::Pause), 2u) << "the refused call is on the record too";
    },
    [](WaveOutputFront& output, WaveOutHandle handle) {
      EXPECT_TRUE(scriptedOf(output).completeNext());
      EXPECT_EQ(output.unplayedBytes(handle), 0u);
    }};

class PausedWaveOutput : public ::testing::TestWithParam<PausingBackend> {};

INSTANTIATE_TEST_SUITE_P(Backends, PausedWaveOutput, ::testing::Values(handPulledPausing, scriptedPausing),
                         [](const ::testing::TestParamInfo<PausingBackend>& testParam) {
                           return std::string(testParam.param.name);
                         });

TEST_P(PausedWaveOutput, HoldsWhatIsQueuedAndGoesOnFromThereOnRestart) {
  const std::unique_ptr<WaveOutputFront> made = GetParam().make();
  WaveOutputFront& output = *made;
  NoticeLog log;
  WaveOutHandle handle = nullptr;
  const WaveFormat format = stereo16(44100);
  ASSERT_EQ(output.open(&handle, WAVE_MAPPER, &format, NoticeLog::callback, log.instance(), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  Buffer buffer(100, 7);
  ASSERT_EQ(output.prepareHeader(handle, &buffer.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  ASSERT_EQ(output.write(handle, &buffer.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  GetParam().beforePause(output);

  EXPECT_EQ(output.pause(nullptr), MMSYSERR_INVALHANDLE);
  ASSERT_EQ(output.pause(handle), MMSYSERR_NOERROR);
  GetParam().whilePaused(output, handle);
  EXPECT_TRUE(log.of(WOM_DONE).empty());

  ASSERT_EQ(output.restart(handle), MMSYSERR_NOERROR);
  GetParam().afterRestart(output, handle);
  EXPECT_EQ(log.of(WOM_DONE).size(), 1u);

  ASSERT_EQ(output.pause(handle), MMSYSERR_NOERROR);
  ASSERT_EQ(output.reset(handle), MMSYSERR_NOERROR);
  EXPECT_FALSE(output.isPaused()) << "a reset leaves the device playing again";
  EXPECT_EQ(output.close(handle), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace audio_test

#include "platform/audio/sdl_wave_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "notice_log.h"
#include "support/disk_audio_file.h"

namespace audio_test {
namespace {

using namespace platform;

constexpr WaveFormat stereo16(std::uint32_t rate) { return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0}; }
constexpr WaveFormat mono8(std::uint32_t rate) { return {WAVE_FORMAT_PCM, 1, rate, rate, 1, 8, 0}; }

// One prepared buffer of `bytes` bytes, each `fill`.
struct Buffer {
  Buffer(std::size_t bytes, char fill) : data(bytes, fill) {
    header.data = data.data();
    header.bufferLength = static_cast<std::uint32_t>(bytes);
  }
  std::vector<char> data;
  WaveHeader header{};
};

class SdlWaveOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { output.shutdown(); }

  WaveResult open(const WaveFormat& format) {
    return output.open(&handle, WAVE_MAPPER, &format, NoticeLog::callback, log.instance(), CALLBACK_FUNCTION);
  }
  void prepareAndWrite(Buffer& buffer) {
    ASSERT_EQ(output.prepareHeader(handle, &buffer.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
    ASSERT_EQ(output.write(handle, &buffer.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  }

  SdlWaveOutput output;
  WaveOutHandle handle = nullptr;
  NoticeLog log;
};

TEST_F(SdlWaveOutputTest, CountsOneDeviceForTheDummyAndDiskBackendsAndNoneWhenSdlCannotStart) {
  TemporaryFolder folder;
  const struct {
    const char* driver;
    std::uint32_t count;
  } cases[] = {{"dummy", 1}, {"disk", 1}, {"no-such-backend", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", (folder.path() / "out.raw").c_str(), 1);
    EXPECT_EQ(output.deviceCount(), c.count);
    output.shutdown();
  }
}

TEST_F(SdlWaveOutputTest, OpensOnlyPlainPcmInOneOrTwoChannelsOf8Or16Bits) {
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

TEST_F(SdlWaveOutputTest, RefusesASecondOpenAnUnknownDeviceAndOtherCallbackKinds) {
  const WaveFormat format = stereo16(44100);
  WaveOutHandle other = nullptr;
  EXPECT_EQ(output.open(&other, 7, &format, NoticeLog::callback, 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(output.open(&other, WAVE_MAPPER, &format, NoticeLog::callback, 0, 0x00050000), MMSYSERR_INVALFLAG);
  ASSERT_EQ(open(format), MMSYSERR_NOERROR);
  EXPECT_EQ(output.open(&other, WAVE_MAPPER, &format, NoticeLog::callback, 0, CALLBACK_FUNCTION), MMSYSERR_ALLOCATED);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(output.close(other), MMSYSERR_INVALHANDLE);
}

TEST_F(SdlWaveOutputTest, PlaysBuffersInTheOrderWrittenAndGivesEachBackOnce) {
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  Buffer first(4410, 1), second(2, 2), third(8822, 3);
  prepareAndWrite(first);
  prepareAndWrite(second);
  prepareAndWrite(third);

  ASSERT_TRUE(log.waitFor(WOM_DONE, 3));
  const auto done = log.of(WOM_DONE);
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[0].header, &first.header);
  EXPECT_EQ(done[1].header, &second.header);
  EXPECT_EQ(done[2].header, &third.header);
  EXPECT_NE(done[0].thread, std::this_thread::get_id()) << "notices come from SDL's audio thread";
  for (const Buffer* buffer : {&first, &second, &third})
    EXPECT_EQ(buffer->header.flags & (WHDR_DONE | WHDR_INQUEUE | WHDR_PREPARED), WHDR_DONE | WHDR_PREPARED);
  EXPECT_EQ(output.close(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(log.of(WOM_DONE).size(), 3u);
}

TEST_F(SdlWaveOutputTest, CountsOneUnderrunWhenTheQueueRunsDryAfterAWrite) {
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  EXPECT_EQ(output.underrunCount(), 0u);
  Buffer buffer(400, 1);
  prepareAndWrite(buffer);
  ASSERT_TRUE(log.waitFor(WOM_DONE, 1));
  ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR) << "closing waits for the audio thread";
  EXPECT_EQ(output.underrunCount(), 1u);
}

TEST_F(SdlWaveOutputTest, ResetGivesBackEveryQueuedBufferInOrderBeforeItReturns) {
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

TEST_F(SdlWaveOutputTest, WritesOnlyPreparedBuffersOfItsOwnDevice) {
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  Buffer buffer(400, 1);
  EXPECT_EQ(output.write(handle, &buffer.header, sizeof(WaveHeader)), WAVERR_UNPREPARED);
  EXPECT_EQ(output.prepareHeader(handle, &buffer.header, 32), MMSYSERR_INVALPARAM);
  EXPECT_EQ(output.prepareHeader(nullptr, &buffer.header, sizeof(WaveHeader)), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(output.reset(nullptr), MMSYSERR_INVALHANDLE);
  EXPECT_TRUE(log.of(WOM_DONE).empty());
}

TEST_F(SdlWaveOutputTest, ShutdownGivesBackQueuedBuffersAndClosesTheDevice) {
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  Buffer buffer(44100 * 4 * 10, 1);
  prepareAndWrite(buffer);

  output.shutdown();

  EXPECT_EQ(log.of(WOM_DONE).size(), 1u);
  EXPECT_EQ(log.of(WOM_CLOSE).size(), 1u);
  EXPECT_EQ(output.write(handle, &buffer.header, sizeof(WaveHeader)), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(output.deviceCount(), 1u) << "SDL starts again on demand";
}

// The disk backend plays into a file in real time: what the device played is in it.
TEST_F(SdlWaveOutputTest, PlaysEveryByteInOrderAndPadsWithTheFormatsSilence) {
  TemporaryFolder folder;
  playIntoFile(folder.path() / "out.raw");
  ASSERT_EQ(open(mono8(22050)), MMSYSERR_NOERROR);
  Buffer first(3000, 0), second(1, 101), third(777, 102);
  for (std::size_t i = 0; i < first.data.size(); ++i) first.data[i] = static_cast<char>(i % 100);
  prepareAndWrite(first);
  prepareAndWrite(second);
  prepareAndWrite(third);
  ASSERT_TRUE(log.waitFor(WOM_DONE, 3));
  ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR);

  const auto bytes = readBytes(folder.path() / "out.raw");
  std::vector<unsigned char> played(first.data.begin(), first.data.end());
  played.insert(played.end(), second.data.begin(), second.data.end());
  played.insert(played.end(), third.data.begin(), third.data.end());
  const auto start = std::search(bytes.begin(), bytes.end(), played.begin(), played.end());
  ASSERT_NE(start, bytes.end()) << "the three buffers follow one another";
  EXPECT_TRUE(std::all_of(bytes.begin(), start, [](unsigned char byte) { return byte == 0x80; }));
  EXPECT_TRUE(std::all_of(start + static_cast<long>(played.size()), bytes.end(),
                          [](unsigned char byte) { return byte == 0x80; }));
}

}  // namespace
}  // namespace audio_test

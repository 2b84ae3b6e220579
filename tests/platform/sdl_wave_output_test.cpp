#include "platform/audio/sdl_wave_output.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "notice_log.h"
#include "support/disk_audio_file.h"
#include "wave_buffer.h"

namespace audio_test {
namespace {

using namespace platform;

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

TEST_F(SdlWaveOutputTest, RefusesADeviceSdlDoesNotList) {
  const WaveFormat format = stereo16(44100);
  WaveOutHandle other = nullptr;
  EXPECT_EQ(output.open(&other, 7, &format, NoticeLog::callback, 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(other, nullptr);
  EXPECT_TRUE(log.of(WOM_OPEN).empty());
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

// A sound server that went away is reached again only by a new start of
// SDL's audio: after an open that failed, the next count starts it afresh,
// with the backend it is now told to use; after one that worked, it does not.
TEST_F(SdlWaveOutputTest, StartsAfreshAtTheCountAfterAFailedOpen) {
  TemporaryFolder folder;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (folder.path() / "missing-folder" / "out.raw").c_str(), 1);
  ASSERT_EQ(output.deviceCount(), 1u);
  EXPECT_EQ(open(stereo16(44100)), MMSYSERR_NODRIVER) << "the disk backend cannot create its file";

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(output.deviceCount(), 1u);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
  ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR);

  setenv("SDL_AUDIODRIVER", "disk", 1);
  ASSERT_EQ(output.deviceCount(), 1u);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy") << "a device that opened and closed restarted SDL";
}

// The disk backend plays into a file in real time: what the device played is
// in it. SDL3 under SDL2's interface writes the file in the disk device's own
// format, 16-bit stereo at 44100 Hz, converting what it is given: only that
// format reaches the file unchanged there.
struct PlayedFormat {
  const char* name;
  WaveFormat format;
  std::size_t secondBytes;  // one frame
  unsigned char silence;
};

TEST_F(SdlWaveOutputTest, PlaysEveryByteInOrderAndPadsWithTheFormatsSilence) {
  const PlayedFormat formats[] = {{"16-bit stereo", stereo16(44100), 4, 0x00}, {"8-bit mono", mono8(22050), 1, 0x80}};
  for (const PlayedFormat& played : formats) {
    SCOPED_TRACE(played.name);
    if (played.silence != 0 && sdl3Underneath()) {
      GTEST_SKIP() << "SDL3 underneath converts 8-bit mono to its disk device's format";
    }
    TemporaryFolder folder;
    playIntoFile(folder.path() / "out.raw");
    ASSERT_EQ(open(played.format), MMSYSERR_NOERROR);
    Buffer first(3000, 0), second(played.secondBytes, 101), third(776, 102);
    for (std::size_t i = 0; i < first.data.size(); ++i) first.data[i] = static_cast<char>(i % 100);
    // All three are queued before the device pulls again: a pull between two
    // writes on a loaded machine would pad silence between them.
    ASSERT_EQ(output.pause(handle), MMSYSERR_NOERROR);
    prepareAndWrite(first);
    prepareAndWrite(second);
    prepareAndWrite(third);
    ASSERT_EQ(output.restart(handle), MMSYSERR_NOERROR);
    ASSERT_TRUE(log.waitFor(WOM_DONE, 3));
    ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR);
    output.shutdown();  // a closed device plays on, silent, until SDL closes it
    log.clear();

    const auto bytes = readBytes(folder.path() / "out.raw");
    std::vector<unsigned char> written(first.data.begin(), first.data.end());
    written.insert(written.end(), second.data.begin(), second.data.end());
    written.insert(written.end(), third.data.begin(), third.data.end());
    const auto start = std::search(bytes.begin(), bytes.end(), written.begin(), written.end());
    ASSERT_NE(start, bytes.end()) << "the three buffers follow one another";
    const auto silent = [&played](unsigned char byte) { return byte == played.silence; };
    EXPECT_TRUE(std::all_of(bytes.begin(), start, silent));
    EXPECT_TRUE(std::all_of(start + static_cast<long>(written.size()), bytes.end(), silent));
  }
}

// SDL's first pull of a new device comes as soon as it opens, before the
// driver has mixed anything (the module loads first). That pull waits for the
// first buffer, so that no pull of silence goes out before the song. The disk
// backend writes one pull after the other into its file; SDL itself may write
// one more of silence first, without a call, while the device is still paused
// from its open.
TEST(SdlWaveOutputFirstPull, PlaysTheFirstBufferWrittenAfterThePullHasBegun) {
  TemporaryFolder folder;
  playIntoFile(folder.path() / "out.raw");
  SdlWaveOutput output(std::chrono::seconds(20));  // longer than any test machine is late
  output.setPullLimit(100);
  constexpr std::size_t pullBytes = 4096 * 4;  // frames of 16-bit stereo, the disk device's own
  NoticeLog log;
  WaveOutHandle handle = nullptr;
  const WaveFormat format = stereo16(44100);
  ASSERT_EQ(output.open(&handle, WAVE_MAPPER, &format, NoticeLog::callback, log.instance(), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  while (output.pullsBegun() == 0) std::this_thread::yield();
  const std::uint64_t begunBeforeTheWrite = output.pullsBegun();
  Buffer first(pullBytes, 7);
  ASSERT_EQ(output.prepareHeader(handle, &first.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  ASSERT_EQ(output.write(handle, &first.header, sizeof(WaveHeader)), MMSYSERR_NOERROR);
  ASSERT_TRUE(log.waitFor(WOM_DONE, 1));
  ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR);
  output.shutdown();

  const auto bytes = readBytes(folder.path() / "out.raw");
  ASSERT_EQ(bytes.size() % pullBytes, 0u);
  const std::uint64_t silentWithoutACall = bytes.size() / pullBytes - output.pullsBegun();
  ASSERT_LE(silentWithoutACall, 1u);
  const auto played = std::search(bytes.begin(), bytes.end(), first.data.begin(), first.data.end());
  ASSERT_NE(played, bytes.end());
  const auto pull = static_cast<std::uint64_t>(played - bytes.begin()) / pullBytes - silentWithoutACall;
  EXPECT_EQ(pull + 1, begunBeforeTheWrite) << "pulls of silence went out before the first buffer";
}

// The disk backend starts its file afresh whenever SDL opens the device, so
// the file tells whether the second open took up the device the first one left.
TEST_F(SdlWaveOutputTest, AnOpenWithTheSamePullTakesUpTheDeviceAndAnotherPullOpensItAnew) {
  const struct {
    const char* name;
    std::uint32_t secondLimitMs;
    bool firstKept;
  } cases[] = {{"same pull", 100, true}, {"shorter pull", 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    playIntoFile(folder.path() / "out.raw");
    Buffer first(3000, 11), second(3000, 22);
    output.setPullLimit(100);
    ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
    prepareAndWrite(first);
    ASSERT_TRUE(log.waitFor(WOM_DONE, 1));
    ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR);
    output.setPullLimit(c.secondLimitMs);
    ASSERT_EQ(open(stereo16(44100)), MMSYSERR_NOERROR);
    prepareAndWrite(second);
    ASSERT_TRUE(log.waitFor(WOM_DONE, 2));
    ASSERT_EQ(output.close(handle), MMSYSERR_NOERROR);
    output.shutdown();
    log.clear();

    const auto bytes = readBytes(folder.path() / "out.raw");
    const auto holds = [&bytes](const Buffer& buffer) {
      return std::search(bytes.begin(), bytes.end(), buffer.data.begin(), buffer.data.end()) != bytes.end();
    };
    EXPECT_EQ(holds(first), c.firstKept);
    EXPECT_TRUE(holds(second));
  }
}

}  // namespace
}  // namespace audio_test

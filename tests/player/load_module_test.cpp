// The program's module loading keeps every module that the library plays
// safely sounding exactly as the library plays it.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/winwave_driver.h"
#include "platform/audio/scripted_wave_output.h"
#include "player/module_library.h"
#include "support/crafted_modules.h"
#include "support/format_writers.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

using test_support::ModuleSpec;

MODULE* libraryLoad(const char* fileName) { return Player_Load(fileName, 64, 0); }
MODULE* programLoad(const char* fileName) { return LoadModule(fileName); }
// As playback loads: the file read whole first, outside the library's lock.
MODULE* programLoadFromMemory(const char* fileName) { return LoadModule(ReadModuleFile(fileName)); }

const std::vector<std::filesystem::path> musicFolders = {
    "/usr/share/games/bomberclone/music", "/usr/share/games/tecnoballz/musics", "/usr/share/games/biniax2/music"};

// The library as the player starts it, on the scripted device.
class LoadedModuleSound : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::installWaveOutput(&output);
    RegisterDriversAndLoaders();
    md_mode |= DMODE_SOFT_MUSIC;
  }

  void TearDown() override { platform::installWaveOutput(nullptr); }

  // A hash (FNV-1a) of what the library mixes for the module that `load`
  // gives: a second at each song position.
  template <typename Load>
  std::uint64_t soundOf(const std::string& path, Load load) {
    // Random waveforms and variations come from the C library's sequence.
    std::srand(1);
    EXPECT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
    MODULE* module = load(path.c_str());
    EXPECT_NE(module, nullptr) << path;
    std::uint64_t hash = 0xCBF29CE484222325u;
    if (module != nullptr) {
      Player_Start(module);
      for (int position = 0; position < module->numpos; ++position) {
        Player_SetPosition(static_cast<UWORD>(position));
        output.completeAll();
        MikMod_Update();
        hash = hashNewWrites(hash);
      }
      Player_Stop();
      Player_Free(module);
    }
    MikMod_Exit();
    output.clearCalls();
    written_ = 0;
    return hash;
  }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder.hostPath(name);
    EXPECT_TRUE(test_support::writeFile(path, bytes));
    return path;
  }

  platform::ScriptedWaveOutput output;
  TemporaryFolder folder;

 private:
  // The buffers are still queued, so their sound is still in them.
  std::uint64_t hashNewWrites(std::uint64_t hash) {
    const std::vector<platform::RecordedWaveCall> writes = output.callsOf(platform::WaveCall::Write);
    for (std::size_t i = written_; i < writes.size(); ++i) {
      const platform::WaveHeader& header = *writes[i].header;
      for (std::uint32_t at = 0; at < header.bufferLength; ++at) {
        hash = (hash ^ static_cast<unsigned char>(header.data[at])) * 0x100000001B3u;
      }
    }
    written_ = writes.size();
    return hash;
  }

  std::size_t written_ = 0;
};

// Instruments with and without volume envelopes, and without samples where
// nothing plays them after a held envelope.
ModuleSpec envelopedSong() {
  ModuleSpec song{.songName = "Envelopes", .samples = {}, .patterns = {}, .orders = {0, 0}};
  song.samples = {{.name = "held",
                   .lengthBytes = 2000,
                   .loopStartBytes = 1000,
                   .bits = 16,
                   .volumeEnvelope = {.points = {{0, 64}, {10, 64}, {20, 32}}, .sustainPoint = 1}},
                  {.name = "plain", .waveform = test_support::Waveform::Sawtooth},
                  {.name = "empty", .lengthBytes = 0}};
  test_support::Pattern pattern;
  pattern.rows[0][0] = {.note = 13, .sample = 1};
  pattern.rows[8][0] = {.note = 20, .sample = 2};
  pattern.rows[12][0] = {.note = 20, .sample = 3};
  pattern.rows[4][1] = {.note = 25, .sample = 3};
  song.patterns = {pattern};
  return song;
}

TEST_F(LoadedModuleSound, IsTheLibrarysOwnForEveryModuleItPlaysSafely) {
  const ModuleSpec song = test_support::shortSong({.sampleCount = 4, .positionCount = 4, .ticksPerRow = 3});
  std::vector<std::string> paths = {
      write("song.mod", test_support::protrackerFile(song)), write("song.s3m", test_support::screamTrackerFile(song)),
      write("song.xm", test_support::fastTrackerFile(song)), write("song.it", test_support::impulseTrackerFile(song)),
      write("envelopes.xm", test_support::fastTrackerFile(envelopedSong())),
      // The formats the screening reads, at the limits it lets through.
      write("long-patterns.it", test_support::longPatternImpulseTrackerFile()),
      write("full.mtm", test_support::fullMultiTrackerFile()),
      write("split-channels.okt", test_support::splitChannelOktalyzerFile())};
  // A module of each other format, GDM and STX among them, whose orders the screening reads.
  for (const std::string& name : test_support::laidOutSeedNames()) {
    const test_support::LaidOutModule module = test_support::laidOutModule(name);
    if (!module.loader.empty()) paths.push_back(write(name, module.bytes));
  }
  const std::size_t written = paths.size();
  for (const std::filesystem::path& musicFolder : musicFolders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(musicFolder, error)) paths.push_back(entry.path());
  }
  ASSERT_GT(paths.size(), written + 20) << "the test packages' modules are missing";
  std::sort(paths.begin() + static_cast<std::ptrdiff_t>(written), paths.end());

  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // The library carries a little of one module's sound into the start of
    // the next (slice_me_nice.xm after mario_is_a_weenie.xm): play it once first.
    soundOf(path, libraryLoad);
    const std::uint64_t library = soundOf(path, libraryLoad);
    EXPECT_EQ(soundOf(path, programLoad), library);
    EXPECT_EQ(soundOf(path, programLoadFromMemory), library);
  }
}

}  // namespace

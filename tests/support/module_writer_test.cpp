// The writer's modules as the real module library reads and plays them: every
// format holds what the description says, and ProTracker's effects do the same
// in each.
#include "support/module_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mikmod.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "driver/winwave_driver.h"
#include "platform/audio/scripted_wave_output.h"
#include "support/library_session.h"

namespace test_support {
namespace {

// INSTRUMENT::volflg, as mikmod.h describes it.
constexpr int envelopeOn = 0x01;
constexpr int envelopeSustain = 0x02;

using Writer = std::function<std::vector<std::uint8_t>(const ModuleSpec&)>;

struct Format {
  std::string name;
  Writer write;
  int maxChannels;
  bool sixteenBit;
  bool restartPosition;
  bool speedAndTempo;
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

const std::vector<Format>& formats() {
  static const std::vector<Format> all = {
      {"ProTracker", protrackerFile, 4, false, false, false},
      {"ScreamTracker", screamTrackerFile, 16, false, false, true},
      {"XM", fastTrackerFile, 32, true, true, true},
      {"IT", impulseTrackerFile, 64, true, false, true},
  };
  return all;
}

// A pattern of one row whose every channel plays sample `sample`.
Pattern everyChannelPlays(int channels, int sample) {
  Pattern pattern(channels, rowsPerPattern);
  for (Cell& cell : pattern.rows[0]) cell = {.note = 13, .sample = sample};
  return pattern;
}

// The library with the program's driver, playing into a scripted device in
// buffers of one tick (20 ms at 125 beats per minute).
class LibraryOnScriptedDevice : public ::testing::Test {
 protected:
  static constexpr int tickMs = 20;

  void SetUp() override {
    test_support::registerDriversAndLoaders();
    test_support::restoreLibrarySettings();
    platform::installWaveOutput(&device);
    WinWave_SetBufferLength(tickMs);
    ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
  }

  void TearDown() override {
    if (module != nullptr) Player_Free(module);
    MikMod_Exit();
    platform::installWaveOutput(nullptr);
    WinWave_SetBufferLength(120);
  }

  void load(const std::vector<std::uint8_t>& bytes) {
    module = test_support::loadModule(bytes);
    ASSERT_NE(module, nullptr) << MikMod_strerror(MikMod_errno);
  }

  // The song position and row at each tick, from the start until the song
  // ends or `ticks` ticks have played.
  std::vector<std::pair<int, int>> rowsAtEachTick(int ticks) {
    std::vector<std::pair<int, int>> rows;
    Player_Start(module);
    for (int tick = 0; tick < ticks && Player_Active(); ++tick) {
      rows.emplace_back(module->sngpos, module->patpos);
      device.completeNext();
      MikMod_Update();
    }
    return rows;
  }

  std::vector<std::pair<int, int>> playedAs(const Writer& write, const ModuleSpec& spec, int ticks) {
    module = test_support::loadModule(write(spec));
    EXPECT_NE(module, nullptr) << MikMod_strerror(MikMod_errno);
    if (module == nullptr) return {};
    std::vector<std::pair<int, int>> rows = rowsAtEachTick(ticks);
    Player_Stop();
    Player_Free(module);
    module = nullptr;
    return rows;
  }

  platform::ScriptedWaveOutput device;
  MODULE* module = nullptr;
};

class WrittenModule : public LibraryOnScriptedDevice, public ::testing::WithParamInterface<Format> {
 protected:
  void load(const ModuleSpec& spec) { LibraryOnScriptedDevice::load(GetParam().write(spec)); }
};

TEST_P(WrittenModule, HoldsItsChannelsSamplesPositionsAndInitialSpeed) {
  const Format& format = GetParam();
  ModuleSpec spec{.songName = "Written " + format.name, .samples = {}, .patterns = {}, .orders = {0, 1, 1, 0}};
  spec.channelCount = format.maxChannels;
  spec.samples = {
      {.name = "looped", .lengthBytes = 400, .volume = 50, .loopStartBytes = 100},
      {.name = "whole loop", .waveform = Waveform::Sine, .lengthBytes = 64},
      {.name = "one shot", .waveform = Waveform::Noise, .lengthBytes = 1000, .volume = 20, .loop = false},
      {.name = "wide", .lengthBytes = 300, .loopStartBytes = 200, .bits = format.sixteenBit ? 16 : 8},
  };
  spec.patterns = {everyChannelPlays(format.maxChannels, 1), everyChannelPlays(format.maxChannels, 4)};
  if (format.restartPosition) spec.restartPosition = 2;
  if (format.speedAndTempo) {
    spec.initialSpeed = 3;
    spec.initialTempo = 150;
  }
  load(spec);

  EXPECT_STREQ(module->songname, spec.songName.c_str());
  EXPECT_EQ(module->numchn, format.maxChannels);
  EXPECT_EQ(module->numpos, 4);
  EXPECT_EQ(module->reppos, spec.restartPosition);
  EXPECT_EQ(module->initspeed, spec.initialSpeed);
  EXPECT_EQ(module->inittempo, spec.initialTempo);
  ASSERT_GE(module->numsmp, spec.samples.size());
  for (std::size_t i = 0; i < spec.samples.size(); ++i) {
    const SampleSpec& written = spec.samples[i];
    const SAMPLE& read = module->samples[i];
    SCOPED_TRACE(written.name);
    EXPECT_STREQ(read.samplename, written.name.c_str());
    EXPECT_EQ(read.length, static_cast<ULONG>(written.lengthBytes));
    EXPECT_EQ((read.flags & SF_LOOP) != 0, written.loop);
    EXPECT_EQ((read.inflags & SF_16BITS) != 0, written.bits == 16);
    EXPECT_EQ(read.volume, written.volume);
    if (written.loop) {
      EXPECT_EQ(read.loopstart, static_cast<ULONG>(written.loopStartBytes));
      EXPECT_EQ(read.loopend, static_cast<ULONG>(written.lengthBytes));
    }
  }
}

// Position 0 breaks to row 10 of position 1, which jumps to position 3; there
// rows 0 and 1 play three times, and a break ends the song. Each format plays
// it tick by tick as the ProTracker file, whose effects these are.
TEST_P(WrittenModule, PlaysProTrackersBreaksJumpsAndLoopsAsProTrackerDoes) {
  Pattern breakToRow10(1);
  breakToRow10.rows[1][0] = {.effect = effectPatternBreak, .parameter = 0x10};
  Pattern jumpToPosition3(1);
  jumpToPosition3.rows[11][0] = {.effect = effectPositionJump, .parameter = 3};
  Pattern loopTwice(1);
  loopTwice.rows[0][0] = {.effect = effectExtended, .parameter = extendedPatternLoop};
  loopTwice.rows[1][0] = {.effect = effectExtended, .parameter = extendedPatternLoop | 2};
  loopTwice.rows[2][0] = {.effect = effectPatternBreak};
  const ModuleSpec spec{.songName = "Jumps",
                        .samples = {{.name = "unused"}},
                        .patterns = {breakToRow10, jumpToPosition3, loopTwice},
                        .orders = {0, 1, 0, 2}};
  constexpr int enough = 200;

  const std::vector<std::pair<int, int>> reference = playedAs(protrackerFile, spec, enough);
  ASSERT_LT(reference.size(), static_cast<std::size_t>(enough)) << "the song does not end";
  EXPECT_THAT(reference, ::testing::Contains(std::pair{1, 10}));
  EXPECT_THAT(reference, ::testing::Not(::testing::Contains(::testing::Field(&std::pair<int, int>::first, 2))));
  EXPECT_EQ(playedAs(GetParam().write, spec, enough), reference);
}

// An XM instrument has its sample's volume envelope; an empty sample is an
// instrument without samples.
using WrittenXmInstruments = LibraryOnScriptedDevice;

TEST_F(WrittenXmInstruments, HaveTheirSamplesEnvelopesAndEmptySlotsNoSample) {
  ModuleSpec spec{.songName = "Envelopes", .samples = {}, .patterns = {}, .orders = {0}};
  spec.samples = {{.name = "swell", .volumeEnvelope = {.points = {{0, 0}, {8, 64}, {40, 20}}, .sustainPoint = 1}},
                  {.name = "empty", .lengthBytes = 0},
                  {.name = "plain"}};
  load(fastTrackerFile(spec));

  ASSERT_NE(module->flags & UF_INST, 0);
  ASSERT_EQ(module->numins, 3);
  EXPECT_EQ(module->numsmp, 2);
  const INSTRUMENT& swell = module->instruments[0];
  EXPECT_EQ(swell.volflg & (envelopeOn | envelopeSustain), envelopeOn | envelopeSustain);
  ASSERT_EQ(swell.volpts, 3);
  EXPECT_EQ(swell.volenv[1].pos, 8);
  EXPECT_EQ(swell.volenv[1].val, 4 * 64) << "the library keeps volumes from 0 to 256";
  EXPECT_EQ(swell.volsusbeg, 1);
  EXPECT_EQ(module->instruments[1].samplenumber[48], 65535) << "the empty instrument plays a sample";
  EXPECT_EQ(module->instruments[1].volpts, 0);
  EXPECT_EQ(module->instruments[2].samplenumber[48], 1);
  EXPECT_EQ(module->instruments[2].volflg & envelopeOn, 0);
}

TEST_P(WrittenModule, RefusesWhatTheFormatCannotHold) {
  const Format& format = GetParam();
  ModuleSpec tooWide = shortSong({});
  tooWide.channelCount = format.maxChannels + 1;
  EXPECT_THROW(format.write(tooWide), std::invalid_argument);

  ModuleSpec unknownEffect = shortSong({});
  unknownEffect.patterns[0].rows[5][0] = {.effect = 0x10};
  EXPECT_THROW(format.write(unknownEffect), std::invalid_argument);

  ModuleSpec envelope = shortSong({});
  envelope.samples[0].volumeEnvelope.points = {{0, 64}};
  if (format.name == "XM") {
    EXPECT_NO_THROW(format.write(envelope));
  } else {
    EXPECT_THROW(format.write(envelope), std::invalid_argument);
  }

  ModuleSpec restart = shortSong({});
  restart.restartPosition = 1;
  if (format.restartPosition) {
    EXPECT_NO_THROW(format.write(restart));
  } else {
    EXPECT_THROW(format.write(restart), std::invalid_argument);
  }
}

std::string formatName(const ::testing::TestParamInfo<Format>& format) { return format.param.name; }

INSTANTIATE_TEST_SUITE_P(Formats, WrittenModule, ::testing::ValuesIn(formats()), formatName);

}  // namespace
}  // namespace test_support

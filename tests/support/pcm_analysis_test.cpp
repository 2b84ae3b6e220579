#include "support/pcm_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace {

using test_support::FrameRange;
using test_support::millisecondsToFrames;
using test_support::PcmRecording;
using test_support::StereoFrame;

enum class Wave { Sine, Square, Sawtooth, Triangle, Silence };

struct Segment {
  Wave wave;
  double frequencyHz;
  double milliseconds;
  int amplitude = 8000;
};

Segment silence(double milliseconds) { return {Wave::Silence, 0.0, milliseconds}; }

double waveAt(Wave wave, double phase) {
  switch (wave) {
    case Wave::Sine:
      return std::cos(2.0 * std::numbers::pi * phase);  // starts at its peak, not on a zero
    case Wave::Square:
      return phase < 0.5 ? 1.0 : -1.0;
    case Wave::Sawtooth:
      return 2.0 * phase - 1.0;
    case Wave::Triangle:
      return phase < 0.5 ? 1.0 - 4.0 * phase : 4.0 * phase - 3.0;
    case Wave::Silence:
      return 0.0;
  }
  return 0.0;
}

PcmRecording recordingOf(const std::vector<Segment>& segments) {
  std::vector<StereoFrame> frames;
  for (const Segment& segment : segments) {
    const std::size_t count = millisecondsToFrames(segment.milliseconds);
    for (std::size_t i = 0; i < count; ++i) {
      const double phase = std::fmod(segment.frequencyHz * static_cast<double>(i) / test_support::pcmFrameRate, 1.0);
      const auto value = static_cast<std::int16_t>(std::lround(segment.amplitude * waveAt(segment.wave, phase)));
      frames.push_back({value, value});
    }
  }
  return PcmRecording(std::move(frames));
}

struct GapCase {
  std::string name;
  std::vector<Segment> segments;
  double minimumGapMs;
  std::vector<FrameRange> gaps;  // in frames
  std::optional<FrameRange> extent;
};

class SilenceGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(SilenceGaps, AreFoundOnlyInsideTheSound) {
  const GapCase& test = GetParam();
  const PcmRecording recording = recordingOf(test.segments);
  EXPECT_EQ(test_support::findSilenceGaps(recording, millisecondsToFrames(test.minimumGapMs)), test.gaps);
  EXPECT_EQ(test_support::soundExtent(recording), test.extent);
}

const Segment tone{Wave::Square, 300.0, 200.0};

INSTANTIATE_TEST_SUITE_P(
    Recordings, SilenceGaps,
    ::testing::Values(
        GapCase{"steady_tone", {tone}, 10.0, {}, FrameRange{0, 8820}},
        GapCase{"silence_around_is_no_gap", {silence(100), tone, silence(100)}, 10.0, {}, FrameRange{4410, 13230}},
        GapCase{"gap_inside", {tone, silence(30), tone}, 10.0, {FrameRange{8820, 10143}}, FrameRange{0, 18963}},
        GapCase{"two_gaps_and_a_short_one",
                {tone, silence(12), tone, silence(5), tone, silence(40), tone},
                10.0,
                {FrameRange{8820, 9349}, FrameRange{27210, 28974}},
                FrameRange{0, 37794}},
        GapCase{"quiet_sound_above_the_level",
                {{Wave::Square, 300.0, 100.0, 20}, {Wave::Square, 300.0, 100.0, 9}},
                1.0,
                {},
                FrameRange{0, 8820}},
        GapCase{"sound_at_the_level_is_silence",
                {tone, {Wave::Square, 300.0, 50.0, 8}, tone},
                10.0,
                {FrameRange{8820, 11025}},
                FrameRange{0, 19845}},
        GapCase{"nothing_but_silence", {silence(300)}, 10.0, {}, std::nullopt}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(SilenceGaps, CanBeSoughtInAPartOfTheRecording) {
  const PcmRecording recording = recordingOf({tone, silence(30), tone, silence(30), tone});
  // The part starts inside the first gap: its silence before the sound is no gap.
  const FrameRange part{9000, 28000};
  EXPECT_EQ(test_support::findSilenceGaps(recording, part, 441), (std::vector<FrameRange>{{18963, 20286}}));
}

struct ToneCase {
  std::string name;
  std::vector<Segment> segments;
  std::vector<double> frequencies;
};

class ToneStretches : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneStretches, GiveEachToneInItsOrder) {
  const ToneCase& test = GetParam();
  const auto stretches = test_support::findToneStretches(recordingOf(test.segments));
  ASSERT_EQ(stretches.size(), test.frequencies.size());
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    EXPECT_NEAR(stretches[i].frequencyHz, test.frequencies[i], 0.01 * test.frequencies[i]) << "stretch " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, ToneStretches,
    ::testing::Values(
        ToneCase{"sine", {{Wave::Sine, 440.0, 1000.0}}, {440.0}},
        ToneCase{"square_by_its_fundamental", {{Wave::Square, 261.6, 500.0}}, {261.6}},
        ToneCase{"sawtooth_by_its_fundamental", {{Wave::Sawtooth, 196.0, 500.0}}, {196.0}},
        ToneCase{"triangle_by_its_fundamental", {{Wave::Triangle, 523.3, 500.0}}, {523.3}},
        ToneCase{"two_songs_with_silence_between",
                 {{Wave::Square, 261.6, 600.0}, silence(300), {Wave::Square, 392.0, 600.0}},
                 {261.6, 392.0}},
        ToneCase{"a_change_without_silence", {{Wave::Sine, 300.0, 600.0}, {Wave::Sine, 450.0, 600.0}}, {300.0, 450.0}},
        ToneCase{"a_short_deviation_stays_inside_its_tone",
                 {{Wave::Sine, 300.0, 560.0}, {Wave::Sine, 420.0, 20.0}, {Wave::Sine, 300.0, 600.0}},
                 {300.0}},
        ToneCase{
            "a_click_is_no_tone", {{Wave::Sine, 300.0, 600.0}, silence(200), {Wave::Square, 900.0, 20.0}}, {300.0}},
        ToneCase{"silence", {silence(500)}, {}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(ToneStretches, ReachFromTheFirstToTheLastFrameOfSound) {
  const auto stretches = test_support::findToneStretches(
      recordingOf({silence(70), {Wave::Square, 261.6, 600.0}, silence(300), {Wave::Square, 392.0, 600.0}}));
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_EQ(stretches[0].range, (FrameRange{3087, 3087 + 26460}));
  EXPECT_EQ(stretches[1].range, (FrameRange{3087 + 26460 + 13230, 3087 + 2 * 26460 + 13230}));
}

TEST(ToneStretches, OfOneSongInterruptedByAGapMergeIntoOne) {
  const PcmRecording recording = recordingOf({{Wave::Square, 261.6, 600.0},
                                              silence(150),
                                              {Wave::Square, 261.6, 600.0},
                                              silence(300),
                                              {Wave::Square, 392.0, 600.0}});
  const auto stretches = test_support::findToneStretches(recording);
  ASSERT_EQ(stretches.size(), 3u);
  const auto songs = test_support::mergeRepeatedTones(stretches);
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[0].range, (FrameRange{0, 2 * 26460 + 6615}));
  EXPECT_EQ(test_support::findSilenceGaps(recording, songs[0].range, 441).size(), 1u);
  EXPECT_EQ(songs[1].range, stretches[2].range);
}

TEST(PcmRecording, ReadsWholeLittleEndianFramesOfAByteRange) {
  TemporaryFolder folder;
  const std::string bytes("\x01\x00\xff\xff\x00\x80\xff\x7f\x02\x00\x03\x00\x09", 13);
  writeFileBytes(folder.path() / "take.raw", bytes);

  const auto whole = PcmRecording::fromFile(folder.path() / "take.raw");
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->frameCount(), 3u);  // the odd byte at the end is no frame
  EXPECT_EQ(whole->frames()[0].left, 1);
  EXPECT_EQ(whole->frames()[0].right, -1);
  EXPECT_EQ(whole->frames()[1].left, -32768);
  EXPECT_EQ(whole->frames()[1].right, 32767);

  // From byte 1 rounds up to the second frame; to byte 12 ends after the third.
  const auto part = PcmRecording::fromFile(folder.path() / "take.raw", 1, 12);
  ASSERT_TRUE(part);
  ASSERT_EQ(part->frameCount(), 2u);
  EXPECT_EQ(part->frames()[1].left, 2);
  EXPECT_EQ(part->frames()[1].right, 3);

  EXPECT_EQ(PcmRecording::fromFile(folder.path() / "take.raw", 40)->frameCount(), 0u);
  EXPECT_FALSE(PcmRecording::fromFile(folder.path() / "missing.raw"));
}

TEST(ChannelLevels, TellOneSidedSoundFromSoundAlikeOnBothSides) {
  const PcmRecording alike = recordingOf({{Wave::Square, 440.0, 100.0}});
  const auto same = test_support::channelLevels(alike, alike.whole());
  EXPECT_NEAR(same.left, 8000.0, 1.0);
  EXPECT_NEAR(same.right, 8000.0, 1.0);
  EXPECT_EQ(same.difference, 0.0);

  std::vector<StereoFrame> rightOnly(alike.frames().begin(), alike.frames().end());
  for (StereoFrame& frame : rightOnly) frame.left = 0;
  const PcmRecording oneSided(std::move(rightOnly));
  const auto apart = test_support::channelLevels(oneSided, oneSided.whole());
  EXPECT_EQ(apart.left, 0.0);
  EXPECT_NEAR(apart.difference, apart.right, 1e-9);
}

TEST(Roughness, IsHigherForSharpStepsThanForASmoothWaveOfTheSameTone) {
  const PcmRecording square = recordingOf({{Wave::Square, 1000.0, 200.0}});
  const PcmRecording triangle = recordingOf({{Wave::Triangle, 1000.0, 200.0}});
  const PcmRecording sine = recordingOf({{Wave::Sine, 1000.0, 200.0}});
  const double squareRoughness = test_support::roughness(square, square.whole());
  const double triangleRoughness = test_support::roughness(triangle, triangle.whole());
  const double sineRoughness = test_support::roughness(sine, sine.whole());
  EXPECT_GT(squareRoughness, triangleRoughness);
  EXPECT_GT(triangleRoughness, sineRoughness);
  // A sine's steps are 2 pi f / rate of its level.
  EXPECT_NEAR(sineRoughness, 2.0 * std::numbers::pi * 1000.0 / test_support::pcmFrameRate, 0.002);
  EXPECT_EQ(test_support::roughness(recordingOf({silence(50.0)}), FrameRange{0, 100}), 0.0);
}

}  // namespace

#include "support/crafted_modules.h"

#include <algorithm>
#include <string_view>

#include "support/format_writers.h"
#include "support/module_bytes.h"
#include "support/module_writer.h"

namespace test_support {
namespace {

using module_bytes::Bytes;

unsigned littleEndian16(const Bytes& bytes, std::size_t at) { return bytes.at(at) | unsigned{bytes.at(at + 1)} << 8; }
unsigned littleEndian32(const Bytes& bytes, std::size_t at) {
  return littleEndian16(bytes, at) | littleEndian16(bytes, at + 2) << 16;
}

// A song of `rows`-row patterns with a note every eight rows on each channel.
ModuleSpec noteGrid(int channels, int rows) {
  ModuleSpec song{.songName = "Screened", .samples = {}, .patterns = {}, .orders = {0, 1}};
  song.channelCount = channels;
  song.samples = {{.name = "square"}, {.name = "saw", .waveform = Waveform::Sawtooth, .lengthBytes = 128}};
  for (int index = 0; index < 2; ++index) {
    Pattern pattern(channels, rows);
    for (int row = 0; row < rows; row += 8) {
      for (int channel = 0; channel < channels; ++channel) {
        pattern.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)] = {
            .note = 13 + (row / 8 + channel) % 24, .sample = 1 + (channel + index) % 2};
      }
    }
    song.patterns.push_back(pattern);
  }
  return song;
}

// The IT file with its first pattern `extra` empty rows longer: the packed
// data grows by one end-of-row byte each, and what lies behind it moves.
Bytes withRowsAdded(Bytes file, unsigned extra) {
  const std::size_t orders = littleEndian16(file, 0x20), samples = littleEndian16(file, 0x24);
  const std::size_t sampleOffsets = 0xC0 + orders + 4 * littleEndian16(file, 0x22);
  const std::size_t patternOffsets = sampleOffsets + 4 * samples;
  const std::size_t pattern = littleEndian32(file, patternOffsets);
  const std::size_t end = pattern + 8 + littleEndian16(file, pattern);
  const auto move = [&](std::size_t at) {
    if (littleEndian32(file, at) >= end) module_bytes::setLittleEndian32(file, at, littleEndian32(file, at) + extra);
  };
  for (std::size_t i = 0; i < littleEndian16(file, 0x26); ++i) move(patternOffsets + 4 * i);
  for (std::size_t i = 0; i < samples; ++i) move(littleEndian32(file, sampleOffsets + 4 * i) + 72);
  module_bytes::setLittleEndian16(file, pattern, littleEndian16(file, pattern) + extra);
  module_bytes::setLittleEndian16(file, pattern + 2, littleEndian16(file, pattern + 2) + extra);
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(end), extra, 0);
  return file;
}

std::size_t firstChunk(const Bytes& file, std::string_view name) {
  const auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
  return static_cast<std::size_t>(at - file.begin());
}

// The OKT file with its first pattern body saying `rows` rows and holding
// `heldRows` of them.
Bytes withPatternBody(const Bytes& file, unsigned rows, unsigned heldRows, unsigned channels) {
  const std::size_t chunk = firstChunk(file, "PBOD");
  const std::size_t length = std::size_t{file[chunk + 4]} << 24 | std::size_t{file[chunk + 5]} << 16 |
                             std::size_t{file[chunk + 6]} << 8 | file[chunk + 7];
  Bytes body;
  module_bytes::putBigEndian16(body, static_cast<int>(rows));
  body.resize(2 + std::size_t{heldRows} * channels * 4, 0);
  Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(chunk + 4));
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(body.size() >> shift));
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk + 8 + length), file.end());
  return out;
}

// The OKT file with its SLEN chunk announcing `patterns` patterns, whatever
// pattern bodies it holds.
Bytes withPatternCount(Bytes file, unsigned patterns) {
  const std::size_t count = firstChunk(file, "SLEN") + 8;
  file.at(count) = static_cast<std::uint8_t>(patterns >> 8);
  file.at(count + 1) = static_cast<std::uint8_t>(patterns);
  return file;
}

// A DSIK file: RIFF form DSMF with its SONG chunk, and no instruments or patterns.
Bytes dsikFile() {
  Bytes song;
  module_bytes::putText(song, "Screened", 28);
  module_bytes::putLittleEndian16(song, 0x40);  // version
  module_bytes::putLittleEndian16(song, 0);     // flags
  module_bytes::putLittleEndian32(song, 0);
  for (const unsigned count : {1u, 0u, 0u, 4u}) module_bytes::putLittleEndian16(song, count);  // orders .. channels
  song.insert(song.end(), {64, 64, 6, 125});
  song.insert(song.end(), 16 + 128, 0);
  Bytes out;
  module_bytes::putText(out, "RIFF", 4);
  module_bytes::putLittleEndian32(out, static_cast<unsigned>(4 + 8 + song.size()));
  module_bytes::putText(out, "DSMF", 4);
  module_bytes::putText(out, "SONG", 4);
  module_bytes::putLittleEndian32(out, static_cast<unsigned>(song.size()));
  out.insert(out.end(), song.begin(), song.end());
  return out;
}

// An Imago Orpheus header: song name, counts, "IM10", 32 channel blocks and the order list.
Bytes imagoOrpheusFile() {
  Bytes out;
  module_bytes::putText(out, "Screened", 32);
  for (const unsigned count : {1u, 0u, 0u, 1u}) module_bytes::putLittleEndian16(out, count);  // orders .. flags
  out.resize(0x30, 0);
  out.insert(out.end(), {6, 125, 64, 48});
  out.resize(0x3C, 0);
  module_bytes::putText(out, "IM10", 4);
  for (int channel = 0; channel < 32; ++channel) {
    module_bytes::putText(out, "", 12);
    out.insert(out.end(), {0, 0, 128, 0});
  }
  out.resize(out.size() + 256, 0xFF);
  return out;
}

// The song with one note naming an instrument past its last.
ModuleSpec withStrayInstrument(ModuleSpec song) {
  song.patterns[1].rows[8][1].sample = static_cast<int>(song.samples.size()) + 1;
  return song;
}

// Where the second order of a generated module lies, as its format's public
// description places the order list.
std::size_t secondOrder(const std::string& seedName, const Bytes& file) {
  if (seedName.ends_with(".gdm")) return littleEndian32(file, 118) + 1;
  if (seedName.ends_with(".stx")) return littleEndian16(file, 36) * 16 + 32 + 5;
  if (seedName.ends_with(".mtm")) return 66 + 37 * std::size_t{file.at(30)} + 1;
  if (seedName.ends_with("-asylum.amf")) return 38 + 1;
  if (seedName.ends_with(".far")) return 98 + littleEndian16(file, 96) + 1;
  if (seedName.ends_with(".med")) {
    const std::size_t song =
        std::size_t{file.at(8)} << 24 | std::size_t{file.at(9)} << 16 | std::size_t{file.at(10)} << 8 | file.at(11);
    return song + 63 * 8 + 4 + 1;
  }
  // UltraTracker, version 4: 66 bytes a sample header.
  module_bytes::require(seedName.ends_with(".ult"), seedName, "a second order that the test support can find");
  const std::size_t samples = 48 + 32 * std::size_t{file.at(47)};
  return samples + 1 + 66 * std::size_t{file.at(samples)} + 1;
}

}  // namespace

Bytes withSecondOrder(const std::string& seedName, std::uint8_t pattern) {
  Bytes file = seedName == "generated.mtm" ? fullMultiTrackerFile() : laidOutModule(seedName).bytes;
  file.at(secondOrder(seedName, file)) = pattern;
  return file;
}

Bytes withOrder(Bytes file, std::size_t position, std::uint8_t pattern) {
  file.at(firstChunk(file, "PATT") + 8 + position) = pattern;
  return file;
}

Bytes longPatternImpulseTrackerFile() { return impulseTrackerFile(noteGrid(4, 200)); }
Bytes fullMultiTrackerFile() { return multiTrackerFile(noteGrid(32, rowsPerPattern)); }
Bytes splitChannelOktalyzerFile() { return oktalyzerFile(noteGrid(8, rowsPerPattern)); }

std::vector<CraftedModule> craftedModules() {
  const Bytes impulse = longPatternImpulseTrackerFile();
  Bytes manyChannels = fullMultiTrackerFile();
  const Bytes wellFormedMultiTracker = manyChannels;
  manyChannels[33] = 255;
  const Bytes oktalyzer = splitChannelOktalyzerFile();
  constexpr long published = firstFixedLibraryVersion;
  // 3.3.13 and 3.3.16 read these files without a fault memcheck sees (3.3.12
  // was not tried); no release says since when.
  constexpr long safeFrom3313 = 0x03030D;
  // 3.3.12 "handles invalid pattern numbers in the position list" of FAR files.
  constexpr long farPositionsCheckedFrom3312 = 0x03030C;
  return {
      {"it-201-rows", ".it", "201 rows", withRowsAdded(impulse, 1), impulse, published, noFixKnown, false},
      {"it-256-rows", ".it", "256 rows", withRowsAdded(impulse, 56), impulse, published, noFixKnown, false},
      {"mtm-255-channels", ".mtm", "255 channels", manyChannels, wellFormedMultiTracker, published, noFixKnown, true},
      {"okt-rows-past-chunk", ".okt", "more than its chunk holds", withPatternBody(oktalyzer, 65, 64, 8), oktalyzer,
       published, noFixKnown, false},
      {"okt-rows-overflow", ".okt", "far more than Oktalyzer", withPatternBody(oktalyzer, 2048, 2048, 8), oktalyzer,
       published, noFixKnown, false},
      {"okt-rows-wrapping", ".okt", "far more than Oktalyzer", withPatternBody(oktalyzer, 0xFFFF, 64, 8), oktalyzer,
       published, noFixKnown, false},
      // 8193 patterns of 8 channels are 65544 tracks, 8 in 16 bits: the
      // second pattern body's tracks go past the 8 the library makes room for.
      {"okt-track-count-wrapping", ".okt", "8193 patterns of 8 channels", withPatternCount(oktalyzer, 8193), oktalyzer,
       published, noFixKnown, true},
      {"okt-patterns-past-bodies", ".okt", "announces 3 patterns and holds 2", withPatternCount(oktalyzer, 3),
       oktalyzer, published, noFixKnown, false},
      {"okt-position-past-patterns", ".okt", "position 1 plays pattern 255 of 2", withOrder(oktalyzer, 1, 255),
       oktalyzer, noFixKnown, noFixKnown, true},
      {"xm-instrument-past-last", ".xm", "pattern 1 plays instrument 3 of 2",
       fastTrackerFile(withStrayInstrument(noteGrid(8, rowsPerPattern))), fastTrackerFile(noteGrid(8, rowsPerPattern)),
       noFixKnown, noFixKnown, false},
      {"gdm-order-past-patterns", ".gdm", "order 1 plays pattern 100 of 2", withSecondOrder("generated.gdm", 100),
       laidOutModule("generated.gdm").bytes, noFixKnown, noFixKnown, true},
      {"stx-order-past-patterns", ".stx", "order 1 plays pattern 100 of 2", withSecondOrder("generated.stx", 100),
       laidOutModule("generated.stx").bytes, noFixKnown, noFixKnown, true},
      {"mtm-order-past-patterns", ".mtm", "order 1 plays pattern 100 of 2", withSecondOrder("generated.mtm", 100),
       wellFormedMultiTracker, noFixKnown, safeFrom3313, true},
      {"asylum-order-past-patterns", ".amf", "order 1 plays pattern 100 of 2",
       withSecondOrder("generated-asylum.amf", 100), laidOutModule("generated-asylum.amf").bytes, noFixKnown,
       safeFrom3313, true},
      {"far-order-past-patterns", ".far", "order 1 plays pattern 100, which the file does not hold",
       withSecondOrder("generated.far", 100), laidOutModule("generated.far").bytes, noFixKnown,
       farPositionsCheckedFrom3312, true},
      {"med-order-past-patterns", ".med", "order 1 plays pattern 100 of 2", withSecondOrder("generated.med", 100),
       laidOutModule("generated.med").bytes, noFixKnown, safeFrom3313, true},
      {"ult-order-past-patterns", ".ult", "order 1 plays pattern 100 of 2", withSecondOrder("generated.ult", 100),
       laidOutModule("generated.ult").bytes, noFixKnown, safeFrom3313, true},
      {"dsm", ".dsm", "DSIK", dsikFile(), {}, published, noFixKnown, false},
      {"imf", ".imf", "Imago Orpheus", imagoOrpheusFile(), {}, published, noFixKnown, false},
  };
}

CraftedModule craftedModuleOfAnUnfixedFault() {
  for (CraftedModule& module : craftedModules()) {
    if (module.fixedIn == noFixKnown) return module;
  }
  return {};
}

}  // namespace test_support

#include "support/format_writers.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "support/module_writer.h"

namespace test_support {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a file front to back, noting where its structures begin and end
// and where its counts, lengths and offsets lie.
class Layout {
 public:
  enum class Role { Data, Field };

  std::size_t here() const { return module_.bytes.size(); }
  Layout& boundary() {
    module_.boundaries.push_back(here());
    return *this;
  }
  Layout& text(std::string_view text, std::size_t width) {
    Bytes field(width, 0);
    std::copy_n(text.begin(), std::min(width, text.size()), field.begin());
    return raw(field);
  }
  Layout& raw(const Bytes& bytes) {
    module_.bytes.insert(module_.bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Layout& fill(std::size_t count, std::uint8_t value) { return raw(Bytes(count, value)); }
  Layout& byte(unsigned value, Role role = Role::Data) { return put(value, 1, false, role); }
  Layout& little16(unsigned value, Role role = Role::Data) { return put(value, 2, false, role); }
  Layout& little32(std::size_t value, Role role = Role::Data) { return put(value, 4, false, role); }
  Layout& big16(unsigned value, Role role = Role::Data) { return put(value, 2, true, role); }
  Layout& big32(std::size_t value, Role role = Role::Data) { return put(value, 4, true, role); }
  // Sample data: its start, middle, last byte and end are boundaries.
  Layout& sampleData(const Bytes& data) {
    const std::size_t start = here();
    raw(data);
    module_.boundaries.insert(module_.boundaries.end(), {start, start + data.size() / 2, here() - 1, here()});
    return *this;
  }
  // A field written before what it counts or points at is known.
  void setLittle32(std::size_t at, std::size_t value) { set(at, value, 4, false); }
  void setLittle16(std::size_t at, std::size_t value) { set(at, value, 2, false); }
  void setBig32(std::size_t at, std::size_t value) { set(at, value, 4, true); }
  void padTo(std::size_t multiple) { fill((multiple - here() % multiple) % multiple, 0); }

  // `loader`: how the library names the format.
  LaidOutModule done(std::string loader) {
    module_.loader = std::move(loader);
    boundary();
    std::sort(module_.boundaries.begin(), module_.boundaries.end());
    module_.boundaries.erase(std::unique(module_.boundaries.begin(), module_.boundaries.end()),
                             module_.boundaries.end());
    std::erase_if(module_.boundaries, [&](std::size_t at) { return at == 0 || at >= here(); });
    return std::move(module_);
  }

 private:
  Layout& put(std::size_t value, std::size_t width, bool bigEndian, Role role) {
    if (role == Role::Field) module_.fields.push_back({here(), width});
    module_.bytes.resize(here() + width);
    set(here() - width, value, width, bigEndian);
    return *this;
  }
  void set(std::size_t at, std::size_t value, std::size_t width, bool bigEndian) {
    for (std::size_t i = 0; i < width; ++i) {
      module_.bytes.at(at + (bigEndian ? width - 1 - i : i)) = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }

  LaidOutModule module_;
};

constexpr auto field = Layout::Role::Field;

constexpr std::size_t sampleBytes = 256;
constexpr int rows = 64;

// One cycle of a square wave every 32 points, signed or unsigned.
Bytes squareWave(bool isSigned) {
  Bytes data(sampleBytes);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const int point = i % 32 < 16 ? 60 : -60;
    data[i] = static_cast<std::uint8_t>(isSigned ? point : point + 128);
  }
  return data;
}

// A packed pattern of `rows` rows after its 16-bit length, as General
// DigiMusic and the Scream Tracker Interface Kit store one: a note in each of
// two channels on every eighth row, each row closed by a zero.
void packedPattern(Layout& file, int pattern, int samples) {
  const std::size_t start = file.here();
  file.little16(0, field);
  for (int row = 0; row < rows; ++row) {
    if (row % 8 == 0) {
      for (int channel = 0; channel < 2; ++channel) {
        file.byte(0x20 | channel).byte(0x40 + channel).byte(1 + (channel + pattern) % samples);
      }
    }
    file.byte(0);
  }
  file.setLittle16(start, file.here() - start);
  file.boundary();
}

// Composer 669: a fixed header with the order, tempo and break lists, 25-byte
// sample headers, patterns of 64 rows of 8 three-byte cells, unsigned samples.
LaidOutModule composer669() {
  constexpr int samples = 2, patterns = 2;
  Layout file;
  file.text("if", 2).text("Corpus song", 108).boundary();
  file.byte(samples, field).byte(patterns, field).byte(0, field).boundary();
  Bytes orders(128, 0xFF);
  orders[0] = 0;
  orders[1] = 1;
  file.raw(orders).fill(128, 4).fill(128, rows - 1).boundary();
  for (int i = 0; i < samples; ++i) {
    file.text("square.smp", 13).little32(sampleBytes, field).little32(0, field).little32(sampleBytes, field);
    file.boundary();
  }
  for (int pattern = 0; pattern < patterns; ++pattern) {
    for (int row = 0; row < rows; ++row) {
      for (int channel = 0; channel < 8; ++channel) {
        const bool note = row % 8 == 0 && channel < 2;
        const unsigned instrument = static_cast<unsigned>((channel + pattern) % samples);
        if (note) file.byte((24 + channel) << 2 | instrument >> 4).byte((instrument & 0xF) << 4 | 0xF).byte(0xFF);
        if (!note) file.byte(0xFF).byte(0).byte(0xFF);
      }
    }
    file.boundary();
  }
  for (int i = 0; i < samples; ++i) file.sampleData(squareWave(false));
  return file.done("669");
}

// DSMI's AMF, version 14: a header, each order's row count and track per
// channel, sample headers, the track map, the tracks as lists of three-byte
// events (row, command, argument), then the samples.
LaidOutModule dsmiAmf() {
  constexpr int channels = 4, samples = 2, orders = 2, tracks = orders * channels;
  Layout file;
  file.text("AMF", 3).byte(14).text("Corpus song", 32).boundary();
  file.byte(samples, field).byte(orders, field).little16(tracks, field).byte(channels, field).boundary();
  file.fill(32, 32).byte(125).byte(6).boundary();
  for (int order = 0; order < orders; ++order) {
    file.little16(rows, field);
    for (int channel = 0; channel < channels; ++channel) file.little16(order * channels + channel + 1, field);
    file.boundary();
  }
  for (int i = 0; i < samples; ++i) {
    file.byte(1).text("square", 32).text("square.smp", 13).little32(i + 1, field).little32(sampleBytes, field);
    file.little16(8363).byte(64).little32(0, field).little32(sampleBytes, field).boundary();
  }
  for (int track = 0; track < tracks; ++track) file.little16(track + 1, field);
  file.boundary();
  for (int track = 0; track < tracks; ++track) {
    file.little16(2, field).byte(0);
    file.byte(0).byte(0x80).byte(track % samples);  // instrument
    file.byte(0).byte(36 + track % 12).byte(64);    // note and volume
    file.boundary();
  }
  for (int i = 0; i < samples; ++i) file.sampleData(squareWave(false));
  return file.done("DSMI");
}

// ASYLUM Music Format: a 32-byte signature, counts, 256 orders, 64 sample
// headers of 37 bytes, patterns of 64 rows of 8 four-byte cells, samples.
LaidOutModule asylum() {
  constexpr int samples = 2, patterns = 2;
  Layout file;
  file.text("ASYLUM Music Format V1.0", 32).boundary();
  file.byte(6).byte(125).byte(samples, field).byte(patterns, field).byte(patterns, field).byte(0, field);
  Bytes orders(256, 0);
  orders[1] = 1;
  file.raw(orders).boundary();
  for (int i = 0; i < 64; ++i) {
    const bool used = i < samples;
    file.text(used ? "square" : "", 22).byte(0).byte(used ? 64 : 0).byte(0);
    file.little32(used ? sampleBytes : 0, field).little32(0, field).little32(used ? sampleBytes : 0, field);
    file.boundary();
  }
  for (int pattern = 0; pattern < patterns; ++pattern) {
    for (int row = 0; row < rows; ++row) {
      for (int channel = 0; channel < 8; ++channel) {
        const bool note = row % 8 == 0 && channel < 2;
        file.byte(note ? 37 + channel : 0).byte(note ? 1 + (channel + pattern) % samples : 0).byte(0).byte(0);
      }
    }
    file.boundary();
  }
  for (int i = 0; i < samples; ++i) file.sampleData(squareWave(true));
  return file.done("Asylum");
}

// Farandole Composer: a header whose length says where the patterns begin,
// with the song text, orders and pattern lengths; patterns of a break row, a
// tempo and 16 four-byte cells a row; a map of the samples held, each a
// 48-byte header and its data. A break row two short of the pattern's rows
// plays them all; libmikmod 3.3.16 refuses a pattern whose break row is more.
LaidOutModule farandole() {
  constexpr int patterns = 2, samples = 2;
  constexpr std::size_t patternBytes = 2 + rows * 16 * 4;
  const std::string_view songText = "Corpus song text";
  Layout file;
  file.text("FAR\xFE", 4).text("Corpus song", 40).text("\r\n\x1A", 3).boundary();
  const std::size_t headerLength = file.here();
  file.little16(0, field).byte(0x10).fill(16, 1).fill(9, 0).byte(4).fill(16, 8).fill(4, 0);
  file.little16(static_cast<unsigned>(songText.size()), field).boundary();
  file.text(songText, songText.size()).boundary();
  Bytes orders(256, 0xFF);
  orders[0] = 0;
  orders[1] = 1;
  file.raw(orders).byte(patterns, field).byte(patterns, field).byte(0, field);
  for (int pattern = 0; pattern < 256; ++pattern) file.little16(pattern < patterns ? patternBytes : 0, field);
  file.setLittle16(headerLength, file.boundary().here());
  for (int pattern = 0; pattern < patterns; ++pattern) {
    file.byte(rows - 2).byte(0);
    for (int row = 0; row < rows; ++row) {
      for (int channel = 0; channel < 16; ++channel) {
        const bool note = row % 8 == 0 && channel < 2;
        file.byte(note ? 25 + channel : 0).byte(note ? (channel + pattern) % samples : 0).byte(note ? 0xF : 0).byte(0);
      }
    }
    file.boundary();
  }
  file.byte((1u << samples) - 1).fill(7, 0).boundary();
  for (int i = 0; i < samples; ++i) {
    file.text("square", 32).little32(sampleBytes, field).byte(0).byte(0xF);
    file.little32(0, field).little32(sampleBytes, field).byte(0).byte(8).boundary();
    file.sampleData(squareWave(true));
  }
  return file.done("Farandole");
}

// General DigiMusic: a 157-byte header of offsets and counts (each count one
// less than the number), then the orders, patterns, sample headers and data.
LaidOutModule generalDigiMusic() {
  constexpr int orders = 2, patterns = 2, samples = 2, channels = 4;
  Layout file;
  file.text("GDM\xFE", 4).text("Corpus song", 32).text("Corpus", 32).text("\r\n\x1A", 3).text("GMFS", 4);
  file.byte(1).byte(0).little16(0).byte(1).byte(0).boundary();
  Bytes pan(32, 255);
  std::fill_n(pan.begin(), channels, 8);
  file.raw(pan).byte(64).byte(6).byte(125).little16(2).boundary();
  const std::size_t offsets = file.here();
  file.little32(0, field).byte(orders - 1, field).little32(0, field).byte(patterns - 1, field);
  file.little32(0, field).little32(0, field).byte(samples - 1, field);
  file.little32(0, field).little32(0, field).little32(0, field).little16(0, field).little32(0, field).little16(0,
                                                                                                               field);
  file.boundary();
  file.setLittle32(offsets, file.here());
  file.byte(0).byte(1).boundary();
  file.setLittle32(offsets + 5, file.here());
  for (int pattern = 0; pattern < patterns; ++pattern) {
    packedPattern(file, pattern, samples);
  }
  file.setLittle32(offsets + 10, file.here());
  for (int i = 0; i < samples; ++i) {
    file.text("square", 32).text("square.smp", 12).byte(0).little32(sampleBytes, field).little32(0, field);
    file.little32(sampleBytes, field).byte(1).little16(8363).byte(64).byte(255).boundary();
  }
  file.setLittle32(offsets + 14, file.here());
  for (int i = 0; i < samples; ++i) file.sampleData(squareWave(false));
  return file.done("General");
}

// OctaMED MMD0, big-endian: a header of pointers to the song (63 sample
// records, the play sequence, tempo and counts), the block table, the
// sample table, each block (tracks, lines less one, three-byte notes) and
// each sample (length, type, data).
LaidOutModule octaMed() {
  constexpr int blocks = 2, samples = 2, tracks = 4;
  Layout file;
  file.text("MMD0", 4).big32(0, field).big32(0, field).big32(0).big32(0, field).big32(0).big32(0, field);
  file.big32(0).big32(0, field).big32(0).fill(10, 0).byte(0).byte(0).boundary();
  file.setBig32(8, file.here());
  for (int i = 0; i < 63; ++i) file.big16(0).big16(i < samples ? 1 : 0).byte(0).byte(0).byte(64).byte(0);
  file.boundary();
  Bytes sequence(256, 0);
  sequence[1] = 1;
  file.big16(blocks, field).big16(blocks, field).raw(sequence).big16(125).byte(0).byte(0).byte(0).byte(6);
  file.fill(16, 64).byte(64).byte(samples, field).boundary();
  file.setBig32(16, file.here());
  const std::size_t blockTable = file.here();
  for (int i = 0; i < blocks; ++i) file.big32(0, field);
  file.boundary();
  file.setBig32(24, file.here());
  const std::size_t sampleTable = file.here();
  for (int i = 0; i < samples; ++i) file.big32(0, field);
  file.boundary();
  for (int block = 0; block < blocks; ++block) {
    file.setBig32(blockTable + 4 * block, file.here());
    file.byte(tracks, field).byte(rows - 1, field);
    for (int row = 0; row < rows; ++row) {
      for (int track = 0; track < tracks; ++track) {
        const bool note = row % 8 == 0 && track < 2;
        file.byte(note ? 13 + track : 0).byte(note ? (1 + (track + block) % samples) << 4 : 0).byte(0);
      }
    }
    file.boundary();
  }
  for (int i = 0; i < samples; ++i) {
    file.setBig32(sampleTable + 4 * i, file.here());
    file.big32(sampleBytes, field).big16(0).boundary();
    file.sampleData(squareWave(true));
  }
  file.setBig32(4, file.here());
  return file.done("MED");
}

// Scream Tracker 2: a 48-byte header, 31 sample headers of 32 bytes (the
// data's place in paragraphs), 128 orders, patterns of 64 rows of 4
// four-byte cells, samples on paragraph boundaries.
LaidOutModule screamTracker2() {
  constexpr int samples = 2, patterns = 2;
  constexpr std::size_t patternStart = 48 + 31 * 32 + 128, patternBytes = rows * 4 * 4;
  constexpr std::size_t dataStart = patternStart + patterns * patternBytes;
  Layout file;
  file.text("Corpus song", 20).text("!Scream!", 8).byte(0x1A).byte(2).byte(2).byte(21);
  file.byte(0x60).byte(patterns, field).byte(64).fill(13, 0).boundary();
  for (int i = 0; i < 31; ++i) {
    const bool used = i < samples;
    file.text(used ? "square.smp" : "", 12).byte(0).byte(0);
    file.little16(used ? static_cast<unsigned>((dataStart + i * sampleBytes) / 16) : 0, field);
    file.little16(used ? sampleBytes : 0, field).little16(0, field).little16(used ? sampleBytes : 0xFFFF, field);
    file.byte(used ? 64 : 0).byte(0).little16(8363).fill(6, 0).boundary();
  }
  Bytes orders(128, 0xFF);
  orders[0] = 0;
  orders[1] = 1;
  file.raw(orders).boundary();
  for (int pattern = 0; pattern < patterns; ++pattern) {
    for (int row = 0; row < rows; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const bool note = row % 8 == 0 && channel < 2;
        const unsigned instrument = 1 + static_cast<unsigned>((channel + pattern) % samples);
        if (note) file.byte(0x20 + channel).byte(instrument << 3).byte(0x80).byte(0);
        if (!note) file.byte(0xFF).byte(0x01).byte(0x80).byte(0);
      }
    }
    file.boundary();
  }
  for (int i = 0; i < samples; ++i) file.sampleData(squareWave(true));
  return file.done("Screamtracker 2");
}

// Scream Tracker Music Interface Kit: an STM-like header that points (in
// paragraphs) at the pattern and instrument tables and the channel table
// the orders follow; Scream Tracker 3's instrument headers and packed
// patterns.
LaidOutModule screamTrackerInterfaceKit() {
  constexpr int patterns = 2, samples = 2, orders = 2;
  Layout file;
  file.text("Corpus song", 20).text("!Scream!", 8).little16(0x1A).little16(0);
  const std::size_t tables = file.here();
  file.little16(0, field).little16(0, field).little16(0, field).little32(0).byte(64).byte(0x60).little32(0);
  file.little16(patterns, field).little16(samples, field).little16(orders, field).fill(6, 0).text("SCRM", 4);
  file.boundary().padTo(16);
  file.setLittle16(tables + 4, file.here() / 16);
  file.fill(32, 0);
  for (int order = 0; order < orders; ++order) file.byte(order).fill(4, 0);
  file.boundary().padTo(16);
  file.setLittle16(tables, file.here() / 16);
  const std::size_t patternTable = file.here();
  for (int i = 0; i < patterns; ++i) file.little16(0, field);
  file.boundary().padTo(16);
  file.setLittle16(tables + 2, file.here() / 16);
  const std::size_t sampleTable = file.here();
  for (int i = 0; i < samples; ++i) file.little16(0, field);
  file.boundary().padTo(16);
  std::vector<std::size_t> dataPointers;
  for (int i = 0; i < samples; ++i) {
    file.setLittle16(sampleTable + 2 * i, file.here() / 16);
    file.byte(1).text("square.smp", 12).byte(0);
    dataPointers.push_back(file.here());
    file.little16(0, field).little32(sampleBytes, field).little32(0, field).little32(sampleBytes, field);
    file.byte(64).byte(0).byte(0).byte(0).little32(8363).fill(12, 0).text("square", 28).text("SCRS", 4);
    file.boundary();
  }
  for (int pattern = 0; pattern < patterns; ++pattern) {
    file.padTo(16);
    file.setLittle16(patternTable + 2 * pattern, file.here() / 16);
    packedPattern(file, pattern, samples);
  }
  for (int i = 0; i < samples; ++i) {
    file.padTo(16);
    file.setLittle16(dataPointers[static_cast<std::size_t>(i)], file.here() / 16);
    file.sampleData(squareWave(false));
  }
  return file.done("STMIK");
}

// UltraTracker, version 4: a signature, the song's title and text, 66-byte
// sample headers, 256 orders, the channel and pattern counts less one, the
// pan positions, then every channel's track of every pattern (a run of
// equal rows packed as 0xFC, count, event), then the samples.
LaidOutModule ultraTracker() {
  constexpr int samples = 2, patterns = 2, channels = 4;
  Layout file;
  file.text("MAS_UTrack_V004", 15).text("Corpus song", 32).byte(1, field).boundary();
  file.text("Corpus song text", 32).boundary();
  file.byte(samples, field).boundary();
  for (int i = 0; i < samples; ++i) {
    file.text("square", 32).text("square.smp", 12).little32(0, field).little32(sampleBytes, field);
    file.little32(0, field).little32(sampleBytes, field).byte(255).byte(0x08).little16(8363).little16(0);
    file.boundary();
  }
  Bytes orders(256, 0xFF);
  orders[0] = 0;
  orders[1] = 1;
  file.raw(orders).byte(channels - 1, field).byte(patterns - 1, field).fill(channels, 8).boundary();
  for (int channel = 0; channel < channels; ++channel) {
    for (int pattern = 0; pattern < patterns; ++pattern) {
      file.byte(channel < 2 ? 37 + channel : 0).byte(channel < 2 ? 1 + (channel + pattern) % samples : 0);
      file.byte(0).byte(0).byte(0);
      file.byte(0xFC).byte(rows - 1, field).fill(5, 0).boundary();
    }
  }
  for (int i = 0; i < samples; ++i) file.sampleData(squareWave(true));
  return file.done("Ultra");
}

// The Soundtracker's 15 samples: a title, 15 sample headers of 30 bytes
// (lengths in words), the song length, 128 orders, patterns of 64 rows of 4
// four-byte cells, the samples.
LaidOutModule soundtracker15() {
  constexpr int samples = 2, patterns = 2;
  constexpr unsigned periodC2 = 428;
  Layout file;
  file.text("corpus song", 20).boundary();
  for (int i = 0; i < 15; ++i) {
    const bool used = i < samples;
    file.text(used ? "square" : "", 22).big16(used ? sampleBytes / 2 : 0, field).byte(0).byte(used ? 64 : 0);
    file.big16(0, field).big16(used ? sampleBytes / 2 : 1, field).boundary();
  }
  Bytes orders(128, 0);
  orders[1] = 1;
  file.byte(patterns, field).byte(0x78).raw(orders).boundary();
  for (int pattern = 0; pattern < patterns; ++pattern) {
    for (int row = 0; row < rows; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const bool note = row % 8 == 0 && channel < 2;
        const unsigned instrument = note ? 1 + static_cast<unsigned>((channel + pattern) % samples) : 0;
        file.big16(note ? periodC2 : 0).byte(instrument << 4).byte(0);
      }
    }
    file.boundary();
  }
  for (int i = 0; i < samples; ++i) file.sampleData(squareWave(true));
  return file.done("Soundtracker");
}

// A compact index of Unreal packages: sign and six bits, then seven bits a byte.
void putCompactIndex(Layout& file, unsigned value) {
  file.byte((value > 0x3F ? 0x40 : 0) | (value & 0x3F));
  for (value >>= 6; value > 0; value >>= 7) file.byte((value > 0x7F ? 0x80 : 0) | (value & 0x7F));
}

// Unreal package, version 62, holding one Music object: the header's counts
// and offsets of the name, export and import tables, the names (zero-ended,
// each with its flags), the music's data (its format's name, a word left
// zero, its length, the module whole: here an Impulse Tracker
// song), then the tables.
LaidOutModule unrealMusic() {
  const std::vector<std::string> names = {"it", "Music", "Class", "Core", "Corpus"};
  constexpr unsigned format = 0, music = 1, classType = 2, core = 3, object = 4;
  const Bytes module = test_support::impulseTrackerFile(
      test_support::shortSong({.songName = "Inside", .positionCount = 2, .rowsPerPosition = 16, .ticksPerRow = 6}));
  Layout file;
  file.raw({0xC1, 0x83, 0x2A, 0x9E}).little16(62).little16(0).little32(1);
  const std::size_t tables = file.here();
  file.little32(names.size(), field).little32(0, field).little32(1, field).little32(0, field);
  file.little32(1, field).little32(0, field).little32(0).little32(0).boundary();
  file.setLittle32(tables + 4, file.here());
  for (const std::string& name : names) file.text(name, name.size() + 1).little32(0);
  file.boundary();
  const std::size_t serial = file.here();
  putCompactIndex(file, format);
  file.little32(0, field);
  putCompactIndex(file, static_cast<unsigned>(module.size()));
  file.boundary();
  file.sampleData(module);
  const std::size_t serialSize = file.here() - serial;
  file.setLittle32(tables + 20, file.here());
  putCompactIndex(file, core);
  putCompactIndex(file, classType);
  file.little32(0);
  putCompactIndex(file, music);
  file.boundary();
  file.setLittle32(tables + 12, file.here());
  file.byte(0x80 | 1);  // the class: the first import, as a negative index
  putCompactIndex(file, 0);
  file.little32(0);
  putCompactIndex(file, object);
  file.little32(0x70004);
  putCompactIndex(file, static_cast<unsigned>(serialSize));
  putCompactIndex(file, static_cast<unsigned>(serial));
  return file.done("Impulse");
}

// The library's own UNI format and APlayer's APUN, of which no public
// description is known here: the signature, then bytes of no meaning. The
// corpus cuts and mutates what the loader reads of its header.
LaidOutModule signatureOnly(std::string_view signature) {
  Layout file;
  file.text(signature, signature.size()).boundary();
  for (unsigned i = 0; i < 1024; ++i) file.byte(i * 37 % 251);
  return file.done("");
}

struct FormatSeed {
  const char* name;
  LaidOutModule (*write)();
};

const FormatSeed formatSeeds[] = {
    {"generated.669", composer669},
    {"generated.amf", dsmiAmf},
    {"generated-asylum.amf", asylum},
    {"generated.far", farandole},
    {"generated.gdm", generalDigiMusic},
    {"generated.med", octaMed},
    {"generated.stm", screamTracker2},
    {"generated.stx", screamTrackerInterfaceKit},
    {"generated.ult", ultraTracker},
    {"generated-15-samples.mod", soundtracker15},
    {"generated.umx", unrealMusic},
    {"generated.uni", [] { return signatureOnly("UN06"); }},
    {"generated-apun.uni", [] { return signatureOnly("APUN\x01"); }},
};

}  // namespace

std::vector<std::string> laidOutSeedNames() {
  std::vector<std::string> names;
  for (const FormatSeed& seed : formatSeeds) names.push_back(seed.name);
  return names;
}

bool isLaidOutSeed(const std::string& name) {
  return std::any_of(std::begin(formatSeeds), std::end(formatSeeds),
                     [&](const FormatSeed& seed) { return name == seed.name; });
}

LaidOutModule laidOutModule(const std::string& name) {
  for (const FormatSeed& seed : formatSeeds) {
    if (name == seed.name) return seed.write();
  }
  throw std::invalid_argument("no format seed " + name);
}

}  // namespace test_support

#include "player/module_screening.h"

#include <mikmod.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace {

using Bytes = std::span<const std::uint8_t>;

bool hasText(Bytes file, std::size_t at, std::string_view text) {
  return file.size() >= at + text.size() &&
         std::equal(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char expected, std::uint8_t byte) { return static_cast<std::uint8_t>(expected) == byte; });
}

// Callers make sure the bytes are in the file.
unsigned littleEndian16(Bytes file, std::size_t at) { return file[at] | unsigned{file[at + 1]} << 8; }
std::size_t littleEndian32(Bytes file, std::size_t at) {
  return littleEndian16(file, at) | std::size_t{littleEndian16(file, at + 2)} << 16;
}
unsigned bigEndian16(Bytes file, std::size_t at) { return unsigned{file[at]} << 8 | file[at + 1]; }
std::size_t bigEndian32(Bytes file, std::size_t at) {
  return std::size_t{bigEndian16(file, at)} << 16 | bigEndian16(file, at + 2);
}

std::string number(std::size_t value) { return std::to_string(value); }

// Impulse Tracker: a 192-byte header whose counts give the lengths of the
// order list and of the instrument, sample and pattern offset tables after
// it. A pattern begins with its packed length and its row count; offset 0
// stands for an empty pattern of 64 rows.
bool isImpulseTracker(Bytes file) { return hasText(file, 0, "IMPM"); }

std::string impulseTrackerRefusal(Bytes file) {
  constexpr std::size_t headerBytes = 0xC0;
  constexpr unsigned maxRows = 200;
  if (file.size() < headerBytes) return {};
  const std::size_t orders = littleEndian16(file, 0x20);
  const std::size_t instruments = littleEndian16(file, 0x22);
  const std::size_t samples = littleEndian16(file, 0x24);
  const std::size_t patterns = littleEndian16(file, 0x26);
  const std::size_t table = headerBytes + orders + 4 * instruments + 4 * samples;
  for (std::size_t pattern = 0; pattern < patterns && table + 4 * pattern + 4 <= file.size(); ++pattern) {
    const std::size_t offset = littleEndian32(file, table + 4 * pattern);
    if (offset == 0 || offset >= file.size() || file.size() - offset < 4) continue;
    const unsigned rows = littleEndian16(file, offset + 2);
    if (rows > maxRows) {
      return "pattern " + number(pattern) + " has " + number(rows) + " rows, more than the " + number(maxRows) +
             " of Impulse Tracker";
    }
  }
  return {};
}

// FastTracker 2: "Extended Module: ", then the header whose length stands at
// 60, with the channel, pattern and instrument counts at 68, 70 and 72. Each
// pattern: its header's length, packing, rows and packed length, then the
// cells: a byte with bit 7 set says which of note, instrument, volume,
// effect and parameter follow; any other byte is the note of a full cell.
bool isFastTracker(Bytes file) { return hasText(file, 0, "Extended Module: "); }

// The instrument a cell names, and where the next cell begins.
std::pair<unsigned, std::size_t> fastTrackerCell(Bytes file, std::size_t at) {
  const std::uint8_t first = file[at];
  const unsigned present = first & 0x80 ? first : 0x1F;
  if (first & 0x80) ++at;
  unsigned instrument = 0;
  for (unsigned field = 0; field < 5; ++field) {
    if (!(present & 1u << field)) continue;
    if (field == 1 && at < file.size()) instrument = file[at];
    ++at;
  }
  return {instrument, at};
}

// The library plays a cell's instrument without asking whether the file holds it.
std::string fastTrackerRefusal(Bytes file) {
  constexpr std::size_t countsEnd = 74;
  if (file.size() < countsEnd) return {};
  const std::size_t patterns = littleEndian16(file, 70);
  const unsigned instruments = littleEndian16(file, 72);
  std::size_t at = 60 + littleEndian32(file, 60);
  for (std::size_t pattern = 0; pattern < patterns && at < file.size() && file.size() - at >= 9; ++pattern) {
    const std::size_t data = at + littleEndian32(file, at);
    const std::size_t end = std::min(file.size(), data + littleEndian16(file, at + 7));
    for (std::size_t cell = data; cell < end;) {
      const auto [instrument, next] = fastTrackerCell(file, cell);
      if (instrument > instruments) {
        return "pattern " + number(pattern) + " plays instrument " + number(instrument) + " of " + number(instruments);
      }
      cell = next;
    }
    at = data + littleEndian16(file, at + 7);
  }
  return {};
}

// Unreal packages carry modules whole, Impulse Tracker and FastTracker 2
// ones among them, and the library plays what they carry.
bool isUnrealPackage(Bytes file) { return hasText(file, 0, "\xC1\x83\x2A\x9E"); }

std::string embeddedRefusal(Bytes file, std::string_view signature, std::string (*refusalOf)(Bytes)) {
  const auto matches = [](char expected, std::uint8_t byte) { return static_cast<std::uint8_t>(expected) == byte; };
  for (auto at = file.begin();
       (at = std::search(at, file.end(), signature.begin(), signature.end(), matches)) != file.end(); ++at) {
    const std::string refusal = refusalOf(file.subspan(static_cast<std::size_t>(at - file.begin())));
    if (!refusal.empty()) return "the module inside: " + refusal;
  }
  return {};
}

std::string embeddedImpulseTrackerRefusal(Bytes file) { return embeddedRefusal(file, "IMPM", impulseTrackerRefusal); }
std::string embeddedFastTrackerRefusal(Bytes file) {
  return embeddedRefusal(file, "Extended Module: ", fastTrackerRefusal);
}

// MultiTracker: byte 33 of the header is the number of channels played, of
// at most 32, each with a pan position and a track in every pattern.
bool isMultiTracker(Bytes file) { return hasText(file, 0, "MTM"); }

std::string multiTrackerRefusal(Bytes file) {
  constexpr std::size_t channelsAt = 33;
  constexpr unsigned maxChannels = 32;
  if (file.size() <= channelsAt || file[channelsAt] <= maxChannels) return {};
  return "it has " + number(file[channelsAt]) + " channels, more than the " + number(maxChannels) + " of MultiTracker";
}

// Oktalyzer: "OKTASONG", then chunks of a four-letter name and a big-endian
// length. CMOD holds four channel words, each non-zero one splitting its
// channel in two; SLEN the number of patterns, PLEN the song's length, PATT
// the pattern of each position; each PBOD one pattern: its row count, then
// four bytes for each channel of each row.
bool isOktalyzer(Bytes file) { return hasText(file, 0, "OKTASONG"); }

struct OktalyzerSong {
  std::size_t channels = 4;
  std::size_t patterns = 0;  // as SLEN announces them
  std::size_t patternBodies = 0;
  std::size_t positions = 0;
  Bytes orders;
  std::string patternBodyRefusal;  // of the first pattern body that reaches the fault
};

std::string oktalyzerPatternRefusal(Bytes body, std::size_t length, std::size_t pattern, std::size_t channels) {
  constexpr std::size_t cellBytes = 4;
  constexpr std::size_t maxRowBytes = 0xFFFF;
  if (body.size() < 2) return {};
  const std::size_t rows = bigEndian16(body, 0);
  const std::size_t rowBytes = rows * channels * cellBytes;
  if (rowBytes > maxRowBytes) {
    return "pattern " + number(pattern) + " has " + number(rows) + " rows of " + number(channels) +
           " channels, far more than Oktalyzer writes";
  }
  if (2 + rowBytes > length) {
    return "pattern " + number(pattern) + " announces " + number(rows) + " rows, more than its chunk holds";
  }
  return {};
}

OktalyzerSong oktalyzerSong(Bytes file) {
  OktalyzerSong song;
  for (std::size_t at = 8; file.size() - at >= 8;) {
    const std::size_t length = bigEndian32(file, at + 4);
    const Bytes body = file.subspan(at + 8, std::min(length, file.size() - at - 8));
    if (hasText(file, at, "CMOD") && body.size() >= 8) {
      song.channels = 4;
      for (std::size_t word = 0; word < 4; ++word) song.channels += bigEndian16(body, 2 * word) != 0 ? 1 : 0;
    }
    if (hasText(file, at, "SLEN") && body.size() >= 2) song.patterns = bigEndian16(body, 0);
    if (hasText(file, at, "PLEN") && body.size() >= 2) song.positions = bigEndian16(body, 0);
    if (hasText(file, at, "PATT")) song.orders = body;
    if (hasText(file, at, "PBOD") && song.patternBodyRefusal.empty()) {
      song.patternBodyRefusal = oktalyzerPatternRefusal(body, length, song.patternBodies, song.channels);
    }
    if (hasText(file, at, "PBOD")) ++song.patternBodies;
    if (length > file.size() - at - 8) break;
    at += 8 + length;
  }
  return song;
}

std::string oktalyzerPatternBodyRefusal(Bytes file) { return oktalyzerSong(file).patternBodyRefusal; }

// The library counts the tracks, the announced patterns times the channels,
// in 16 bits, makes room for that many, and stores the tracks of each pattern
// body it reads: past the room once the count wraps. A file announcing more
// patterns than it holds bodies for is refused too: that is how a small file
// makes the count wrap.
std::string oktalyzerTrackCountRefusal(Bytes file) {
  constexpr std::size_t maxTracks = 0xFFFF;
  const OktalyzerSong song = oktalyzerSong(file);
  if (song.patterns * song.channels > maxTracks) {
    return "it announces " + number(song.patterns) + " patterns of " + number(song.channels) + " channels, more than " +
           number(maxTracks) + " tracks";
  }
  if (song.patterns > song.patternBodies) {
    return "it announces " + number(song.patterns) + " patterns and holds " + number(song.patternBodies);
  }
  return {};
}

// The library plays a position's pattern without asking whether the file holds it.
std::string oktalyzerPositionRefusal(Bytes file) {
  const OktalyzerSong song = oktalyzerSong(file);
  for (std::size_t position = 0; position < std::min(song.positions, song.orders.size()); ++position) {
    if (song.orders[position] >= song.patterns) {
      return "position " + number(position) + " plays pattern " + number(song.orders[position]) + " of " +
             number(song.patterns);
    }
  }
  return {};
}

// Where a format's order list lies, and what its orders may name.
struct OrderList {
  std::size_t at = 0;             // the first order
  std::size_t orders = 0;         // how many the song plays
  std::size_t stride = 1;         // bytes from one order to the next
  std::size_t patterns = 0;       // how many the file holds
  std::size_t firstMarker = 256;  // orders from here on mark the list, naming no pattern
};

// Orders 254 and 255 are the markers of Scream Tracker's order lists (skip,
// end), which General DigiMusic and STMIK files carry over.
constexpr std::size_t screamTrackerMarkers = 254;

// The library plays an order's pattern without asking whether the file holds it.
std::string orderRefusal(Bytes file, const OrderList& list) {
  for (std::size_t order = 0; order < list.orders && list.at + order * list.stride < file.size(); ++order) {
    const std::size_t pattern = file[list.at + order * list.stride];
    if (pattern < list.firstMarker && pattern >= list.patterns) {
      return "order " + number(order) + " plays pattern " + number(pattern) + " of " + number(list.patterns);
    }
  }
  return {};
}

// General DigiMusic: "GDM\xFE", "GMFS" at 71, then a header whose offset at
// 118 and counts at 122 and 127 (each one less than the number) give the
// order list and the patterns.
bool isGeneralDigiMusic(Bytes file) { return hasText(file, 0, "GDM\xFE") && hasText(file, 71, "GMFS"); }

std::string generalDigiMusicRefusal(Bytes file) {
  constexpr std::size_t countsEnd = 128;
  if (file.size() < countsEnd) return {};
  return orderRefusal(file, {.at = littleEndian32(file, 118),
                             .orders = std::size_t{file[122]} + 1,
                             .patterns = std::size_t{file[127]} + 1,
                             .firstMarker = screamTrackerMarkers});
}

// STMIK: "SCRM" at 60; the pattern and order counts at 48 and 52, and the
// channel table at the paragraph named at 36, whose 32 bytes the orders of
// five bytes each follow, the pattern first.
bool isStmik(Bytes file) { return hasText(file, 60, "SCRM"); }

std::string stmikRefusal(Bytes file) {
  constexpr std::size_t headerBytes = 64, orderBytes = 5;
  if (file.size() < headerBytes) return {};
  return orderRefusal(file, {.at = std::size_t{littleEndian16(file, 36)} * 16 + 32,
                             .orders = littleEndian16(file, 52),
                             .stride = orderBytes,
                             .patterns = littleEndian16(file, 48),
                             .firstMarker = screamTrackerMarkers});
}

// MultiTracker: the last pattern and the last order at 26 and 27; the 128
// orders follow the 66-byte header and a 37-byte header for each of the
// samples counted at 30.
std::string multiTrackerOrderRefusal(Bytes file) {
  constexpr std::size_t headerBytes = 66, sampleBytes = 37;
  if (file.size() < headerBytes) return {};
  return orderRefusal(file, {.at = headerBytes + sampleBytes * file[30],
                             .orders = std::size_t{file[27]} + 1,
                             .patterns = std::size_t{file[26]} + 1});
}

// ASYLUM Music Format: a 32-byte signature, the speed, tempo, sample and
// pattern counts, the song's length and its restart, then 256 orders.
bool isAsylum(Bytes file) { return hasText(file, 0, "ASYLUM Music Format V1.0"); }

std::string asylumRefusal(Bytes file) {
  constexpr std::size_t ordersAt = 38;
  if (file.size() < ordersAt) return {};
  return orderRefusal(file, {.at = ordersAt, .orders = file[36], .patterns = file[35]});
}

// OctaMED MMD0 and MMD1: the song's offset at 8; the song's 63 sample
// records of 8 bytes, then the counts of blocks and of the play sequence's
// entries, then the sequence, one block a byte.
bool isOctaMed(Bytes file) { return hasText(file, 0, "MMD0") || hasText(file, 0, "MMD1"); }

std::string octaMedRefusal(Bytes file) {
  constexpr std::size_t countsAt = 63 * 8, sequenceSlots = 256;
  if (file.size() < 12) return {};
  const std::size_t song = bigEndian32(file, 8);
  if (song >= file.size() || file.size() - song < countsAt + 4) return {};
  return orderRefusal(file, {.at = song + countsAt + 4,
                             .orders = std::min<std::size_t>(bigEndian16(file, song + countsAt + 2), sequenceSlots),
                             .patterns = bigEndian16(file, song + countsAt)});
}

// UltraTracker: "MAS_UTrack_V00" and the version's digit, the title, the
// count of 32-byte lines of text at 47 and the text, the sample count and
// a header for each sample (of 66 bytes from version 4 on, 64 before), then
// 256 orders ended by 255 and the channel and pattern counts, each one less
// than the number.
bool isUltraTracker(Bytes file) { return hasText(file, 0, "MAS_UTrack_V00"); }

std::string ultraTrackerRefusal(Bytes file) {
  constexpr std::size_t textAt = 48, orderSlots = 256;
  constexpr std::uint8_t listEnd = 255;
  if (file.size() <= textAt) return {};
  const std::size_t samples = textAt + 32 * std::size_t{file[47]};
  if (samples >= file.size()) return {};
  const std::size_t sampleBytes = file[14] >= '4' ? 66 : 64;
  const std::size_t orders = samples + 1 + sampleBytes * file[samples];
  if (orders >= file.size() || file.size() - orders < orderSlots + 2) return {};
  const auto list = file.subspan(orders, orderSlots);
  return orderRefusal(file,
                      {.at = orders,
                       .orders = static_cast<std::size_t>(std::find(list.begin(), list.end(), listEnd) - list.begin()),
                       .patterns = std::size_t{file[orders + orderSlots + 1]} + 1});
}

// Farandole Composer: the song text's length at 96 and the text; then 256
// orders, the pattern count, the song's length and its loop start, and the
// length of each of the 256 patterns, 0 for one the file does not hold.
// The library plays an order's pattern whether the file holds it or not.
bool isFarandole(Bytes file) { return hasText(file, 0, "FAR\xFE"); }

std::string farandoleRefusal(Bytes file) {
  constexpr std::size_t textAt = 98, orderSlots = 256;
  if (file.size() < textAt) return {};
  const std::size_t orders = textAt + littleEndian16(file, 96);
  const std::size_t lengths = orders + orderSlots + 3;
  if (orders >= file.size() || file.size() - orders < orderSlots + 3 + 2 * orderSlots) return {};
  for (std::size_t order = 0; order < file[orders + orderSlots + 1]; ++order) {
    const std::size_t pattern = file[orders + order];
    if (littleEndian16(file, lengths + 2 * pattern) == 0) {
      return "order " + number(order) + " plays pattern " + number(pattern) + ", which the file does not hold";
    }
  }
  return {};
}

// DSIK: a RIFF file of form DSMF. Imago Orpheus: "IM10" after the 60-byte
// header's start. Their faults are published without what reaches them.
bool isDsik(Bytes file) { return hasText(file, 0, "RIFF") && hasText(file, 8, "DSMF"); }
bool isImagoOrpheus(Bytes file) { return hasText(file, 0x3C, "IM10"); }

std::string dsikRefusal(Bytes) { return "no DSIK module can be checked"; }
std::string imagoOrpheusRefusal(Bytes) { return "no Imago Orpheus module can be checked"; }

// Faults that no release is known to have fixed.
constexpr long neverFixed = std::numeric_limits<long>::max();

// What one check refuses, which fault of the library it keeps files from,
// and from which version on the library is safe from it.
struct LoaderFaultCheck {
  bool (*isOfFormat)(Bytes);
  std::string (*refusal)(Bytes);
  const char* fault;  // what the library does there
  long fixedIn;
};

constexpr LoaderFaultCheck loaderFaultChecks[] = {
    {isImpulseTracker, impulseTrackerRefusal, "reads out of bounds there", firstFixedLibraryVersion},
    {isUnrealPackage, embeddedImpulseTrackerRefusal, "reads out of bounds there", firstFixedLibraryVersion},
    {isFastTracker, fastTrackerRefusal, "reads freed memory there", neverFixed},
    {isUnrealPackage, embeddedFastTrackerRefusal, "reads freed memory there", neverFixed},
    {isMultiTracker, multiTrackerRefusal, "reads out of bounds there", firstFixedLibraryVersion},
    {isMultiTracker, multiTrackerOrderRefusal, "reads out of bounds there", neverFixed},
    {isAsylum, asylumRefusal, "reads out of bounds there", neverFixed},
    {isFarandole, farandoleRefusal, "reads out of bounds there", neverFixed},
    {isOctaMed, octaMedRefusal, "reads out of bounds there", neverFixed},
    {isUltraTracker, ultraTrackerRefusal, "reads out of bounds there", neverFixed},
    {isOktalyzer, oktalyzerPatternBodyRefusal, "overflows its heap there", firstFixedLibraryVersion},
    {isOktalyzer, oktalyzerTrackCountRefusal, "overflows its heap there", firstFixedLibraryVersion},
    {isOktalyzer, oktalyzerPositionRefusal, "reads freed memory there", neverFixed},
    {isGeneralDigiMusic, generalDigiMusicRefusal, "reads out of bounds there", neverFixed},
    {isStmik, stmikRefusal, "reads out of bounds there", neverFixed},
    {isDsik, dsikRefusal, "overflows its heap on some", firstFixedLibraryVersion},
    {isImagoOrpheus, imagoOrpheusRefusal, "reads out of bounds on some", firstFixedLibraryVersion}};

std::string versionText(long version) {
  const auto part = [&](int shift) { return number(static_cast<std::size_t>(version >> shift & 0xFF)); };
  return part(16) + "." + part(8) + "." + part(0);
}

}  // namespace

std::string moduleRefusal(std::span<const std::uint8_t> file, long libraryVersion) {
  for (const LoaderFaultCheck& check : loaderFaultChecks) {
    if (libraryVersion >= check.fixedIn || !check.isOfFormat(file)) continue;
    if (const std::string refusal = check.refusal(file); !refusal.empty()) {
      return refusal + " (libmikmod " + versionText(libraryVersion) + " " + check.fault + ")";
    }
  }
  return {};
}

void registerScreenedLoaders() {
  // The order of MikMod_RegisterAllLoaders: the library asks them in turn,
  // and the 15-sample MOD loader, which takes almost any file, comes last.
  for (MLOADER* loader :
       {&load_669, &load_amf, &load_asy, &load_far, &load_gdm, &load_it, &load_mod, &load_med, &load_mtm, &load_okt,
        &load_s3m, &load_stm, &load_stx, &load_ult, &load_umx, &load_uni, &load_xm, &load_m15}) {
    MikMod_RegisterLoader(loader);
  }
}

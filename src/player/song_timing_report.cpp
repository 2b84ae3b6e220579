#include "player/song_timing_report.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

namespace {

constexpr std::size_t mostPositions = 65535;  // the library counts song positions in 16 bits

bool readsWhole(std::istringstream& line) { return !line.fail() && (line >> std::ws).eof(); }

}  // namespace

std::string songTimingReport(const SongTiming& timing) {
  std::ostringstream report;
  report << "positions " << timing.positionStartUs.size() << '\n';
  for (std::size_t position = 0; position < timing.positionStartUs.size(); ++position) {
    if (timing.positionStartUs[position] >= 0)
      report << "start " << position << ' ' << timing.positionStartUs[position] << '\n';
  }
  report << "length " << timing.lengthUs << '\n';
  return report.str();
}

std::optional<SongTiming> readSongTimingReport(std::string_view report) {
  std::istringstream lines{std::string(report)};
  SongTiming timing;
  bool counted = false;
  bool measured = false;
  for (std::string text; std::getline(lines, text);) {
    std::istringstream line(text);
    std::string word;
    line >> word;
    if (measured) return std::nullopt;  // nothing follows the length
    if (word == "positions" && !counted) {
      std::size_t count = 0;
      line >> count;
      if (!readsWhole(line) || count > mostPositions) return std::nullopt;
      timing.positionStartUs.assign(count, -1);
      counted = true;
    } else if (word == "start" && counted) {
      std::size_t position = 0;
      std::int64_t startUs = 0;
      line >> position >> startUs;
      if (!readsWhole(line) || position >= timing.positionStartUs.size() || startUs < 0) return std::nullopt;
      timing.positionStartUs[position] = startUs;
    } else if (word == "length" && counted) {
      line >> timing.lengthUs;
      if (!readsWhole(line) || timing.lengthUs < 0) return std::nullopt;
      measured = true;
    } else {
      return std::nullopt;
    }
  }
  if (!measured) return std::nullopt;
  return timing;
}

// libFuzzer target: any file content read by the module screening. It reads
// only inside the file, gives the same answer twice, and refuses only files
// whose first bytes name a format it guards.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "player/module_screening.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool hasText(std::span<const std::uint8_t> file, std::size_t at, std::string_view text) {
  if (file.size() < at + text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (file[at + i] != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

bool namesGuardedFormat(std::span<const std::uint8_t> file) {
  return hasText(file, 0, "IMPM") || hasText(file, 0, "Extended Module: ") || hasText(file, 0, "\xC1\x83\x2A\x9E") ||
         hasText(file, 0, "MTM") || hasText(file, 0, "OKTASONG") ||
         (hasText(file, 0, "GDM\xFE") && hasText(file, 71, "GMFS")) || hasText(file, 60, "SCRM") ||
         (hasText(file, 0, "RIFF") && hasText(file, 8, "DSMF")) || hasText(file, 0x3C, "IM10") ||
         hasText(file, 0, "ASYLUM Music Format V1.0") || hasText(file, 0, "FAR\xFE") || hasText(file, 0, "MMD0") ||
         hasText(file, 0, "MMD1") || hasText(file, 0, "MAS_UTrack_V00");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const std::string refusal = moduleRefusal(file);
  require(refusal == moduleRefusal(file));
  require(refusal.empty() || namesGuardedFormat(file));
  return 0;
}

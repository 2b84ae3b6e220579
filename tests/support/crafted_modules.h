#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "player/module_screening.h"

// Files made to reach the module library's published loader faults, each
// beside the closest well-formed file of its format, which must load and
// sound as it always did.
namespace test_support {

struct CraftedModule {
  std::string name;                      // the format and the fault: "it-201-rows"
  std::string extension;                 // ".it"
  std::string refusal;                   // words the screening's reason holds
  std::vector<std::uint8_t> crafted;     // reaches the fault
  std::vector<std::uint8_t> wellFormed;  // the same song without it; empty where every file is refused
  // The first library version without the fault, from which the screening
  // lets the file through: firstFixedLibraryVersion for a published fault.
  long fixedIn;
  // The first library version known to read the crafted file itself without
  // a fault memcheck sees, loading or refusing it, though the fault is not
  // published as fixed.
  long safeInLibraryFrom;
  // The installed library alone shows the fault under valgrind: memcheck
  // sees a read only where it lands in freed memory or a block's margin.
  bool libraryFaultSeen;
};

std::vector<CraftedModule> craftedModules();

// For a fault no release is known to have fixed.
inline constexpr long noFixKnown = std::numeric_limits<long>::max();

// The last library version with every published fault: what the screening
// is judged against wherever the installed library has the fixes.
inline constexpr long lastUnfixedLibraryVersion = firstFixedLibraryVersion - 1;

// Whether the library of this version has the module's fault, so that the
// screening refuses the file there.
inline bool faultyIn(const CraftedModule& module, long libraryVersion) { return libraryVersion < module.fixedIn; }

// A crafted module that every library version known has the fault of.
CraftedModule craftedModuleOfAnUnfixedFault();

// Test names show the module's name, not its bytes.
inline void PrintTo(const CraftedModule& module, std::ostream* out) { *out << module.name; }

// Songs of the formats the screening reads, well-formed, filling what the
// screening looks at: 200-row IT patterns, 32 MTM channels, 8 OKT channels.
std::vector<std::uint8_t> longPatternImpulseTrackerFile();
std::vector<std::uint8_t> fullMultiTrackerFile();
std::vector<std::uint8_t> splitChannelOktalyzerFile();  // two patterns, played at two positions

// The OKT file with song position `position` playing `pattern`.
std::vector<std::uint8_t> withOrder(std::vector<std::uint8_t> file, std::size_t position, std::uint8_t pattern);

// A generated module of a format whose loader plays its orders unchecked,
// with its second order playing `pattern`: "generated.mtm" (fullMultiTrackerFile)
// or a laid-out seed (format_writers.h) of GDM, STX, Asylum AMF, FAR, MED or
// ULT ("generated.gdm", "generated-asylum.amf", ...); two patterns, two orders.
std::vector<std::uint8_t> withSecondOrder(const std::string& seedName, std::uint8_t pattern);

}  // namespace test_support

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "robustness/module_structure.h"

// Sound modules and damaged copies of them, made at run time.
namespace robustness {

using Bytes = std::vector<std::uint8_t>;

// The modules the damaged copies start from: the test suite's own ProTracker
// and Scream Tracker songs, and every .mod file of the tecnoballz-data package.
std::vector<std::string> seedModuleNames();
Bytes seedModule(const std::string& name);  // empty when it cannot be read

struct DamagedModule {
  std::string name;  // says how it was made: "cut-1084", "mutated-7-flips-3"
  Bytes bytes;
};

// The XM and IT modules that copies cut at their structure boundaries start
// from: the test suite's own 32-channel XM and IT songs, and every .xm file of
// the bomberclone-data package. seedModule reads them too.
std::vector<std::string> truncationSeedNames();

// Copies of `module` cut at each place that structureCuts names, or at `cuts`.
std::vector<DamagedModule> truncatedCopies(const Bytes& module);
std::vector<DamagedModule> truncatedCopies(const Bytes& module, const std::vector<std::size_t>& cuts);

// Copies of `module` cut short at the places where the formats' headers end
// and at a few chosen by the seed, and copies with a few bytes changed, most
// of them in the header. The same seed gives the same copies.
std::vector<DamagedModule> damagedCopies(const Bytes& module, std::uint64_t seed);

// Copies with each of the header fields of `module` at its extremes, all
// bits clear and all bits set: "field-950-min", "field-950-max".
std::vector<DamagedModule> extremeFieldCopies(const Bytes& module, const std::vector<HeaderField>& fields);

// The modules that the damaged corpus for every registered loader starts
// from: the test suite's own MOD, S3M, XM, IT, MTM and OKT songs, the real
// modules of the test packages, and a module of each other format
// (format_writers.h). seedModule reads them too.
std::vector<std::string> everyFormatSeedNames();

// Every copy of the damaged corpus for one seed: cut at its structure
// boundaries and at the places damagedCopies picks, mutated, and with its
// header fields at their extremes.
std::vector<DamagedModule> corpusCopies(const std::string& seedName);

}  // namespace robustness

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the measuring helper may do once it reads a module: read the module's
// descriptor (standard input), write its report and its complaints (standard
// output and error), take and give back memory, read the clock, end. Any
// other call (open, socket, exec, ...) kills it. Before the filter: no new
// privileges, no file system at all where the kernel offers Landlock, and
// limits on address space, processor time, core files and file writes.
struct ConfinementLimits {
  std::uint64_t addressSpaceBytes = 1ULL << 30;
  unsigned processorSeconds = 60;  // a soft limit: SIGXCPU then, SIGKILL a second later
};

// False, with a line on standard error, when the confinement could not be
// set up whole; the caller then must not read the module.
bool confineToMeasuring(const ConfinementLimits& limits);

// True when the descriptor is a regular file of more than mostBytes: refused
// without reading it. Asked before the confinement, which forbids looking.
bool holdsMoreThan(int descriptor, std::size_t mostBytes);

// The module's bytes from the descriptor, at most mostBytes of them; nothing
// when it holds more or a read fails.
std::optional<std::vector<char>> readBounded(int descriptor, std::size_t mostBytes);

// Writes all of text to the descriptor; false when it could not.
bool writeAll(int descriptor, const char* text, std::size_t size);

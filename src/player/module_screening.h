#pragma once

#include <mikmod.h>

#include <cstdint>
#include <span>
#include <string>

// Loaders of libmikmod before 3.3.16 have published faults that a crafted
// file reaches as soon as it is loaded: heap overflows and reads out of
// bounds. The screening reads a file's structure as its format defines it
// and refuses a file that would reach one of them, before the library sees
// it. A file that reaches none passes unchanged, so a well-formed module
// loads and sounds as before. The bytes screened are the bytes loaded:
// ReadModuleFile (module_library.h) reads a file once and screens what it read.
//
// Published: Impulse Tracker (IT, also inside a UMX container), a pattern of
// more than 200 rows; MultiTracker (MTM), more than 32 channels; Oktalyzer
// (OKT), a pattern body that announces more rows than its chunk holds, or
// more than 65535 bytes of rows, and more patterns times channels than 16
// bits count (or more patterns announced than the file holds bodies for);
// DSIK (DSM) and Imago Orpheus (IMF), every file, since their faults are
// published without the field that reaches them. These step aside from
// 3.3.16 on.
//
// Found by damaged copies, in 3.3.11, with no release known to fix them: the
// library plays from freed memory an OKT song position that names a pattern
// the file does not hold, and an XM pattern cell (also inside UMX) that
// names an instrument the file does not hold; it reads out of bounds for an
// order that names a pattern the file does not hold in General DigiMusic
// (GDM), STMIK (STX), MultiTracker (MTM), ASYLUM (AMF), Farandole (FAR),
// OctaMED (MED) and UltraTracker (ULT) files.

// The first version of the library with every published fault fixed.
inline constexpr long firstFixedLibraryVersion = (3L << 16) | (3L << 8) | 16L;

// Why the file's bytes must not reach a library of this version
// (MikMod_GetVersion's number), in a few words: "pattern 2 has 256 rows,
// more than the 200 of Impulse Tracker (libmikmod 3.3.11 reads out of bounds
// there)"; empty when they may.
std::string moduleRefusal(std::span<const std::uint8_t> file, long libraryVersion = LIBMIKMOD_VERSION);

// Whether a refusal is told: a file the user is told of once, when it is
// played, is refused again in silence when it is only loaded again.
enum class RefusalReport { Tell, Quiet };

// Registers every loader of the library except DSM and IMF, whose faults no
// check can catch: files of those formats are then of no known format, and
// the file dialog no longer offers them. Call it where all loaders were
// registered; like registering all, it must run once in a process.
void registerScreenedLoaders();

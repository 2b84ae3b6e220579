#pragma once

#include <mikmod.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "player/module_screening.h"
#include "settings/buffer_settings_record.h"
#include "settings/sound_settings_record.h"

// What a start of the library takes, handed in as values.
struct LibrarySettings {
  BufferSettingsRecord buffer;
  SoundSettingsRecord sound;
};

// Registers the program's output driver, then the library's no-sound driver
// (never the library's own device drivers, which would bypass the program's
// output), and every module loader. The registries live as long as the
// process and are linked through the records themselves: a record registered
// a second time would loop them forever, so a main window opened again in the
// same run registers nothing more.
void RegisterDriversAndLoaders();

// The file name extensions of the formats the registered loaders read, lower
// case, without the dot, sorted, each once: "669", "amf", ..., "xm".
std::set<std::string> ModuleFileExtensions();

// The same as one filter text: "*.669;*.amf;...;*.xm".
std::u16string ModuleFilePatterns();

// Sets the library's stereo separation and mixing flags from the sound
// settings; every start of the library does. The mixer takes them up as it
// goes, for the notes it plays next.
void setMixing(const SoundSettingsRecord& sound);

// Registers what the library needs and starts it with software mixing and the sound settings.
// True when the library is running.
bool StartLibrary(const SoundSettingsRecord& sound);

// Shuts the module library down, releasing the module (which becomes null),
// and starts it again with the settings' buffer length and sound. True when
// the library is running.
bool RestartLibrary(MODULE*& module, const LibrarySettings& settings);

// Stops the sound at once, releases the module (which becomes null) and shuts
// the library down.
void ShutDownLibrary(MODULE*& module);

// The largest module file read: the largest real modules are tens of megabytes.
inline constexpr std::size_t moduleFileLimit = std::size_t{128} << 20;

// A module file's bytes, read whole so that loading them never waits on a disk.
using ModuleBytes = std::vector<char>;

// The file's bytes, read once; the screening for the library's loader faults
// (module_screening.h) has passed these very bytes, and these are what the
// library loads. Empty, with one line on stderr saying why when told to,
// when the file cannot be opened, is not a regular file (a FIFO, a device),
// is empty or larger than moduleFileLimit, cannot be read without waiting,
// or is refused by the screening.
ModuleBytes ReadModuleFile(const char* fileName, RefusalReport report = RefusalReport::Tell);

// The module in the bytes, with at most 64 channels and the curious flag off,
// its empty envelopes filled so that the library cannot run past them; null
// when there are none or they are of no known format.
MODULE* LoadModule(const ModuleBytes& bytes);
MODULE* LoadModule(const char* fileName);  // the file's bytes, read as ReadModuleFile does

// Writes the host file name of the zero-ended path in source (at most count
// units, its zero included) to destination, zero-ended: backslashes become
// slashes and the text is UTF-8, so a name outside ASCII opens the file it
// names. destination holds 3 × (count - 1) + 1 bytes. A count of 0 or less
// writes nothing.
void NarrowCopy(const char16_t* source, char* destination, std::int32_t count);

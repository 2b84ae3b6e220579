#include "player/module_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/winwave_driver.h"
#include "platform/system/paths.h"
#include "platform/system/text.h"
#include "player/empty_envelopes.h"
#include "player/module_screening.h"

namespace {

constexpr int channelLimit = 64;
constexpr BOOL curious = 0;

void RegisterDriverOnce(MDRIVER& driver) {
  if (MikMod_DriverFromAlias(driver.Alias) == 0) MikMod_RegisterDriver(&driver);
}

void RegisterLoadersOnce() {
  CHAR* registered = MikMod_InfoLoader();
  if (!registered) registerScreenedLoaders();
  MikMod_free(registered);
}

// The library opens what it is given and waits there: a FIFO with no writer
// would hold the window thread for good. Only a regular file (or a link to
// one) can hold a module.
bool isRegularFile(const char* fileName) {
  struct stat status;
  return ::stat(fileName, &status) == 0 && S_ISREG(status.st_mode);
}

// The library keeps the driver it chose at its first start. While that is the
// no-sound driver, it is asked to choose again at every start, so that an
// output that has appeared since (a sound server started after the player) is
// used; while it is the program's own, an output gone is a failed start that
// the user is told of.
void ChooseDriverAgainUnlessOwn() {
  if (md_device != MikMod_DriverFromAlias(WinWave_Driver.Alias)) md_device = 0;
}

// The loader list names each format by its file extension, then its long
// name in parentheses: "IT (Impulse Tracker)", "APUN (APlayer) and UNI (MikMod)".
void addExtensionsOfLine(const std::string& line, std::set<std::string>& extensions) {
  std::istringstream words(line);
  std::string word;
  std::string previous;
  while (words >> word) {
    if (word.front() == '(' && !previous.empty() && previous.back() != ')') extensions.insert(previous);
    previous = word;
  }
}

// The library's separation runs from 0 (mono) to 128 (full left and right).
constexpr int fullSeparation = 128;
constexpr UWORD soundModeFlags = DMODE_INTERP | DMODE_NOISEREDUCTION;

UWORD soundMode(const SoundSettingsRecord& sound) {
  return static_cast<UWORD>((sound.interpolate ? DMODE_INTERP : 0) | (sound.noiseReduction ? DMODE_NOISEREDUCTION : 0));
}

UBYTE separation(const SoundSettingsRecord& sound) {
  const int percent = std::clamp(sound.separationPercent, minimumSeparationPercent, maximumSeparationPercent);
  return static_cast<UBYTE>((percent * fullSeparation + maximumSeparationPercent / 2) / maximumSeparationPercent);
}

}  // namespace

void SetMixing(const SoundSettingsRecord& sound) {
  md_pansep = separation(sound);
  md_mode = static_cast<UWORD>((md_mode & ~soundModeFlags) | soundMode(sound));
}

std::set<std::string> ModuleFileExtensions() {
  CHAR* registered = MikMod_InfoLoader();
  std::istringstream lines(registered ? registered : "");
  MikMod_free(registered);
  std::set<std::string> extensions;
  for (std::string line; std::getline(lines, line);) addExtensionsOfLine(platform::lowerAscii(line), extensions);
  return extensions;
}

std::u16string ModuleFilePatterns() {
  std::u16string patterns;
  for (const std::string& extension : ModuleFileExtensions()) {
    if (!patterns.empty()) patterns += u';';
    patterns += u"*.";
    patterns.append(extension.begin(), extension.end());
  }
  return patterns;
}

void RegisterDriversAndLoaders() {
  RegisterDriverOnce(WinWave_Driver);
  RegisterDriverOnce(drv_nos);
  RegisterLoadersOnce();
}

bool StartLibrary(const SoundSettingsRecord& sound) {
  RegisterDriversAndLoaders();
  md_mode |= DMODE_SOFT_MUSIC;
  SetMixing(sound);
  return MikMod_Init("") == 0;
}

void ShutDownLibrary(MODULE*& module) {
  MikMod_DisableOutput();
  // Freeing a module needs the library still running.
  Player_Free(module);
  module = nullptr;
  WinWave_FollowSong(nullptr);
  MikMod_Exit();
}

bool RestartLibrary(MODULE*& module, const LibrarySettings& settings) {
  ShutDownLibrary(module);
  WinWave_SetBufferLength(settings.buffer.bufferMs / 4);
  ChooseDriverAgainUnlessOwn();
  SetMixing(settings.sound);
  return MikMod_Init("") == 0;
}

ModuleBytes ReadModuleFile(const char* fileName, RefusalReport report) {
  if (!isRegularFile(fileName) || !passesModuleScreening(fileName, report)) return {};
  std::ifstream file(fileName, std::ios::binary);
  ModuleBytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return {};
  return bytes;
}

MODULE* LoadModule(const ModuleBytes& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  MODULE* module = Player_LoadMem(bytes.data(), static_cast<int>(bytes.size()), channelLimit, curious);
  if (module) FillEmptyEnvelopes(*module);
  return module;
}

MODULE* LoadModule(const char* fileName) { return LoadModule(ReadModuleFile(fileName)); }

void NarrowCopy(const char16_t* source, char* destination, std::int32_t count) {
  if (count <= 0) return;
  const std::int32_t textUnits = static_cast<std::int32_t>(std::find(source, source + count - 1, u'\0') - source);
  const std::string hostName = platform::hostPath(std::u16string_view(source, textUnits));
  // UTF-8 never takes more than three bytes for one 16-bit unit.
  const std::size_t length = std::min(hostName.size(), static_cast<std::size_t>(3 * textUnits));
  std::memcpy(destination, hostName.data(), length);
  destination[length] = '\0';
}

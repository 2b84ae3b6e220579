#include "player/module_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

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

// The bytes of a module file, or why there are none.
struct FileRead {
  ModuleBytes bytes;
  std::string refusal;
};

FileRead refused(std::string why) { return {{}, std::move(why)}; }

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Closes the descriptor it was given, if one was opened.
class OpenFile {
 public:
  explicit OpenFile(int opened) : descriptor_(opened) {}
  ~OpenFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int descriptor() const { return descriptor_; }

 private:
  const int descriptor_;
};

// Reads what the descriptor holds, up to one byte past the limit, starting
// with room for the size expected and one byte more, which finds the end in
// one read; false on an error, a read that would wait among them.
bool readAll(int descriptor, std::size_t expected, ModuleBytes& bytes) {
  constexpr std::size_t chunk = 64 * 1024;
  bytes.resize(std::min(expected, moduleFileLimit) + 1);
  std::size_t held = 0;
  while (held <= moduleFileLimit) {
    if (held == bytes.size()) bytes.resize(std::min(held + chunk, moduleFileLimit + 1));
    const ssize_t count = ::read(descriptor, bytes.data() + held, bytes.size() - held);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    held += static_cast<std::size_t>(count);
  }
  bytes.resize(held);
  return true;
}

const char notRegular[] = "it is not a regular file";

// Opened without waiting, and read without waiting: a FIFO, a device or a
// file like /proc/kmsg would hold the window thread for good. Only a regular
// file (or a link to one) of a module's size is read. A FIFO or a device is
// not even opened, as opening one does something (a writer waiting on a FIFO
// goes on); what is opened is looked at again, and its size taken from it,
// so the file read is the file measured.
FileRead readModuleBytes(const char* fileName) {
  struct stat named;
  if (::stat(fileName, &named) != 0) return refused(std::strerror(errno));
  if (!S_ISREG(named.st_mode)) return refused(notRegular);
  const OpenFile file(::open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.descriptor() < 0) return refused(std::strerror(errno));
  struct stat status;
  if (::fstat(file.descriptor(), &status) != 0) return refused(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return refused(notRegular);
  // An empty file holds no module. The kernel's own files (/proc/kmsg) show a
  // size of 0 whatever they hold, and are not read at all.
  if (status.st_size == 0) return refused("it is empty");
  const std::string tooLarge = "it is larger than the " + megabytes(moduleFileLimit) + " a module file may have";
  if (static_cast<std::uintmax_t>(status.st_size) > moduleFileLimit) return refused(tooLarge);
  FileRead read;
  if (!readAll(file.descriptor(), static_cast<std::size_t>(status.st_size), read.bytes)) {
    return refused(std::strerror(errno));
  }
  if (read.bytes.size() > moduleFileLimit) return refused(tooLarge);
  return read;
}

std::string screeningRefusal(const ModuleBytes& bytes) {
  return moduleRefusal({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, MikMod_GetVersion());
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

void setMixing(const SoundSettingsRecord& sound) {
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
  setMixing(sound);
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
  setMixing(settings.sound);
  return MikMod_Init("") == 0;
}

ModuleBytes ReadModuleFile(const char* fileName, RefusalReport report) {
  FileRead read = readModuleBytes(fileName);
  if (read.refusal.empty()) read.refusal = screeningRefusal(read.bytes);
  if (read.refusal.empty()) return std::move(read.bytes);
  if (report == RefusalReport::Tell)
    std::fprintf(stderr, "loomtune: not playing %s: %s\n", fileName, read.refusal.c_str());
  return {};
}

MODULE* LoadModule(const ModuleBytes& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  MODULE* module = Player_LoadMem(bytes.data(), static_cast<int>(bytes.size()), channelLimit, curious);
  if (module) fillEmptyEnvelopes(*module);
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

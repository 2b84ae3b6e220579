/*
 * Checks the environment for a PipeWire session and, if there is one, gives SDL a hint listing its
 * built-in backends with pipewire first, leaving SDL's choice alone when the user has named a
 * backend or pipewire is not built in.
 */
#include "platform/audio/sdl_backend_choice.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool isSocket(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

std::vector<std::string> sdlBackends() {
  std::vector<std::string> backends;
  for (int index = 0; index < SDL_GetNumAudioDrivers(); ++index) backends.emplace_back(SDL_GetAudioDriver(index));
  return backends;
}

}  // namespace

std::string pipewireFirstOrder(const std::vector<std::string>& builtIn) {
  if (std::find(builtIn.begin(), builtIn.end(), "pipewire") == builtIn.end()) return {};
  std::string order = "pipewire";
  for (const std::string& backend : builtIn) {
    // With pulseaudio, alsa, pipewire and disk built in, the result is "pipewire,pulseaudio,alsa".
    if (backend != "pipewire" && backend != "disk" && backend != "dummy") order += ',' + backend;
  }
  return order;
}

bool pipewireSession() {
  if (isSet("PIPEWIRE_REMOTE")) return true;
  // PipeWire's own folder variable goes before the general one; set but empty, it counts as unset.
  const char* folder = std::getenv(isSet("PIPEWIRE_RUNTIME_DIR") ? "PIPEWIRE_RUNTIME_DIR" : "XDG_RUNTIME_DIR");
  return folder != nullptr && *folder != '\0' && isSocket(std::string(folder) + "/pipewire-0");
}

void preferTheSessionsSoundServer() {
  if (isSet("SDL_AUDIODRIVER") || !pipewireSession()) return;
  const std::string order = pipewireFirstOrder(sdlBackends());
  if (!order.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, order.c_str());
}

}  // namespace platform

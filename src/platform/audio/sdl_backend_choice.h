#pragma once

#include <string>
#include <vector>

namespace platform {

// SDL 2.26 takes its pulseaudio backend before its pipewire one, so on a
// PipeWire desktop the sound goes through PipeWire's PulseAudio layer, which
// costs the server two to six times the work of a stream of its own.

// The backends for SDL to try, in this order, on a session whose sound server
// is PipeWire: pipewire first, then the others in SDL's own order (`builtIn`,
// as SDL lists them). Empty when SDL has no pipewire backend. SDL's disk and
// dummy backends, which SDL only takes when named, are left out.
std::string pipewireFirstOrder(const std::vector<std::string>& builtIn);

// Whether the session's sound server is PipeWire: PIPEWIRE_REMOTE names one,
// or PipeWire's socket is in its runtime folder.
bool pipewireSession();

// Before SDL's audio starts: where the session's server is PipeWire, SDL
// tries its pipewire backend first. A backend the user chose with
// SDL_AUDIODRIVER always wins.
void preferTheSessionsSoundServer();

}  // namespace platform

#include "platform/window/backend.h"

namespace platform {
namespace {

WindowSystem* installed = nullptr;

}  // namespace

void installWindowSystem(WindowSystem* system) { installed = system; }
WindowSystem* windowSystem() { return installed; }

}  // namespace platform

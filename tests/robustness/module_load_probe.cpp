// Loads each module file named after the mode and plays a moment of every
// song position, on the scripted device; prints "loaded FILE" or "refused
// FILE" for each. Mode "program" loads as the player does (LoadModule, with
// its screening), "library" hands the file to the library alone. Run under
// valgrind by the tests, which the uninstrumented library cannot hide from.
// Usage: loomtune_module_load_probe program|library FILE...
#include <mikmod.h>

#include <cstdio>
#include <string_view>

#include "driver/winwave_driver.h"
#include "platform/audio/scripted_wave_output.h"
#include "player/module_library.h"

namespace {

constexpr int updatesPerPosition = 2;
constexpr int positionLimit = 16;

MODULE* load(std::string_view mode, const char* fileName) {
  return mode == "library" ? Player_Load(fileName, 64, 0) : LoadModule(fileName);
}

void playMoments(MODULE& module, platform::ScriptedWaveOutput& output) {
  Player_Start(&module);
  for (int position = 0; position < module.numpos && position < positionLimit; ++position) {
    Player_SetPosition(static_cast<UWORD>(position));
    for (int update = 0; update < updatesPerPosition && Player_Active(); ++update) {
      output.completeAll();
      MikMod_Update();
    }
  }
  Player_Stop();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "program" && mode != "library") {
    std::fputs("usage: loomtune_module_load_probe program|library FILE...\n", stderr);
    return 2;
  }
  platform::ScriptedWaveOutput output;
  platform::installWaveOutput(&output);
  RegisterDriversAndLoaders();
  md_mode |= DMODE_SOFT_MUSIC;
  WinWave_SetBufferLength(50);
  for (int i = 2; i < argc; ++i) {
    // Marks where valgrind's reports on this file begin.
    std::fprintf(stderr, "probe: %s\n", argv[i]);
    if (MikMod_Init("") != 0) return 3;
    MODULE* module = load(mode, argv[i]);
    if (module) playMoments(*module, output);
    Player_Free(module);
    MikMod_Exit();
    output.clearCalls();
    std::printf("%s %s\n", module ? "loaded" : "refused", argv[i]);
  }
  platform::installWaveOutput(nullptr);
  return 0;
}

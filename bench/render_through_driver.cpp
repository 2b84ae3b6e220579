// Renders a module to a raw PCM file (16-bit stereo, 44100 Hz) through the
// program's output driver, for comparing its mixing throughput with other
// players that render to files. The song restarts when it ends, so the file
// always holds the length asked for.
// Usage: loomtune_render <whole seconds> <module> <output file>
#include <mikmod.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "driver/winwave_driver.h"
#include "returning_wave_output.h"
#include "support/library_session.h"

namespace {

constexpr std::int32_t bufferLengthMs = 200;  // five of them are one second: whole seconds come out exact
constexpr std::uint64_t bytesPerSecond = 44100 * 4;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

int fail(const char* what, const char* detail) {
  std::fprintf(stderr, "loomtune_render: %s: %s\n", what, detail);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage", "loomtune_render <whole seconds> <module> <output file>");
  const long seconds = std::strtol(argv[1], nullptr, 10);
  if (seconds <= 0) return fail("not a length in seconds", argv[1]);
  const std::unique_ptr<std::FILE, FileCloser> output(std::fopen(argv[3], "wb"));
  if (!output) return fail("cannot write", argv[3]);

  ReturningWaveOutput device(output.get());
  platform::installWaveOutput(&device);
  test_support::registerDriversAndLoaders();
  WinWave_SetBufferLength(bufferLengthMs);
  if (MikMod_Init("") != 0 || md_driver != &WinWave_Driver) return fail("the driver did not start", argv[2]);
  MODULE* module = Player_Load(argv[2], 64, 0);
  if (module == nullptr) return fail("cannot load", argv[2]);
  module->wrap = 1;
  module->loop = 1;
  Player_Start(module);

  const std::uint64_t wanted = static_cast<std::uint64_t>(seconds) * bytesPerSecond;
  while (device.bytesWritten() < wanted && !device.copyFailed()) {
    device.giveBackAll();
    MikMod_Update();
  }
  Player_Stop();
  Player_Free(module);
  MikMod_Exit();
  platform::installWaveOutput(nullptr);
  if (device.copyFailed()) return fail("cannot write", argv[3]);
  return 0;
}

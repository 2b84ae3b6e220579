// Plays a module in real time through the whole output path of the program,
// the driver, the waveform output over SDL and SDL's own queue and thread
// (SDL_AUDIODRIVER picks the backend: dummy pulls at the real-time rate), with
// a tick every 600 ms topping up five 200 ms buffers as at the default
// settings. After each tick the library's bare mixer mixes the same length of
// sound, three buffers, into memory, so that both see the same minutes of the song
// and whatever slows the machine down slows both alike.
// Prints: "output_path SECONDS bare_mixer SECONDS sound SECONDS underruns N",
// processor seconds of the output path (the whole process's, the bare mixer's
// own left out) and of the bare mixer.
// Usage: loomtune_output_path <whole seconds of sound> <module>
#include <mikmod.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver/winwave_driver.h"
#include "driver/winwave_state.h"
#include "platform/audio/sdl_wave_output.h"
#include "support/library_session.h"

namespace {

constexpr std::int32_t bufferLengthMs = 200;
constexpr long periodMs = 600;
constexpr int buffersPerPeriod = periodMs / bufferLengthMs;

double seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void sleepUntil(timespec& wake, long addMs) {
  wake.tv_nsec += addMs * 1000000;
  wake.tv_sec += wake.tv_nsec / 1000000000;
  wake.tv_nsec %= 1000000000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) {
  }
}

int fail(const char* what, const char* detail) {
  std::fprintf(stderr, "loomtune_output_path: %s: %s\n", what, detail);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage", "loomtune_output_path <whole seconds of sound> <module>");
  const long wanted = std::strtol(argv[1], nullptr, 10);
  if (wanted <= 0) return fail("not a length in seconds", argv[1]);

  platform::SdlWaveOutput output;
  platform::installWaveOutput(&output);
  test_support::registerDriversAndLoaders();
  WinWave_SetBufferLength(bufferLengthMs);
  if (MikMod_Init("") != 0 || md_driver != &WinWave_Driver) return fail("the sound output did not start", argv[2]);
  MODULE* module = Player_Load(argv[2], 64, 0);
  if (module == nullptr) return fail("cannot load", argv[2]);
  module->wrap = 1;
  module->loop = 1;
  Player_Start(module);

  std::vector<SBYTE> memory(WinWaveState.bufferBytes);
  const long periods = wanted * 1000 / periodMs;
  double bare = 0;
  const double processStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
  timespec wake{};
  clock_gettime(CLOCK_MONOTONIC, &wake);
  for (long period = 0; period < periods; ++period) {
    MikMod_Update();
    const double mixStart = seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int k = 0; k < buffersPerPeriod; ++k) VC_WriteBytes(memory.data(), WinWaveState.bufferBytes);
    bare += seconds(CLOCK_THREAD_CPUTIME_ID) - mixStart;
    sleepUntil(wake, periodMs);
  }
  const double whole = seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;

  Player_Stop();
  Player_Free(module);
  MikMod_Exit();
  const std::uint64_t underruns = output.underrunCount();
  output.shutdown();
  platform::installWaveOutput(nullptr);
  std::printf("output_path %.6f bare_mixer %.6f sound %.1f underruns %llu\n", whole - bare, bare,
              static_cast<double>(periods * periodMs) / 1000.0, static_cast<unsigned long long>(underruns));
  return 0;
}

#include "platform/audio/wave_output.h"

namespace platform {
namespace {

WaveOutput* installed = nullptr;

}  // namespace

void installWaveOutput(WaveOutput* output) noexcept { installed = output; }

WaveOutput* waveOutput() noexcept { return installed; }

}  // namespace platform

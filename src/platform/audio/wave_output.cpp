#include "platform/audio/wave_output.h"

namespace platform {
namespace {

WaveOutput* installed = nullptr;

}  // namespace

WaveResult WaveOutput::deviceFault(WaveOutHandle) noexcept { return MMSYSERR_NOERROR; }

std::uint64_t WaveOutput::underrunCount() const noexcept { return 0; }

void WaveOutput::setPullLimit(std::uint32_t) noexcept {}

WaveResult WaveOutput::pause(WaveOutHandle) noexcept { return MMSYSERR_NOERROR; }

WaveResult WaveOutput::restart(WaveOutHandle) noexcept { return MMSYSERR_NOERROR; }

std::uint64_t WaveOutput::unplayedBytes(WaveOutHandle) const noexcept { return 0; }

void installWaveOutput(WaveOutput* output) noexcept { installed = output; }

WaveOutput* waveOutput() noexcept { return installed; }

}  // namespace platform

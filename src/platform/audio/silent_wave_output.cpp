#include "platform/audio/silent_wave_output.h"

namespace platform {

void SilentWaveOutput::answered(const RecordedWaveCall& call) noexcept {
  if (call.call == WaveCall::Write && call.result == MMSYSERR_NOERROR) bytesWritten_ += call.bufferLength;
}

}  // namespace platform

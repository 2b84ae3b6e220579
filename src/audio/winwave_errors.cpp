#include "audio/winwave_driver.h"

int WinWave_MapError(platform::WaveResult result) noexcept {
  switch (result) {
    case platform::MMSYSERR_BADDEVICEID:
      return MMERR_WINMM_DEVICEID;
    case platform::MMSYSERR_ALLOCATED:
      return MMERR_WINMM_ALLOCATED;
    case platform::MMSYSERR_INVALHANDLE:
      return MMERR_WINMM_HANDLE;
    case platform::MMSYSERR_NODRIVER:
      return MMERR_OPENING_AUDIO;
    case platform::MMSYSERR_NOMEM:
      return MMERR_OUT_OF_MEMORY;
    case platform::WAVERR_BADFORMAT:
      return MMERR_WINMM_FORMAT;
    default:
      return MMERR_WINMM_UNKNOWN;
  }
}

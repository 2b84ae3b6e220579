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

// Debian's library has no text for the numbers of the Windows driver it does
// not build ("Invalid error code"), so the driver gives its own.
const char* WinWave_ErrorText(int error) noexcept {
  switch (error) {
    case MMERR_WINMM_HANDLE:
      return "Invalid device handle";
    case MMERR_WINMM_ALLOCATED:
      return "The resource is already allocated";
    case MMERR_WINMM_DEVICEID:
      return "Invalid device identifier";
    case MMERR_WINMM_FORMAT:
      return "Unsupported output format";
    case MMERR_WINMM_UNKNOWN:
      return "Unknown error";
    default:
      return MikMod_strerror(error);
  }
}

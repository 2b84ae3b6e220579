#include "audio/winwave_driver.h"

MDRIVER WinWave_Driver{
    .next = nullptr,
    .Name = "Windows waveform-audio",
    .Version = "Windows waveform-audio driver v0.1",
    .HardVoiceLimit = 0,
    .SoftVoiceLimit = 255,
    .Alias = "winmm",
    .CmdLineHelp = nullptr,
    .CommandLine = nullptr,
    .IsPresent = WinWave_IsPresent,
    .SampleLoad = VC_SampleLoad,
    .SampleUnload = VC_SampleUnload,
    .FreeSampleSpace = VC_SampleSpace,
    .RealSampleLength = VC_SampleLength,
    .Init = WinWave_Init,
    .Exit = WinWave_Exit,
    .Reset = nullptr,
    .SetNumVoices = VC_SetNumVoices,
    .PlayStart = VC_PlayStart,
    .PlayStop = WinWave_PlayStop,
    .Update = WinWave_Update,
    .Pause = nullptr,
    .VoiceSetVolume = VC_VoiceSetVolume,
    .VoiceGetVolume = VC_VoiceGetVolume,
    .VoiceSetFrequency = VC_VoiceSetFrequency,
    .VoiceGetFrequency = VC_VoiceGetFrequency,
    .VoiceSetPanning = VC_VoiceSetPanning,
    .VoiceGetPanning = VC_VoiceGetPanning,
    .VoicePlay = VC_VoicePlay,
    .VoiceStop = VC_VoiceStop,
    .VoiceStopped = VC_VoiceStopped,
    .VoiceGetPosition = VC_VoiceGetPosition,
    .VoiceRealVolume = VC_VoiceRealVolume,
};

BOOL WinWave_IsPresent() noexcept {
  platform::WaveOutput* output = platform::waveOutput();
  return output != nullptr && output->deviceCount() != 0 ? 1 : 0;
}

#pragma once

#include <gtest/gtest.h>
#include <mikmod.h>

#include <cstdint>
#include <vector>

#include "driver/winwave_driver.h"
#include "driver/winwave_state.h"
#include "platform/audio/scripted_wave_output.h"
#include "support/library_session.h"

namespace audio_test {

// The program's driver in the real module library, playing into the scripted device.
class ScriptedDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::registerDriversAndLoaders();
    test_support::restoreLibrarySettings();
    platform::installWaveOutput(&device);
  }

  void TearDown() override {
    if (module != nullptr) Player_Free(module);
    MikMod_Exit();
    platform::installWaveOutput(nullptr);
    WinWave_SetMemory(WinWave_LibraryMemory);
    WinWave_SetBufferLength(120);
  }

  // MikMod_Init, then the endless tone started: the library's output is enabled.
  void startTone() {
    ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
    ASSERT_EQ(md_driver, &WinWave_Driver);
    module = test_support::loadModule(test_support::endlessToneModule());
    ASSERT_NE(module, nullptr);
    Player_Start(module);
  }

  std::vector<platform::RecordedWaveCall> writes() const { return device.callsOf(platform::WaveCall::Write); }

  platform::ScriptedWaveOutput device;
  MODULE* module = nullptr;
};

}  // namespace audio_test
